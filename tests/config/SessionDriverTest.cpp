// The driver between an exchange and the network side: frames in, frames out, the deadline, and
// events handed over outside the receive path.
#include "config/core/SessionDriver.h"

#include "support/FixedClock.h"
#include "support/WaitUntil.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <QCoreApplication>
#include <vector>

namespace quarnel::test {
namespace {

const MacAddress GATEWAY{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

// The network side: one subscription at a time, and the frames sent.
class FakeLink final : public GatewayLink
{
public:
    FrameSubscription SubscribeGateway(const MacAddress& mac, GatewayFrameHandler handler) override
    {
        subscribed = mac;
        m_handler = std::move(handler);
        return FrameSubscription([this] { m_handler = nullptr; });
    }
    bool SendToGateway(const MacAddress& mac, const uint8_t* frame, size_t length) override
    {
        sent.emplace_back(frame, frame + length);
        sentTo = mac;
        return true;
    }
    const Clock& LinkClock() const override { return clock; }

    // A frame arriving, as the view's dispatch hands it over; true when someone took it.
    bool Deliver(std::vector<uint8_t> frame)
    {
        if (!m_handler) {
            return false;
        }
        m_handler(frame.data(), frame.size());
        return true;
    }

    FixedClock clock;
    MacAddress subscribed{};
    MacAddress sentTo{};
    std::vector<std::vector<uint8_t>> sent;

private:
    GatewayFrameHandler m_handler;
};

// An exchange of one request: sent on Start, answered by any v1 frame, resent by the policy.
class OneRequest final : public ConfigSession
{
public:
    explicit OneRequest(RetryPolicy policy) : ConfigSession(GATEWAY, FrameGeneration::V1, policy) {}

    void Start(SessionTime now) { SendRequest({0xF3, 0xF4, 0x01}, 1, now); }

    int resends = 0;

private:
    void OnGatewayFrame(const uint8_t*, size_t, SessionTime) override
    {
        if (TakeAnswer(1)) {
            Emit(SessionEventKind::Done);
        }
    }
    void Resend(int kind, SessionTime now) override
    {
        ++resends;
        SendRequest({0xF3, 0xF4, 0x02}, kind, now);
    }
};

// A v1 frame from the gateway, from its magic: command, then the sender's MAC address.
std::vector<uint8_t> AnswerFrame()
{
    std::vector<uint8_t> frame(12, 0);
    frame[0] = 0xF3;
    frame[1] = 0xF4;
    for (size_t i = 0; i < GATEWAY.size(); ++i) {
        frame[6 + i] = GATEWAY[i];
    }
    return frame;
}

class SessionDriverTest : public ::testing::Test
{
protected:
    FakeLink link;
    OneRequest session{RetryPolicy{1, 800}};
    std::vector<SessionEventKind> events;
    SessionDriver driver{link, session, [this](const SessionEvent& event) { events.push_back(event.kind); }};
};

TEST_F(SessionDriverTest, SendsToTheSessionsGatewayAndHandsOverAnAnswerOnlyAfterTheReceivePath)
{
    EXPECT_EQ(link.subscribed, GATEWAY);
    session.Start(driver.Now());
    driver.Pump();
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sentTo, GATEWAY);

    ASSERT_TRUE(link.Deliver(AnswerFrame()));
    EXPECT_TRUE(events.empty()) << "an event must not reach the owner on the receive path's stack";
    QCoreApplication::processEvents();
    EXPECT_EQ(events, std::vector<SessionEventKind>{SessionEventKind::Done});
}

TEST_F(SessionDriverTest, AnUnansweredRequestIsResentAtItsDeadlineThenEndsWithNoAnswer)
{
    session.Start(driver.Now());
    driver.Pump();

    link.clock.Advance(800);
    // The driver's timer runs on real time; the session's deadline on the link's clock.
    EXPECT_TRUE(WaitUntil([this] { return session.resends > 0; }, 3000));
    EXPECT_EQ(session.resends, 1);
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[1][2], 0x02);

    link.clock.Advance(800);
    EXPECT_TRUE(WaitUntil([this] { return !events.empty(); }, 3000));
    EXPECT_EQ(events, std::vector<SessionEventKind>{SessionEventKind::NoAnswer});
    EXPECT_EQ(link.sent.size(), 2u);
}

// A handler that opens a modal box runs a loop of its own, and may call into the session again
// (as a wrong access code does): the next event must wait for it to return, never run inside it.
TEST(SessionDriver, TheOwnerGetsOneEventAtATimeEvenFromInsideItsOwnLoop)
{
    FakeLink link;
    OneRequest session{RetryPolicy{}};
    std::unique_ptr<SessionDriver> driver;
    int depth = 0;
    int deepest = 0;
    int handled = 0;
    driver = std::make_unique<SessionDriver>(link, session, [&](const SessionEvent&) {
        ++depth;
        deepest = std::max(deepest, depth);
        if (++handled < 3) {
            // Asks again, and an answer arrives while this handler's box is open.
            session.Start(driver->Now());
            driver->Pump();
            link.Deliver(AnswerFrame());
            QCoreApplication::processEvents();
        }
        --depth;
    });
    session.Start(driver->Now());
    driver->Pump();
    ASSERT_TRUE(link.Deliver(AnswerFrame()));
    EXPECT_TRUE(WaitUntil([&] { return handled == 3; }, 3000));
    EXPECT_EQ(deepest, 1);
}

TEST(SessionDriver, TheOwnerMayDestroyTheDriverFromItsEventHandler)
{
    FakeLink link;
    OneRequest session{RetryPolicy{}};
    std::unique_ptr<SessionDriver> driver;
    int handled = 0;
    driver = std::make_unique<SessionDriver>(link, session, [&](const SessionEvent&) {
        ++handled;
        driver.reset();
    });
    session.Start(driver->Now());
    driver->Pump();
    ASSERT_TRUE(link.Deliver(AnswerFrame()));
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(link.Deliver(AnswerFrame())) << "the subscription ends with the driver";
}

} // namespace
} // namespace quarnel::test
