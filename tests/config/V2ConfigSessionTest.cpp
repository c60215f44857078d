// The v2 parameter exchange as a session: frames and time in, frames and events out. No sockets,
// no widgets, no event loop.
#include "config/core/V2ConfigSession.h"

#include "DelayedRun.h"
#include "device/Ipv4Address.h"
#include "device/ParameterElements.h"
#include "support/Bytes.h"
#include "support/RefusalTexts.h"
#include "support/TypedAddressCases.h"
#include "support/V2Session.h"
#include "texts/ParamsVer2Texts.h"
#include "texts/SessionTexts.h"
#include "V2Gateway.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>

namespace quarnel::test {
namespace {

constexpr RetryPolicy kPolicy{2, 800};

using Kind = SessionEventKind;

// A frame as the gateway sends it, magic included.
std::vector<uint8_t> FromGateway(const std::vector<uint8_t>& afterMagic)
{
    return Join({Bytes{0xF3, 0xF5}, afterMagic});
}

std::vector<uint8_t> Reply(const std::array<uint8_t, 4>& check = {}, uint32_t value = kSessionValue,
                           const MacAddress& mac = kMac)
{
    return FromGateway(SessionReply(mac, {check, 0x01020304, value, kSessionKey}));
}

std::vector<uint8_t> Answer(uint16_t command, const MacAddress& mac = kMac)
{
    return FromGateway(GatewayFrame(mac, command));
}

// One session with the clock the test moves; what it sent and reported since the last look.
struct Exchange
{
    explicit Exchange(RetryPolicy policy = kPolicy, const GatewayRecordV2& listed = MakeRecord())
        : record(listed), session(record, frames, policy)
    {}

    void Receive(const std::vector<uint8_t>& frame) { session.OnFrame(frame.data(), frame.size(), now); }
    void Pass(SessionTime milliseconds)
    {
        now += milliseconds;
        session.OnTime(now);
    }
    // Drains the session: the commands it sent, and keeps the frames for a closer look.
    std::vector<uint16_t> Sent()
    {
        std::vector<uint16_t> commands;
        for (std::vector<uint8_t>& frame : session.TakeFrames()) {
            EXPECT_EQ(Decode(frame).mac, kMac);
            commands.push_back(Decode(frame).command);
            sent.push_back(std::move(frame));
        }
        return commands;
    }
    std::vector<SessionEvent> Events() { return session.TakeEvents(); }
    std::vector<Kind> Kinds()
    {
        std::vector<Kind> kinds;
        for (const SessionEvent& event : Events()) {
            kinds.push_back(event.kind);
        }
        return kinds;
    }
    void Drain()
    {
        Sent();
        Events();
    }
    // Opened and loaded for a gateway without a password (or with `code` as its password).
    void OpenLoaded(const std::string& code = "")
    {
        session.Open(now);
        Receive(Reply(code.empty() ? std::array<uint8_t, 4>{} : CheckOf(code)));
        if (!code.empty()) {
            session.AnswerAccessCode(code);
        }
        ASSERT_TRUE(session.Loaded());
        Drain();
        sent.clear();
    }
    // The protected data of the last frame sent, opened as the gateway would.
    std::vector<uint8_t> OpenLast(int slot, const uint8_t* key, uint32_t value, bool& ok)
    {
        return OpenSecure(sent.back(), slot, key, value, ok);
    }

