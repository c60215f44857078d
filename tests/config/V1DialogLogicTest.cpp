// The v1 dialogs over their sessions, on a real view with faked forms, network and prompts: what
// each dialog does with its session's events, the stacking of dialogs opened from one another,
// the no-answer message, and that unasked answers do nothing. The answer tables, payloads and
// checks themselves are the session's (V1ConfigSessionTest).
#include "config/core/V1Conversation.h"
#include "config/core/V1Secrets.h"
#include "support/RefusalTexts.h"
#include "support/WaitUntil.h"
#include "texts/V1Texts.h"
#include "V1Harness.h"

namespace quarnel::test {
namespace {

// The texts under test are UTF-8 byte strings, and Texts() and the prompter hold QStrings, so each
// expected text is decoded as UTF-8 to keep æ, ø and å intact.
QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Builds a fixed-size payload: the head bytes first, then zeros up to size. For example,
// Payload({'L','h','e','m','m','e','l','i','g'}, 33) is nine bytes followed by 24 zeros.
Bytes Payload(std::initializer_list<uint8_t> head, size_t size)
{
    Bytes bytes(head);
    bytes.resize(size, 0);
    return bytes;
}

// --- Parameter dialog

class ParamsTest : public V1Fixture
{
protected:
    // Every parameter test starts with the dialog already open, its form filled from this input;
    // the first test checks this by reading port as "7211".
    ParamsTest()
    {
        ChangeQNParamsInput input;
        input.description = "Port 1";
        input.ip = "192.168.1.10";
        input.netmask = "255.255.255.0";
        input.gateway = "192.168.1.1";
        input.macText = kGatewayText;
        input.port = 7211;
        input.pcNetmask = "255.255.255.0";
        input.pcGateway = "10.0.0.1";
        // form and dialogs are members, so they are constructed before this body runs; the
        // references the logic takes to them are live.
        logic = std::make_unique<ChangeQNParamsLogic>(link, prompter, form, dialogs, input);
        logic->Open();
    }

