/*
 * Tests the simulated V2 gateway with the same protocol object the tool uses. A frame is sent
 * through protocol, taken from the sender, delivered to the engine, and the replies are parsed.
 * Two gateways share one template: kMacA has no password and kMacB has one, so the open and
 * protected paths can be compared. Secure commands need a session first. Session returns the
 * session value and key, and Secure signs a command with a chosen slot and key, optionally alters
 * the frame, and returns ACK or NAK with its reason. The fixture's nowMs and wallSeconds drive
 * uptime and session values.
 */
#include "device/ParameterElements.h"
#include "gatewaysim/GatewayCodec.h"
#include "protocol/PasswordHash.h"
#include "protocol/SecureFrame.h"
#include "SimTestSupport.h"

#include <QJsonDocument>

namespace quarnel::test {
namespace {

constexpr MacAddress kMacA{0x00, 0x1a, 0x11, 0x33, 0x6e, 0x01};
constexpr MacAddress kMacB{0x00, 0x1a, 0x11, 0x33, 0x6e, 0x02};

// Every gateway stores the hash of its password, the empty default included. kMacA, built that
// way, still reports no password in its session reply.
SimGateway V2Gateway(const MacAddress& mac, const char* password = "")
{
    SimGateway g = SimGateway::MakeV2();
    GatewayRecordV2& r = g.V2();
    r.m_type = 3;
    r.m_productCode = "PIC";
    r.m_pid = 135;
    r.m_swMajor = 2;
    r.m_revYear = 0x2017;
    r.m_revMonth = 0x04;
    r.m_revDay = 0x24;
    r.m_mac = mac;
    r.m_description = "K\xE6lder ved d\xF8r \xE5"; // Kælder ved dør å
    r.m_hostname = "RQ58-11336E";
    r.m_regKind = REG_HOSTNAME;
    r.m_ip = 0xC0A8016B;
    r.m_netmask = 0xFFFFFF00;
    r.m_gateway = 0xC0A80163;
    r.m_currentDns1 = 0xC0A80101;
    r.m_port = 7211;
    r.m_status13 = 60;
    r.m_status15 = 1493973000;
    r.m_keyCheck = 0x01020304;
    r.m_encryption = true;
    r.m_moduleKind = 2;
    r.m_moduleCode = "PIC";
    r.m_modulePid = 0x0135;
    r.m_moduleVersion = 0x0200;
    r.m_moduleYear = 0x2017;
    r.m_moduleMonth = 3;
    r.m_moduleDay = 6;
    r.m_counters = {91, 128019, 6350, 5836222, 3, 0, 66, 0};
    r.m_variant = 3;
    r.m_idNumber = 0x1234;
    std::array<uint8_t, 20> hash{};
    PasswordHash(std::string_view(password), hash.data());
    g.SetV2Password(hash);
    // Uptime is 304 s at time 0. The status test adds 10.5 s of clock and expects 314.
    g.SetUptime(304, 0);
    return g;
}

class V2GatewayTest : public SimFixture
{
protected:
    void SetUp() override { StartFleet({V2Gateway(kMacA), V2Gateway(kMacB, "hemmelig")}); }

