// The no-answer message belongs to a request still unanswered in an open dialog: a reply before
// the time is up prevents it, a reply while it is open takes it back, and a closing dialog leaves
// none.
#include "LogicHarness.h"

#include <algorithm>
#include <functional>

using namespace quarnel;
using namespace quarnel::test;

namespace {

bool IsNoReply(const PromptMessage& message)
{
    return message.text == Utf8(texts::kNoReply);
}

size_t NoReplyCount(const std::vector<PromptMessage>& messages)
{
    return static_cast<size_t>(std::count_if(messages.begin(), messages.end(), IsNoReply));
}

// The time a request and its one resend take to go unanswered, and a bit.
constexpr int kReplyMs = 150;
void LetTheTimePass()
{
    WaitUntil([] { return false; }, 4 * kReplyMs);
}

} // namespace

TEST(ParamsSetupVer2NoReplyTest, AnsweredOrClosedExchangesLeaveNoNoAnswerMessage)
{
    struct Case
    {
        const char* name;
        // What happens after OK.
        std::function<void(Harness&)> run;
        size_t shown;     // no-answer messages opened
        size_t withdrawn; // of those, taken back while open
        bool saved;       // the dialog closed with OK
    };
    const auto shown = [](Harness& t) { Harness::Wait([&t] { return !t.prompter.Shown().empty(); }); };
    const std::vector<Case> cases{
        {"reply and acknowledgement in time",
         [](Harness& t) {
             t.ReceiveSession();
             t.Receive(V2_ACK);
             LetTheTimePass();
         },
         0, 0, true},
        {"session reply while the message is open, acknowledgement in time",
         [&](Harness& t) {
             shown(t);
             // The answers to the request and to its resend.
             t.ReceiveSession();
             t.ReceiveSession();
             t.Receive(V2_ACK);
         },
         1, 1, true},
        {"a second timeout while the first message is open opens no second one",
         [&](Harness& t) {
             shown(t);
             t.logic->OnOk();
             Harness::Wait([&t] { return !t.logic->Exchanging(); });
         },
         1, 0, false},
        {"withdrawn, then late again: a fresh message, withdrawn by its own answer",
         [&](Harness& t) {
             shown(t);
             t.ReceiveSession(); // the request's and the resend's answers withdraw the
             t.ReceiveSession(); // message; the parameter set goes out
             Harness::Wait([&t] { return t.prompter.Shown().size() == 2; });
             t.Receive(V2_ACK);
             t.Receive(V2_ACK);
         },
         2, 2, true},
        {"another gateway's frame neither answers nor withdraws",
         [&](Harness& t) {
             shown(t);
             t.Receive(GatewayFrame(kOtherMac, V2_ACK));
         },
         1, 0, false},
        {"closed while the message is open: it goes with the dialog",
         [&](Harness& t) {
             shown(t);
             t.logic->OnCancel();
         },
         1, 1, false},
        {"cancelled: the time passing afterwards shows nothing",
         [](Harness& t) {
             t.logic->OnCancel();
             LetTheTimePass();
         },
         0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness t(RetryPolicy{1, kReplyMs});
        t.OpenReady();
        t.logic->OnOk();
        ASSERT_TRUE(t.logic->Exchanging());
        c.run(t);
        EXPECT_EQ(NoReplyCount(t.prompter.Shown()), c.shown);
        EXPECT_EQ(NoReplyCount(t.prompter.Withdrawn()), c.withdrawn);
        EXPECT_EQ(t.prompter.OpenCount(), c.shown - c.withdrawn);
        EXPECT_EQ(t.form.result == std::optional<bool>(true), c.saved);
    }
}