    FakeParamsForm form;
    // Tests read opened for the names of the dialogs that the parameter dialog asked for, and set
    // duringLogin to act inside a stacked log-in while it is open.
    ScriptedV1Dialogs dialogs{link, prompter};
    // Held by pointer so that it can be built in the constructor body, after input has been
    // filled.
    std::unique_ptr<ChangeQNParamsLogic> logic;
};

TEST_F(ParamsTest, OkSendsToTheGatewaysMacAndItsStatusAnswerCloses)
{
    // The edit action holds the list while the dialog is open.
    FrameSubscription hold = view.HoldList();
    EXPECT_EQ(form.fields.port, "7211");
    form.fields.description = "K\xE6lder"; // Windows-1252, as the form gives it
    logic->OnOk();
    ASSERT_EQ(SentFrames().size(), 1u) << "no row is selected: the frame goes by the dialog's MAC";
    EXPECT_EQ(SentFrames()[0].command, V1_SET_PARAMETERS);
    EXPECT_TRUE(logic->AwaitingReply());

    // A status reply from another MAC must not end the save; only the dialog's own gateway can
    // close it.
    Arrive(V1StatusReply(kStranger, "another gateway"));
    EXPECT_FALSE(form.result);
    Arrive(V1StatusReply(kGateway, "saved"));
    EXPECT_EQ(form.result, true);
    EXPECT_FALSE(logic->IsOpen());
    // Once the dialog is closed and the hold is released, a status reply reaches the view's list
    // again, so the dialog has left no subscription behind.
    hold.Reset();
    Receive(V1StatusReply(kGateway, "decoded by the view again"));
    EXPECT_EQ(Descriptions(), std::vector<std::string>{"decoded by the view again"});
}

// Every problem is the session's to find; the dialog shows the first and puts the focus there.
TEST_F(ParamsTest, AFieldThatFailsItsCheckIsNamedAndFocused)
{
    // Both the description and the address fail here; only the description's refusal is shown, so
    // the description is checked first.
    form.fields.description = std::string(32, 'd');
    form.fields.ip = "10.1";
    logic->OnOk();
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_EQ(Texts(), std::vector<QString>{Utf8(refused::kV1DescriptionTooLong)});
    EXPECT_EQ(prompter.Shown()[0].icon, PromptIcon::Warning);
    EXPECT_EQ(form.focused, ChangeQNParamsForm::Field::Description);
}

// "Som denne PC" on a PC without a gateway empties the gateway field; OK then refuses it rather
// than sending 255.255.255.255.
TEST_F(ParamsTest, LikeThisPcWithoutAPcGatewaySendsNothing)
{
    ChangeQNParamsInput input;
    input.macText = kGatewayText;
    input.pcNetmask = "255.255.255.0";
    input.pcGateway = "";
    FakeParamsForm ownForm;
    ChangeQNParamsLogic own(link, prompter, ownForm, dialogs, input);
    own.Open();
    // Fills a complete form first, so that only what "like this PC" changes can make OK refuse.
    ownForm.fields = {"Port 1", "10.0.0.77", "255.0.0.0", "10.0.0.1", "7211"};
    own.OnAddressLikePc();
    EXPECT_EQ(ownForm.fields.gateway, "");
    own.OnOk();
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_EQ(Texts(), std::vector<QString>{Utf8(refused::kGateway)});
    EXPECT_EQ(ownForm.focused, ChangeQNParamsForm::Field::Gateway);
    own.Close();
}

TEST_F(ParamsTest, AddressLikeThisPc)
{
    struct Case
    {
        const char* typed;
        const char* pcNetmask;
        const char* pcGateway;
        const char* ip;
    };
    const Case cases[] = {
        {"192.168.1.77", "255.255.255.0", "10.0.0.1", "10.0.0.77"},
        {"10.0.0.77", "255.255.255.0", "", "10.0.0.77"}, // no PC gateway: the typed network stays
        {"172.16.5.9", "255.255.0.0", "10.20.30.40", "10.20.5.9"},
        {"not an address", "255.255.255.0", "10.0.0.1", "10.0.0.255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ChangeQNParamsInput input;
        input.macText = kGatewayText;
        input.pcNetmask = c.pcNetmask;
        input.pcGateway = c.pcGateway;
        FakeParamsForm ownForm;
        ChangeQNParamsLogic own(link, prompter, ownForm, dialogs, input);
        ownForm.fields.ip = c.typed;
        own.OnAddressLikePc();
        EXPECT_EQ(ownForm.fields.ip, c.ip);
        EXPECT_EQ(ownForm.fields.netmask, c.pcNetmask);
        EXPECT_EQ(ownForm.fields.gateway, c.pcGateway);
    }
    // Filling the address fields only edits the form; none of the four cases sends a frame.
    EXPECT_TRUE(sender.sent.empty());
}

TEST_F(ParamsTest, LoginAnswerOpensTheLoginDialogOnlyInAnswerToASave)
{
    // No save is pending yet, so this answer must open nothing.
    Answer('K'); // nothing asked
    EXPECT_TRUE(dialogs.opened.empty());
    form.fields.port = "7211";
    logic->OnOk();
    // The first 'K' after the save opens the log-in. The second finds the request already answered
    // and is ignored, so opened holds one "login".
    Answer('K');
    Answer('K'); // the request has had its answer
    EXPECT_EQ(dialogs.opened, std::vector<std::string>{"login"});
    EXPECT_EQ(sender.sent.size(), 1u) << "nothing is resent after the log-in";
    EXPECT_FALSE(form.result);
}

// duringLogin runs while the stacked log-in is open. A save pressed on the covered dialog must not
// let it take answers meant for the log-in.
TEST_F(ParamsTest, StackedLoginReceivesWhileOpenAndHandsBackWhenClosed)
{
    dialogs.duringLogin = [&](LogInLogic& login, FakeLoginForm& loginForm) {
        EXPECT_TRUE(login.IsOpen());
        logic->OnOk(); // the covered dialog saves (as a stray click would) ...
        login.OnOk();
        Arrive(V1StatusReply(kGateway, "for the outer dialog?"));
        EXPECT_FALSE(form.result) << "... but the covered dialog must not see the answer";
        Arrive(V1Frame(V1_ACCEPTED, kGateway));
        EXPECT_EQ(loginForm.result, true);
    };
    form.fields.port = "7211";
    logic->OnOk();
    Answer('K');
    // The log-in is not opened inside the answer handler; it waits until queued events run.
    EXPECT_TRUE(dialogs.opened.empty()) << "the log-in opens once the answer has been handled";
    // Running the queued events opens the log-in, and duringLogin runs to completion inside this
    // call.
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.opened, std::vector<std::string>{"login"});

    // With the log-in done, the parameter dialog takes answers again, and a fresh save closes it.
    logic->OnOk(); // the user saves again
    Arrive(V1StatusReply(kGateway, "saved"));
    EXPECT_EQ(form.result, true);
    Receive(V1StatusReply(kGateway, "decoded by the view again"));
    EXPECT_EQ(Descriptions(), std::vector<std::string>{"decoded by the view again"});
}

// The view as the dialogs' link, counting the subscriptions taken.
class CountingLink final : public GatewayLink
{
public:
    // Forwards every call to the wrapped link; only SubscribeGateway adds the count.
    explicit CountingLink(GatewayLink& inner) : m_inner(inner) {}
    FrameSubscription SubscribeGateway(const MacAddress& mac, GatewayFrameHandler handler) override
    {
        ++subscriptions;
        return m_inner.SubscribeGateway(mac, std::move(handler));
    }
    bool SendToGateway(const MacAddress& mac, const uint8_t* frame, size_t length) override
    {
        return m_inner.SendToGateway(mac, frame, length);
    }
    const Clock& LinkClock() const override { return m_inner.LinkClock(); }