    V2SessionReply Session(const MacAddress& mac)
    {
        // The single reply must be V2_SESSION_REPLY, parsed from the bytes after the 14-byte
        // header. On a wrong count, a default reply is returned.
        protocol.SendSessionRequest(mac);
        const DatagramOutcome out = DeliverSent();
        V2SessionReply reply;
        EXPECT_EQ(out.replies.size(), 1u);
        if (out.replies.size() == 1) {
            const auto& frame = out.replies[0].frame;
            EXPECT_EQ(FrameCommand(frame), V2_SESSION_REPLY);
            EXPECT_TRUE(ParseV2SessionReply(frame.data() + 14, frame.size() - 14, reply));
        }
        return reply;
    }
    // One secure command as the tool sends it; returns ACK/NAK command and NAK reason.
    std::pair<uint16_t, int> Secure(uint16_t command, const std::vector<uint8_t>& data, const MacAddress& mac,
                                    uint8_t slot, const uint8_t* key, uint32_t sessionValue,
                                    void (*tamper)(std::vector<uint8_t>&) = nullptr)
    {
        // The slot is sent again as the one clear byte ahead of data, next to being the slot
        // argument.
        const uint8_t clear = slot;
        protocol.SendSecure(command, &clear, 1, data.data(), data.size(), slot, &mac, key, sessionValue);
        // Tampering works on the sent bytes before delivery, so the engine sees exactly the
        // altered frame.
        std::vector<uint8_t> frame = TakeSent();
        if (tamper != nullptr) {
            tamper(frame);
        }
        const DatagramOutcome out = Deliver(frame);
        if (out.replies.size() != 1) {
            ADD_FAILURE() << "expected one answer, got " << out.replies.size();
            return {0, 0};
        }
        const auto& reply = out.replies[0].frame;
        // The NAK reason is byte 16 of the reply, and ACKs or shorter frames give 0.
        const int reason = FrameCommand(reply) == V2_NAK && reply.size() > 16 ? reply[16] : 0;
        return {FrameCommand(reply), reason};
    }
    const GatewayRecordV2& Gateway(const MacAddress& mac) { return engine->FindGateway(mac)->V2(); }
};

TEST_F(V2GatewayTest, StatusRepliesDecodeIntoTheRecordTheGatewayHolds)
{
    nowMs = 10'500; // uptime grows with the clock
    protocol.SendStatusRequest();
    const DatagramOutcome out = DeliverSent();
    ASSERT_EQ(out.replies.size(), 2u);

    std::vector<std::unique_ptr<GatewayRecordV2>> records;
    for (const GatewayReply& reply : out.replies) {
        // ParseFrame is given the frame without its first two bytes, and replies that yield no
        // record are skipped.
        if (auto record = protocol.ParseFrame(reply.frame.data() + 2, reply.frame.size() - 2).record) {
            records.push_back(std::move(record));
        }
    }
    ASSERT_EQ(records.size(), 2u);
    const GatewayRecordV2& r = *records[0];
    const GatewayRecordV2& sent = Gateway(kMacA);
    EXPECT_EQ(r.m_mac, kMacA);
    EXPECT_EQ(r.m_description, sent.m_description);
    EXPECT_EQ(r.m_hostname, "RQ58-11336E");
    EXPECT_EQ(r.GetTypeName(), "RQ58 v2 (med PT44)");
    EXPECT_EQ(r.GetSoftwareText(), sent.GetSoftwareText());
    EXPECT_EQ(r.GetRevisionText(), "2017-04-24");
    EXPECT_EQ(r.GetIpText(), "192.168.1.107");
    EXPECT_EQ(r.m_port, 7211);
    EXPECT_EQ(r.m_uptime, 314u);
    EXPECT_EQ(r.m_status15, 1493973000u);
    EXPECT_EQ(r.m_keyCheck, 0x01020304u);
    EXPECT_TRUE(r.m_encryption);
    EXPECT_EQ(r.m_counters, sent.m_counters);
    EXPECT_EQ(r.m_moduleKind, 2);
    EXPECT_EQ(r.m_moduleYear, 0x2017);
    EXPECT_EQ(r.GetIdText(), "1234");
    // kMacA has no password, so its check is 0. kMacB's check must match the value the gateway
    // holds and must not be 0.
    EXPECT_EQ(r.m_passwordCheck, 0u);
    EXPECT_EQ(records[1]->m_passwordCheck, Gateway(kMacB).m_passwordCheck);
    EXPECT_NE(records[1]->m_passwordCheck, 0u);
}

TEST_F(V2GatewayTest, StatusReplyCarriesTheElementsInTheGatewaysOrder)
{
    const std::vector<uint8_t> frame = EncodeV2StatusReply(Gateway(kMacA), 304);
    std::vector<int> types;
    // Steps over the type-length elements after the header and identity block. Each element is a
    // type byte, a length byte and that many data bytes, so the next one starts at at + 2 +
    // length.
    for (size_t at = 14 + V2_IDENTITY_LENGTH; at + 1 < frame.size(); at += 2 + frame[at + 1]) {
        types.push_back(frame[at]);
    }
    // The order is not numeric: 20 comes after 5 and 19 before 18, and the test fixes that order.
    EXPECT_EQ(types, (std::vector<int>{1,  2,  3,  4,  5,  20, 6,  7,  8,  9,  10, 11,
                                       12, 13, 14, 15, 16, 17, 19, 18, 21, 22, 23}));
    EXPECT_EQ(frame[14 + 3], 0x01); // product number 135 as hex-coded digits
    EXPECT_EQ(frame[14 + 4], 0x35);
    // Bytes 12..13 hold the big-endian length of everything after the 14-byte header.
    EXPECT_EQ(static_cast<size_t>(frame[12] << 8 | frame[13]), frame.size() - 14);
}

TEST_F(V2GatewayTest, OnlyTheAddressedGatewayAnswers)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> frame;
        size_t answers;
    };
    const uint8_t status = REQUEST_STATUS;
    const uint8_t session = REQUEST_SESSION;
    // Three frames: a status request to kMacB, a session request with no MAC, and a session
    // request to a MAC that differs from kMacA only in its last byte.
    protocol.SendPlain(V2_REQUEST, &status, 1, &kMacB);
    const auto statusToB = TakeSent();
    protocol.SendPlain(V2_REQUEST, &session, 1, nullptr);
    const auto sessionToAll = TakeSent();
    MacAddress stranger = kMacA;
    stranger[5] = 0x77;
    protocol.SendSessionRequest(stranger);
    const auto sessionToStranger = TakeSent();
    const Case cases[] = {
        {"status to one", statusToB, 1},
        {"session to all", sessionToAll, 0},
        {"session to a stranger", sessionToStranger, 0},
    };
    for (const Case& c : cases) {
        const DatagramOutcome out = Deliver(c.frame);
        EXPECT_EQ(out.replies.size(), c.answers) << c.what;
        for (const auto& reply : out.replies) {
            // Any reply must come from kMacB, whose MAC sits at bytes 4..9 of the reply frame.
            EXPECT_TRUE(std::equal(kMacB.begin(), kMacB.end(), reply.frame.begin() + 4)) << c.what;
        }
    }
}

