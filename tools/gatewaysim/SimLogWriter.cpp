/*
 * Writes newline-separated compact JSON records to a file opened truncated and unbuffered,
 * stamping each with milliseconds since Open.
 */
#include "gatewaysim/SimLogWriter.h"

#include <QJsonDocument>

namespace quarnel {

bool SimLogWriter::Open(const QString& path, QString* error)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *error = m_file.errorString();
        return false;
    }
    m_clock.start();
    return true;
}

void SimLogWriter::Write(QJsonObject record)
{
    // Records written before a successful Open are dropped without notice.
    if (!m_file.isOpen()) {
        return;
    }
    // Overwrites any "t" the caller set.
    record["t"] = m_clock.elapsed();
    QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact);
    line.append('\n');
    m_file.write(line);
}

} // namespace quarnel