    // The number of SubscribeGateway calls made through this link.
    int subscriptions = 0;

private:
    GatewayLink& m_inner;
};

class OneConversationTest : public V1Fixture
{
};

// One log-in and change: the question, the log-in, the parameter dialog and the log-in it opens
// over itself when the gateway asks again all answer one session, over one subscription.
TEST_F(OneConversationTest, QuestionLogInAndParameterDialogAnswerOneSession)
{
    // Every dialog below goes through counting, so the final count covers all of them.
    CountingLink counting(view);
    const auto conversation = std::make_shared<V1Conversation>(counting, kGateway, link.policy);
    // The fields are the link, the retry policy, the firewall-unchecked flag (as in the no-answer
    // test) and the shared conversation.
    const V1DialogLink shared{&counting, link.policy, false, conversation};

    std::vector<SessionEventKind> asked;
    {
        // The turn is held only to the end of this block; the question's events reach the lambda
        // through it.
        const V1Conversation::Turn question =
            conversation->TakeTurn([&](const SessionEvent& event) { asked.push_back(event.kind); });
        conversation->Session().QueryLogin(conversation->Now());
        conversation->Pump();
        Answer('K');
    }
    // The gateway's 'K' answer to the log-in query arrives as a single PasswordNeeded event.
    EXPECT_EQ(asked, std::vector<SessionEventKind>{SessionEventKind::PasswordNeeded});

    FakeLoginForm loginForm;
    {
        // Scoped so that this log-in is destroyed before the parameter dialog opens on the same
        // conversation.
        LogInLogic login(shared, prompter, loginForm, kGatewayText);
        login.Open();
        login.OnOk();
        Arrive(V1Frame(V1_ACCEPTED, kGateway));
    }
    EXPECT_EQ(loginForm.result, true);

    ChangeQNParamsInput input{
        "Port 1", "192.168.1.10", "255.255.255.0", "192.168.1.1", kGatewayText, 7211, {}, {}};
    FakeParamsForm form;
    ScriptedV1Dialogs dialogs{shared, prompter};
    dialogs.duringLogin = [&](LogInLogic& again, FakeLoginForm&) {
        again.OnOk();
        Arrive(V1Frame(V1_ACCEPTED, kGateway));
    };
    ChangeQNParamsLogic params(shared, prompter, form, dialogs, input);
    params.Open();
    params.OnOk();
    // The gateway answers the save with 'K', so the parameter dialog stacks a log-in of its own;
    // duringLogin completes it with an accept.
    Answer('K'); // the log-in lapsed
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.opened, std::vector<std::string>{"login"});
    params.OnOk();
    Arrive(V1StatusReply(kGateway, "saved"));
    EXPECT_EQ(form.result, true);
    // Four dialogs and one question, yet the view was subscribed once.
    EXPECT_EQ(counting.subscriptions, 1);
}

TEST_F(ParamsTest, KeyButtonLogsInFirstAndHandsThePasswordOn)
{
    // No duringLogin is set yet, so this log-in closes without logging in, and no key dialog
    // follows.
    logic->OnCryptographicKey(); // log-in cancelled
    dialogs.duringLogin = [&](LogInLogic& login, FakeLoginForm& loginForm) {
        loginForm.password = "hemmelig";
        login.OnOk();
        Answer('G');
    };
    // This time the log-in succeeds with 'G', and its password goes to the key dialog, named "key
    // with hemmelig" in opened.
    logic->OnCryptographicKey();
    EXPECT_EQ(dialogs.opened, (std::vector<std::string>{"login", "login", "key with hemmelig"}));
}

TEST_F(ParamsTest, ForgottenPasswordExplainsTheMasterReset)
{
    // Only a prompt is shown; nothing goes to the gateway.
    logic->OnForgottenPassword();
    ASSERT_EQ(prompter.Shown().size(), 1u);
    EXPECT_TRUE(prompter.Shown()[0].text.startsWith(Utf8("Har du glemt adgangskoden, kan den slettes")));
    EXPECT_TRUE(prompter.Shown()[0].text.contains(Utf8("tændes igen.\nNår adgangskoden")));
    EXPECT_EQ(prompter.Shown()[0].caption, Utf8("Glemt adgangskode"));
    EXPECT_EQ(prompter.Shown()[0].icon, PromptIcon::Information);
    EXPECT_TRUE(sender.sent.empty());
}

// --- Log-in dialog

class LoginTest : public V1Fixture
{
protected:
    LoginTest() { logic.Open(); }