TEST_F(V2GatewayTest, SessionReplyGivesClockAndAFreshKey)
{
    const V2SessionReply first = Session(kMacA);
    // The session value follows wallSeconds, so two sessions 5 s apart carry values 5 apart, and
    // each session has its own key.
    wallSeconds += 5;
    const V2SessionReply second = Session(kMacA);
    EXPECT_EQ(first.sessionValue, wallSeconds - 5);
    EXPECT_EQ(second.sessionValue, wallSeconds);
    EXPECT_NE(first.sessionKey, second.sessionKey);
    EXPECT_EQ(first.keyCheck, 0x01020304u);
    EXPECT_FALSE(first.HasPassword());
    EXPECT_TRUE(Session(kMacB).HasPassword());
}

TEST_F(V2GatewayTest, ParameterSetAppliesAndFixedSettingsTakeEffect)
{
    const V2SessionReply session = Session(kMacA);
    GatewayRecordV2 wanted = Gateway(kMacA);
    wanted.m_description = "Lager \xF8st";
    wanted.m_hostname = "lager";
    wanted.m_domain = "firma.local";
    ParseRegAddressText(wanted, "10.0.0.1");
    wanted.SetDhcp(false);
    wanted.m_staticIp = 0x0A0A0A0A;
    wanted.m_staticNetmask = 0xFFFFFF00;
    wanted.m_staticGateway = 0x0A0A0A63;
    wanted.m_dns1 = 0x08080808;
    wanted.m_dns2 = 0x08080404;
    wanted.m_port = 7300;
    // Signed with the session key in SLOT_SESSION, since kMacA has no password.
    protocol.SendParameterSet(wanted, session.sessionKey.data(), SLOT_SESSION, session.sessionValue);
    const DatagramOutcome out = DeliverSent();
    ASSERT_EQ(out.replies.size(), 1u);
    EXPECT_EQ(FrameCommand(out.replies[0].frame), V2_ACK);
    EXPECT_TRUE(out.changed);
    EXPECT_EQ(out.received["check"].toString(), "ok");
    EXPECT_EQ(out.received["applied"].toObject()["description"].toString(), QString::fromUtf8("Lager øst"));

    const GatewayRecordV2& now = Gateway(kMacA);
    EXPECT_EQ(now.m_description, wanted.m_description);
    EXPECT_EQ(now.m_domain, "firma.local");
    EXPECT_EQ(now.GetRegAddressText(), "10.0.0.1");
    // Turning DHCP off while giving fixed DNS leaves exactly the static IP and static DNS flags.
    // The lines below show the fixed values copied into the current ones.
    EXPECT_EQ(now.m_netFlags, FLAG_STATIC_IP | FLAG_STATIC_DNS);
    EXPECT_EQ(now.GetIpText(), "10.10.10.10"); // fixed settings are now the current ones
    EXPECT_EQ(now.GetGatewayText(), "10.10.10.99");
    EXPECT_EQ(now.m_currentDns1, 0x08080808u);
    EXPECT_EQ(now.m_currentDns2, 0x08080404u);
    EXPECT_EQ(now.m_port, 7300);
    EXPECT_EQ(now.m_mac, kMacA);
}

