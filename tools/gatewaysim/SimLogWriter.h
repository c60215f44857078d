#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>

namespace quarnel {

// One JSON object per line, flushed at once so a test can read the log while the simulator
// runs. Each line gets "t", milliseconds since the simulator started.
class SimLogWriter final
{
public:
    bool Open(const QString& path, QString* error);
    bool IsOpen() const { return m_file.isOpen(); }
    void Write(QJsonObject record);

private:
    QFile m_file;
    QElapsedTimer m_clock;
};

} // namespace quarnel
