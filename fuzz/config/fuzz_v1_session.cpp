// The v1 configuration session driven by a script of user actions, time steps and frames. The
// frames come from a gateway that answers what the session sent after a delay (a password, a
// log-in and its key, as a v1 unit keeps them), from the script itself (answers made up), or
// from elsewhere: another gateway, or a v2 frame whose bytes read as this gateway's answer.
// Those last go to only one of two twin sessions, which must stay alike.
#include "config/core/V1ConfigSession.h"
#include "SessionScript.h"
#include "support/DelayedGateway.h"

#include <string>

namespace {

using namespace quarnel;
using namespace quarnel::fuzz;
using namespace quarnel::test;

// A v2 frame from this MAC has V1_ANSWER where a v1 frame has its command.
const MacAddress kGatewayMac{0x05, 0x18, 0x58, 0x00, 0x01, 0x02};
const MacAddress kOtherMac{0x05, 0x18, 0x58, 0x00, 0x09, 0x09};

// The outcome came at a deadline, from the answer held until then.
constexpr size_t kHeld = SIZE_MAX - 1;

uint16_t CommandOf(const std::vector<uint8_t>& frame)
{
    return ReadV1Frame(frame.data(), frame.size()).command;
}

// The sub-code letter of a request the gateway received.
uint8_t LetterOf(const std::vector<uint8_t>& frame)
{
    return frame.size() > 12 ? frame[12] : 0;
}

const char* Password(uint8_t arg)
{
    static const char* const passwords[] = {"", "gammel", "ny", "forkert"};
    return passwords[arg % 4];
}

// What the owner last asked for, and so what its Done must answer.
enum class Step
{
    None,
    Query,
    LogIn,
    Parameters,
    Change,
    KeyFetch,
    KeySave,
};

class World
{
public:
    World(RetryPolicy policy, int64_t delay)
        : m_a(kGatewayMac, policy), m_b(kGatewayMac, policy), m_gateway(kGatewayMac, delay)
    {
        // Whose answer ended a step is only certain for a gateway that answers within the retry
        // budget: for a slower one the session can but guess.
        m_withinBudget = delay < static_cast<int64_t>(policy.replyTimeoutMs) * (1 + policy.resends);
    }

    void Protect() { m_gateway.password = "gammel"; }

    void Run(Script& script)
    {
        for (int step = 0; step < 300 && !script.Done(); ++step) {
            const uint8_t op = script.Byte();
            const uint8_t arg = script.Byte();
            switch (op % 14) {
            case 0:
                Ask(Step::Query, [&](V1ConfigSession& s) { s.QueryLogin(m_now); });
                break;
            case 1:
                Ask(Step::LogIn, [&](V1ConfigSession& s) { s.LogIn(std::string(Password(arg)), m_now); });
                break;
            case 2:
                Ask(Step::Parameters, [&](V1ConfigSession& s) {
                    V1ParameterFields fields{"Port " + std::to_string(arg), "192.168.1.10", "255.255.255.0",
                                             "192.168.1.1", arg & 0x80 ? "80" : "7211"};
                    s.SetParameters(fields, m_now);
                });
                break;
            case 3:
                m_newPassword = Password(arg >> 2);
                Ask(Step::Change, [&](V1ConfigSession& s) {
                    s.ChangePassword({std::string(Password(arg)), m_newPassword, m_newPassword}, m_now);
                });
                break;
            case 4:
                Ask(Step::Change, [&](V1ConfigSession& s) { s.Confirm(arg & 1, m_now); });
                break;
            case 5:
                Ask(Step::KeyFetch, [&](V1ConfigSession& s) { s.FetchKey(Password(arg), m_now); });
                break;
            case 6:
                Ask(Step::KeySave, [&](V1ConfigSession& s) {
                    s.SaveKey(Password(arg), std::string(arg % 20, 'K'), m_now);
                });
                break;
            case 7:
                AdvanceTo(m_now + arg * 40);
                break;
            case 8: {
                std::optional<int64_t> next = m_gateway.NextDue();
                if (const std::optional<SessionTime> deadline = m_a.NextDeadline()) {
                    next = next ? std::min(*next, *deadline) : *deadline;
                }
                if (next) {
                    AdvanceTo(*next);
                }
                break;
            }
            case 9:
                m_loseNext = true;
                break;
            case 10:
                Made(arg);
                break;
            case 11:
                Foreign(arg);
                break;
            case 12: {
                // The owner reads what the session handed over.
                std::string key = m_a.TakeKey();
                std::string other = m_b.TakeKey();
                Check(key == other);
                Check(m_a.TakeAcceptedPassword() == m_b.TakeAcceptedPassword());
                break;
            }
            default:
                Tick();
                break;
            }
        }
    }

private:
    template <class Call>
    void Ask(Step step, Call call)
    {
        const bool awaiting = m_a.AwaitingAnswer();
        if (step == Step::Change) {
            m_passwordFrames = 0;
        }
        call(m_a);
        call(m_b);
        const Batch a = Take(m_a, true, awaiting);
        const Batch b = Take(m_b, true, awaiting);
        // A call the checks refused sent nothing and left the step under way as it was.
        if (!a.frames.empty()) {
            m_step = step;
            m_changeFrom = m_gateway.Received().size();
            // A request replaced while its one copy waits: its answer may still come and be
            // taken for the next one's.
            m_overlapped = m_overlapped || awaiting;
        }
        Settle(a, b, std::nullopt);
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
            m_latest = *answers;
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
        static const uint8_t letters[] = {'G', 'K', 'A', 'S', 'Z'};
        std::vector<uint8_t> frame;
        switch (arg % 4) {
        case 0:
            frame = V1Frame(V1_ANSWER, kGatewayMac, {letters[(arg >> 2) % 5]});
            break;
        case 1:
            frame = V1Frame(V1_ACCEPTED, kGatewayMac);
            break;
        case 2:
            frame = V1StatusReply(kGatewayMac, "Lavet");
            break;
        default: {
            Bytes data{letters[(arg >> 2) % 5]};
            data.resize(17, static_cast<uint8_t>(arg));
            frame = V1Frame(V1_KEY_REPLY, kGatewayMac, data);
            break;
        }
        }
        Deliver(frame, std::nullopt);
    }

