/*
 * Tests the simulated V1 gateway through SimFixture. Each test builds a frame with the V1
 * builders, delivers it to an engine holding an open and a locked gateway, and checks the reply's
 * command, its answer letter and the stored record. Both gateways come from V1Gateway, so they
 * differ only in MAC and password. The fixture's nowMs clock drives the log-in window, and tests
 * advance it to probe the twenty-minute limit.
 */
#include "device/V1Messages.h"
#include "SimTestSupport.h"

#include <QJsonDocument>

namespace quarnel::test {
namespace {

constexpr MacAddress kOpen{0x00, 0x20, 0x4a, 0x00, 0x00, 0x01};
constexpr MacAddress kLocked{0x00, 0x20, 0x4a, 0x00, 0x00, 0x02};

// answersAccepted sets v1LoginAnswersAccepted. Uptime is 86400 s from time 0, which the status
// test builds on.
SimGateway V1Gateway(const MacAddress& mac, const char* password, bool answersAccepted)
{
    SimGateway g = SimGateway::MakeV1();
    GatewayRecord& r = g.Record();
    r.m_type = 2;
    r.m_productCode = "TOT";
    r.m_pid = 123;
    r.m_swMajor = 3;
    // Version and revision fields are hex-coded digits: swMinor 0x15 shows as 15 and revYear
    // 0x2003 as 2003, as the status test checks.
    r.m_swMinor = 0x15;
    r.m_revYear = 0x2003;
    r.m_revMonth = 1;
    r.m_revDay = 0x22;
    r.m_mac = mac;
    r.m_ip = 0xC0A8010A;
    r.m_netmask = 0xFFFFFF00;
    r.m_port = 7211;
    r.m_description = "Hovedd\xF8r";
    g.v1Password = password;
    g.v1Key = "AbCdEfGhIjKlMnOp";
    r.m_encryption = true;
    g.v1LoginAnswersAccepted = answersAccepted;
    g.SetUptime(86400, 0);
    return g;
}

class V1GatewayTest : public SimFixture
{
protected:
    void SetUp() override { StartFleet({V1Gateway(kOpen, "", true), V1Gateway(kLocked, "abc", true)}); }

