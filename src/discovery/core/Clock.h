#pragma once

#include <cstdint>
#include <QDateTime>

namespace quarnel {

// The time as the logic needs it: local date and time for the list's update stamp, and whole
// seconds for seeding the generator behind secure-frame nonces. Tests fix both.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime LocalNow() const = 0;
    virtual int64_t SecondsSinceEpoch() const = 0;

protected:
    Clock() = default;
    Clock(const Clock&) = default;
    Clock& operator=(const Clock&) = default;
};

class SystemClock final : public Clock
{
public:
    QDateTime LocalNow() const override { return QDateTime::currentDateTime(); }
    int64_t SecondsSinceEpoch() const override { return QDateTime::currentSecsSinceEpoch(); }
};

} // namespace quarnel
