// An exchange with one gateway takes that gateway's frames by subscribing to its MAC address.
#include "device/ComProtocolVer2.h"
#include "device/V1Messages.h"
#include "support/ViewFixture.h"

#include <string>
#include <vector>

namespace quarnel::test {
namespace {

const MacAddress MAC_A{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
const MacAddress MAC_B{0x00, 0x11, 0x22, 0x33, 0x44, 0x66};

class GatewaySubscriptionTest : public ViewFixture
{
protected:
    // Every test starts with MAC_A listed as "listed", which gives the view an adapter that the
    // gateway answered on.
    GatewaySubscriptionTest() { Receive(V1StatusReply(MAC_A, "listed")); }

    // A handler that records the frames it is given, as text of their bytes.
    GatewayFrameHandler Recorder(std::vector<Bytes>& into)
    {
        // The handler keeps a reference to the vector, so the vector must outlive the
        // subscription; it copies each frame's bytes.
        return [&into](const uint8_t* frame, size_t length) { into.emplace_back(frame, frame + length); };
    }
};

TEST_F(GatewaySubscriptionTest, TheNewestSubscriptionToAGatewayTakesItsFramesUntilItEnds)
{
    std::vector<Bytes> first;
    std::vector<Bytes> second;
    // outer subscribes first, so inner, added later, takes MAC_A's frames while it exists.
    FrameSubscription outer = view.SubscribeGateway(MAC_A, Recorder(first));
    const Bytes answer = V1Frame(V1_ANSWER, MAC_A, {'G'});

    {
        FrameSubscription inner = view.SubscribeGateway(MAC_A, Recorder(second));
        // The leading byte is skipped, and the handed frame starts at the answer.
        Receive(Join({Bytes{0x01}, answer}));
        EXPECT_TRUE(first.empty());
        ASSERT_EQ(second.size(), 1u) << "handed over synchronously, from the magic to the datagram's end";
        EXPECT_EQ(second[0], answer);
    }
    const Bytes v2 = V2Frame(V2_ACK, MAC_A);
    Receive(v2);
    ASSERT_EQ(first.size(), 1u) << "the earlier subscription receives again once the newer ended";
    EXPECT_EQ(first[0], v2);
    EXPECT_EQ(second.size(), 1u);
}

// Only an open dialog stops the list; a subscription alone (the v1 log-in question) takes its own
// gateway's frames and leaves every other reply to the list.
TEST_F(GatewaySubscriptionTest, OnlyADialogsHoldKeepsOtherRepliesFromTheList)
{
    struct Case
    {
        const char* name;
        bool subscribed;
        bool held;
        std::vector<std::string> listed;
    };
    const std::vector<Case> cases{
        {"question only", true, false, {"listed", "b2"}},
        {"open dialog", true, true, {"listed"}},
        {"dialog without an exchange", false, true, {"listed"}},
    };
    // The fixture is reused across cases; StartSearch empties the table, so each case lists
    // "listed" again before it begins.
    for (const Case& c : cases) {
        view.StartSearch();
        Receive(V1StatusReply(MAC_A, "listed"));
        std::vector<Bytes> frames;
        FrameSubscription subscription;
        if (c.subscribed) {
            subscription = view.SubscribeGateway(MAC_A, Recorder(frames));
        }
        // A default FrameSubscription is inactive, so in the cases without a hold nothing holds
        // the list.
        FrameSubscription hold = c.held ? view.HoldList() : FrameSubscription();
        Receive(V1StatusReply(MAC_B, "b1"));
        Receive(V2StatusReply(MAC_B, "b2"));
        // With a subscription this reply goes to the subscriber; under a hold alone it is kept
        // from the list as well, so "listed" keeps its description in every case.
        Receive(V1StatusReply(MAC_A, "the exchange's own"));
        EXPECT_EQ(Descriptions(), c.listed) << c.name;
        EXPECT_EQ(frames.size(), c.subscribed ? 1u : 0u) << c.name;
        EXPECT_EQ(view.IsListHeld(), c.held) << c.name;
        // Both are ended before the final reply, which must then reach the list in every case.
        hold.Reset();
        subscription.Reset();
        Receive(V1StatusReply(MAC_B, "after"));
        EXPECT_EQ(Descriptions().back(), "after") << c.name << ": the list takes replies once both ended";
    }
}

TEST_F(GatewaySubscriptionTest, AHandlerMayEndItsOwnSubscription)
{
    FrameSubscription subscription;
    int calls = 0;
    subscription = view.SubscribeGateway(MAC_A, [&](const uint8_t*, size_t) {
        ++calls;
        // Ending the subscription from inside its own call is allowed; the second answer is then
        // not delivered, and calls stays at 1.
        subscription.Reset();
    });
    Receive(V1Frame(V1_ANSWER, MAC_A, {'G'}));
    Receive(V1Frame(V1_ANSWER, MAC_A, {'G'}));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(subscription.Active());
}

TEST_F(GatewaySubscriptionTest, FramesToAGatewayGoOutOnTheAdapterItAnsweredOn)
{
    const Bytes frame = V1Frame(V1_PASSWORD, MAC_A, {'F'});
    // SendToGateway looks up the adapter on which MAC_A's reply came in during construction, and
    // returns true once the frame has been handed to the sender.
    ASSERT_TRUE(view.SendToGateway(MAC_A, frame.data(), frame.size()));
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0].bytes, frame);
    EXPECT_EQ(sender.sent[0].adapter.address, "192.0.2.1");
}

} // namespace
} // namespace quarnel::test