    FakeLoginForm form;
    // Declared after form, so form exists when the logic takes a reference to it.
    LogInLogic logic{link, prompter, form, kGatewayText};
};

// Each case uses a fresh open dialog. An answer counts only if OK was pressed first and it comes
// from the dialog's gateway. 'K' ends the wait without a result or a message, and 'A' shows the
// wrong-password error and clears the form once.
TEST_F(LoginTest, AnswerTable)
{
    struct Case
    {
        const char* name;
        bool asked;
        Bytes frame;
        std::optional<bool> result;
        const char* message;
    };
    const Case cases[] = {
        {"accepted", true, V1Frame(V1_ACCEPTED, kGateway), true, nullptr},
        {"G", true, V1Frame(V1_ANSWER, kGateway, {'G'}), true, nullptr},
        {"A", true, V1Frame(V1_ANSWER, kGateway, {'A'}), std::nullopt, v1texts::kWrongPassword},
        {"K", true, V1Frame(V1_ANSWER, kGateway, {'K'}), std::nullopt, nullptr},
        {"other gateway", true, V1Frame(V1_ANSWER, kStranger, {'G'}), std::nullopt, nullptr},
        {"accepted unasked", false, V1Frame(V1_ACCEPTED, kGateway), std::nullopt, nullptr},
        {"G unasked", false, V1Frame(V1_ANSWER, kGateway, {'G'}), std::nullopt, nullptr},
        {"A unasked", false, V1Frame(V1_ANSWER, kGateway, {'A'}), std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLoginForm caseForm;
        LogInLogic caseLogic(link, prompter, caseForm, kGatewayText);
        caseLogic.Open();
        // The prompter and sender are shared by the fixture, so they are cleared to let Texts()
        // and SentFrames() see only this case.
        prompter.Clear();
        sender.sent.clear();
        if (c.asked) {
            caseLogic.OnOk();
            ASSERT_EQ(SentFrames().size(), 1u);
            // The log-in payload is 'L' followed by the fake form's password, zero-padded to 33
            // bytes.
            EXPECT_EQ(SentFrames()[0].payload, Payload({'L', 'h', 'e', 'm', 'm', 'e', 'l', 'i', 'g'}, 33));
        }
        Arrive(c.frame);
        EXPECT_EQ(caseForm.result, c.result);
        EXPECT_EQ(Texts(), c.message ? std::vector<QString>{Utf8(c.message)} : std::vector<QString>{});
        if (c.message != nullptr) {
            EXPECT_EQ(prompter.Shown()[0].caption, Utf8("Fejl i adgangskode"));
            EXPECT_EQ(prompter.Shown()[0].icon, PromptIcon::Error);
            EXPECT_EQ(caseForm.cleared, 1);
        }
        // The typed password is handed on only after a successful log-in; in every other case
        // TakePassword gives an empty string.
        EXPECT_EQ(caseLogic.TakePassword(), c.result == true ? "hemmelig" : "");
        caseLogic.Close();
    }
}

// 3000 unasked 'A' answers show nothing. After one OK, another 3000 show exactly one message, so
// only the answer to the pending request is acted on.
TEST_F(LoginTest, ThousandsOfUnaskedAnswersShowAtMostTheOneMessageEarned)
{
    for (int i = 0; i < 3000; ++i) {
        Receive(V1Frame(V1_ANSWER, kGateway, {'A'}));
    }
    // Received frames are handled from the event queue, so the queue is run before the prompts are
    // counted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompter.Shown().empty());
    logic.OnOk();
    for (int i = 0; i < 3000; ++i) {
        Receive(V1Frame(V1_ANSWER, kGateway, {'A'}));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter.Shown().size(), 1u);
}

TEST_F(LoginTest, PasswordsThatDoNotFitAreRefusedNotCut)
{
    struct Case
    {
        std::optional<std::string> typed;
        const char* message;
    };
    // 31 characters is the longest password accepted; 32 is refused outright rather than shortened
    // to fit.
    const Case cases[] = {
        {std::string(31, 'p'), nullptr},
        {std::string(32, 'p'), refused::kPasswordTooLong},
        {std::nullopt, refused::kPasswordCharacters}, // a character without a Windows-1252 form
    };
    // The same open dialog is reused for each case; the sent frames and prompts are cleared first
    // so each case counts only its own.
    for (const Case& c : cases) {
        sender.sent.clear();
        prompter.Clear();
        form.password = c.typed;
        logic.OnOk();
        EXPECT_EQ(sender.sent.size(), c.message ? 0u : 1u);
        EXPECT_EQ(Texts(), c.message ? std::vector<QString>{Utf8(c.message)} : std::vector<QString>{});
    }
}

// The answer is received while the dialog is open but only queued. Closing the dialog before the
// queue runs drops it, so no wrong-password message appears.
TEST_F(LoginTest, FrameQueuedForADialogThatClosedIsDropped)
{
    logic.OnOk();
    Receive(V1Frame(V1_ANSWER, kGateway, {'A'}));
    logic.Close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompter.Shown().empty());
    Receive(V1StatusReply(kGateway, "decoded by the view again"));
    EXPECT_EQ(Descriptions(), std::vector<std::string>{"decoded by the view again"});
}

// --- Change-password dialog

class PasswordTest : public V1Fixture
{
protected:
    PasswordTest() { logic.Open(); }

