// The no-answer message belongs to a request still unanswered in an open dialog: a reply just
// before the timer prevents it, a reply just after takes it back, and a closing dialog leaves none.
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

} // namespace

TEST(ParamsSetupVer2NoReplyTest, AnsweredOrClosedExchangesLeaveNoNoAnswerMessage)
{
    struct Case
    {
        const char* name;
        // What happens after OK; `t.timer.Fire()` is the 800 ms passing.
        std::function<void(Harness&)> run;
        size_t shown;     // no-answer messages opened
        size_t withdrawn; // of those, taken back while open
        bool saved;       // the dialog closed with OK
    };
    const std::vector<Case> cases{
        {"reply and acknowledgement just before the timer",
         [](Harness& t) {
             t.ReceiveSession();
             t.Receive(V2_ACK);
             t.timer.Fire();
         },
         0, 0, true},
        {"session reply just after the timer, acknowledgement in time",
         [](Harness& t) {
             t.prompter.during = [&t](const PromptMessage& m) {
                 if (IsNoReply(m)) {
                     t.prompter.during = nullptr;
                     t.ReceiveSession();
                 }
             };
             t.timer.Fire();
             t.Receive(V2_ACK);
         },
         1, 1, true},
        {"a second timeout while the first message is open opens no second one",
         [](Harness& t) {
             t.prompter.during = [&t](const PromptMessage& m) {
                 if (!IsNoReply(m)) {
                     return;
                 }
                 t.prompter.during = nullptr;
                 t.ReceiveSession(); // withdraws the message; the parameter set goes out
                 t.timer.Fire();     // late again, the first message not yet gone
                 t.Receive(V2_ACK);
             };
             t.timer.Fire();
         },
         1, 1, true},
        {"another gateway's datagram stops the timer but withdraws nothing",
         [](Harness& t) {
             t.timer.Fire();
             t.Receive(GatewayFrame(kOtherMac, V2_ACK));
         },
         1, 0, false},
        {"cancelled: a timer that fires afterwards shows nothing",
         [](Harness& t) {
             t.logic->OnCancel();
             t.timer.running = true; // as a timer event already queued would
             t.timer.Fire();
         },
         0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness t;
        t.OpenReady();
        t.logic->OnOk();
        ASSERT_TRUE(t.timer.running);
        c.run(t);
        EXPECT_EQ(NoReplyCount(t.prompter.Shown()), c.shown);
        EXPECT_EQ(NoReplyCount(t.prompter.Withdrawn()), c.withdrawn);
        EXPECT_EQ(t.form.result == std::optional<bool>(true), c.saved);
    }
}
