/*
 * A clock frozen at one stored time, from which all three readings derive; only Set and Advance
 * move it.
 */
#pragma once

#include "discovery/core/Clock.h"

namespace quarnel::test {

class FixedClock final : public Clock
{
public:
    explicit FixedClock(QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))) : m_now(now) {}
    QDateTime LocalNow() const override { return m_now; }
    int64_t SecondsSinceEpoch() const override { return m_now.toSecsSinceEpoch(); }
    // Epoch milliseconds of the stored time, so Advance(1500) raises this reading by exactly 1500.
    int64_t MonotonicMilliseconds() const override { return m_now.toMSecsSinceEpoch(); }
    void Set(QDateTime now) { m_now = now; }
    void Advance(int64_t milliseconds) { m_now = m_now.addMSecs(milliseconds); }

private:
    QDateTime m_now;
};

} // namespace quarnel::test
