/*
 * Feeds datagrams through the fixture's Receive and checks what the view's device table, group
 * title and timers hold afterwards. A parameterised suite pairs datagram sequences with the
 * descriptions expected in key order. Its cases cover several frames in one datagram, skipped
 * junk, a gateway's record being replaced, unknown codes, frames cut off by the 1500-byte buffer,
 * and an empty datagram. Further tests check the title's time stamp from the fixture clock, the
 * fields of a v2 record, the no-answer timer, and a subscription handler that runs a nested
 * dispatch while it still holds its own frame.
 */
#include "device/ComProtocolVer2.h"
#include "device/V1Messages.h"
#include "support/ViewFixture.h"

#include <memory>
#include <QCoreApplication>

namespace quarnel::test {
namespace {

// MAC_A and MAC_B differ only in the last byte, so they are two gateways that sort next to each
// other.
const MacAddress MAC_A{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
const MacAddress MAC_B{0x00, 0x11, 0x22, 0x33, 0x44, 0x66};
const MacAddress MAC_A_OTHER_PREFIX{0xAA, 0xBB, 0x22, 0x33, 0x44, 0x55}; // MAC_A's last four bytes

// A run of count equal bytes, zero by default, used as filler that holds no frame.
Bytes Junk(size_t count, uint8_t value = 0x00)
{
    return Bytes(count, value);
}

// The first count bytes of bytes; count must be at most bytes.size().
Bytes Prefix(const Bytes& bytes, size_t count)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

// One instance of the suite: the datagrams are received in order and Descriptions() must then
// equal expected; name becomes the instance's test name through the lambda at the instantiation.
struct DispatchCase
{
    const char* name;
    std::vector<Bytes> datagrams;
    std::vector<std::string> expected; // descriptions in key order
};

class DispatchTest : public ViewFixture, public ::testing::WithParamInterface<DispatchCase>
{
};

// The list must be dirty in every case, even when expected is empty, because each received
// datagram marks it dirty whether or not a record came of it.
TEST_P(DispatchTest, TableHoldsWhatTheDatagramsCarry)
{
    for (const Bytes& datagram : GetParam().datagrams) {
        Receive(datagram);
    }
    EXPECT_EQ(Descriptions(), GetParam().expected);
    EXPECT_TRUE(view.IsListDirty());
}

Bytes FullBufferEndingInV1Status()
{
    // A v1 status reply whose magic sits six bytes before the end of a full 1500-byte datagram:
    // only its header arrives, the status reads as zeros.
    Bytes datagram = Junk(1494, 0x20);
    const Bytes reply = V1StatusReply(MAC_A, "cut");
    // 1494 filler bytes plus six reply bytes make exactly 1500, so the datagram fills the buffer
    // and the expected description is empty.
    datagram.insert(datagram.end(), reply.begin(), reply.begin() + 6);
    return datagram;
}

Bytes FullBufferEndingIn(const Bytes& tail)
{
    // Pads with 0x20 so that the tail's last byte is byte 1500; tail must be at most 1500 bytes,
    // or the subtraction wraps around.
    Bytes datagram = Junk(1500 - tail.size(), 0x20);
    datagram.insert(datagram.end(), tail.begin(), tail.end());
    return datagram;
}

Bytes OverlongDatagram()
{
    // Everything past byte 1500 is cut off, so the reply starting at 1490 is cut to its header.
    Bytes datagram = Junk(1490, 0x20);
    const Bytes reply = V1StatusReply(MAC_A, "never read");
    // The whole reply is appended, so the datagram is longer than 1500 bytes; the case still
    // expects one record with an empty description.
    datagram.insert(datagram.end(), reply.begin(), reply.end());
    return datagram;
}

// In UnknownV1CodeDropsTheRestOfTheDatagram, the v2 reply after the unknown code is never listed.
// In V2FrameOtherThanStatusYieldsItsHeaderOnly, the ack is passed over and the scan goes on to the
// v1 reply. A 41-byte prefix of the "short" reply lists only "sh". Each case name must be a valid,
// unique test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, DispatchTest,
    ::testing::Values(
        DispatchCase{"TwoFramesInOneDatagram",
                     {Join({V1StatusReply(MAC_A, "v1"), V2StatusReply(MAC_B, "v2")})},
                     {"v1", "v2"}},
        DispatchCase{
            "LeadingJunkIsSkippedByteByByte",
            {Join({Bytes{0x00, 0xF3, 0xF3, 0xF6, 0xF4, 0xF5, 0xF3}, V1StatusReply(MAC_A, "after junk")})},
            {"after junk"}},
        DispatchCase{"SameGatewayTwiceKeepsTheLaterReply",
                     {V1StatusReply(MAC_A, "first"), V1StatusReply(MAC_A, "second")},
                     {"second"}},
        // The whole MAC address tells gateways apart, not its last four bytes.
        DispatchCase{"MacsDifferingInTheFirstTwoBytesAreTwoGateways",
                     {V2StatusReply(MAC_A, "first"), V1StatusReply(MAC_A_OTHER_PREFIX, "later")},
                     {"first", "later"}},
        DispatchCase{"ScanResumesRightAfterTheV1Reply",
                     {Join({V1StatusReply(MAC_A, "a"), V1StatusReply(MAC_B, "b")})},
                     {"a", "b"}},
        DispatchCase{"UnknownV1CodeDropsTheRestOfTheDatagram",
                     {Join({V1Frame(0x0599, MAC_A, {1, 2}), V2StatusReply(MAC_B, "dropped")})},
                     {}},
        DispatchCase{"V2FrameOtherThanStatusYieldsItsHeaderOnly",
                     {Join({V2Frame(V2_ACK, MAC_A), V1StatusReply(MAC_B, "after ack")})},
                     {"after ack"}},
        DispatchCase{"ShortV1ReplyReadsZerosPastItsEnd", {Prefix(V1StatusReply(MAC_A, "short"), 41)}, {"sh"}},
        DispatchCase{"FrameAtTheEndOfAFullBuffer", {FullBufferEndingInV1Status()}, {""}},
        DispatchCase{"MagicInTheLastByte", {FullBufferEndingIn({0xF3})}, {}},
        DispatchCase{
            "V1CodeCutByTheEndOfAFullBuffer", {FullBufferEndingIn({0xF3, 0xF4, 0x00, 0x44, 0x05})}, {}},
        DispatchCase{
            "V2HeaderCutByTheEndOfAFullBuffer", {FullBufferEndingIn({0xF3, 0xF5, 0x02, 0x06, 0x00})}, {}},
        DispatchCase{"DatagramLongerThanTheBufferIsCut", {OverlongDatagram()}, {""}},
        DispatchCase{"EmptyDatagram", {Bytes{}}, {}}),
    [](const ::testing::TestParamInfo<DispatchCase>& param) { return std::string(param.param.name); });

// The fixture clock's default time is used; date and time are separated by two spaces.
TEST_F(ViewFixture, V1StatusReplyStampsTheGroupTitleWithTheLocalTime)
{
    Receive(V1StatusReply(MAC_A, "a"));
    EXPECT_EQ(list.title, QStringLiteral("Gateways  (opdateret 2024-03-05  07:08:09)"));
}

TEST_F(ViewFixture, V2StatusReplyStampsTheGroupTitleToo)
{
    // The clock is set before the reply arrives, so the stamp is read when the datagram is
    // handled.
    clock.Set(QDateTime(QDate(2031, 12, 24), QTime(23, 5, 0)));
    Receive(V2StatusReply(MAC_B, "b"));
    EXPECT_EQ(list.title, QStringLiteral("Gateways  (opdateret 2031-12-24  23:05:00)"));
}

TEST_F(ViewFixture, V2RecordKeepsItsGenerationAndTexts)
{
    Receive(V2StatusReply(MAC_B, "b", 4));
    // The record is found under the key built from the MAC it arrived with; the type name and IP
    // text come from the reply builder.
    const auto& record = view.Devices().at(KeyOf(MAC_B));
    EXPECT_EQ(record->m_generation, 1);
    EXPECT_EQ(record->GetTypeName(), "PT44-IP");
    EXPECT_EQ(record->GetIpText(), "192.0.2.107");
}

// --- The no-answer timer

TEST_F(ViewFixture, EveryDatagramStopsTheNoAnswerTimer)
{
    // StartSearch arms the no-answer timer; a single byte that yields no frame still stops it.
    view.StartSearch();
    ASSERT_TRUE(view.IsNoAnswerTimerActive());
    Receive(Bytes{0x00});
    EXPECT_FALSE(view.IsNoAnswerTimerActive());
}

// --- Answers outside an exchange

TEST_F(ViewFixture, AnswerOutsideAnExchangeConsumesThirteenBytesAndTheScanGoesOn)
{
    Receive(V1StatusReply(MAC_A, "listed"));
    // No exchange is subscribed to MAC_A, so its answer frame is only stepped over, and the status
    // reply after it is still listed.
    Receive(Join({V1Frame(V1_ANSWER, MAC_A, {'G'}), V1StatusReply(MAC_B, "after the answer")}));
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"listed", "after the answer"}));
}