TEST_F(V2GatewayTest, FramesThatAreStaleTamperedMiskeyedOrMalformedAreRefused)
{
    const uint8_t kZero[16] = {};
    const std::vector<uint8_t> params = *EncodeParameterSet(Gateway(kMacA));
    std::vector<uint8_t> readOnly = params;
    // Adds a MAC element to a valid parameter set, which must be refused with BadData while the
    // gateway keeps its MAC.
    readOnly.insert(readOnly.end(), {TLV_MAC, 6, 1, 2, 3, 4, 5, 6});
    struct Case
    {
        const char* what;
        int64_t sessionOffset;
        uint8_t slot;
        bool sessionKey; // else zero key material
        const std::vector<uint8_t>* data;
        void (*tamper)(std::vector<uint8_t>&);
        uint16_t answer;
        int reason;
    };
    // Timestamps from 20 s behind to 10 s ahead of the session value are accepted, and 21 behind
    // or 11 ahead are Stale. A flipped bit 12 bytes from the end or in byte 15 fails the code
    // check, and so does the zero key. Slot 2 on a gateway with no password is WrongSlot, and a
    // frame cut to 30 bytes is Malformed.
    const Case cases[] = {
        {"fresh", 0, 1, true, &params, nullptr, V2_ACK, 0},
        {"20 s behind", -20, 1, true, &params, nullptr, V2_ACK, 0},
        {"10 s ahead", 10, 1, true, &params, nullptr, V2_ACK, 0},
        {"21 s behind", -21, 1, true, &params, nullptr, V2_NAK, int(NakReason::Stale)},
        {"11 s ahead", 11, 1, true, &params, nullptr, V2_NAK, int(NakReason::Stale)},
        {"one bit flipped", 0, 1, true, &params, [](std::vector<uint8_t>& f) { f[f.size() - 12] ^= 1; },
         V2_NAK, int(NakReason::BadCode)},
        {"nonce changed", 0, 1, true, &params, [](std::vector<uint8_t>& f) { f[15] ^= 0x01; }, V2_NAK,
         int(NakReason::BadCode)},
        {"zero key", 0, 1, false, &params, nullptr, V2_NAK, int(NakReason::BadCode)},
        {"password slot without password", 0, 2, false, &params, nullptr, V2_NAK, int(NakReason::WrongSlot)},
        {"payload cut", 0, 1, true, &params, [](std::vector<uint8_t>& f) { f.resize(30); }, V2_NAK,
         int(NakReason::Malformed)},
        {"read-only element", 0, 1, true, &readOnly, nullptr, V2_NAK, int(NakReason::BadData)},
    };
    for (const Case& c : cases) {
        // Each case starts a new session, so a case never reuses an earlier case's session.
        const V2SessionReply session = Session(kMacA);
        const MacAddress before = Gateway(kMacA).m_mac;
        const auto [answer, reason] = Secure(
            V2_SET_PARAMETERS, *c.data, kMacA, c.slot, c.sessionKey ? session.sessionKey.data() : kZero,
            static_cast<uint32_t>(session.sessionValue + c.sessionOffset), c.tamper);
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
        // No case may change the MAC, whether it is accepted or refused.
        EXPECT_EQ(Gateway(kMacA).m_mac, before) << c.what;
    }
}

