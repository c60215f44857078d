#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace quarnel::test {

// The "from" addresses of the requests the simulator logged (one JSON object a line), in order.
inline QStringList RequestSenders(const QString& logPath)
{
    QStringList senders;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return senders;
    }
    while (!file.atEnd()) {
        const QJsonObject record = QJsonDocument::fromJson(file.readLine()).object();
        if (record.value("from").isString()) {
            senders << record.value("from").toString();
        }
    }
    return senders;
}

// Where the gateway command of a test writes its log: the harness's temporary directory.
inline QString SimulatorLogPath()
{
    return qEnvironmentVariable("QUARNEL_NETNS_DIR") + QStringLiteral("/sim.log");
}

} // namespace quarnel::test