    GatewayRecordV2 record;
    FrameContext frames;
    V2ConfigSession session;
    SessionTime now = 10'000;
    std::vector<std::vector<uint8_t>> sent;
};

SessionEvent Event(Kind kind, std::vector<SessionNote> notes = {})
{
    return {kind, std::move(notes), std::nullopt};
}

SessionNote Said(SessionReason reason)
{
    return {reason};
}

// The words of the one event, which must be a refusal of typed values.
std::vector<std::string> InvalidWords(const std::vector<SessionEvent>& events)
{
    std::vector<std::string> words;
    if (events.size() != 1 || events.front().kind != Kind::Invalid) {
        ADD_FAILURE() << "expected one Invalid event, got " << events.size() << " events";
        return words;
    }
    for (const SessionMessage& message : RenderSessionNotes(events.front())) {
        words.push_back(message.text);
    }
    return words;
}

// Every answer to every request the exchange can have outstanding, and to none.
TEST(V2ConfigSessionTest, AnswerTable)
{
    enum class Waiting
    {
        Open,
        SaveSession,
        ParameterSet,
        PasswordSession,
        KeyReset,
        PasswordSet,
        Nothing,
    };
    struct Row
    {
        Waiting waiting;
        uint16_t answer;
        std::vector<uint16_t> sent;
        std::vector<SessionEvent> events;
        bool stillWaiting;
    };
    const SessionEvent saveRefused = Event(Kind::Refused, {Said(SessionReason::SaveRefused)});
    const SessionEvent keysRefused = Event(Kind::Refused, {Said(SessionReason::KeyResetRefused)});
    const std::vector<Row> rows{
        {Waiting::Open, V2_SESSION_REPLY, {}, {Event(Kind::FieldsLoaded)}, false},
        {Waiting::Open, V2_ACK, {}, {}, true},
        {Waiting::Open, V2_NAK, {}, {}, true},
        {Waiting::SaveSession, V2_SESSION_REPLY, {V2_SET_PARAMETERS}, {}, true},
        {Waiting::SaveSession, V2_ACK, {}, {}, true},
        {Waiting::SaveSession, V2_NAK, {}, {saveRefused}, false},
        {Waiting::ParameterSet, V2_SESSION_REPLY, {}, {}, true},
        {Waiting::ParameterSet, V2_ACK, {}, {Event(Kind::Done)}, false},
        {Waiting::ParameterSet, V2_NAK, {}, {saveRefused}, false},
        {Waiting::PasswordSession, V2_SESSION_REPLY, {V2_SET_KEYS}, {}, true},
        {Waiting::PasswordSession, V2_ACK, {}, {}, true},
        {Waiting::PasswordSession, V2_NAK, {}, {keysRefused}, false},
        {Waiting::KeyReset, V2_SESSION_REPLY, {}, {}, true},
        {Waiting::KeyReset, V2_ACK, {V2_SET_PASSWORD}, {}, true},
        {Waiting::KeyReset, V2_NAK, {}, {keysRefused}, false},
        {Waiting::PasswordSet, V2_SESSION_REPLY, {}, {}, true},
        {Waiting::PasswordSet, V2_ACK, {}, {Event(Kind::Done)}, false},
        {Waiting::PasswordSet,
         V2_NAK,
         {},
         {Event(Kind::Refused, {Said(SessionReason::PasswordRefused)})},
         false},
        // An answer nobody asked for changes nothing, however it looks.
        {Waiting::Nothing, V2_SESSION_REPLY, {}, {}, false},
        {Waiting::Nothing, V2_ACK, {}, {}, false},
        {Waiting::Nothing, V2_NAK, {}, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "waiting " << static_cast<int>(row.waiting) << " answer " << std::hex << row.answer);
        Exchange t;
        if (row.waiting == Waiting::Open) {
            t.session.Open(t.now);
        } else {
            t.OpenLoaded();
        }
        if (row.waiting == Waiting::SaveSession || row.waiting == Waiting::ParameterSet) {
            t.session.Save(t.session.Fields(), t.now);
        }
        if (row.waiting == Waiting::ParameterSet) {
            t.Receive(Reply());
        }
        if (row.waiting >= Waiting::PasswordSession && row.waiting <= Waiting::PasswordSet) {
            t.session.ChangePassword("ny", t.now);
        }
        if (row.waiting >= Waiting::KeyReset && row.waiting <= Waiting::PasswordSet) {
            t.Receive(Reply());
        }
        if (row.waiting == Waiting::PasswordSet) {
            t.Receive(Answer(V2_ACK));
        }
        t.Drain();

        t.Receive(row.answer == V2_SESSION_REPLY ? Reply() : Answer(row.answer));
        EXPECT_EQ(t.Sent(), row.sent);
        EXPECT_EQ(t.Events(), row.events);
        EXPECT_EQ(t.session.AwaitingAnswer(), row.stillWaiting);
    }
}

// What is dropped before the answer table is looked at: it neither ends the request nor delays it.
TEST(V2ConfigSessionTest, ForeignCutAndUnknownFramesAreDropped)
{
    std::vector<uint8_t> cut = Reply();
    cut.resize(cut.size() - 1);
    cut[13] = 27; // the length it claims agrees with what arrived
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> frames{
        {"another gateway's session reply", Reply({}, kSessionValue, kOtherMac)},
        {"another gateway's acknowledgement", Answer(V2_ACK, kOtherMac)},
        {"a cut session reply", cut},
        {"a status reply", Answer(V2_STATUS_REPLY)},
        {"a header cut short", {0xF3, 0xF5, 0x02, 0x06, 0x00}},
        {"a v1 frame", {0xF3, 0xF4, 0x00, 0x00, 0x00, 0x4F, 0x00, 0x50, 0xC2, 0xAB, 0xCD, 0xEF}},
    };
    for (const auto& [name, frame] : frames) {
        SCOPED_TRACE(name);
        Exchange t;
        t.session.Open(t.now);
        t.Drain();
        t.Receive(frame);
        EXPECT_TRUE(t.Sent().empty());
        EXPECT_TRUE(t.Events().empty());
        EXPECT_EQ(t.session.NextDeadline(), std::optional<SessionTime>(t.now + 800));
        t.Receive(Reply());
        EXPECT_EQ(t.Kinds(), std::vector<Kind>{Kind::FieldsLoaded});
    }
}

// Each request left unanswered: (time passing) -> (frames sent again, events).
TEST(V2ConfigSessionTest, UnansweredRequestsAreResentByThePolicyExceptThePassword)
{
    const SessionEvent noAnswer = Event(Kind::NoAnswer, {Said(SessionReason::NoReply)});
    struct Case
    {
        const char* name;
        std::function<void(Exchange&)> start; // from a loaded session
        uint16_t resent;                      // 0: never resent
        SessionEvent end;
    };
    const std::vector<Case> cases{
        {"open", [](Exchange& t) { t.session.Open(t.now); }, V2_REQUEST, noAnswer},
        {"save's session", [](Exchange& t) { t.session.Save(t.session.Fields(), t.now); }, V2_REQUEST,
         noAnswer},
        {"parameter set",
         [](Exchange& t) {
             t.session.Save(t.session.Fields(), t.now);
             t.Receive(Reply());
         },
         V2_SET_PARAMETERS, noAnswer},
        {"password's session", [](Exchange& t) { t.session.ChangePassword("ny", t.now); }, V2_REQUEST,
         noAnswer},
        {"key reset",
         [](Exchange& t) {
             t.session.ChangePassword("ny", t.now);
             t.Receive(Reply());
         },
         V2_SET_KEYS, noAnswer},
        {"password set",
         [](Exchange& t) {
             t.session.ChangePassword("ny", t.now);
             t.Receive(Reply());
             t.Receive(Answer(V2_ACK));
         },
         0, Event(Kind::NoAnswer, {Said(SessionReason::PasswordUnconfirmed), Said(SessionReason::NoReply)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange t;
        t.OpenLoaded();
        c.start(t);
        t.Sent();
        const std::vector<uint8_t> first = t.sent.back();

        t.Pass(799);
        EXPECT_TRUE(t.Sent().empty()); // not yet due
        const int resends = c.resent == 0 ? 0 : kPolicy.resends;
        for (int resend = 0; resend < resends; ++resend) {
            t.Pass(1);
            EXPECT_EQ(t.Sent(), std::vector<uint16_t>{c.resent});
            EXPECT_TRUE(t.Events().empty());
            // A secure frame goes again as a new frame: a nonce is never used twice.
            EXPECT_EQ(t.sent.back() == first, c.resent == V2_REQUEST);
            t.Pass(799);
        }
        if (c.resent == 0) {
            // Never sent again, but waited for as long as the resends would have been.
            t.Pass(kPolicy.resends * 800);
            EXPECT_TRUE(t.Events().empty());
        }
        t.Pass(1);
        EXPECT_TRUE(t.Sent().empty());
        EXPECT_EQ(t.Events(), std::vector<SessionEvent>{c.end});
        EXPECT_FALSE(t.session.NextDeadline().has_value());
    }
}

TEST(V2ConfigSessionTest, AResentParameterSetStillOpensUnderTheSessionKey)
{
    Exchange t;
    t.OpenLoaded();
    t.session.Save(t.session.Fields(), t.now);
    t.Receive(Reply());
    t.Pass(800);
    ASSERT_EQ(t.Sent(), (std::vector<uint16_t>{V2_REQUEST, V2_SET_PARAMETERS, V2_SET_PARAMETERS}));
    bool ok = false;
    t.OpenLast(SLOT_SESSION, kSessionKey.data(), kSessionValue, ok);
    EXPECT_TRUE(ok);
    // Either copy's acknowledgement says the parameters were taken: the first ends it, and the
    // other one's is no second Done.
    t.Receive(Answer(V2_ACK));
    EXPECT_EQ(t.Kinds(), std::vector<Kind>{Kind::Done});
    t.Receive(Answer(V2_ACK));
    EXPECT_TRUE(t.Events().empty());
    EXPECT_TRUE(t.Sent().empty());
}

// A gateway that answers every copy after the same delay, below the whole retry budget: each
// step goes on from the answer to its last copy, whose session keys the next frame. The password
// frame goes out once, and Done comes from its own acknowledgement. After a NoAnswer the late
// answers of every copy are counted the same way.
TEST(V2ConfigSessionTest, SlowGatewaysAreConfiguredFromTheAnswerToTheLastCopy)
{
    struct Case
    {
        RetryPolicy policy;
        SessionTime delay;
        bool password;
        std::vector<Kind> events;
    };
    const std::vector<Kind> done{Kind::Done};
    const std::vector<Kind> lateTwice{Kind::NoAnswer, Kind::LateAnswer, Kind::NoAnswer, Kind::LateAnswer,
                                      Kind::Done};
    std::vector<Case> cases;
    for (const bool password : {false, true}) {
        for (const SessionTime delay : {100, 900, 1500, 2300}) {
            cases.push_back({{2, 800}, delay, password, done});
        }
        cases.push_back({{1, 800}, 1500, password, done});
        cases.push_back(
            {{0, 800},
             1500,
             password,
             password ? std::vector<Kind>{Kind::NoAnswer, Kind::LateAnswer, Kind::NoAnswer, Kind::LateAnswer,
                                          Kind::NoAnswer, Kind::LateAnswer, Kind::Done}
                      : lateTwice});
    }
    // Beyond the budget the opening's late reply opens at once; the other copy's reply then holds
    // the save's session request until its own copies are answered, so only the parameter set
    // is reported unanswered before its acknowledgement.
    cases.push_back({{1, 800}, 2000, false, {Kind::NoAnswer, Kind::LateAnswer, Kind::Done}});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.password ? "password" : "save") << " resends "
                                        << c.policy.resends << " delay " << c.delay);
        GatewayRecordV2 record = MakeRecord();
        FrameContext frames;
        V2ConfigSession session(record, frames, c.policy);
        DelayedV2Gateway gateway(kMac, c.delay);
        DelayedRun run;
        session.Open(run.now);
        RunUntil(session, gateway, run, Kind::FieldsLoaded);
        ASSERT_TRUE(session.Loaded());
        run.events.clear();
        run.endedBy.clear();
        if (c.password) {
            session.ChangePassword("ny", run.now);
        } else {
            session.Save(session.Fields(), run.now);
        }
        RunUntil(session, gateway, run);
        EXPECT_EQ(run.events, c.events);
        ASSERT_EQ(run.endedBy.size(), 1u);
        const uint16_t ended = Decode(gateway.Received().at(run.endedBy[0])).command;
        if (c.password) {
            EXPECT_EQ(ended, V2_SET_PASSWORD);
            EXPECT_EQ(gateway.passwordsTaken, 1);
            EXPECT_EQ(gateway.hash, HashOf("ny"));
            size_t passwordFrames = 0;
            for (const std::vector<uint8_t>& datagram : gateway.Received()) {
                passwordFrames += Decode(datagram).command == V2_SET_PASSWORD;
            }
            EXPECT_EQ(passwordFrames, 1u);
        } else {
            EXPECT_EQ(ended, V2_SET_PARAMETERS);
            EXPECT_GE(gateway.parameterSetsTaken, 1);
        }
    }
}

// One lost answer: the latest one held counts once the rest have had their time, and no copy
// goes out after the first answer.
TEST(V2ConfigSessionTest, AHeldAnswerCountsAtTheSettleDeadline)
{
    Exchange t(RetryPolicy{2, 800});
    t.OpenLoaded();
    t.session.Save(t.session.Fields(), t.now);
    t.Pass(800);
    t.Pass(100);
    EXPECT_EQ(t.Sent(), (std::vector<uint16_t>{V2_REQUEST, V2_REQUEST}));
    t.Receive(Reply()); // the first copy's, after 900 ms; the second copy's is lost
    t.Pass(700);
    EXPECT_TRUE(t.Sent().empty()) << "no third copy once an answer came";
    // The second copy went out at 800: its answer was due by 800 + 900, and is waited for
    // another reply time, until 2500.
    t.Pass(899);
    EXPECT_TRUE(t.Sent().empty());
    EXPECT_TRUE(t.Events().empty());
    t.Pass(1);
    EXPECT_EQ(t.Sent(), std::vector<uint16_t>{V2_SET_PARAMETERS});
    // The lost answer may come yet, but a session reply is never read as an acknowledgement:
    // the parameter set's own ends it at once.
    t.Receive(Answer(V2_ACK));
    EXPECT_EQ(t.Kinds(), std::vector<Kind>{Kind::Done});
    EXPECT_TRUE(t.Sent().empty());
}

// The opening's answer is lost. Any copy's reply tells whether there is a password, so the
// second copy's opens at once; the save's session request counts the lost one, since its first
// reply may be that one, and waits for its own the longest the gateway has taken to answer (the
// opening's, from its first copy) and a reply time, not the whole retry budget.
TEST(V2ConfigSessionTest, AfterALostAnswerTheNextRequestWaitsTheLongestAnswerSeen)
{
    Exchange t(RetryPolicy{5, 800});
    t.session.Open(t.now);
    t.Pass(800);
    t.Pass(5);
    EXPECT_EQ(t.Sent(), (std::vector<uint16_t>{V2_REQUEST, V2_REQUEST}));
    t.Receive(Reply());
    EXPECT_EQ(t.Kinds(), std::vector<Kind>{Kind::FieldsLoaded});
    t.session.Save(t.session.Fields(), t.now);
    t.Pass(5);
    t.Receive(Reply());
    t.Pass(805 + 800 - 5 - 1);
    EXPECT_EQ(t.Sent(), std::vector<uint16_t>{V2_REQUEST}) << "held, not yet acted on";
    t.Pass(1);
    EXPECT_EQ(t.Sent(), std::vector<uint16_t>{V2_SET_PARAMETERS});
    t.Receive(Answer(V2_ACK));
    EXPECT_EQ(t.Kinds(), std::vector<Kind>{Kind::Done});
}

// The generations read their sender from different bytes: a v1 frame from a MAC whose last two
// bytes read as a v2 acknowledgement is no answer to a v2 session.
TEST(V2ConfigSessionTest, AFrameOfTheOtherGenerationIsNoAnswer)
{
    GatewayRecordV2 record = MakeRecord();
    record.m_mac = {0x00, 0x50, 0xC2, 0xAB, 0x10, 0x10};
    FrameContext frames;
    V2ConfigSession session(record, frames, kPolicy);
    const std::vector<uint8_t> reply =
        FromGateway(SessionReply(record.m_mac, {{}, 0, kSessionValue, kSessionKey}));
    session.Open(0);
    session.OnFrame(reply.data(), reply.size(), 1);
    session.Save(session.Fields(), 2);
    session.OnFrame(reply.data(), reply.size(), 3);
    session.TakeEvents();
    const Bytes v1 = V1StatusReply(record.m_mac, "Lager");
    session.OnFrame(v1.data(), v1.size(), 4);
    EXPECT_TRUE(session.TakeEvents().empty());
    EXPECT_TRUE(session.AwaitingAnswer());
}

// A slow gateway: its answer after the no-answer report still counts, until another request.
TEST(V2ConfigSessionTest, AnAnswerAfterNoAnswerGoesOn)
{
    Exchange t(RetryPolicy{0, 800});
    t.OpenLoaded();
    t.session.Save(t.session.Fields(), t.now);
    t.Pass(800);
    EXPECT_EQ(t.Kinds(), std::vector<Kind>{Kind::NoAnswer});
    t.Receive(Reply());
    EXPECT_EQ(t.Kinds(), std::vector<Kind>{Kind::LateAnswer});
    t.Drain();
    t.Receive(Reply()); // once only
    EXPECT_TRUE(t.Sent().empty());
    t.Receive(Answer(V2_ACK));
    EXPECT_EQ(t.Kinds(), std::vector<Kind>{Kind::Done});

    Exchange later(RetryPolicy{0, 800});
    later.OpenLoaded();
    later.session.Save(later.session.Fields(), later.now);
    later.Pass(800);
    later.session.ChangePassword("ny", later.now);
    later.Drain();
    later.Receive(Answer(V2_NAK)); // the save's late answer, or the password change's: held
    EXPECT_TRUE(later.Events().empty());
    later.Pass(1600); // none came after it: it counts for the password change asked since
    EXPECT_EQ(later.Events(),
              std::vector<SessionEvent>{Event(Kind::Refused, {Said(SessionReason::KeyResetRefused)})});
}

TEST(V2ConfigSessionTest, AccessCodeIsAskedUntilItMatches)
{
    struct Case
    {
        const char* name;
        std::vector<std::optional<std::string>> codes;
        std::vector<Kind> events; // after the session reply
    };
    const std::vector<Case> cases{
        {"right at once, trailing space ignored",
         {"hemmelig  "},
         {Kind::AccessCodeNeeded, Kind::FieldsLoaded}},
        {"empty, wrong, then right",
         {"", "forkert", "hemmelig"},
         {Kind::AccessCodeNeeded, Kind::Notice, Kind::AccessCodeNeeded, Kind::Notice, Kind::AccessCodeNeeded,
          Kind::FieldsLoaded}},
        {"wrong, then none",
         {"forkert", std::nullopt},
         {Kind::AccessCodeNeeded, Kind::Notice, Kind::AccessCodeNeeded, Kind::Refused}},
        {"none", {std::nullopt}, {Kind::AccessCodeNeeded, Kind::Refused}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange t;
        t.session.Open(t.now);
        t.Receive(Reply(CheckOf("hemmelig")));
        std::vector<SessionEvent> events = t.Events();
        for (const std::optional<std::string>& code : c.codes) {
            t.session.AnswerAccessCode(code);
            for (SessionEvent& event : t.Events()) {
                events.push_back(std::move(event));
            }
        }
        std::vector<Kind> kinds;
        for (const SessionEvent& event : events) {
            kinds.push_back(event.kind);
            if (event.kind == Kind::Notice) {
                EXPECT_EQ(RenderSessionNotes(event),
                          (std::vector<SessionMessage>{
                              {texts::kWrongCode, texts::kWrongCodeCaption, PromptIcon::None}}));
            }
            if (event.kind == Kind::Refused) {
                EXPECT_TRUE(event.notes.empty()); // the user chose to give none
            }
        }
        EXPECT_EQ(kinds, c.events);
        EXPECT_EQ(t.session.Loaded(), kinds.back() == Kind::FieldsLoaded);
        EXPECT_FALSE(t.session.AwaitingAnswer());
        EXPECT_EQ(t.Sent(), std::vector<uint16_t>{V2_REQUEST});
    }
}

TEST(V2ConfigSessionTest, ASecondSessionReplyWhileTheCodeIsAskedIsDropped)
{
    Exchange t;
    t.session.Open(t.now);
    t.Receive(Reply(CheckOf("hemmelig")));
    t.Receive(Reply(CheckOf("hemmelig"), kSessionValue + 5));
    EXPECT_EQ(t.Kinds(), std::vector<Kind>{Kind::AccessCodeNeeded});
    t.session.AnswerAccessCode("hemmelig");
    EXPECT_EQ(t.Kinds(), std::vector<Kind>{Kind::FieldsLoaded});
}

TEST(V2ConfigSessionTest, OpeningFillsTheFieldsFromTheRecordAndWritesNothing)
{
    GatewayRecordV2 listed = MakeRecord();
    listed.m_domain = "example.net";
    listed.m_netFlags = 0xC0;
    Exchange t(kPolicy, listed);
    t.session.Open(t.now);
    const std::vector<uint8_t> request{0xF3, 0xF5, 0x02, 0x06, 0x00, 0x50, 0xC2, 0xAB,
                                       0xCD, 0xEF, 0x11, 0x30, 0x00, 0x01, 0x02};
    EXPECT_EQ(t.session.TakeFrames(), std::vector<std::vector<uint8_t>>{request});
    EXPECT_FALSE(t.session.Loaded());
    t.Receive(Reply());
    const ParamsVer2Fields expected{
        "Lager",         "RQ58-ABCDEF", "example.net", "",        "7211", "10.10.10.10",
        "255.255.255.0", "10.10.10.99", "8.8.8.8",     "8.8.4.4", 1,      1};
    EXPECT_EQ(t.session.Fields(), expected);
    EXPECT_EQ(t.record.m_keyCheck, 0u);
}

TEST(V2ConfigSessionTest, SaveSendsTheTypedChangeUnderTheSessionKey)
{
    Exchange t;
    t.OpenLoaded();
    ParamsVer2Fields fields = t.session.Fields();
    fields.description = "Kontor 1. sal  ";
    fields.hostname = "porten ";
    fields.domain = "example.net\t";
    fields.regAddress = "10.0.0.1";
    fields.port = "7300";
    fields.addressMode = 1;
    fields.dnsMode = 1;
    fields.ip = "192.168.1.77";
    fields.netmask = "255.255.255.0";
    fields.gateway = "192.168.1.1";
    fields.dns1 = "192.168.1.2";
    fields.dns2 = "";
    t.session.Save(fields, t.now);
    EXPECT_EQ(t.Sent(), std::vector<uint16_t>{V2_REQUEST});

    t.Receive(FromGateway(SessionReply(kMac, {{}, 0xA1B2C3D4, kSessionValue, kSessionKey})));
    ASSERT_EQ(t.Sent(), std::vector<uint16_t>{V2_SET_PARAMETERS});
    bool ok = false;
    const auto data = t.OpenLast(SLOT_SESSION, kSessionKey.data(), kSessionValue, ok);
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

    // The listed record is the list's: the session changes nothing in it.
    EXPECT_EQ(t.record.m_keyCheck, 0u);
    EXPECT_EQ(t.record.m_description, "Lager");
    EXPECT_EQ(t.record.m_port, 7211);
}

TEST(V2ConfigSessionTest, DhcpSendsNeitherFixedAddressNorFixedDns)
{
    Exchange t;
    t.OpenLoaded();
    t.session.Save(t.session.Fields(), t.now);
    t.Receive(Reply());
    t.Sent();
    bool ok = false;
    const auto data = t.OpenLast(SLOT_SESSION, kSessionKey.data(), kSessionValue, ok);
    ASSERT_TRUE(ok);
    std::vector<uint8_t> types;
    for (size_t i = 0; i + 1 < data.size(); i += 2u + data[i + 1]) {
        types.push_back(data[i]);
    }
    EXPECT_EQ(types, (std::vector<uint8_t>{TLV_DESCRIPTION, TLV_NET_FLAGS, TLV_HOSTNAME, TLV_DOMAIN,
                                           TLV_REG_ADDRESS, TLV_PORT}));
}

TEST(V2ConfigSessionTest, AnInvalidSaveSendsNothingAndSaysEveryProblem)
{
    Exchange t;
    t.OpenLoaded();
    ParamsVer2Fields fields = t.session.Fields();
    fields.hostname = std::string(63, 'h');
    fields.domain = "-" + std::string(200, 'd');
    fields.addressMode = 1;
    fields.dnsMode = 0;
    t.session.Save(fields, t.now);
    EXPECT_TRUE(t.Sent().empty());
    EXPECT_FALSE(t.session.AwaitingAnswer());
    EXPECT_EQ(
        InvalidWords(t.Events()),
        (std::vector<std::string>{refused::kTooLong, refused::kFixedNeedsFixedDns, refused::kDomainStart}));
}

// The shared table of typed addresses in each address field of a fixed group: sent as typed, or
// refused with a message naming the field and nothing sent.
TEST(V2ConfigSessionTest, FixedAddressesAreFourNumbersOrNothingIsSent)
{
    struct Field
    {
        std::string ParamsVer2Fields::*text;
        const char* message;
        uint32_t GatewayRecordV2::*sent;
    };
    const Field fields[] = {
        {&ParamsVer2Fields::ip, refused::kIpAddress, &GatewayRecordV2::m_staticIp},
        {&ParamsVer2Fields::netmask, refused::kNetmask, &GatewayRecordV2::m_staticNetmask},
        {&ParamsVer2Fields::gateway, refused::kGateway, &GatewayRecordV2::m_staticGateway},
        {&ParamsVer2Fields::dns1, refused::kDns1, &GatewayRecordV2::m_dns1},
        {&ParamsVer2Fields::dns2, refused::kDns2, &GatewayRecordV2::m_dns2}};
    for (const TypedAddressCase& a : kTypedAddressCases) {
        for (const Field& f : fields) {
            SCOPED_TRACE(std::string("\"") + a.text + "\" as " + f.message);
            Exchange t;
            t.OpenLoaded();
            ParamsVer2Fields typed = t.session.Fields();
            typed.addressMode = 1;
            typed.dnsMode = 1;
            typed.*f.text = a.text;
            t.session.Save(typed, t.now);
            const bool noSecondServer = f.text == &ParamsVer2Fields::dns2 && *a.text == '\0';
            if (a.valid || noSecondServer) {
                EXPECT_TRUE(t.Events().empty());
                t.Receive(Reply());
                ASSERT_EQ(t.Sent(), (std::vector<uint16_t>{V2_REQUEST, V2_SET_PARAMETERS}));
                bool ok = false;
                const auto data = t.OpenLast(SLOT_SESSION, kSessionKey.data(), kSessionValue, ok);
                ASSERT_TRUE(ok);
                GatewayRecordV2 sent;
                DecodeElements(sent, data.data(), data.size());
                EXPECT_EQ(sent.*f.sent, ParseIpv4Address(a.text).value_or(0));
            } else {
                EXPECT_EQ(InvalidWords(t.Events()), std::vector<std::string>{f.message});
                EXPECT_TRUE(t.Sent().empty());
            }
        }
    }
}

TEST(V2ConfigSessionTest, TheAccessCodeKeysTheSave)
{
    Exchange t;
    t.OpenLoaded("hemmelig");
    t.session.Save(t.session.Fields(), t.now);
    t.Receive(Reply(CheckOf("hemmelig")));
    t.Sent();
    const auto hash = HashOf("hemmelig");
    bool ok = false;
    t.OpenLast(SLOT_PASSWORD, hash.data(), kSessionValue, ok);
    EXPECT_TRUE(ok);
}

TEST(V2ConfigSessionTest, PasswordChangeResetsKeysThenSetsTheHashBothUnderTheOldKey)
{
    struct Case
    {
        const char* oldPassword; // "" = gateway without password
        const char* newPassword;
    };
    for (const Case c : {Case{"", "ny kode  "}, Case{"gammel", "ny kode"}, Case{"gammel", "   "}}) {
        SCOPED_TRACE(std::string(c.oldPassword) + " -> " + c.newPassword);
        Exchange t;
        const bool protectedBefore = *c.oldPassword != 0;
        t.OpenLoaded(c.oldPassword);
        const std::array<uint8_t, 4> oldCheck =
            protectedBefore ? CheckOf(c.oldPassword) : std::array<uint8_t, 4>{};

        t.session.ChangePassword(c.newPassword, t.now);
        t.Receive(Reply(oldCheck));
        t.Receive(Answer(V2_ACK));
        t.Receive(Answer(V2_ACK));
        ASSERT_EQ(t.Sent(), (std::vector<uint16_t>{V2_REQUEST, V2_SET_KEYS, V2_SET_PASSWORD}));
        EXPECT_EQ(t.Kinds(), std::vector<Kind>{Kind::Done});

        const auto oldHash = HashOf(c.oldPassword);
        const int oldSlot = protectedBefore ? SLOT_PASSWORD : SLOT_SESSION;
        const uint8_t* oldKey = protectedBefore ? oldHash.data() : kSessionKey.data();
        bool ok = false;
        EXPECT_EQ(OpenSecure(t.sent[1], oldSlot, oldKey, kSessionValue, ok), std::vector<uint8_t>(36, 0));
        EXPECT_TRUE(ok);
        const auto newHash = HashOf(c.newPassword);
        EXPECT_EQ(OpenSecure(t.sent[2], oldSlot, oldKey, kSessionValue, ok),
                  std::vector<uint8_t>(newHash.begin(), newHash.end()));
        EXPECT_TRUE(ok);

        // From now on the new password keys the frames (the session key when it is empty).
        t.session.Save(t.session.Fields(), t.now);
        const uint32_t later = kSessionValue + 60;
        t.Receive(Reply({}, later));
        t.Sent();
        const bool protectedAfter = newHash != std::array<uint8_t, 20>{};
        t.OpenLast(protectedAfter ? SLOT_PASSWORD : SLOT_SESSION,
                   protectedAfter ? newHash.data() : kSessionKey.data(), later, ok);
        EXPECT_TRUE(ok);
    }
}

TEST(V2ConfigSessionTest, RefusedPasswordChangeKeepsTheOldPassword)
{
    for (const bool refuseKeys : {true, false}) {
        SCOPED_TRACE(refuseKeys ? "keys refused" : "password refused");
        Exchange t;
        t.OpenLoaded("gammel");
        t.session.ChangePassword("ny", t.now);
        t.Receive(Reply(CheckOf("gammel")));
        if (!refuseKeys) {
            t.Receive(Answer(V2_ACK));
        }
        t.Receive(Answer(V2_NAK));
        EXPECT_EQ(t.Events(), std::vector<SessionEvent>{
                                  Event(Kind::Refused, {Said(refuseKeys ? SessionReason::KeyResetRefused
                                                                        : SessionReason::PasswordRefused)})});

        t.session.Save(t.session.Fields(), t.now);
        t.Receive(Reply(CheckOf("gammel")));
        t.Sent();
        const auto oldHash = HashOf("gammel");
        bool ok = false;
        t.OpenLast(SLOT_PASSWORD, oldHash.data(), kSessionValue, ok);
        EXPECT_TRUE(ok);
    }
}

TEST(V2ConfigSessionTest, ASaveAbandonsAPasswordChangeAndCancelDropsEverything)
{
    Exchange t;
    t.OpenLoaded();
    t.session.ChangePassword("ny", t.now);
    t.session.Save(t.session.Fields(), t.now);
    t.Receive(Reply());
    EXPECT_EQ(t.Sent(), (std::vector<uint16_t>{V2_REQUEST, V2_REQUEST, V2_SET_PARAMETERS}));

    t.session.Cancel();
    t.Receive(Answer(V2_ACK)); // a late acknowledgement reaches a closed exchange
    t.Pass(10'000);
    EXPECT_TRUE(t.Sent().empty());
    EXPECT_TRUE(t.Events().empty());
}

} // namespace
} // namespace quarnel::test