TEST_F(V2GatewayTest, PasswordChangeMovesTheGatewayFromSessionKeyToPasswordAndBack)
{
    std::array<uint8_t, 20> hash{};
    PasswordHash("ny kode", hash.data());
    const std::vector<uint8_t> hashData(hash.begin(), hash.end());
    const std::vector<uint8_t> params = *EncodeParameterSet(Gateway(kMacA));

    V2SessionReply s = Session(kMacA);
    // Sets the password using slot 1 and the session key. The next session reply's password check
    // equals the last four bytes of the 20-byte hash.
    EXPECT_EQ(Secure(V2_SET_PASSWORD, hashData, kMacA, 1, s.sessionKey.data(), s.sessionValue).first, V2_ACK);
    s = Session(kMacA);
    EXPECT_TRUE(std::equal(hash.begin() + 16, hash.end(), s.passwordCheck.begin()));
    // Now the session key alone no longer opens the gateway, its password does.
    EXPECT_EQ(Secure(V2_SET_PARAMETERS, params, kMacA, 1, s.sessionKey.data(), s.sessionValue),
              std::make_pair(V2_NAK, int(NakReason::WrongSlot)));
    std::array<uint8_t, 20> wrong{};
    PasswordHash("forkert", wrong.data());
    // Slot 2 with the hash of a different password fails the code check, and the right hash in
    // slot 2 is accepted.
    EXPECT_EQ(Secure(V2_SET_PARAMETERS, params, kMacA, 2, wrong.data(), s.sessionValue),
              std::make_pair(V2_NAK, int(NakReason::BadCode)));
    EXPECT_EQ(Secure(V2_SET_PARAMETERS, params, kMacA, 2, hash.data(), s.sessionValue).first, V2_ACK);

    // Twenty zero bytes as the new hash remove the password, after which slot 1 with the session
    // key is accepted again.
    const std::vector<uint8_t> none(20, 0);
    EXPECT_EQ(Secure(V2_SET_PASSWORD, none, kMacA, 2, hash.data(), s.sessionValue).first, V2_ACK);
    s = Session(kMacA);
    EXPECT_FALSE(s.HasPassword());
    EXPECT_EQ(Secure(V2_SET_PARAMETERS, params, kMacA, 1, s.sessionKey.data(), s.sessionValue).first, V2_ACK);
}

TEST_F(V2GatewayTest, KeySetOfZerosClearsEncryptionAndBadLengthsAreRefused)
{
    std::array<uint8_t, 20> hash{};
    PasswordHash("hemmelig", hash.data());
    const V2SessionReply s = Session(kMacB);
    // 35 bytes of key data are refused with BadData and encryption stays on. 36 zero bytes are
    // accepted and clear both the key check and encryption.
    EXPECT_EQ(Secure(V2_SET_KEYS, std::vector<uint8_t>(35, 0), kMacB, 2, hash.data(), s.sessionValue),
              std::make_pair(V2_NAK, int(NakReason::BadData)));
    EXPECT_TRUE(Gateway(kMacB).m_encryption);
    EXPECT_EQ(Secure(V2_SET_KEYS, std::vector<uint8_t>(36, 0), kMacB, 2, hash.data(), s.sessionValue).first,
              V2_ACK);
    EXPECT_EQ(Gateway(kMacB).m_keyCheck, 0u);
    EXPECT_EQ(Gateway(kMacB).GetEncryptionText(), "Nej");
}

TEST_F(V2GatewayTest, LogNamesWhatHappenedButNeverTheSecrets)
{
    std::array<uint8_t, 20> hash{};
    PasswordHash("ny kode", hash.data());
    const V2SessionReply s = Session(kMacA);
    const uint8_t slot = 1;
    // The password set is sent by hand here so the raw hash is kept for the search below.
    protocol.SendSecure(V2_SET_PASSWORD, &slot, 1, hash.data(), hash.size(), 1, &kMacA, s.sessionKey.data(),
                        s.sessionValue);
    const DatagramOutcome out = DeliverSent();
    EXPECT_EQ(out.received["command"].toString(), "V2_SET_PASSWORD");
    EXPECT_EQ(out.received["slot"].toInt(), 1);
    EXPECT_EQ(out.received["applied"].toObject()["password"].toString(), "set");
    // Both the received log and the reply log are searched, lower-cased, for the first eight hex
    // digits of the hash.
    const QByteArray text = QJsonDocument(out.received).toJson() + QJsonDocument(out.replies[0].log).toJson();
    const QByteArray hashHex = QByteArray(reinterpret_cast<const char*>(hash.data()), 20).toHex();
    EXPECT_FALSE(text.toLower().contains(hashHex.left(8)));
}

} // namespace
} // namespace quarnel::test