    // The answer's command and, for V1_ANSWER and V1_KEY_REPLY, its letter.
    std::pair<uint16_t, char> Ask(const MacAddress& mac, uint16_t command, const std::vector<uint8_t>& data)
    {
        const DatagramOutcome out = Deliver(BuildV1Frame(command, mac, data));
        // Any reply count other than one fails the test and returns {0, 0}, so the caller's
        // comparison fails as well.
        if (out.replies.size() != 1) {
            ADD_FAILURE() << "expected one answer, got " << out.replies.size();
            return {0, 0};
        }
        const auto& frame = out.replies[0].frame;
        // Bytes 6..11 of the reply must carry the asked gateway's MAC.
        EXPECT_TRUE(std::equal(mac.begin(), mac.end(), frame.begin() + 6));
        const uint16_t answer = FrameCommand(frame);
        // The letter is the first byte after the 12-byte header. Other commands return '\0' so
        // that Answer comparisons still work.
        return {answer, answer == V1_ANSWER || answer == V1_KEY_REPLY ? static_cast<char>(frame[12]) : '\0'};
    }
    std::vector<uint8_t> SetParameters(const char* description, uint16_t port)
    {
        return BuildV1SetParameters(description, 0xC0A8010B, 0xFFFFFF00, 0xC0A80101, port);
    }
    const GatewayRecord& Record(const MacAddress& mac) { return engine->FindGateway(mac)->Record(); }
};

using Answer = std::pair<uint16_t, char>;

TEST_F(V1GatewayTest, StatusReplyDecodesToTheGatewaysRecord)
{
    // 3,661,000 ms is 3661 s. Added to the 86400 s uptime, it gives the "1 dage 1:01:01" checked
    // below.
    nowMs = 3'661'000;
    // A broadcast request is answered by both gateways, and the first reply is kOpen's.
    const DatagramOutcome out = Deliver(BuildV1Frame(V1_STATUS_REQUEST, BROADCAST_MAC, nullptr, 0));
    ASSERT_EQ(out.replies.size(), 2u);
    const auto& frame = out.replies[0].frame;
    ASSERT_EQ(frame.size(), V1_STATUS_FRAME_LENGTH);
    const auto record = DecodeV1Status(frame.data() + 12, frame.size() - 12);
    EXPECT_EQ(record->GetTypeName(), "RQ58 v1");
    EXPECT_EQ(record->GetSoftwareText(), "TOT123-3.15");
    EXPECT_EQ(record->GetRevisionText(), "2003-01-22");
    EXPECT_EQ(record->m_mac, kOpen);
    EXPECT_EQ(record->GetIpText(), "192.168.1.10");
    EXPECT_EQ(record->m_description, "Hovedd\xF8r");
    EXPECT_EQ(record->GetUptimeText(), "1 dage 1:01:01");
    EXPECT_EQ(record->GetEncryptionText(), "Ja");
}

TEST_F(V1GatewayTest, LogInFlowAndItsTwentyMinutes)
{
    // Before log-in, a query gets 'K' and a change is refused with 'K', leaving the port at 7211.
    // A wrong password gets 'A', the right one gets V1_ACCEPTED, and a query then answers 'G'.
    EXPECT_EQ(Ask(kLocked, V1_PASSWORD, BuildV1PasswordQuery()), Answer(V1_ANSWER, 'K'));
    EXPECT_EQ(Ask(kLocked, V1_SET_PARAMETERS, SetParameters("x", 1)), Answer(V1_ANSWER, 'K'));
    EXPECT_EQ(Record(kLocked).m_port, 7211);
    EXPECT_EQ(Ask(kLocked, V1_PASSWORD, BuildV1PasswordLogin("abd")), Answer(V1_ANSWER, 'A'));
    EXPECT_EQ(Ask(kLocked, V1_PASSWORD, BuildV1PasswordLogin("abc")), Answer(V1_ACCEPTED, '\0'));
    EXPECT_EQ(Ask(kLocked, V1_PASSWORD, BuildV1PasswordQuery()), Answer(V1_ANSWER, 'G'));

    nowMs += 19 * 60 * 1000; // a change inside the window keeps the log-in alive
    EXPECT_EQ(Ask(kLocked, V1_SET_PARAMETERS, SetParameters("Lager \xE6", 7300)),
              Answer(V1_STATUS_REPLY, '\0'));
    EXPECT_EQ(Record(kLocked).m_description, "Lager \xE6");
    EXPECT_EQ(Record(kLocked).GetIpText(), "192.168.1.11");
    EXPECT_EQ(Record(kLocked).GetGatewayText(), "192.168.1.1");
    EXPECT_EQ(Record(kLocked).m_port, 7300);

    // The change at 19 minutes renewed the window, so it ends 20 minutes after that change. One
    // millisecond earlier the gateway still answers 'G', and at the limit it answers 'K' and
    // refuses changes again.
    nowMs += 20 * 60 * 1000 - 1;
    EXPECT_EQ(Ask(kLocked, V1_PASSWORD, BuildV1PasswordQuery()), Answer(V1_ANSWER, 'G'));
    nowMs += 1;
    EXPECT_EQ(Ask(kLocked, V1_PASSWORD, BuildV1PasswordQuery()), Answer(V1_ANSWER, 'K'));
    EXPECT_EQ(Ask(kLocked, V1_SET_PARAMETERS, SetParameters("y", 1)), Answer(V1_ANSWER, 'K'));
}

TEST_F(V1GatewayTest, OpenGatewayNeedsNoLogIn)
{
    // With an empty password the query answers 'G' at once, and a change is applied and answered
    // with a status reply.
    EXPECT_EQ(Ask(kOpen, V1_PASSWORD, BuildV1PasswordQuery()), Answer(V1_ANSWER, 'G'));
    EXPECT_EQ(Ask(kOpen, V1_SET_PARAMETERS, SetParameters("Port", 7212)), Answer(V1_STATUS_REPLY, '\0'));
    EXPECT_EQ(Record(kOpen).m_port, 7212);
}

TEST_F(V1GatewayTest, LogInAnswerIsGWhereTheGatewayAnswersSo)
{
    // With v1LoginAnswersAccepted off, a correct log-in gets V1_ANSWER 'G' rather than
    // V1_ACCEPTED.
    engine->FindGateway(kLocked)->v1LoginAnswersAccepted = false;
    EXPECT_EQ(Ask(kLocked, V1_PASSWORD, BuildV1PasswordLogin("abc")), Answer(V1_ANSWER, 'G'));
}

TEST_F(V1GatewayTest, PasswordAndKeyCommands)
{
    struct Step
    {
        const char* what;
        uint16_t command;
        std::vector<uint8_t> data;
        Answer answer;
    };
    // The steps run in order on kLocked and depend on each other. After the change to "ny", only
    // "ny" works for password and key commands until the password is removed.
    const Step steps[] = {
        {"change with wrong current", V1_PASSWORD, BuildV1PasswordChange("xyz", "ny"), {V1_ANSWER, 'A'}},
        {"change", V1_PASSWORD, BuildV1PasswordChange("abc", "ny"), {V1_ANSWER, 'G'}},
        {"old password gone", V1_PASSWORD, BuildV1PasswordLogin("abc"), {V1_ANSWER, 'A'}},
        {"key with wrong password", V1_KEY, BuildV1KeyFetch("abc"), {V1_ANSWER, 'A'}},
        {"key read", V1_KEY, BuildV1KeyFetch("ny"), {V1_KEY_REPLY, 'S'}},
        {"key set", V1_KEY, BuildV1KeySet("ny", "ZYXWVUTSRQPONMLK"), {V1_ANSWER, 'G'}},
        {"key set refused", V1_KEY, BuildV1KeySet("abc", "q"), {V1_ANSWER, 'A'}},
        {"remove password", V1_PASSWORD, BuildV1PasswordChange("ny", ""), {V1_ANSWER, 'G'}},
        {"open now", V1_PASSWORD, BuildV1PasswordQuery(), {V1_ANSWER, 'G'}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(Ask(kLocked, step.command, step.data), step.answer) << step.what;
    }
    // Once the password is removed, a key fetch with an empty password returns the key set above
    // in bytes 13..28.
    const DatagramOutcome out = Deliver(BuildV1Frame(V1_KEY, kLocked, BuildV1KeyFetch("")));
    ASSERT_EQ(out.replies.size(), 1u);
    const auto& frame = out.replies[0].frame;
    EXPECT_EQ(std::string(frame.begin() + 13, frame.begin() + 29), "ZYXWVUTSRQPONMLK"); // all 16 bytes
    // The received-message log must not contain the key text.
    EXPECT_FALSE(QJsonDocument(out.received).toJson().contains("ZYXW"));
}

TEST_F(V1GatewayTest, RequestsNotAddressedToOneGatewayOrCutShortAreIgnored)
{
    const std::vector<uint8_t> login = BuildV1PasswordLogin("abc");
    struct Case
    {
        const char* what;
        std::vector<uint8_t> frame;
    };
    // A set-parameters frame cut to 47 data bytes after the 12-byte header.
    std::vector<uint8_t> cut = BuildV1Frame(V1_SET_PARAMETERS, kOpen, SetParameters("x", 1));
    cut.resize(12 + 47);
    const Case cases[] = {
        {"log-in to all", BuildV1Frame(V1_PASSWORD, BROADCAST_MAC, login)},
        {"set parameters to all", BuildV1Frame(V1_SET_PARAMETERS, BROADCAST_MAC, SetParameters("x", 1))},
        {"to a stranger", BuildV1Frame(V1_PASSWORD, MacAddress{1, 2, 3, 4, 5, 6}, login)},
        {"set parameters cut short", cut},
        {"an answer, not a request", BuildV1Frame(V1_ANSWER, kOpen, std::vector<uint8_t>{'G'})},
    };
    // None of these may be answered. kOpen's port staying at 7211 shows the cut frame changed
    // nothing.
    for (const Case& c : cases) {
        EXPECT_TRUE(Deliver(c.frame).replies.empty()) << c.what;
    }
    EXPECT_EQ(Record(kOpen).m_port, 7211);
}

} // namespace
} // namespace quarnel::test
