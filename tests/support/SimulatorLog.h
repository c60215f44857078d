#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace quarnel::test {

// The request records the simulator logged (one JSON object a line, those with a "from"
// address), in order.
inline QList<QJsonObject> RequestRecords(const QString& logPath)
{
    QList<QJsonObject> records;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return records;
    }
    while (!file.atEnd()) {
        const QJsonObject record = QJsonDocument::fromJson(file.readLine()).object();
        if (record.value("from").isString()) {
            records << record;
        }
    }
    return records;
}

// The "from" addresses of the requests the simulator logged, in order.
inline QStringList RequestSenders(const QString& logPath)
{
    QStringList senders;
    for (const QJsonObject& record : RequestRecords(logPath)) {
        senders << record.value("from").toString();
    }
    return senders;
}

// The requests the simulator served (not those it ignored for arriving on an adapter it does not
// serve), each as "from-address:port on interface", in order.
inline QStringList ServedRequests(const QString& logPath)
{
    QStringList served;
    for (const QJsonObject& record : RequestRecords(logPath)) {
        if (!record.contains("ignored")) {
            served << record.value("from").toString() + QStringLiteral(" on ") +
                          record.value("interface").toString();
        }
    }
    return served;
}

// Where the gateway command of a test writes its log: the harness's temporary directory. `name`
// tells apart the logs of a gateway side with one simulator per link.
inline QString SimulatorLogPath(const QString& name = QStringLiteral("sim"))
{
    return qEnvironmentVariable("QUARNEL_NETNS_DIR") + QLatin1Char('/') + name + QStringLiteral(".log");
}

} // namespace quarnel::test
