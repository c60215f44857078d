/*
 * Drives the v2 parameter dialog's logic through the test Harness, which stands in for the form,
 * the prompter, the scripted dialogs and the link, and records what is sent and shown. Each test
 * opens the logic, either with Open or with OpenReady, which leaves a filled form with nothing yet
 * recorded as sent. It then presses a button, feeds gateway frames with ReceiveSession and
 * Receive, and reads the form's fields and result, the prompts and SentCommands. Timing tests pass
 * a RetryPolicy of resends and reply milliseconds and wait with Harness::Wait. Each table row gets
 * a fresh Harness, so no state carries over between rows.
 */
#include "LogicHarness.h"
#include "support/RefusalTexts.h"

#include <gtest/gtest.h>

// The v2 parameter dialog over its session: what the user sees of the opening, the replies, a
// missing answer and the save checks. The exchange itself is V2ConfigSessionTest's.
namespace quarnel::test {
namespace {

// The opening never told of a missing answer: the fields stay empty and locked.
TEST(ParamsSetupVer2LogicTimeTest, AnUnansweredOpeningLeavesTheFieldsEmptyInSilence)
{
    // RetryPolicy{1, 20} means one resend after 20 ms without a reply, as the two requests
    // expected below show.
    Harness t(RetryPolicy{1, 20});
    t.logic->Open();
    // Open sends the session request at once, before any time passes.
    EXPECT_EQ(t.SentCommands(), std::vector<uint16_t>{V2_REQUEST});
    // With nothing received, the exchange ends only after the request and its one resend have both
    // timed out.
    ASSERT_TRUE(Harness::Wait([&] { return !t.logic->Exchanging(); }));
    EXPECT_EQ(t.SentCommands(), (std::vector<uint16_t>{V2_REQUEST, V2_REQUEST}));
    // Unlike a save, an unanswered opening shows no prompt at all.
    EXPECT_TRUE(t.prompter.Shown().empty());
    EXPECT_FALSE(t.logic->Filled());
    EXPECT_EQ(t.form.shown, 0);
}

TEST(ParamsSetupVer2LogicRecordTest, SessionReplyWithoutPasswordFillsTheFieldsFromTheRecord)
{
    GatewayRecordV2 listed = MakeRecord();
    listed.m_domain = "example.net";
    listed.m_netFlags = 0xC0;
    // A reply time of 800 ms leaves room for the reply fed by hand below to arrive before any
    // resend.
    Harness t(RetryPolicy{1, 800}, listed);
    // The list goes on changing while the dialog is open: the dialog shows what it opened with.
    t.record.m_description = "Andet navn";
    t.logic->Open();
    EXPECT_EQ(t.form.shown, 0);
    t.ReceiveSession();

    EXPECT_TRUE(t.logic->Filled());
    // No access code is asked for, because the session reply fed here carries no password.
    EXPECT_EQ(t.dialogs.accessCodeAsked, 0);
    // The fields come from the record as it stood at opening. The description is "Lager", not the
    // later "Andet navn", and the domain is the one set above.
    ParamsVer2Fields expected{"Lager",         "RQ58-ABCDEF", "example.net", "",        "7211", "10.10.10.10",
                              "255.255.255.0", "10.10.10.99", "8.8.8.8",     "8.8.4.4", 1,      1};
    EXPECT_EQ(t.form.controls, expected);
    // The hint gives the host name's 63-character limit, which the save checks below enforce at
    // 64, and quotes the shown host name as the default.
    EXPECT_EQ(t.form.hint, "(Max. 63 tegn. Default \"RQ58-ABCDEF\")");
    // Opening writes nothing into the listed record.
    EXPECT_EQ(t.record.m_keyCheck, 0u);
}

// What the user sees of each way a save or a password change ends.
TEST_F(ParamsSetupVer2LogicTest, EachOutcomeAsTheUserSeesIt)
{
    // One row per outcome: which button starts it, the frames that answer it, the prompt expected
    // and how the dialog ends.
    struct Row
    {
        const char* name;
        bool password;                 // a password change, else a save
        std::vector<uint16_t> answers; // after the session reply
        const char* message;           // nullptr: none
        std::optional<bool> result;    // none: the dialog stays open
    };
    // A save gets one answer, to its parameter set. A password change gets up to two: first to its
    // key frame, then to its password frame. A NAK to the key frame therefore ends the change
    // before the password frame goes out.
    const std::vector<Row> rows{
        {"save acknowledged", false, {V2_ACK}, nullptr, true},
        {"save refused", false, {V2_NAK}, texts::kSaveRefused, {}},
        {"password changed", true, {V2_ACK, V2_ACK}, nullptr, {}},
        {"key reset refused", true, {V2_NAK}, texts::kKeyResetRefused, {}},
        {"password refused", true, {V2_ACK, V2_NAK}, texts::kPasswordRefused, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Harness t;
        t.OpenReady();
        if (row.password) {
            t.dialogs.passwords.push_back("ny");
            t.logic->OnChangePassword();
        } else {
            t.logic->OnOk();
        }
        // Both paths first fetch a session, so each row's answers follow the session reply.
        t.ReceiveSession();
        for (const uint16_t answer : row.answers) {
            t.Receive(answer);
        }
        if (row.message == nullptr) {
            EXPECT_TRUE(t.prompter.Shown().empty());
        } else {
            ASSERT_EQ(t.prompter.Shown().size(), 1u);
            EXPECT_EQ(t.prompter.Shown()[0].text, Utf8(row.message));
            EXPECT_TRUE(t.prompter.Shown()[0].caption.isEmpty()); // the application's name
        }
        // Only an acknowledged save closes the dialog, with true. Every other row leaves the
        // result empty and the dialog open.
        EXPECT_EQ(t.form.result, row.result);
        // Every outcome, accepted or refused, ends the exchange.
        EXPECT_FALSE(t.logic->Exchanging());
    }
}

// After one silent resend, the user is told; the dialog stays open and OK may be pressed again.
TEST(ParamsSetupVer2LogicTimeTest, AnUnansweredSaveIsResentOnceThenTold)
{
    // Runs once with the session request lost and once with the parameter set lost.
    for (const bool setLost : {false, true}) {
        SCOPED_TRACE(setLost ? "parameter set lost" : "session request lost");
        Harness t(RetryPolicy{1, 20});
        t.OpenReady();
        t.logic->OnOk();
        if (setLost) {
            // Answering the session lets the parameter set go out, so that set becomes the frame
            // left unanswered.
            t.ReceiveSession();
        }
        ASSERT_TRUE(Harness::Wait([&] { return !t.prompter.Shown().empty(); }));
        const uint16_t lost = setLost ? V2_SET_PARAMETERS : V2_REQUEST;
        // The expected sequence is the request, then the parameter set when reached, then one
        // resend of the unanswered frame. With setLost this gives REQUEST, SET_PARAMETERS,
        // SET_PARAMETERS.
        std::vector<uint16_t> sent{V2_REQUEST};
        if (setLost) {
            sent.push_back(V2_SET_PARAMETERS);
        }
        sent.push_back(lost);
        EXPECT_EQ(t.SentCommands(), sent);
        ASSERT_EQ(t.prompter.Shown().size(), 1u);
        EXPECT_EQ(t.prompter.Shown()[0].text, Utf8(texts::kNoReply));
        EXPECT_EQ(t.prompter.Shown()[0].caption, Utf8(texts::kNoReplyCaption));
        // No result is set, so the dialog stays open for another OK.
        EXPECT_FALSE(t.form.result.has_value());
    }
}

// A password change never told of a missing answer, and its password frame is never resent.
TEST(ParamsSetupVer2LogicTimeTest, AnUnansweredPasswordChangeIsSilent)
{
    Harness t(RetryPolicy{1, 20});
    t.OpenReady();
    t.dialogs.passwords.push_back("ny");
    t.logic->OnChangePassword();
    t.ReceiveSession();
    // The session reply and an ACK to the key frame move the change on to the password frame,
    // which then gets no answer.
    t.Receive(V2_ACK);
    ASSERT_TRUE(Harness::Wait([&] { return !t.logic->Exchanging(); }));
    // Despite a policy of one resend, the password frame appears only once.
    EXPECT_EQ(t.SentCommands(), (std::vector<uint16_t>{V2_REQUEST, V2_SET_KEYS, V2_SET_PASSWORD}));
    EXPECT_TRUE(t.prompter.Shown().empty());
    EXPECT_FALSE(t.form.result.has_value());
}

TEST(ParamsSetupVer2LogicTimeTest, OkBeforeTheGatewayAnsweredFetchesInsteadOfSaving)
{
    // RetryPolicy{0, 20} means no resends, so each press sends exactly one request.
    Harness t(RetryPolicy{0, 20});
    t.logic->Open();
    ASSERT_TRUE(Harness::Wait([&] { return !t.logic->Exchanging(); })); // the opening goes unanswered
    t.form.controls.hostname = "typed-before-the-reply";
    t.logic->OnOk();
    // OK on an unfilled form sends a new session request instead of the parameter set, so the host
    // name typed above is never sent.
    EXPECT_EQ(t.SentCommands(), (std::vector<uint16_t>{V2_REQUEST, V2_REQUEST}));

    // A silent gateway: this time the user is told.
    ASSERT_TRUE(Harness::Wait([&] { return !t.prompter.Shown().empty(); }));
    EXPECT_EQ(t.ShownTexts(), std::vector<QString>{Utf8(texts::kNoReply)});

    // A second OK asks again. The session reply then fills the form, replacing the host name typed
    // before the reply.
    t.logic->OnOk();
    // The answer fills the fields, once the answers the earlier requests may still get have had
    // their time; nothing is saved yet.
    t.ReceiveSession();
    EXPECT_TRUE(Harness::Wait([&] { return t.logic->Filled(); }));
    EXPECT_EQ(t.form.controls.hostname, "RQ58-ABCDEF");
    // Every frame sent was a session request, because filling the form is not saving it.
    for (const uint16_t c : t.SentCommands()) {
        EXPECT_EQ(c, V2_REQUEST);
    }
}

// The session has the gateway's values a moment before the form shows them; OK in between must
// not save the empty form.
TEST_F(ParamsSetupVer2LogicTest, OkBetweenTheReplyAndTheFillSavesNothing)
{
    logic->Open();
    // The reply goes straight through the link, yet the form is not filled until the event loop
    // runs.
    link.ReceiveV2(SessionReply(kMac, {{}, 0, kSessionValue, kSessionKey}));
    EXPECT_FALSE(logic->Filled());
    logic->OnOk();
    // Running the event loop carries out the pending fill.
    QCoreApplication::processEvents();
    EXPECT_TRUE(logic->Filled());
    EXPECT_TRUE(prompter.Shown().empty());
    // The OK pressed in between sent a second session request rather than a parameter set, and
    // showed no prompt.
    EXPECT_EQ(SentCommands(), (std::vector<uint16_t>{V2_REQUEST, V2_REQUEST}));
}

TEST_F(ParamsSetupVer2LogicTest, SaveChecksInOrder)
{
    // Each case edits the filled form and lists the refusal messages expected, in order. An empty
    // list means the save goes ahead.
    struct Case
    {
        const char* name;
        std::function<void(ParamsVer2Fields&)> edit;
        std::vector<const char*> messages;
    };
    // A 63-character host name is the longest that passes. The length cases pair it with domains:
    // 63 + 190 = 253 passes, while 63 + 191 = 254 is refused.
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
         {refused::kTooLong}},
        {"trailing spaces do not count",
         [&](ParamsVer2Fields& f) {
             // Trailing spaces are trimmed before counting, so 65 + 191 typed characters count as
             // 63 + 190 = 253.
             f.hostname = host63 + "  ";
             f.domain = std::string(190, 'd') + " ";
         },
         {}},
        {"fixed address needs fixed DNS",
         [](ParamsVer2Fields& f) { f.addressMode = 1; },
         {refused::kFixedNeedsFixedDns}},
        {"DHCP with fixed DNS is fine", [](ParamsVer2Fields& f) { f.dnsMode = 1; }, {}},
        {"domain starting with a dot: no character message",
         [](ParamsVer2Fields& f) { f.domain = ".a_b"; },
         {refused::kDomainStart}},
        {"domain starting with a hyphen",
         [](ParamsVer2Fields& f) { f.domain = "-x"; },
         {refused::kDomainStart}},
        {"three failures, three messages, in order",
         [&](ParamsVer2Fields& f) {
             // Three failures at once. 63 + 201 = 264 is over 253, the leading hyphen breaks the
             // domain-start rule, and a fixed address without fixed DNS breaks the DNS rule. All
             // three messages appear, in that order.
             f.hostname = host63;
             f.domain = "-" + std::string(200, 'd');
             f.addressMode = 1;
         },
         {refused::kTooLong, refused::kFixedNeedsFixedDns, refused::kDomainStart}},
        {"underscore in the domain", [](ParamsVer2Fields& f) { f.domain = "a_b"; }, {refused::kDomainChars}},
        {"Danish letter in the domain",
         [](ParamsVer2Fields& f) { f.domain = "k\xF8ge"; },
         {refused::kDomainChars}},
        {"domain checked before host name",
         [](ParamsVer2Fields& f) {
             // Both fields contain a space, but only the domain's message appears. The domain is
             // checked first, and no host name message follows its failure.
             f.domain = "a b";
             f.hostname = "a b";
         },
         {refused::kDomainChars}},
        {"space inside the host name",
         [](ParamsVer2Fields& f) { f.hostname = "a b"; },
         {refused::kHostnameChars}},
        {"host name may begin with a hyphen", [](ParamsVer2Fields& f) { f.hostname = "-gw.1"; }, {}},
        {"host name of 64 characters, as a gateway may report it",
         [](ParamsVer2Fields& f) { f.hostname = std::string(64, 'h'); },
         {refused::kHostnameTooLong}},
        {"empty host name and domain", [](ParamsVer2Fields& f) { f.hostname.clear(); }, {}},
        {"port above 65535", [](ParamsVer2Fields& f) { f.port = "70000"; }, {refused::kV2PortRange}},
        {"port 0", [](ParamsVer2Fields& f) { f.port = "0"; }, {refused::kV2PortRange}},
        {"empty port", [](ParamsVer2Fields& f) { f.port = ""; }, {refused::kV2PortRange}},
        {"highest port", [](ParamsVer2Fields& f) { f.port = "65535"; }, {}},
        // The encoder used to cut a longer description without a word.
        {"description of 32", [](ParamsVer2Fields& f) { f.description = std::string(32, 'd'); }, {}},
        {"description of 33",
         [](ParamsVer2Fields& f) { f.description = std::string(33, 'd'); },
         {refused::kV2DescriptionTooLong}},
        {"description with a character that has no Windows-1252 form",
         [](ParamsVer2Fields& f) {
             // Setting descriptionExact to false is what makes the form report the text as not
             // exactly convertible. The registration case below does the same with
             // regAddressExact.
             f.description = "Lager ?";
             f.descriptionExact = false;
         },
         {refused::kDescriptionCharacters}},
        {"registration name with such a character",
         [](ParamsVer2Fields& f) {
             f.regAddress = "dns?.local";
             f.regAddressExact = false;
         },
         {refused::kRegAddressCharacters}},
        {"registration name of 255",
         [](ParamsVer2Fields& f) { f.regAddress = std::string(255, 'r'); },
         {refused::kRegAddressTooLong}},
        {"registration address of four numbers", [](ParamsVer2Fields& f) { f.regAddress = "10.0.0.9"; }, {}},
        {"registration address that is no address",
         [](ParamsVer2Fields& f) { f.regAddress = "10.0.0.300"; },
         {refused::kRegAddress}},
        {"fixed DNS without a second server",
         [](ParamsVer2Fields& f) {
             // Only the first DNS server is required when DNS is fixed.
             f.dnsMode = 1;
             f.dns2.clear();
         },
         {}},
        {"fixed DNS without a first server",
         [](ParamsVer2Fields& f) {
             f.dnsMode = 1;
             f.dns1.clear();
         },
         {refused::kDns1}},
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
        // ShownTexts lists every prompt in order, so an empty expected list also means no prompt
        // at all.
        EXPECT_EQ(t.ShownTexts(), expected);
        if (c.messages.empty()) {
            // A save that passes starts with a session request and leaves the exchange running. A
            // refused save sends nothing and ends it.
            EXPECT_EQ(t.SentCommands(), std::vector<uint16_t>{V2_REQUEST});
            EXPECT_TRUE(t.logic->Exchanging());
        } else {
            EXPECT_TRUE(t.link.sent.empty());
            EXPECT_FALSE(t.logic->Exchanging());
        }
    }
}

TEST_F(ParamsSetupVer2LogicTest, ResetOnlyExplainsInEveryState)
{
    logic->Open();
    // The opening's request is still pending, so clearing the sent list lets the check below show
    // that the reset adds no frame of its own.
    link.sent.clear();
    logic->OnResetDevice();
    ASSERT_EQ(prompter.Shown().size(), 1u);
    EXPECT_EQ(prompter.Shown()[0].caption, Utf8("Nulstil enhed"));
    EXPECT_TRUE(prompter.Shown()[0].text.startsWith(Utf8("RQ58 kan nulstilles")));
    EXPECT_TRUE(prompter.Shown()[0].text.contains(Utf8("sekunder indenfor de første 30 sekunder")));
    EXPECT_TRUE(link.sent.empty());
    // The opening exchange continues, unaffected by the reset.
    EXPECT_TRUE(logic->Exchanging());
}

TEST_F(ParamsSetupVer2LogicTest, CancelStopsWaitingAndSendsNothing)
{
    OpenReady();
    // OK starts a save exchange, which the cancel below interrupts.
    logic->OnOk();
    link.sent.clear();
    logic->OnCancel();
    EXPECT_EQ(form.result, std::optional<bool>(false));
    EXPECT_FALSE(logic->Exchanging());
    EXPECT_TRUE(link.sent.empty());
    ReceiveSession(); // a late reply reaches a closed dialog
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ParamsSetupVer2LogicTest, LikeThisPcButtons)
{
    OpenReady();
    form.controls.ip = "10.0.0.77";
    // The last number typed, 77, is kept. The rest of the address, the netmask and the gateway
    // come from the PC side.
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
    // One PC server fills only the first field, and none empties both. The "x" set in both fields
    // beforehand shows that each field is overwritten.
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
