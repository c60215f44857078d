#pragma once

#include "config/core/ReplyTimer.h"

#include <QTimer>

namespace quarnel {

// The reply timer on a QTimer of the user-interface thread.
class QtReplyTimer final : public ReplyTimer
{
public:
    QtReplyTimer();

    void SetExpiry(std::function<void()> expiry) override { m_expiry = std::move(expiry); }
    void Start(std::chrono::milliseconds period) override;
    void Stop() override { m_timer.stop(); }
    bool IsRunning() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_expiry;
};

} // namespace quarnel
