#pragma once

// What the session fuzz targets share: the script reader, and the checks every session must pass
// whatever it is fed. A failed check aborts, so the fuzzer keeps the input.
#include "config/core/ConfigSession.h"

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace quarnel::fuzz {

// The input, read a byte at a time; zero once it has run out.
class Script
{
public:
    Script(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Done() const { return m_at >= m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The line of the check that failed is said before the abort.
inline void Check(bool holds, int line = __builtin_LINE(), const char* file = __builtin_FILE())
{
    if (!holds) {
        std::fprintf(stderr, "check failed at %s:%d\n", file, line);
        std::abort();
    }
}

// What one call into a session gave out.
struct Batch
{
    std::vector<std::vector<uint8_t>> frames;
    std::vector<SessionEvent> events;

    bool Has(SessionEventKind kind) const
    {
        for (const SessionEvent& event : events) {
            if (event.kind == kind) {
                return true;
            }
        }
        return false;
    }
};

// Takes what the session queued and checks what holds after every call: a deadline exactly
// while a request is outstanding, and nothing sent without a cause (the owner's call, a request
// that was outstanding, or an answer that came after NoAnswer).
inline Batch Take(ConfigSession& session, bool ownerCalled, bool awaitingBefore)
{
    Batch batch{session.TakeFrames(), session.TakeEvents()};
    Check(session.AwaitingAnswer() == session.NextDeadline().has_value());
    if (!batch.frames.empty()) {
        Check(ownerCalled || awaitingBefore || batch.Has(SessionEventKind::LateAnswer));
    }
    return batch;
}

// The twin run without the foreign frames must have done exactly the same.
inline void CheckSame(const ConfigSession& a, const ConfigSession& b, const Batch& x, const Batch& y,
                      uint16_t (*command)(const std::vector<uint8_t>&))
{
    Check(x.events == y.events);
    Check(x.frames.size() == y.frames.size());
    for (size_t i = 0; i < x.frames.size() && i < y.frames.size(); ++i) {
        Check(command(x.frames[i]) == command(y.frames[i]));
    }
    Check(a.AwaitingAnswer() == b.AwaitingAnswer());
    Check(a.NextDeadline() == b.NextDeadline());
}

} // namespace quarnel::fuzz