TEST_F(ViewFixture, NestedDispatchFromInsideAHandlerLeavesTheOuterBytesAlone)
{
    // A handler that runs a nested event loop dispatches further datagrams before the outer
    // dispatch has returned; the frame it was handed must stay as it was.
    const Bytes outer = Join({V1Frame(V1_ANSWER, MAC_A, {'K'}), V1StatusReply(MAC_B, "outer")});
    // Its first 13 bytes differ from the outer answer frame, so if one buffer served both
    // dispatches, seen would no longer equal outer.
    const Bytes nested = Join({Junk(13, 0xEE), V1StatusReply(MAC_A, "nested")});
    Bytes seen;
    FrameSubscription subscription;
    subscription = view.SubscribeGateway(MAC_A, [&](const uint8_t* frame, size_t length) {
        // The subscription ends first, so the nested MAC_A reply goes to the list instead of
        // coming back to this handler.
        subscription.Reset();
        Receive(nested);
        // The bytes are copied only after the nested Receive has returned, so the copy shows
        // whether the frame's memory changed meanwhile.
        seen.assign(frame, frame + length);
    });
    Receive(outer);
    // The handed frame runs from the answer's start to the datagram's end, so it is all of outer,
    // and the MAC_B reply inside it is never listed.
    EXPECT_EQ(seen, outer);
    EXPECT_EQ(Descriptions(), std::vector<std::string>{"nested"});
}

} // namespace
} // namespace quarnel::test