    FakePasswordForm form;
    PasswordDlgLogic logic{link, prompter, form, kGatewayText};
};

// Each case answers twice with the same letter. 'G' shows "Adgangskode ændret." and sets the
// result, 'A' shows the wrong-current-password text, 'K' shows nothing, and unasked answers change
// nothing.
TEST_F(PasswordTest, AnswerTable)
{
    struct Case
    {
        const char* name;
        bool asked;
        char letter;
        std::optional<bool> result;
        std::vector<QString> messages;
    };
    const Case cases[] = {
        {"G", true, 'G', true, {Utf8("Adgangskode ændret.")}},
        {"A", true, 'A', std::nullopt, {Utf8("Nuværende adgangskode er forkert")}},
        {"K", true, 'K', std::nullopt, {}},
        {"G unasked", false, 'G', std::nullopt, {}},
        {"A unasked", false, 'A', std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePasswordForm caseForm;
        PasswordDlgLogic caseLogic(link, prompter, caseForm, kGatewayText);
        caseLogic.Open();
        prompter.Clear();
        if (c.asked) {
            caseLogic.OnOk();
        }
        Answer(c.letter);
        Answer(c.letter); // a second answer is never acted on
        EXPECT_EQ(caseForm.result, c.result);
        EXPECT_EQ(Texts(), c.messages);
        caseLogic.Close();
    }
}

TEST_F(PasswordTest, NewPasswordChecks)
{
    struct Case
    {
        const char* name;
        PasswordDlgForm::Passwords typed;
        std::vector<PromptAnswer> answers;
        std::optional<Bytes> sent;
        std::vector<QString> messages;
    };
    // The change payload is 'N', then the current password padded to byte 33, then the new one
    // from byte 33 to byte 64. Here the current keeps its trailing blank ("gammel "), while the
    // new password is stored as "ny".
    Bytes change = Payload({'N', 'g', 'a', 'm', 'm', 'e', 'l', ' '}, 65);
    change[33] = 'n';
    change[34] = 'y';
    // Removal sends the current password with an all-zero new-password field.
    const Bytes removal = Payload({'N', 'g', 'a', 'm', 'm', 'e', 'l'}, 65);
    const QString question = Utf8(v1texts::kRemoveQuestion);
    // Passwords are current, new and repeated. "ny  " and "ny\t" match once trailing blanks are
    // ignored. Empty new fields ask whether to remove the password, while an empty current
    // password with nothing new sends the 'N' payload without asking.
    const Case cases[] = {
        {"trailing blanks do not count in the new password", {"gammel ", "ny  ", "ny\t"}, {}, change, {}},
        {"differ", {"gammel", "ny", "nu"}, {}, std::nullopt, {Utf8(refused::kPasswordMismatch)}},
        {"removal, yes", {"gammel", "", ""}, {PromptAnswer::Yes}, removal, {question}},
        {"removal, no", {"gammel", "", ""}, {PromptAnswer::No}, std::nullopt, {question}},
        {"nothing to remove", {"", "", ""}, {}, Payload({'N'}, 65), {}},
        {"new one too long",
         {"gammel", std::string(32, 'x'), std::string(32, 'x')},
         {},
         std::nullopt,
         {Utf8(refused::kPasswordTooLong)}},
        {"current one too long",
         {std::string(32, 'x'), "ny", "ny"},
         {},
         std::nullopt,
         {Utf8(refused::kPasswordTooLong)}},
        {"unstorable",
         {"gammel", std::nullopt, std::nullopt},
         {},
         std::nullopt,
         {Utf8(refused::kPasswordCharacters)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Clear();
        sender.sent.clear();
        // Queued answers are what the prompter returns when the removal question is asked.
        for (PromptAnswer a : c.answers) {
            prompter.PushAnswer(a);
        }
        form.typed = c.typed;
        logic.OnOk();
        EXPECT_EQ(Texts(), c.messages);
        for (const PromptMessage& shown : prompter.Shown()) {
            if (shown.text == question) {
                // Enter must never remove a password.
                EXPECT_EQ(shown.defaultAnswer, PromptAnswer::No);
            }
        }
        if (c.sent) {
            ASSERT_EQ(SentFrames().size(), 1u);
            EXPECT_EQ(SentFrames()[0].payload, *c.sent);
        } else {
            EXPECT_TRUE(sender.sent.empty());
        }
    }
    // The form is shared by all cases and is cleared only once, by the mismatch case.
    EXPECT_EQ(form.cleared, 1); // after the mismatch
    // The prompter is cleared per case, so this counts the last case's single refusal.
    EXPECT_EQ(prompter.Shown().size(), 1u);
}

// --- Encryption-key dialog

class KeyTest : public V1Fixture
{
protected:
    // Builds and opens a key dialog with "hemmelig" as the password handed on from the log-in.
    // random is left empty unless a test scripts the draws.
    std::unique_ptr<CryptographicKeyLogic> Open(std::function<uint32_t()> random = {})
    {
        auto logic = std::make_unique<CryptographicKeyLogic>(link, prompter, form, kGatewayText, "hemmelig",
                                                             std::move(random));
        logic->Open();
        return logic;
    }
    // A key reply's data is one status byte followed by the key, padded to 17 bytes. A
    // 16-character key fills it with no zero after it.
    static Bytes KeyReply(char status, const std::string& key)
    {
        Bytes data{static_cast<uint8_t>(status)};
        data.insert(data.end(), key.begin(), key.end());
        data.resize(17, 0);
        return V1Frame(V1_KEY_REPLY, kGateway, data);
    }

    FakeKeyForm form;
};

TEST_F(KeyTest, OpeningReadsTheKeyWithThePasswordOfTheLogin)
{
    auto logic = Open();
    ASSERT_EQ(SentFrames().size(), 1u);
    EXPECT_EQ(SentFrames()[0].command, V1_KEY);
    // Opening sends a read: 'F' plus the password, padded to 33 bytes.
    EXPECT_EQ(SentFrames()[0].payload, Payload({'F', 'h', 'e', 'm', 'm', 'e', 'l', 'i', 'g'}, 33));
    Arrive(KeyReply('S', "ABCDEFGHIJKLMNOP")); // all 16 bytes, no zero
    EXPECT_EQ(form.key, "ABCDEFGHIJKLMNOP");
    // The read was already answered, so a second key reply leaves the field unchanged.
    Arrive(KeyReply('S', "unasked"));
    EXPECT_EQ(form.key, "ABCDEFGHIJKLMNOP");
}

// The key read and the save both go out as V1_KEY; each takes only its own kind of answer, and
// the save supersedes the read. The race: the read is answered after "Gem" was pressed.
TEST_F(KeyTest, AnswerTable)
{
    const QString unexpectedReply = Utf8("Modtaget uventet svar fra Gateway\nSvar = 051a Mode=90");
    const QString unexpectedAnswer = Utf8("Modtaget uventet svar fra Gateway\nSvar = 0518 Mode=90");
    const Bytes saved = V1Frame(V1_ANSWER, kGateway, {'G'});
    struct Case
    {
        const char* name;
        bool save; // "Gem" pressed before the frames arrive
        std::vector<Bytes> frames;
        std::string key; // the key field afterwards
        std::optional<bool> result;
        std::vector<QString> messages;
    };
    // A read takes only key replies; an answer frame during a read changes nothing. After "Gem",
    // only answers count, and a late key reply is dropped. Only the first read reply fills the
    // field.
    const Case cases[] = {
        {"read: key", false, {KeyReply('S', "abc")}, "abc", std::nullopt, {}},
        {"read: key reply, other status", false, {KeyReply('Z', "abc")}, "", std::nullopt, {unexpectedReply}},
        {"read: an answer is not a key", false, {saved}, "", std::nullopt, {}},
        {"read: answered twice",
         false,
         {KeyReply('S', "abc"), KeyReply('S', "def")},
         "abc",
         std::nullopt,
         {}},
        {"save: saved", true, {saved}, "NEWKEY", true, {Utf8(v1texts::kKeyChanged)}},
        {"save: wrong password",
         true,
         {V1Frame(V1_ANSWER, kGateway, {'A'})},
         "NEWKEY",
         false,
         {Utf8(v1texts::kKeyWrongPassword)}},
        {"save: other letter",
         true,
         {V1Frame(V1_ANSWER, kGateway, {'Z'})},
         "NEWKEY",
         false,
         {unexpectedAnswer}},
        {"save: late key read, then saved",
         true,
         {KeyReply('S', "OLDKEY"), saved},
         "NEWKEY",
         true,
         {Utf8(v1texts::kKeyChanged)}},
        {"save: late key read alone", true, {KeyReply('S', "OLDKEY")}, "NEWKEY", std::nullopt, {}},
        {"save: late key read with other status", true, {KeyReply('Z', "abc")}, "NEWKEY", std::nullopt, {}},
        {"save: other gateway", true, {V1Frame(V1_ANSWER, kStranger, {'G'})}, "NEWKEY", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a fresh form and a fresh key dialog, so each sends its own read request.
        form = FakeKeyForm();
        prompter.Clear();
        auto logic = Open();
        if (c.save) {
            form.key = "NEWKEY";
            logic->OnSave();
        }
        for (const Bytes& frame : c.frames) {
            Arrive(frame);
        }
        EXPECT_EQ(form.key, c.key);
        EXPECT_EQ(form.result, c.result);
        EXPECT_EQ(Texts(), c.messages);
        if (!c.messages.empty()) {
            // Information is shown only with a successful save; every other message is a warning.
            EXPECT_EQ(prompter.Shown()[0].icon,
                      c.result == true ? PromptIcon::Information : PromptIcon::Warning);
        }
    }
    // The last case ends with a save, so the final frame is that save: 'N' plus the password
    // padded to 33 bytes, then "NEWKEY" padded to byte 49, giving a 16-byte key field.
    Bytes save = Payload({'N', 'h', 'e', 'm', 'm', 'e', 'l', 'i', 'g'}, 33);
    save.insert(save.end(), {'N', 'E', 'W', 'K', 'E', 'Y'});
    save.resize(49, 0);
    EXPECT_EQ(SentFrames().back().payload, save);
}

TEST_F(KeyTest, GeneratedKeysAreSixteenLettersWithoutBias)
{
    auto logic = Open();
    for (int i = 0; i < 200; ++i) {
        logic->OnGenerate();
        ASSERT_TRUE(form.key);
        ASSERT_EQ(form.key->size(), 16u);
        for (char c : *form.key) {
            ASSERT_NE(V1_KEY_ALPHABET.find(c), std::string_view::npos) << c;
        }
    }
    // 2^32 is not a multiple of 52: the numbers at the top would favour the first letters and are
    // drawn again.
    const uint32_t limit = static_cast<uint32_t>((uint64_t{1} << 32) / 52 * 52);
    // 0xFFFFFFFF and limit are rejected. limit-1 is 51 modulo 52, giving 'z'; 0 gives 'A' and 26
    // gives 'a'. Once the scripted draws run out, each draw is 1, giving 'B' for the last 13
    // letters.
    std::deque<uint32_t> draws{0xFFFFFFFFu, limit, limit - 1, 0, 26};
    auto scripted = Open([&] {
        const uint32_t next = draws.empty() ? 1 : draws.front();
        if (!draws.empty()) {
            draws.pop_front();
        }
        return next;
    });
    scripted->OnGenerate();
    EXPECT_EQ(form.key, "zAa" + std::string(13, 'B'));
    // The two Open calls each sent one key read; generating added nothing to them.
    EXPECT_TRUE(sender.sent.size() == 2u) << "generating sends nothing";
}

// --- No answer

class NoAnswerTest : public V1Fixture
{
};

// The desktop sends an unanswered request once more in silence, then shows the no-answer message
// (with the firewall hint while the firewall is unchecked) and the dialog stays open. A password
// change is never sent again: the gateway may have taken it.
TEST_F(NoAnswerTest, OneSilentResendThenTheMessageButNeverAPasswordChangeAgain)
{
    struct Case
    {
        const char* name;
        bool passwordChange;
        bool firewallUnchecked;
        size_t sent;
    };
    const Case cases[] = {
        {"log-in", false, false, 2},
        {"log-in, firewall not checked", false, true, 2},
        {"password change", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sender.sent.clear();
        prompter.Clear();
        // A short retry policy and no shared conversation, so the deadlines pass quickly as the
        // clock is advanced.
        const V1DialogLink quick{&view, RetryPolicy{1, 10}, c.firewallUnchecked, nullptr};
        FakeLoginForm loginForm;
        FakePasswordForm passwordForm;
        LogInLogic login(quick, prompter, loginForm, kGatewayText);
        PasswordDlgLogic change(quick, prompter, passwordForm, kGatewayText);
        // Either dialog is opened through the shared base, so one set of checks serves both cases.
        ComServerDialogLogic& dialog = c.passwordChange ? static_cast<ComServerDialogLogic&>(change) : login;
        dialog.Open();
        c.passwordChange ? change.OnOk() : login.OnOk();
        // The deadlines are read off the view's clock, which stands still unless moved.
        ASSERT_TRUE(WaitUntil(
            [&] {
                // Each poll moves the clock 5 and stops once a prompt appears; the 5000 is the
                // wait's limit.
                clock.Advance(5);
                return !prompter.Shown().empty();
            },
            5000));
        // A log-in goes out twice, counting the silent resend; a password change goes out once.
        EXPECT_EQ(sender.sent.size(), c.sent);
        ASSERT_EQ(prompter.Shown().size(), 1u);
        EXPECT_EQ(prompter.Shown()[0].text, NoAnswerText(c.firewallUnchecked));
        EXPECT_EQ(prompter.Shown()[0].caption, Utf8(NO_ANSWER_CAPTION));
        EXPECT_EQ(prompter.Shown()[0].icon, PromptIcon::Warning);
        EXPECT_TRUE(dialog.IsOpen());
        EXPECT_FALSE(loginForm.result || passwordForm.result);
    }
    // The firewall variant is the plain no-answer text with the firewall hint appended.
    EXPECT_TRUE(NoAnswerText(true).startsWith(NoAnswerText(false)));
    EXPECT_TRUE(NoAnswerText(true).contains(Utf8("Kontroller firewall")));
}

TEST(V1Secrets, ExactConversion)
{
    // Letters that have a Windows-1252 form become their single bytes. A character without one,
    // such as the snowman, makes the whole conversion fail rather than being replaced with '?'.
    EXPECT_EQ(Utf8ToCp1252Exact("æøå?"), std::optional<std::string>("\xE6\xF8\xE5?"));
    EXPECT_EQ(Utf8ToCp1252Exact("snow\xE2\x98\x83"), std::nullopt);
}

} // namespace
} // namespace quarnel::test
