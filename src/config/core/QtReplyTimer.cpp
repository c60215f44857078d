/*
 * Adapts ReplyTimer to a QTimer, forwarding each timeout to the expiry callback while one is set.
 */
#include "config/core/QtReplyTimer.h"

namespace quarnel {

QtReplyTimer::QtReplyTimer()
{
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        if (m_expiry) {
            m_expiry();
        }
    });
}

void QtReplyTimer::Start(std::chrono::milliseconds period)
{
    m_timer.stop();
    m_timer.start(period);
}

} // namespace quarnel
