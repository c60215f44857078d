// The v2 configuration session driven by a script of user actions, time steps and frames. The
// frames come from a gateway that answers what the session sent after a delay (secure frames
// checked as the gateway checks them, a new session for every session request), from the script
// itself (answers made up), or from elsewhere: another gateway, or a v1 frame whose bytes read as
// an acknowledgement. Those last go to only one of two twin sessions, which must stay alike.
#include "config/core/V2ConfigSession.h"
#include "SessionScript.h"
#include "support/DelayedGateway.h"

#include <string>

namespace {

using namespace quarnel;
using namespace quarnel::fuzz;
using namespace quarnel::test;

// A v1 frame from this MAC has V2_ACK where the v2 header has its command.
const MacAddress kGatewayMac{0x00, 0x50, 0xC2, 0xAB, 0x10, 0x10};
const MacAddress kOtherMac{0x00, 0x50, 0xC2, 0x11, 0x10, 0x10};

// The outcome came at a deadline, from the answer held until then.
constexpr size_t kHeld = SIZE_MAX - 1;

uint16_t CommandOf(const std::vector<uint8_t>& frame)
{
    return Decode(frame).command;
}

std::vector<uint8_t> WithMagic(const std::vector<uint8_t>& afterMagic)
{
    std::vector<uint8_t> frame{0xF3, 0xF5};
    frame.insert(frame.end(), afterMagic.begin(), afterMagic.end());
    return frame;
}

GatewayRecordV2 Record()
{
    GatewayRecordV2 r;
    r.m_type = 3;
    r.m_mac = kGatewayMac;
    r.m_description = "Lager";
    r.m_hostname = "RQ58-AB1010";
    r.m_port = 7211;
    return r;
}

enum class Step
{
    None,
    Save,
    Password,
};

class World
{
public:
    World(RetryPolicy policy, int64_t delay)
        : m_record(Record()), m_a(m_record, m_framesA, policy), m_b(m_record, m_framesB, policy),
          m_gateway(kGatewayMac, delay)
    {
        // Whose answer ended a step is only certain for a gateway that answers within the retry
        // budget: for a slower one the session can but guess.
        m_withinBudget = delay < static_cast<int64_t>(policy.replyTimeoutMs) * (1 + policy.resends);
    }

    void Protect() { m_gateway.hash = HashOf("gammel"); }

    void Run(Script& script)
    {
        for (int step = 0; step < 300 && !script.Done(); ++step) {
            const uint8_t op = script.Byte();
            const uint8_t arg = script.Byte();
            switch (op % 12) {
            case 0:
                Owner([&](V2ConfigSession& s) { s.Open(m_now); });
                break;
            case 1:
                m_step = Step::Save;
                Owner([&](V2ConfigSession& s) { s.Save(s.Fields(), m_now); });
                break;
            case 2: {
                // Refused by the checks: nothing sent, nothing under way changed.
                Owner([&](V2ConfigSession& s) {
                    ParamsVer2Fields fields = s.Fields();
                    fields.hostname = std::string(64 + arg % 40, 'h');
                    s.Save(fields, m_now);
                });
                break;
            }
            case 3:
                m_step = Step::Password;
                m_newPassword = arg % 4 == 0 ? std::string() : "ny" + std::to_string(arg % 4);
                m_changeFrom = m_gateway.Received().size();
                m_passwordFrames = 0;
                Owner([&](V2ConfigSession& s) { s.ChangePassword(m_newPassword, m_now); });
                break;
            case 4:
                Owner([&](V2ConfigSession& s) {
                    s.AnswerAccessCode(arg % 3 == 0   ? std::nullopt
                                       : arg % 3 == 1 ? std::optional<std::string>("gammel")
                                                      : std::optional<std::string>("forkert"));
                });
                break;
            case 5:
                m_step = Step::None;
                Owner([&](V2ConfigSession& s) { s.Cancel(); });
                break;
            case 6:
                AdvanceTo(m_now + arg * 20);
                break;
            case 7: {
                // On to the next thing due.
                std::optional<int64_t> next = m_gateway.NextDue();
                if (const std::optional<SessionTime> deadline = m_a.NextDeadline()) {
                    next = next ? std::min(*next, *deadline) : *deadline;
                }
                if (next) {
                    AdvanceTo(*next);
                }
                break;
            }
            case 8:
                m_loseNext = true;
                break;
            case 9:
                Made(arg);
                break;
            case 10:
                Foreign(arg);
                break;
            default:
                Tick();
                break;
            }
        }
    }

private:
    template <class Call>
    void Owner(Call call)
    {
        const bool awaiting = m_a.AwaitingAnswer();
        call(m_a);
        call(m_b);
        const Batch a = Take(m_a, true, awaiting);
        // A request replaced while its one copy waits: its answer may still come and be taken
        // for the next one's.
        m_overlapped = m_overlapped || (awaiting && !a.frames.empty());
        Settle(a, Take(m_b, true, awaiting), std::nullopt);
    }

    void Tick()
    {
        const bool awaiting = m_a.AwaitingAnswer();
        m_a.OnTime(m_now);
        m_b.OnTime(m_now);
        Settle(Take(m_a, false, awaiting), Take(m_b, false, awaiting), kHeld);
    }

    void AdvanceTo(int64_t target)
    {
        for (int guard = 0; guard < 200; ++guard) {
            std::optional<int64_t> next = m_gateway.NextDue();
            if (const std::optional<SessionTime> deadline = m_a.NextDeadline()) {
                next = next ? std::min(*next, *deadline) : *deadline;
            }
            if (!next || *next > target) {
                break;
            }
            m_now = std::max(m_now, *next);
            while (std::optional<DelayedAnswer> answer = m_gateway.TakeDue(m_now)) {
                if (m_loseNext) {
                    m_loseNext = false;
                    m_lossy = true;
                    continue;
                }
                Deliver(answer->frame, answer->answers);
            }
            Tick();
        }
        m_now = std::max(m_now, target);
        Tick();
    }