    // Frames that are no answer of this gateway's: to one twin only.
    void Foreign(uint8_t arg)
    {
        std::vector<uint8_t> frame;
        switch (arg % 3) {
        case 0:
            frame = V1Frame(V1_ANSWER, kOtherMac, {'G'});
            break;
        case 1:
            frame = V1StatusReply(kOtherMac, "Anden");
            break;
        default:
            // Its bytes 4-5 read as V1_ANSWER and byte 12 as 'G'.
            frame = V2Frame(V2_ACK, kGatewayMac);
            frame[12] = 'G';
            break;
        }
        const bool awaiting = m_a.AwaitingAnswer();
        m_a.OnFrame(frame.data(), frame.size(), m_now);
        const Batch x = Take(m_a, false, awaiting);
        Check(x.frames.empty() && x.events.empty());
        CheckSame(m_a, m_b, x, Batch{}, CommandOf);
    }

    void Settle(const Batch& a, const Batch& b, std::optional<size_t> answers)
    {
        CheckSame(m_a, m_b, a, b, CommandOf);
        for (const std::vector<uint8_t>& frame : a.frames) {
            Check(ReadV1Frame(frame.data(), frame.size()).mac == kGatewayMac);
            if (CommandOf(frame) == V1_PASSWORD && LetterOf(frame) == 'N') {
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

    // A Done or a Refused answers a request of the step it ends.
    void CheckEnding(SessionEventKind kind, std::optional<size_t> answers)
    {
        if (answers == kHeld) {
            answers = m_latest;
        }
        if (!m_withinBudget || m_overlapped || m_madeUp || m_lossy || !answers) {
            return;
        }
        const std::vector<uint8_t>& request = m_gateway.Received().at(*answers);
        const uint16_t command = CommandOf(request);
        const uint8_t letter = LetterOf(request);
        switch (m_step) {
        case Step::Query:
            Check(command == V1_PASSWORD && letter == 'F');
            break;
        case Step::LogIn:
            Check(command == V1_PASSWORD && letter == 'L');
            break;
        case Step::Parameters:
            Check(command == V1_SET_PARAMETERS);
            break;
        case Step::Change:
            Check(command == V1_PASSWORD && letter == 'N' && *answers >= m_changeFrom);
            if (kind == SessionEventKind::Done) {
                Check(m_gateway.password == m_newPassword);
            }
            break;
        case Step::KeySave:
            Check(command == V1_KEY && letter == 'N');
            break;
        default:
            break;
        }
    }

    V1ConfigSession m_a;
    V1ConfigSession m_b;
    DelayedV1Gateway m_gateway;
    SessionTime m_now = 1'000'000;
    Step m_step = Step::None;
    std::string m_newPassword;
    int m_passwordFrames = 0;
    size_t m_changeFrom = 0;
    std::optional<size_t> m_latest;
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
    const RetryPolicy policy{setup % 3, 500 + (setup >> 2 & 7) * 500};
    const int64_t delay = 50 + static_cast<int64_t>(script.Byte()) * 40;
    World world(policy, delay);
    if (setup & 0x80) {
        world.Protect();
    }
    world.Run(script);
    return 0;
}
