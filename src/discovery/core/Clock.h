#pragma once

#include <cstdint>
#include <QDateTime>
#include <QDeadlineTimer>

namespace quarnel {

// The time as the logic needs it: local date and time for the list's update stamp, whole seconds,
// and a monotonic count of milliseconds for the deadlines of requests. Tests fix all three.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime LocalNow() const = 0;
    virtual int64_t SecondsSinceEpoch() const = 0;
    // Milliseconds from an unspecified start; never goes back, whatever the wall clock does.
    virtual int64_t MonotonicMilliseconds() const = 0;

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
    // The clock the event loop's timers run on.
    int64_t MonotonicMilliseconds() const override { return QDeadlineTimer::current().deadline(); }
};

} // namespace quarnel