    void Deliver(const std::vector<uint8_t>& frame, std::optional<size_t> answers)
    {
        if (answers) {
            const uint16_t command = Decode(frame).command;
            (command == V2_ACK ? m_latestAck : command == V2_NAK ? m_latestNak : m_latestReply) = *answers;
        }
        const bool awaiting = m_a.AwaitingAnswer();
        m_a.OnFrame(frame.data(), frame.size(), m_now);
        m_b.OnFrame(frame.data(), frame.size(), m_now);
        Settle(Take(m_a, false, awaiting), Take(m_b, false, awaiting), answers);
    }

    // Made-up answers from the gateway's own address: after one, nothing tells whose answer an
    // outcome was.
    void Made(uint8_t arg)
    {
        m_madeUp = true;
        std::vector<uint8_t> frame;
        switch (arg % 4) {
        case 0:
            frame = WithMagic(SessionReply(kGatewayMac, {{}, arg, 1'700'000'000u + arg, {}}));
            break;
        case 1:
            frame = WithMagic(GatewayFrame(kGatewayMac, V2_ACK));
            break;
        case 2:
            frame = WithMagic(GatewayFrame(kGatewayMac, V2_NAK));
            break;
        default:
            frame = WithMagic(SessionReply(kGatewayMac, {{}, 0, 0, {}}));
            frame.resize(14 + arg % 20);
            break;
        }
        Deliver(frame, std::nullopt);
    }

    // Frames that are no answer of this gateway's: to one twin only.
    void Foreign(uint8_t arg)
    {
        std::vector<uint8_t> frame;
        switch (arg % 4) {
        case 0:
            frame = WithMagic(SessionReply(kOtherMac, {{}, 0, 1'700'000'000u, {}}));
            break;
        case 1:
            frame = WithMagic(GatewayFrame(kOtherMac, arg & 0x10 ? V2_ACK : V2_NAK));
            break;
        case 2:
            frame = V1StatusReply(kGatewayMac, "Lager");
            break;
        default:
            frame = V1Frame(V1_ANSWER, kGatewayMac, {'G', 0, 0, 0});
            break;
        }
        const bool awaiting = m_a.AwaitingAnswer();
        m_a.OnFrame(frame.data(), frame.size(), m_now);
        const Batch x = Take(m_a, false, awaiting);
        Check(x.frames.empty() && x.events.empty());
        CheckSame(m_a, m_b, x, Batch{}, CommandOf);
    }

    // Both twins' output: alike, to the gateway only, and each ending answered by the right frame.
    void Settle(const Batch& a, const Batch& b, std::optional<size_t> answers)
    {
        CheckSame(m_a, m_b, a, b, CommandOf);
        for (const std::vector<uint8_t>& frame : a.frames) {
            Check(Decode(frame).mac == kGatewayMac);
            if (CommandOf(frame) == V2_SET_PASSWORD) {
                Check(++m_passwordFrames == 1);
            }
            m_gateway.Receive(frame, m_now);
        }
        for (const SessionEvent& event : a.events) {
            if (event.kind == SessionEventKind::Done || event.kind == SessionEventKind::Refused) {
                CheckEnding(event.kind, answers);
            }
        }
    }

    void CheckEnding(SessionEventKind kind, std::optional<size_t> answers)
    {
        if (answers == kHeld) {
            // An answer held until its deadline: the latest of its kind that came.
            answers = kind == SessionEventKind::Done ? m_latestAck : m_latestNak;
        }
        if (!m_withinBudget || m_overlapped || m_madeUp || m_lossy || !answers || *answers == SIZE_MAX) {
            return;
        }
        const uint16_t request = CommandOf(m_gateway.Received().at(*answers));
        if (kind == SessionEventKind::Done && m_step == Step::Password) {
            Check(request == V2_SET_PASSWORD && *answers >= m_changeFrom);
            Check(m_gateway.hash == HashOf(m_newPassword));
        } else if (kind == SessionEventKind::Done && m_step == Step::Save) {
            Check(request == V2_SET_PARAMETERS);
        } else if (kind == SessionEventKind::Refused && m_step == Step::Save) {
            Check(request == V2_REQUEST || request == V2_SET_PARAMETERS);
        } else if (kind == SessionEventKind::Refused && m_step == Step::Password) {
            Check(request == V2_REQUEST || request == V2_SET_KEYS || request == V2_SET_PASSWORD);
        }
    }

    GatewayRecordV2 m_record;
    FrameContext m_framesA;
    FrameContext m_framesB;
    V2ConfigSession m_a;
    V2ConfigSession m_b;
    DelayedV2Gateway m_gateway;
    SessionTime m_now = 1'000'000;
    Step m_step = Step::None;
    std::string m_newPassword;
    int m_passwordFrames = 0;
    size_t m_changeFrom = 0;
    size_t m_latestAck = SIZE_MAX;
    size_t m_latestNak = SIZE_MAX;
    size_t m_latestReply = SIZE_MAX;
    bool m_withinBudget = false;
    bool m_overlapped = false;
    bool m_loseNext = false;
    bool m_lossy = false;
    bool m_madeUp = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Script script(data, size);
    const uint8_t setup = script.Byte();
    const RetryPolicy policy{setup % 3, 200 + (setup >> 2 & 7) * 100};
    const int64_t delay = 50 + static_cast<int64_t>(script.Byte()) * 20;
    World world(policy, delay);
    if (setup & 0x80) {
        world.Protect();
    }
    world.Run(script);
    return 0;
}
