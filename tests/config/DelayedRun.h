#pragma once

// A session run against a delayed gateway on a clock the run moves from one due time to the next:
// the session's deadline or the gateway's next answer.
#include "config/core/ConfigSession.h"
#include "support/DelayedGateway.h"

#include <algorithm>
#include <vector>

namespace quarnel::test {

struct DelayedRun
{
    std::vector<SessionEventKind> events;
    SessionTime now = 0;
    // The index of the datagram the answer that caused each Done or Refused answered.
    std::vector<size_t> endedBy;
};

// Sends what the session queued, then moves on until the session reports `until` (or Refused)
// or nothing is due any more.
template <class Gateway>
void RunUntil(ConfigSession& session, Gateway& gateway, DelayedRun& run,
              SessionEventKind until = SessionEventKind::Done)
{
    const auto send = [&] {
        for (const std::vector<uint8_t>& frame : session.TakeFrames()) {
            gateway.Receive(frame, run.now);
        }
    };
    const auto collect = [&](size_t answered) {
        bool ended = false;
        for (const SessionEvent& event : session.TakeEvents()) {
            run.events.push_back(event.kind);
            if (event.kind == SessionEventKind::Done || event.kind == SessionEventKind::Refused) {
                run.endedBy.push_back(answered);
            }
            ended = ended || event.kind == until || event.kind == SessionEventKind::Refused ||
                    event.kind == SessionEventKind::Invalid;
        }
        return ended;
    };
    send();
    if (collect(SIZE_MAX)) {
        return;
    }
    size_t lastAnswered = SIZE_MAX;
    for (int step = 0; step < 1000; ++step) {
        const std::optional<SessionTime> deadline = session.NextDeadline();
        const std::optional<int64_t> due = gateway.NextDue();
        if (!deadline && !due) {
            return;
        }
        run.now = std::min(deadline.value_or(INT64_MAX), due.value_or(INT64_MAX));
        bool ended = false;
        while (std::optional<DelayedAnswer> answer = gateway.TakeDue(run.now)) {
            lastAnswered = answer->answers;
            session.OnFrame(answer->frame.data(), answer->frame.size(), run.now);
            send();
            ended = collect(answer->answers) || ended;
        }
        session.OnTime(run.now);
        send();
        // A held answer acted on at its deadline: the last one that came.
        ended = collect(lastAnswered) || ended;
        if (ended) {
            return;
        }
    }
}

} // namespace quarnel::test
