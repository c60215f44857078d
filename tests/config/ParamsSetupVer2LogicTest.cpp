#include "config/core/FieldTexts.h"
#include "device/Ipv4Address.h"
#include "LogicHarness.h"
#include "support/TypedAddressCases.h"

#include <gtest/gtest.h>

// The exchange of the v2 parameter dialog: opening, replies, timer, save checks, parameter set.
namespace quarnel::test {
namespace {

TEST_F(ParamsSetupVer2LogicTest, OpeningAsksForASessionAndWaitsWithoutTimer)
{
    logic->Open();
    ASSERT_EQ(sender.sent.size(), 1u);
    const std::vector<uint8_t> expected{0xF3, 0xF5, 0x02, 0x06, 0x00, 0x50, 0xC2, 0xAB,
                                        0xCD, 0xEF, 0x11, 0x30, 0x00, 0x01, 0x02};
    EXPECT_EQ(sender.sent[0].bytes, expected);
    EXPECT_EQ(sender.sent[0].adapter.address, "192.0.2.1");
    EXPECT_EQ(logic->State(), ExchangeState::Opening);
    EXPECT_FALSE(timer.running);
    EXPECT_FALSE(logic->Filled());
    EXPECT_EQ(form.shown, 0);
}

TEST_F(ParamsSetupVer2LogicTest, SessionReplyWithoutPasswordFillsTheFieldsFromTheRecord)
{
    record.m_domain = "example.net";
    record.m_netFlags = 0xC0;
    logic->Open();
    ReceiveSession();

    EXPECT_EQ(logic->State(), ExchangeState::Ready);
    EXPECT_EQ(dialogs.accessCodeAsked, 0);
    ParamsVer2Fields expected{"Lager",         "RQ58-ABCDEF", "example.net", "",        "7211", "10.10.10.10",
                              "255.255.255.0", "10.10.10.99", "8.8.8.8",     "8.8.4.4", 1,      1};
    EXPECT_EQ(form.controls, expected);
    EXPECT_EQ(form.hint, "(Max. 63 tegn. Default \"RQ58-ABCDEF\")");
    // Opening writes nothing into the listed record.
    EXPECT_EQ(record.m_keyCheck, 0u);
}

// Every command in every state, from a dialog brought there by the exchange itself.
TEST_F(ParamsSetupVer2LogicTest, ReceiveTable)
{
    enum class Setup
    {
        Opening,
        SaveRequested,
        Ready,
        PasswordChangeRequested,
        PasswordSent,
        Idle
    };
    struct Row
    {
        Setup setup;
        uint16_t command;
        ExchangeState after;
        std::vector<uint16_t> sent;
        const char* message; // nullptr: none
        std::optional<bool> result;
    };
    const std::vector<Row> rows{
        {Setup::Opening, V2_SESSION_REPLY, ExchangeState::Ready, {}, nullptr, {}},
        {Setup::Opening, V2_ACK, ExchangeState::Opening, {}, nullptr, {}},
        {Setup::Opening, V2_NAK, ExchangeState::Opening, {}, nullptr, {}},
        {Setup::SaveRequested, V2_SESSION_REPLY, ExchangeState::Ready, {V2_SET_PARAMETERS}, nullptr, {}},
        {Setup::SaveRequested, V2_ACK, ExchangeState::SaveRequested, {}, nullptr, {}},
        {Setup::SaveRequested, V2_NAK, ExchangeState::SaveRequested, {}, texts::kSaveRefused, {}},
        {Setup::Ready, V2_SESSION_REPLY, ExchangeState::Ready, {}, nullptr, {}},
        {Setup::Ready, V2_ACK, ExchangeState::Ready, {}, nullptr, true},
        {Setup::Ready, V2_NAK, ExchangeState::Ready, {}, texts::kSaveRefused, {}},
        {Setup::PasswordChangeRequested,
         V2_SESSION_REPLY,
         ExchangeState::PasswordChangeRequested,
         {V2_SET_KEYS},
         nullptr,
         {}},
        {Setup::PasswordChangeRequested, V2_ACK, ExchangeState::PasswordSent, {V2_SET_PASSWORD}, nullptr, {}},
        {Setup::PasswordChangeRequested, V2_NAK, ExchangeState::Idle, {}, texts::kKeyResetRefused, {}},
        {Setup::PasswordSent, V2_SESSION_REPLY, ExchangeState::PasswordSent, {}, nullptr, {}},
        {Setup::PasswordSent, V2_ACK, ExchangeState::Idle, {}, nullptr, {}},
        {Setup::PasswordSent, V2_NAK, ExchangeState::Idle, {}, texts::kPasswordRefused, {}},
        {Setup::Idle, V2_SESSION_REPLY, ExchangeState::Idle, {}, nullptr, {}},
        {Setup::Idle, V2_ACK, ExchangeState::Idle, {}, nullptr, {}},
        {Setup::Idle, V2_NAK, ExchangeState::Idle, {}, nullptr, {}},
    };
    for (const Row& row : rows) {
        Harness t;
        if (row.setup == Setup::Opening) {
            t.logic->Open();
        } else {
            t.OpenReady();
        }
        if (row.setup == Setup::SaveRequested) {
            t.logic->OnOk();
        }
        if (row.setup >= Setup::PasswordChangeRequested) {
            t.dialogs.passwords.push_back("ny");
            t.logic->OnChangePassword();
        }
        if (row.setup >= Setup::PasswordSent) {
            t.ReceiveSession();
            t.Receive(V2_ACK);
        }
        if (row.setup == Setup::Idle) {
            t.Receive(V2_ACK);
        }
        t.sender.sent.clear();
        t.prompter.Clear();

        const auto command = row.command;
        if (command == V2_SESSION_REPLY) {
            t.ReceiveSession();
        } else {
            t.Receive(command);
        }
        SCOPED_TRACE(testing::Message()
                     << "setup " << static_cast<int>(row.setup) << " command " << std::hex << command);
        EXPECT_EQ(t.logic->State(), row.after);
        EXPECT_EQ(t.SentCommands(), row.sent);
        if (row.message == nullptr) {
            EXPECT_TRUE(t.prompter.Shown().empty());
        } else {
            ASSERT_EQ(t.prompter.Shown().size(), 1u);
            EXPECT_EQ(t.prompter.Shown()[0].text, Utf8(row.message));
            EXPECT_TRUE(t.prompter.Shown()[0].caption.isEmpty()); // the application's name
        }
        EXPECT_EQ(t.form.result, row.result);
    }
}

TEST_F(ParamsSetupVer2LogicTest, AnyDatagramStopsTheReplyTimerButOnlyTheGatewaysOwnAreActedOn)
{
    OpenReady();
    logic->OnOk();
    ASSERT_TRUE(timer.running);
    EXPECT_EQ(timer.period, std::chrono::milliseconds(800));

    Receive(SessionReply(kOtherMac, {{}, 0, kSessionValue, kSessionKey}));
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(logic->State(), ExchangeState::SaveRequested);
    EXPECT_EQ(sender.sent.size(), 1u); // the session request only

    timer.running = true;
    logic->OnOtherDatagram(); // a v1 frame handed over while the dialog is open
    EXPECT_FALSE(timer.running);

    timer.running = true;
    const std::vector<uint8_t> cut{0x02, 0x06, 0x00};
    Receive(cut);
    EXPECT_FALSE(timer.running);
    timer.Fire();
    EXPECT_TRUE(prompter.Shown().empty());
}

TEST_F(ParamsSetupVer2LogicTest, ACutSessionReplyIsNotTrusted)
{
    logic->Open();
    auto reply = SessionReply(kMac, {{}, 0, kSessionValue, kSessionKey});
    reply.resize(reply.size() - 1);
    reply[11] = 27; // the length it claims agrees with what arrived
    Receive(reply);
    EXPECT_EQ(logic->State(), ExchangeState::Opening);
    EXPECT_FALSE(logic->Filled());
}

TEST_F(ParamsSetupVer2LogicTest, ReplyTimerExpiryTellsTheUserAndKeepsTheState)
{
    OpenReady();
    logic->OnOk();
    timer.Fire();
    ASSERT_EQ(prompter.Shown().size(), 1u);
    EXPECT_EQ(prompter.Shown()[0].text, Utf8(texts::kNoReply));
    EXPECT_EQ(prompter.Shown()[0].caption, Utf8(texts::kNoReplyCaption));
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(logic->State(), ExchangeState::SaveRequested);
    EXPECT_FALSE(form.result.has_value());

    // The parameter set restarts the timer; its silence gives the same message.
    ReceiveSession();
    EXPECT_TRUE(timer.running);
    timer.Fire();
    EXPECT_EQ(prompter.Shown().size(), 2u);
}

TEST_F(ParamsSetupVer2LogicTest, OkBeforeTheGatewayAnsweredFetchesInsteadOfSaving)
{
    logic->Open();
    form.controls.hostname = "typed-before-the-reply";
    logic->OnOk();
    EXPECT_EQ(SentCommands(), (std::vector<uint16_t>{V2_REQUEST, V2_REQUEST}));
    EXPECT_EQ(logic->State(), ExchangeState::Opening);
    EXPECT_TRUE(timer.running);

    timer.Fire(); // a silent gateway
    ASSERT_EQ(prompter.Shown().size(), 1u);
    EXPECT_EQ(prompter.Shown()[0].text, Utf8(texts::kNoReply));

    logic->OnOk();
    ReceiveSession(); // the answer fills the fields; nothing is saved yet
    EXPECT_EQ(logic->State(), ExchangeState::Ready);
    EXPECT_EQ(form.controls.hostname, "RQ58-ABCDEF");
    for (const uint16_t c : SentCommands()) {
        EXPECT_EQ(c, V2_REQUEST);
    }
}

TEST_F(ParamsSetupVer2LogicTest, SaveWithoutPasswordSendsTheChangedCopyUnderTheSessionKey)
{
    OpenReady();
    form.controls.description = "Kontor 1. sal  ";
    form.controls.hostname = "porten ";
    form.controls.domain = "example.net\t";
    form.controls.regAddress = "10.0.0.1";
    form.controls.port = "7300";
    form.controls.addressMode = 1;
    form.controls.dnsMode = 1;
    form.controls.ip = "192.168.1.77";
    form.controls.netmask = "255.255.255.0";
    form.controls.gateway = "192.168.1.1";
    form.controls.dns1 = "192.168.1.2";
    form.controls.dns2 = "";
    logic->OnOk();
    EXPECT_EQ(logic->State(), ExchangeState::SaveRequested);
    ASSERT_EQ(SentCommands(), std::vector<uint16_t>{V2_REQUEST});

    Receive(SessionReply(kMac, {{}, 0xA1B2C3D4, kSessionValue, kSessionKey}));
    ASSERT_EQ(SentCommands(), (std::vector<uint16_t>{V2_REQUEST, V2_SET_PARAMETERS}));
    EXPECT_TRUE(timer.running);
    EXPECT_EQ(logic->State(), ExchangeState::Ready);

    const SentFrame frame = Decode(sender.sent[1].bytes);
    EXPECT_EQ(frame.mac, kMac);
    bool ok = false;
    const auto data = OpenSecure(sender.sent[1].bytes, SLOT_SESSION, kSessionKey.data(), kSessionValue, ok);
    ASSERT_TRUE(ok);
    GatewayRecordV2 sent;
    ASSERT_EQ(DecodeElements(sent, data.data(), data.size()), data.size());
    EXPECT_EQ(sent.m_description, "Kontor 1. sal");
    EXPECT_EQ(sent.m_hostname, "porten");
    EXPECT_EQ(sent.m_domain, "example.net");
    EXPECT_EQ(sent.m_regKind, REG_IPV4);
    EXPECT_EQ(sent.m_regIpv4, (std::array<uint8_t, 4>{10, 0, 0, 1}));
    EXPECT_EQ(sent.m_port, 7300);
    EXPECT_EQ(sent.m_netFlags, 0xC0);
    EXPECT_EQ(sent.m_staticIp, 0xC0A8014Du);
    EXPECT_EQ(sent.m_staticNetmask, 0xFFFFFF00u);
    EXPECT_EQ(sent.m_staticGateway, 0xC0A80101u);
    EXPECT_EQ(sent.m_dns1, 0xC0A80102u);
    EXPECT_EQ(sent.m_dns2, 0u);

    // The listed record learns the check values and nothing else.
    EXPECT_EQ(record.m_keyCheck, 0xA1B2C3D4u);
    EXPECT_EQ(record.m_passwordCheck, 0u);
    EXPECT_EQ(record.m_description, "Lager");
    EXPECT_EQ(record.m_port, 7211);

    Receive(V2_ACK);
    EXPECT_EQ(form.result, std::optional<bool>(true));
    EXPECT_FALSE(timer.running);
}

TEST_F(ParamsSetupVer2LogicTest, DhcpSendsNeitherFixedAddressNorFixedDns)
{
    OpenReady();
    logic->OnOk();
    ReceiveSession();
    bool ok = false;
    const auto data =
        OpenSecure(sender.sent.back().bytes, SLOT_SESSION, kSessionKey.data(), kSessionValue, ok);
    ASSERT_TRUE(ok);
    std::vector<uint8_t> types;
    for (size_t i = 0; i + 1 < data.size(); i += 2u + data[i + 1]) {
        types.push_back(data[i]);
    }
    EXPECT_EQ(types, (std::vector<uint8_t>{TLV_DESCRIPTION, TLV_NET_FLAGS, TLV_HOSTNAME, TLV_DOMAIN,
                                           TLV_REG_ADDRESS, TLV_PORT}));
}

TEST_F(ParamsSetupVer2LogicTest, SaveChecksInOrder)
{
    struct Case
    {
        const char* name;
        std::function<void(ParamsVer2Fields&)> edit;
        std::vector<const char*> messages;
    };
    const std::string host63(63, 'h');
    const std::vector<Case> cases{
        {"253 together is fine",
         [&](ParamsVer2Fields& f) {
             f.hostname = host63;
             f.domain = std::string(190, 'd');
         },
         {}},
        {"254 is too long",
         [&](ParamsVer2Fields& f) {
             f.hostname = host63;
             f.domain = std::string(191, 'd');
         },
         {texts::kTooLong}},
        {"trailing spaces do not count",
         [&](ParamsVer2Fields& f) {
             f.hostname = host63 + "  ";
             f.domain = std::string(190, 'd') + " ";
         },
         {}},
        {"fixed address needs fixed DNS",
         [](ParamsVer2Fields& f) { f.addressMode = 1; },
         {texts::kFixedNeedsFixedDns}},
        {"DHCP with fixed DNS is fine", [](ParamsVer2Fields& f) { f.dnsMode = 1; }, {}},
        {"domain starting with a dot: no character message",
         [](ParamsVer2Fields& f) { f.domain = ".a_b"; },
         {texts::kDomainStart}},
        {"domain starting with a hyphen",
         [](ParamsVer2Fields& f) { f.domain = "-x"; },
         {texts::kDomainStart}},
        {"three failures, three messages, in order",
         [&](ParamsVer2Fields& f) {
             f.hostname = host63;
             f.domain = "-" + std::string(200, 'd');
             f.addressMode = 1;
         },
         {texts::kTooLong, texts::kFixedNeedsFixedDns, texts::kDomainStart}},
        {"underscore in the domain", [](ParamsVer2Fields& f) { f.domain = "a_b"; }, {texts::kDomainChars}},
        {"Danish letter in the domain",
         [](ParamsVer2Fields& f) { f.domain = "k\xF8ge"; },
         {texts::kDomainChars}},
        {"domain checked before host name",
         [](ParamsVer2Fields& f) {
             f.domain = "a b";
             f.hostname = "a b";
         },
         {texts::kDomainChars}},
        {"space inside the host name",
         [](ParamsVer2Fields& f) { f.hostname = "a b"; },
         {texts::kHostnameChars}},
        {"host name may begin with a hyphen", [](ParamsVer2Fields& f) { f.hostname = "-gw.1"; }, {}},
        {"host name of 64 characters, as a gateway may report it",
         [](ParamsVer2Fields& f) { f.hostname = std::string(64, 'h'); },
         {texts::kHostnameTooLong}},
        {"empty host name and domain", [](ParamsVer2Fields& f) { f.hostname.clear(); }, {}},
        {"port above 65535", [](ParamsVer2Fields& f) { f.port = "70000"; }, {texts::kPortRange}},
        {"port 0", [](ParamsVer2Fields& f) { f.port = "0"; }, {texts::kPortRange}},
        {"empty port", [](ParamsVer2Fields& f) { f.port = ""; }, {texts::kPortRange}},
        {"highest port", [](ParamsVer2Fields& f) { f.port = "65535"; }, {}},
        // The encoder used to cut a longer description without a word.
        {"description of 32", [](ParamsVer2Fields& f) { f.description = std::string(32, 'd'); }, {}},
        {"description of 33",
         [](ParamsVer2Fields& f) { f.description = std::string(33, 'd'); },
         {fieldtexts::kV2DescriptionTooLong}},
        {"description with a character that has no Windows-1252 form",
         [](ParamsVer2Fields& f) {
             f.description = "Lager ?";
             f.descriptionExact = false;
         },
         {fieldtexts::kDescriptionCharacters}},
        {"registration name with such a character",
         [](ParamsVer2Fields& f) {
             f.regAddress = "dns?.local";
             f.regAddressExact = false;
         },
         {fieldtexts::kRegAddressCharacters}},
        {"registration name of 255",
         [](ParamsVer2Fields& f) { f.regAddress = std::string(255, 'r'); },
         {fieldtexts::kRegAddressTooLong}},
        {"registration address of four numbers", [](ParamsVer2Fields& f) { f.regAddress = "10.0.0.9"; }, {}},
        {"registration address that is no address",
         [](ParamsVer2Fields& f) { f.regAddress = "10.0.0.300"; },
         {fieldtexts::kRegAddress}},
        {"fixed DNS without a second server",
         [](ParamsVer2Fields& f) {
             f.dnsMode = 1;
             f.dns2.clear();
         },
         {}},
        {"fixed DNS without a first server",
         [](ParamsVer2Fields& f) {
             f.dnsMode = 1;
             f.dns1.clear();
         },
         {fieldtexts::kDns1}},
        {"DHCP: the emptied address fields are not sent, so not checked",
         [](ParamsVer2Fields& f) {
             f.ip.clear();
             f.netmask.clear();
             f.gateway.clear();
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness t;
        t.OpenReady();
        c.edit(t.form.controls);
        t.logic->OnOk();
        std::vector<QString> expected;
        for (const char* m : c.messages) {
            expected.push_back(Utf8(m));
        }
        EXPECT_EQ(t.ShownTexts(), expected);
        if (c.messages.empty()) {
            EXPECT_EQ(t.SentCommands(), std::vector<uint16_t>{V2_REQUEST});
            EXPECT_EQ(t.logic->State(), ExchangeState::SaveRequested);
        } else {
            EXPECT_TRUE(t.sender.sent.empty());
            EXPECT_EQ(t.logic->State(), ExchangeState::Ready);
            EXPECT_FALSE(t.timer.running);
        }
    }
}

// The shared table of typed addresses in each address field of a fixed group: sent as typed, or
// refused with a message naming the field and nothing sent.
TEST_F(ParamsSetupVer2LogicTest, FixedAddressesAreFourNumbersOrNothingIsSent)
{
    struct Field
    {
        std::string ParamsVer2Fields::*text;
        const char* message;
        uint32_t GatewayRecordV2::*sent;
    };
    const Field fields[] = {
        {&ParamsVer2Fields::ip, fieldtexts::kIpAddress, &GatewayRecordV2::m_staticIp},
        {&ParamsVer2Fields::netmask, fieldtexts::kNetmask, &GatewayRecordV2::m_staticNetmask},
        {&ParamsVer2Fields::gateway, fieldtexts::kGateway, &GatewayRecordV2::m_staticGateway},
        {&ParamsVer2Fields::dns1, fieldtexts::kDns1, &GatewayRecordV2::m_dns1},
        {&ParamsVer2Fields::dns2, fieldtexts::kDns2, &GatewayRecordV2::m_dns2}};
    for (const TypedAddressCase& a : kTypedAddressCases) {
        for (const Field& f : fields) {
            SCOPED_TRACE(std::string("\"") + a.text + "\" as " + f.message);
            Harness t;
            t.OpenReady();
            t.form.controls.addressMode = 1;
            t.form.controls.dnsMode = 1;
            t.form.controls.*f.text = a.text;
            t.logic->OnOk();
            const bool noSecondServer = f.text == &ParamsVer2Fields::dns2 && *a.text == '\0';
            if (a.valid || noSecondServer) {
                EXPECT_TRUE(t.ShownTexts().empty());
                t.ReceiveSession();
                ASSERT_EQ(t.SentCommands(), (std::vector<uint16_t>{V2_REQUEST, V2_SET_PARAMETERS}));
                bool ok = false;
                const auto data =
                    OpenSecure(t.sender.sent[1].bytes, SLOT_SESSION, kSessionKey.data(), kSessionValue, ok);
                ASSERT_TRUE(ok);
                GatewayRecordV2 sent;
                DecodeElements(sent, data.data(), data.size());
                EXPECT_EQ(sent.*f.sent, ParseIpv4Address(a.text).value_or(0));
            } else {
                EXPECT_EQ(t.ShownTexts(), std::vector<QString>{Utf8(f.message)});
                EXPECT_TRUE(t.sender.sent.empty());
            }
        }
    }
}

TEST_F(ParamsSetupVer2LogicTest, ResetOnlyExplainsInEveryState)
{
    logic->Open();
    sender.sent.clear();
    logic->OnResetDevice();
    ASSERT_EQ(prompter.Shown().size(), 1u);
    EXPECT_EQ(prompter.Shown()[0].caption, Utf8("Nulstil enhed"));
    EXPECT_TRUE(prompter.Shown()[0].text.startsWith(Utf8("RQ58 kan nulstilles")));
    EXPECT_TRUE(prompter.Shown()[0].text.contains(Utf8("sekunder indenfor de første 30 sekunder")));
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_EQ(logic->State(), ExchangeState::Opening);
}

TEST_F(ParamsSetupVer2LogicTest, CancelStopsTheTimerAndSendsNothing)
{
    OpenReady();
    logic->OnOk();
    sender.sent.clear();
    logic->OnCancel();
    EXPECT_EQ(form.result, std::optional<bool>(false));
    EXPECT_FALSE(timer.running);
    EXPECT_TRUE(sender.sent.empty());
    ReceiveSession(); // a late reply reaches a closed dialog
    EXPECT_TRUE(sender.sent.empty());
}

TEST_F(ParamsSetupVer2LogicTest, LikeThisPcButtons)
{
    OpenReady();
    form.controls.ip = "10.0.0.77";
    logic->OnAddressLikePc();
    EXPECT_EQ(form.controls.ip, "192.168.1.77");
    EXPECT_EQ(form.controls.netmask, "255.255.255.0");
    EXPECT_EQ(form.controls.gateway, "192.168.1.1");

    logic->OnDnsLikePc();
    EXPECT_EQ(form.controls.dns1, "192.0.2.53");
    EXPECT_EQ(form.controls.dns2, "192.0.2.54");
}

TEST_F(ParamsSetupVer2LogicTest, PcWithOneOrNoDnsServer)
{
    for (const auto& servers : {std::vector<std::string>{"192.0.2.53"}, std::vector<std::string>{}}) {
        Harness t;
        t.pcDns = servers;
        t.OpenReady();
        t.form.controls.dns1 = t.form.controls.dns2 = "x";
        t.logic->OnDnsLikePc();
        EXPECT_EQ(t.form.controls.dns1, servers.empty() ? "" : servers[0]);
        EXPECT_EQ(t.form.controls.dns2, "");
    }
}

TEST_F(ParamsSetupVer2LogicTest, WebPageOpensTheTypedAddressOnlyWithFixedAddressChosen)
{
    OpenReady();
    form.controls.ip = "10.1.2.3";
    logic->OnWebPage();
    form.controls.addressMode = 1;
    logic->OnWebPage();
    EXPECT_EQ(opened, (std::vector<std::string>{"192.168.1.107", "10.1.2.3"}));
}

} // namespace
} // namespace quarnel::test
