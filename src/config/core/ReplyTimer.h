#pragma once

#include <chrono>
#include <functional>

namespace quarnel {

// The v2 parameter dialog's reply timer. A seam so the exchange can be tested without waiting:
// tests run the expiry themselves; the dialog uses QtReplyTimer.
class ReplyTimer
{
public:
    virtual ~ReplyTimer() = default;

    // Called on the user-interface thread when the period elapses; the timer keeps running until
    // stopped, like a window timer.
    virtual void SetExpiry(std::function<void()> expiry) = 0;
    // (Re)starts the timer: a running one is stopped first.
    virtual void Start(std::chrono::milliseconds period) = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
};

} // namespace quarnel
