// The v1 exchanges as tables of (frames in, time) -> (frames out, events): every answer table,
// the checks before anything is sent, and the resends. No sockets, no widgets, no event loop.
#include "config/core/V1ConfigSession.h"

#include "DelayedRun.h"
#include "device/Ipv4Address.h"
#include "device/V1Messages.h"
#include "support/Frames.h"
#include "support/RefusalTexts.h"
#include "support/TypedAddressCases.h"
#include "texts/SessionTexts.h"
#include "texts/V1Texts.h"

#include <functional>
#include <gtest/gtest.h>

namespace quarnel::test {
namespace {

// The session's own gateway; kStranger shares its first four bytes and differs only in the last
// two, so matching part of the address is not enough to be taken as the answer.
const MacAddress kGateway{0x00, 0x1a, 0x58, 0x00, 0x01, 0x02};
const MacAddress kStranger{0x00, 0x1a, 0x58, 0x00, 0x09, 0x09};
// No resends and a 3000 ms reply time (the fields are resends, then replyTimeoutMs, as the timing
// tests read them), so an unanswered request started at 0 ends in NoAnswer at 3000.
constexpr RetryPolicy kOnce{0, 3000};

using Kind = SessionEventKind;
using Start = std::function<void(V1ConfigSession&, SessionTime)>;

// A request payload: the given leading bytes, then zeros up to `size`; {'F'} with size 33 gives
// 'F' followed by 32 zero bytes.
Bytes Payload(std::initializer_list<uint8_t> head, size_t size)
{
    Bytes bytes(head);
    bytes.resize(size, 0);
    return bytes;
}

// A v1 answer frame from `from` whose whole payload is the one letter, such as 'K', 'G' or 'A' in
// the tables.
Bytes Answer(char letter, const MacAddress& from = kGateway)
{
    return V1Frame(V1_ANSWER, from, {static_cast<uint8_t>(letter)});
}

// A key reply: one status byte, then the key, zero-padded to 17 bytes in all, which leaves 16
// bytes for the key.
Bytes KeyReply(char status, const std::string& key)
{
    Bytes data{static_cast<uint8_t>(status)};
    data.insert(data.end(), key.begin(), key.end());
    data.resize(17, 0);
    return V1Frame(V1_KEY_REPLY, kGateway, data);
}

// Fields that pass every check: description, address, netmask, gateway and port, each as the form
// hands it over.
V1ParameterFields Fields()
{
    return {"Port 1", "192.168.1.10", "255.255.255.0", "192.168.1.1", "7211"};
}

// The requests as the dialogs make them.
const Start kQuery = [](V1ConfigSession& s, SessionTime now) { s.QueryLogin(now); };
const Start kLogIn = [](V1ConfigSession& s, SessionTime now) { s.LogIn(std::string("hemmelig"), now); };
const Start kSet = [](V1ConfigSession& s, SessionTime now) { s.SetParameters(Fields(), now); };
// The current password "gammel", then the new one "ny" typed twice.
const Start kChange = [](V1ConfigSession& s, SessionTime now) {
    s.ChangePassword({"gammel", "ny", "ny"}, now);
};
const Start kFetch = [](V1ConfigSession& s, SessionTime now) { s.FetchKey("hemmelig", now); };
// The password, then the new key.
const Start kSave = [](V1ConfigSession& s, SessionTime now) {
    s.SaveKey("hemmelig", std::string("NEWKEY"), now);
};

// A sent frame reduced to what the tables compare: its command and the payload after the 12-byte
// header.
struct Out
{
    uint16_t command;
    Bytes payload;
};

// Drains the frames the session has queued, so a second call sees only frames queued since; each
// must be addressed to kGateway, or the running test fails.
std::vector<Out> Sent(V1ConfigSession& session)
{
    std::vector<Out> out;
    for (const std::vector<uint8_t>& frame : session.TakeFrames()) {
        const V1FrameView view = ReadV1Frame(frame.data(), frame.size());
        EXPECT_EQ(view.mac, kGateway) << "every frame goes to the session's gateway";
        out.push_back({view.command, Bytes(frame.begin() + 12, frame.end())});
    }
    return out;
}

// Event kinds only, so that tables can compare them without the messages.
std::vector<Kind> Kinds(const std::vector<SessionEvent>& events)
{
    std::vector<Kind> kinds;
    for (const SessionEvent& event : events) {
        kinds.push_back(event.kind);
    }
    return kinds;
}

// A message as RenderSessionNotes gives it back: text, caption and icon.
SessionMessage Said(const char* text, const char* caption, PromptIcon icon)
{
    return {text, caption, icon};
}

// --- Answer tables: the request, the frames that arrive, what the session makes of them.

struct AnswerCase
{
    const char* name;
    Start start; // none: nothing asked
    // Delivered in order, all at time 100, well inside kOnce's 3000 ms, so every effect comes from
    // the frames and never from a lapsed deadline.
    std::vector<Bytes> frames;
    std::vector<Kind> events;
    std::vector<SessionMessage> messages = {}; // of the last event
    bool awaiting = false;                     // the request still waits for its answer
};

// Each row uses a fresh session, so nothing carries over from one row to the next.
TEST(V1ConfigSession, AnswerTables)
{
    // The words of a refused password, the same for the query and for the log-in.
    const SessionMessage wrongPassword =
        Said(v1texts::kWrongPassword, v1texts::kPasswordErrorCaption, PromptIcon::Error);
    // A V1_ACCEPTED frame with no payload: it ends a log-in, and with no log-in under way it does
    // nothing.
    const Bytes accepted = V1Frame(V1_ACCEPTED, kGateway);
    // Rows with awaiting true are frames the session ignores: the request stays open and no event
    // appears. Once a request has ended, a second answer adds nothing, as the 'answered twice'
    // rows show. A letter means different things per request: 'K' asks for a password after a
    // query or a set but is ignored after a log-in or a change, and 'G' ends a query or a log-in
    // but refuses a set, which only a status reply ends. The unexpected-answer texts show the
    // frame's command in hex and the letter as a number, 'Z' being 90.
    const AnswerCase cases[] = {
        // The log-in query.
        {"query K", kQuery, {Answer('K')}, {Kind::PasswordNeeded}},
        {"query G", kQuery, {Answer('G')}, {Kind::Done}},
        {"query A", kQuery, {Answer('A')}, {Kind::Refused}, {wrongPassword}},
        {"query, another letter", kQuery, {Answer('X')}, {}, {}, true},
        {"query, another gateway", kQuery, {Answer('G', kStranger)}, {}, {}, true},
        {"query, MAC differs in its first bytes",
         kQuery,
         {Answer('G', {0x02, 0x1b, 0x58, 0x00, 0x01, 0x02})},
         {},
         {},
         true},
        {"query, answer without its letter", kQuery, {V1Frame(V1_ANSWER, kGateway)}, {}, {}, true},
        {"query, answered twice", kQuery, {Answer('G'), Answer('K')}, {Kind::Done}},
        {"query, a status reply is no answer", kQuery, {V1StatusReply(kGateway, "x")}, {}, {}, true},
        {"no query: answers do nothing", nullptr, {Answer('K'), Answer('G'), Answer('A')}, {}},
        // The log-in.
        {"log-in accepted", kLogIn, {accepted}, {Kind::Done}},
        {"log-in G", kLogIn, {Answer('G')}, {Kind::Done}},
        {"log-in A", kLogIn, {Answer('A')}, {Kind::Refused}, {wrongPassword}},
        {"log-in K", kLogIn, {Answer('K')}, {}, {}, true},
        {"log-in, another gateway", kLogIn, {Answer('G', kStranger)}, {}, {}, true},
        {"no log-in: accepted does nothing", nullptr, {accepted}, {}},
        // The parameter set.
        {"set, status reply", kSet, {V1StatusReply(kGateway, "saved")}, {Kind::Done}},
        {"set, another gateway's status", kSet, {V1StatusReply(kStranger, "x")}, {}, {}, true},
        {"set K: log in first", kSet, {Answer('K'), Answer('K')}, {Kind::PasswordNeeded}},
        {"set, another letter", kSet, {Answer('G')}, {Kind::Refused}},
        {"set, status then K", kSet, {V1StatusReply(kGateway, "saved"), Answer('K')}, {Kind::Done}},
        // The password change.
        {"change G",
         kChange,
         {Answer('G'), Answer('G')},
         {Kind::Done},
         {Said(v1texts::kChanged, v1texts::kChangedCaption, PromptIcon::Information)}},
        {"change A",
         kChange,
         {Answer('A')},
         {Kind::Refused},
         {Said(v1texts::kWrongCurrent, v1texts::kPasswordErrorCaption, PromptIcon::Error)}},
        {"change K", kChange, {Answer('K')}, {}, {}, true},
        // The key read: only a key reply answers it.
        {"read: key", kFetch, {KeyReply('S', "abc")}, {Kind::KeyRead}},
        {"read: key reply, other status",
         kFetch,
         {KeyReply('Z', "abc")},
         {Kind::Notice},
         {Said("Modtaget uventet svar fra Gateway\nSvar = 051a Mode=90", v1texts::kUnexpectedCaption,
               PromptIcon::Warning)}},
        {"read: an answer is not a key", kFetch, {Answer('G')}, {}, {}, true},
        {"read: answered twice", kFetch, {KeyReply('S', "abc"), KeyReply('S', "def")}, {Kind::KeyRead}},
        // The key save: only an answer answers it.
        {"save G",
         kSave,
         {Answer('G')},
         {Kind::Done},
         {Said(v1texts::kKeyChanged, v1texts::kKeyChangedCaption, PromptIcon::Information)}},
        {"save A",
         kSave,
         {Answer('A')},
         {Kind::Refused},
         {Said(v1texts::kKeyWrongPassword, v1texts::kPasswordErrorCaption, PromptIcon::Warning)}},
        {"save, other letter",
         kSave,
         {Answer('Z')},
         {Kind::Refused},
         {Said("Modtaget uventet svar fra Gateway\nSvar = 0518 Mode=90", v1texts::kUnexpectedCaption,
               PromptIcon::Warning)}},
        {"save, a late key read is no answer", kSave, {KeyReply('S', "OLDKEY")}, {}, {}, true},
        {"save, late key read, then saved",
         kSave,
         {KeyReply('S', "OLDKEY"), Answer('G')},
         {Kind::Done},
         {Said(v1texts::kKeyChanged, v1texts::kKeyChangedCaption, PromptIcon::Information)}},
        {"save, another gateway", kSave, {Answer('G', kStranger)}, {}, {}, true},
    };
    // Starting sends exactly one frame, drained here so the check at the end sees only what the
    // answers caused.
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        V1ConfigSession session(kGateway, kOnce);
        if (c.start) {
            // Starting at time 0 puts kOnce's deadline at 3000.
            c.start(session, 0);
            EXPECT_EQ(Sent(session).size(), 1u);
        }
        for (const Bytes& frame : c.frames) {
            session.OnFrame(frame.data(), frame.size(), 100);
        }
        const std::vector<SessionEvent> events = session.TakeEvents();
        EXPECT_EQ(Kinds(events), c.events);
        // Only the last event's messages are compared; with no event, none are expected.
        EXPECT_EQ(events.empty() ? std::vector<SessionMessage>{} : RenderSessionNotes(events.back()),
                  c.messages);
        EXPECT_EQ(session.AwaitingAnswer(), c.awaiting);
        // Answers may end a request or be ignored, but none of them queue a frame, not even a 'K'
        // or a refusal.
        EXPECT_TRUE(Sent(session).empty()) << "an answer never makes the session send";
    }
}

// The key of a read, and the password of a log-in, are handed over once.
TEST(V1ConfigSession, KeyReadAndAcceptedPasswordAreHandedOverOnce)
{
    V1ConfigSession session(kGateway, kOnce);
    session.FetchKey("hemmelig", 0);
    // Times 0 to 5 follow on, each request answered before the next one, so one session serves all
    // three.
    const Bytes full = KeyReply('S', "ABCDEFGHIJKLMNOP"); // all 16 bytes, no zero
    session.OnFrame(full.data(), full.size(), 1);
    // TakeKey gives the key to the first call only; the second call gets an empty string.
    EXPECT_EQ(session.TakeKey(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(session.TakeKey(), "");

    session.LogIn(std::string("hemmelig"), 2);
    const Bytes wrong = Answer('A');
    session.OnFrame(wrong.data(), wrong.size(), 3);
    EXPECT_EQ(session.TakeAcceptedPassword(), "") << "a refused password is not kept";
    // A second log-in on the same session after the refusal; only this accepted password is kept,
    // and only once.
    session.LogIn(std::string("rigtig"), 4);
    const Bytes accepted = V1Frame(V1_ACCEPTED, kGateway);
    session.OnFrame(accepted.data(), accepted.size(), 5);
    EXPECT_EQ(session.TakeAcceptedPassword(), "rigtig");
    EXPECT_EQ(session.TakeAcceptedPassword(), "");
}

// --- What goes out

TEST(V1ConfigSession, RequestsCarryTheirPayloads)
{
    Bytes parameters = Payload({'K', 0xE6, 'l', 'd', 'e', 'r'}, 32);
    parameters.insert(parameters.end(),
                      {10, 1, 168, 192, 0, 255, 255, 255, 1, 1, 168, 192, 0x2C, 0x1C, 0x58, 0x02});
    // A password frame is 'N', the current password in bytes 1 to 32 and the new one from byte 33,
    // 65 bytes in all; the current password keeps its trailing blank, while "ny  " and "ny\t" both
    // go out as "ny" and so match.
    Bytes change = Payload({'N', 'g', 'a', 'm', 'm', 'e', 'l', ' '}, 65);
    change[33] = 'n';
    change[34] = 'y';
    // A key save is 'N', the password in a 32-byte field, then the key in 16 bytes, 49 in all;
    // "hemmelig  " goes out without its blanks.
    Bytes save = Payload({'N', 'h', 'e', 'm', 'm', 'e', 'l', 'i', 'g'}, 33);
    save.insert(save.end(), {'N', 'E', 'W', 'K', 'E', 'Y'});
    save.resize(49, 0);
    struct Case
    {
        const char* name;
        Start start;
        Out sent;
    };
    const Case cases[] = {
        {"log-in query", kQuery, {V1_PASSWORD, {'F'}}},
        {"log-in", kLogIn, {V1_PASSWORD, Payload({'L', 'h', 'e', 'm', 'm', 'e', 'l', 'i', 'g'}, 33)}},
        {"parameters, Windows-1252 description",
         [](V1ConfigSession& s, SessionTime now) {
             // The aggregate's order is description, address, netmask, gateway, port, as in
             // Fields().
             s.SetParameters({"K\xE6lder", "192.168.1.10", "255.255.255.0", "192.168.1.1", "7212"}, now);
         },
         {V1_SET_PARAMETERS, parameters}},
        {"password change, trailing blanks do not count in the new one",
         [](V1ConfigSession& s, SessionTime now) {
             s.ChangePassword({"gammel ", "ny  ", "ny\t"}, now);
         },
         {V1_PASSWORD, change}},
        {"nothing to remove: no question",
         [](V1ConfigSession& s, SessionTime now) {
             // All three empty means no password to remove, so no confirmation is asked and 'N'
             // goes out with both password fields zero.
             s.ChangePassword({"", "", ""}, now);
         },
         {V1_PASSWORD, Payload({'N'}, 65)}},
        {"key read", kFetch, {V1_KEY, Payload({'F', 'h', 'e', 'm', 'm', 'e', 'l', 'i', 'g'}, 33)}},
        {"key save, trailing blanks of the password dropped",
         [](V1ConfigSession& s, SessionTime now) { s.SaveKey("hemmelig  ", std::string("NEWKEY"), now); },
         {V1_KEY, save}},
    };
    // Every valid request sends one frame at once, raises no event, and then waits for its answer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        V1ConfigSession session(kGateway, kOnce);
        c.start(session, 0);
        const std::vector<Out> sent = Sent(session);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].command, c.sent.command);
        EXPECT_EQ(sent[0].payload, c.sent.payload);
        EXPECT_TRUE(session.TakeEvents().empty());
        EXPECT_TRUE(session.AwaitingAnswer());
    }
}

// --- Checks: refused with the dialogs' words, nothing sent.

struct InvalidCase
{
    const char* name;
    Start start;
    SessionMessage message;
    std::optional<int> field = std::nullopt;
};

TEST(V1ConfigSession, SecretsThatCannotBeSentAsTypedAreRefusedNotCut)
{
    // One character more than the 31 the check at the end accepts; it is refused whole, never cut
    // to fit.
    const auto tooLong = Said(refused::kPasswordTooLong, v1texts::kPasswordErrorCaption, PromptIcon::Warning);
    // A password given as nullopt is refused with its own words rather than sent.
    const auto unstorable =
        Said(refused::kPasswordCharacters, v1texts::kPasswordErrorCaption, PromptIcon::Warning);
    // A 17-character key and a key given as nullopt share one message and the key caption, not the
    // password caption.
    const auto key = Said(refused::kKeyCharacters, v1texts::kKeyCaption, PromptIcon::Warning);
    const std::string p32(32, 'p');
    // Only the mismatch between the two new passwords names a field, NEW_PASSWORDS_FIELD; every
    // other refusal leaves the field empty.
    const InvalidCase cases[] = {
        {"log-in, 32 characters", [&](V1ConfigSession& s, SessionTime t) { s.LogIn(p32, t); }, tooLong},
        {"log-in, unstorable", [](V1ConfigSession& s, SessionTime t) { s.LogIn(std::nullopt, t); },
         unstorable},
        {"change, new differs",
         [](V1ConfigSession& s, SessionTime t) {
             s.ChangePassword({"gammel", "ny", "nu"}, t);
         },
         Said(refused::kPasswordMismatch, v1texts::kPasswordErrorCaption, PromptIcon::Warning),
         V1ConfigSession::NEW_PASSWORDS_FIELD},
        {"change, new too long",
         [&](V1ConfigSession& s, SessionTime t) {
             s.ChangePassword({"gammel", p32, p32}, t);
         },
         tooLong},
        {"change, current too long",
         [&](V1ConfigSession& s, SessionTime t) {
             s.ChangePassword({p32, "ny", "ny"}, t);
         },
         tooLong},
        {"change, unstorable",
         [](V1ConfigSession& s, SessionTime t) {
             s.ChangePassword({"gammel", std::nullopt, std::nullopt}, t);
         },
         unstorable},
        {"key, 17 characters",
         [](V1ConfigSession& s, SessionTime t) { s.SaveKey("pw", std::string(17, 'k'), t); }, key},
        {"key, unstorable", [](V1ConfigSession& s, SessionTime t) { s.SaveKey("pw", std::nullopt, t); }, key},
    };
    // Each refusal sends nothing, raises exactly one Invalid event, and leaves the session not
    // waiting for an answer.
    for (const InvalidCase& c : cases) {
        SCOPED_TRACE(c.name);
        V1ConfigSession session(kGateway, kOnce);
        c.start(session, 0);
        EXPECT_TRUE(Sent(session).empty());
        const std::vector<SessionEvent> events = session.TakeEvents();
        ASSERT_EQ(Kinds(events), std::vector<Kind>{Kind::Invalid});
        EXPECT_EQ(RenderSessionNotes(events[0]), std::vector<SessionMessage>{c.message});
        EXPECT_EQ(events[0].field, c.field);
        EXPECT_FALSE(session.AwaitingAnswer());
    }
    // 31 characters fit.
    V1ConfigSession session(kGateway, kOnce);
    session.LogIn(std::string(31, 'p'), 0);
    EXPECT_EQ(Sent(session).size(), 1u);
}

TEST(V1ConfigSession, RemovingAPasswordAsksFirst)
{
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        V1ConfigSession session(kGateway, kOnce);
        // An empty new password with a current one means removing it, which needs a confirmation
        // before anything is sent.
        session.ChangePassword({"gammel", "", ""}, 0);
        EXPECT_TRUE(Sent(session).empty());
        const std::vector<SessionEvent> events = session.TakeEvents();
        ASSERT_EQ(Kinds(events), std::vector<Kind>{Kind::ConfirmationNeeded});
        EXPECT_EQ(RenderSessionNotes(events[0]),
                  std::vector<SessionMessage>{
                      Said(v1texts::kRemoveQuestion, v1texts::kRemoveCaption, PromptIcon::Warning)});
        // Yes sends 'N' with "gammel" and an empty new field; no sends nothing at all.
        session.Confirm(yes, 1);
        const std::vector<Out> sent = Sent(session);
        if (yes) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].payload, Payload({'N', 'g', 'a', 'm', 'm', 'e', 'l'}, 65));
        } else {
            EXPECT_TRUE(sent.empty());
        }
        session.Confirm(true, 2); // the question was answered once
        EXPECT_TRUE(Sent(session).empty());
    }
}

TEST(V1ConfigSession, ParameterChecksListEveryProblemAndNameTheFirstField)
{
    using Field = ChangeQNParamsForm::Field;
    struct Case
    {
        const char* description;
        const char* port;
        std::vector<const char*> messages; // empty: sent
        // The d32 with port "0" row lists both messages but names Description, the first problem;
        // rows refused only for the port set Port.
        Field field = Field::Description;
        bool exact = true; // whether every typed character has a Windows-1252 form
    };
    const std::string d31(31, 'd');
    const std::string d32(32, 'd');
    const Case cases[] = {
        {"", "1023", {refused::kV1PortRange}, Field::Port},
        {"", "65536", {refused::kV1PortRange}, Field::Port},
        {"", "abc", {refused::kV1PortRange}, Field::Port},
        {"", "", {refused::kV1PortRange}, Field::Port},
        {"", "1024", {}},
        {"", "65535", {}},
        {"", " 7211 ", {}},
        {d31.c_str(), "7211", {}},
        {d32.c_str(), "7211", {refused::kV1DescriptionTooLong}},
        {d32.c_str(), "0", {refused::kV1DescriptionTooLong, refused::kV1PortRange}},
        // "Lager ✓" as the form reads it: refused, where it used to go out as "Lager ?".
        {"Lager ?", "7211", {refused::kDescriptionCharacters}, Field::Description, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.description) + "/" + c.port);
        V1ConfigSession session(kGateway, kOnce);
        // Starting from valid fields, each row's only problems are its description and its port.
        V1ParameterFields fields = Fields();
        fields.description = c.description;
        fields.descriptionExact = c.exact;
        fields.port = c.port;
        session.SetParameters(fields, 0);
        const std::vector<Out> sent = Sent(session);
        const std::vector<SessionEvent> events = session.TakeEvents();
        if (c.messages.empty()) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_TRUE(events.empty());
            EXPECT_EQ(sent[0].payload[31], 0) << "the description keeps its terminating zero";
            // Read as a C string, the payload stops at that zero and gives back exactly the
            // description typed.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].payload.data())), c.description);
            continue;
        }
        EXPECT_TRUE(sent.empty());
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, Kind::Invalid);
        EXPECT_EQ(events[0].field, static_cast<int>(c.field));
        std::vector<SessionMessage> expected;
        for (const char* text : c.messages) {
            // Parameter messages come with no caption and a warning icon, unlike the password and
            // key checks.
            expected.push_back(Said(text, "", PromptIcon::Warning));
        }
        EXPECT_EQ(RenderSessionNotes(events[0]), expected);
    }
}

// The shared table of typed addresses in each of the three address fields: sent as typed, or
// refused with a message naming the field, and nothing sent.
TEST(V1ConfigSession, AddressesAreFourNumbersOrNothingIsSent)
{
    using Field = ChangeQNParamsForm::Field;
    struct AddressField
    {
        // A member pointer to the typed text, so one loop writes each of the three address fields
        // in turn.
        std::string V1ParameterFields::*text;
        Field field;
        const char* message;
        size_t offset; // in the payload
    };
    // Offsets 32, 36 and 40: the addresses follow the 32-byte description, four bytes each.
    const AddressField fields[] = {{&V1ParameterFields::ip, Field::Ip, refused::kIpAddress, 32},
                                   {&V1ParameterFields::netmask, Field::Netmask, refused::kNetmask, 36},
                                   {&V1ParameterFields::gateway, Field::Gateway, refused::kGateway, 40}};
    for (const TypedAddressCase& a : kTypedAddressCases) {
        for (const AddressField& f : fields) {
            SCOPED_TRACE(std::string("\"") + a.text + "\" as " + f.message);
            V1ConfigSession session(kGateway, kOnce);
            V1ParameterFields typed = Fields();
            // Only this one field differs from the valid Fields(), so any refusal must be about
            // it.
            typed.*f.text = a.text;
            session.SetParameters(typed, 0);
            const std::vector<Out> sent = Sent(session);
            const std::vector<SessionEvent> events = session.TakeEvents();
            if (a.valid) {
                ASSERT_EQ(sent.size(), 1u);
                const std::optional<uint32_t> address = ParseIpv4Address(a.text);
                EXPECT_EQ(sent[0].payload[f.offset], *address & 0xFF) << "last octet first";
                EXPECT_EQ(sent[0].payload[f.offset + 3], *address >> 24);
                EXPECT_TRUE(events.empty());
            } else {
                EXPECT_TRUE(sent.empty());
                ASSERT_EQ(Kinds(events), std::vector<Kind>{Kind::Invalid});
                EXPECT_EQ(RenderSessionNotes(events[0]),
                          std::vector<SessionMessage>{Said(f.message, "", PromptIcon::Warning)});
                EXPECT_EQ(events[0].field, static_cast<int>(f.field));
            }
        }
    }
}

// --- Time: the deadline, the resends, and what comes after them.

TEST(V1ConfigSession, UnansweredRequestsAreSentAgainAsThePolicySaysExceptAPasswordChange)
{
    struct Case
    {
        const char* name;
        Start start;
        RetryPolicy policy;
        // Times handed to OnTime in order, the frames drained after each one.
        std::vector<SessionTime> ticks;
        std::vector<size_t> sentAtTick; // frames out at each tick
        std::vector<Kind> events;
        SessionTime firstDeadline = 0; // 0: the reply time
    };
    // One resend of 3000 ms each: the first copy at 0, the resend at 3000, NoAnswer at 6000.
    const RetryPolicy desktop{1, 3000};
    // A tick one millisecond short of a deadline does nothing, and a deadline fires at its exact
    // time. With {2, 100} the set is resent at 100 and 200 and ends at 300. A password change is
    // never resent, but its one deadline lies where the last resend's would: (2 + 1) × 1000 =
    // 3000.
    const Case cases[] = {
        {"no resend: no answer at the deadline", kQuery, kOnce, {2999, 3000}, {0, 0}, {Kind::NoAnswer}},
        {"one silent resend, then no answer",
         kQuery,
         desktop,
         {2999, 3000, 5999, 6000},
         {0, 1, 0, 0},
         {Kind::NoAnswer}},
        {"resends as often as asked", kSet, {2, 100}, {100, 200, 300}, {1, 1, 0}, {Kind::NoAnswer}},
        {"log-in resent", kLogIn, desktop, {3000, 6000}, {1, 0}, {Kind::NoAnswer}},
        {"key read resent", kFetch, desktop, {3000, 6000}, {1, 0}, {Kind::NoAnswer}},
        {"key save resent", kSave, desktop, {3000, 6000}, {1, 0}, {Kind::NoAnswer}},
        {"a password change never, and waits as long as the resends would",
         kChange,
         {2, 1000},
         {1000, 2000, 2999, 3000},
         {0, 0, 0, 0},
         {Kind::NoAnswer},
         3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        V1ConfigSession session(kGateway, c.policy);
        c.start(session, 0);
        const std::vector<Out> first = Sent(session);
        ASSERT_EQ(first.size(), 1u);
        // Right after the first send, the deadline is the start time 0 plus the reply time, except
        // for the password change.
        EXPECT_EQ(session.NextDeadline(), c.firstDeadline != 0 ? c.firstDeadline : c.policy.replyTimeoutMs);
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            session.OnTime(c.ticks[i]);
            const std::vector<Out> sent = Sent(session);
            EXPECT_EQ(sent.size(), c.sentAtTick[i]) << "at " << c.ticks[i];
            for (const Out& again : sent) {
                EXPECT_EQ(again.payload, first[0].payload) << "the same request again";
            }
        }
        EXPECT_EQ(Kinds(session.TakeEvents()), c.events);
        // After NoAnswer the session has no deadline left.
        EXPECT_EQ(session.NextDeadline(), std::nullopt);
    }
}

// A gateway that answers every copy after the same delay: each step goes on from the answer to
// its last copy, so a late 'G' to an earlier copy never ends the next request. Below the whole
// retry budget all is done; above it the answers after NoAnswer still count, by the same rule.
TEST(V1ConfigSession, SlowGatewaysAreConfiguredFromTheAnswerToTheLastCopy)
{
    struct Case
    {
        RetryPolicy policy;
        SessionTime delay;
        bool password; // else the log-in query and the parameter set
        std::vector<Kind> events;
    };
    std::vector<Case> cases;
    // For a password change, two resends of 3000 ms make one wait of 9000, so each delay up to
    // 8000 is answered in time; one resend makes 6000, past the 5000 delay.
    for (const bool password : {false, true}) {
        // The set's two steps each end Done.
        const std::vector<Kind> done =
            password ? std::vector<Kind>{Kind::Done} : std::vector<Kind>{Kind::Done, Kind::Done};
        for (const SessionTime delay : {900, 1500, 3500, 8000}) {
            cases.push_back({{2, 3000}, delay, password, done});
        }
        cases.push_back({{1, 3000}, 5000, password, done});
    }
    // Not resent, the change waits 3000 ms; its answer at 3500 comes after NoAnswer and is still
    // acted on.
    cases.push_back({{0, 3000}, 3500, true, {Kind::NoAnswer, Kind::LateAnswer, Kind::Done}});
    // One resend's worth makes a wait of 2 × 3000 = 6000, and the answer at 6500 is late.
    cases.push_back({{1, 3000}, 6500, true, {Kind::NoAnswer, Kind::LateAnswer, Kind::Done}});
    // Both steps of the set have their deadline at 6000 and their first answer at 7000, so each
    // gives NoAnswer, LateAnswer and then Done.
    cases.push_back(
        {{1, 3000},
         7000,
         false,
         {Kind::NoAnswer, Kind::LateAnswer, Kind::Done, Kind::NoAnswer, Kind::LateAnswer, Kind::Done}});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.password ? "password" : "set") << " resends "
                                        << c.policy.resends << " delay " << c.delay);
        V1ConfigSession session(kGateway, c.policy);
        DelayedV1Gateway gateway(kGateway, c.delay);
        DelayedRun run;
        std::vector<uint8_t> ends; // the letter of the datagram each ending answered
        if (c.password) {
            session.ChangePassword({"", "ny", "ny"}, run.now);
            RunUntil(session, gateway, run);
        } else {
            session.QueryLogin(run.now);
            RunUntil(session, gateway, run);
            session.SetParameters(Fields(), run.now);
            RunUntil(session, gateway, run);
        }
        EXPECT_EQ(run.events, c.events);
        for (const size_t answered : run.endedBy) {
            // Byte 12 is the first payload byte, the letter the request begins with; endedBy holds
            // indexes into the frames the gateway received.
            ends.push_back(gateway.Received().at(answered).at(12));
        }
        if (c.password) {
            // The change's payload begins with 'N', as in the payload table.
            EXPECT_EQ(ends, std::vector<uint8_t>{'N'});
            EXPECT_EQ(gateway.password, "ny");
            EXPECT_EQ(gateway.Received().size(), 1u) << "a password change is sent once";
        } else {
            ASSERT_EQ(ends.size(), 2u);
            // The query is the one-byte 'F' payload; the set's payload begins with its
            // description, so its command is read from the 12-byte header instead.
            EXPECT_EQ(ends[0], 'F');
            EXPECT_EQ(ReadV1Frame(gateway.Received()[run.endedBy[1]].data(), 12).command, V1_SET_PARAMETERS);
        }
    }
}

// The generations read their sender from different bytes: a v2 frame whose bytes read as this
// gateway's 'G' is no answer to a v1 session.
TEST(V1ConfigSession, AFrameOfTheOtherGenerationIsNoAnswer)
{
    // The frame starts with 0xF3 0xF5 rather than the 0xF3 0xF4 the v1 frames use, and carries 'G'
    // after the MAC; the query must stay open.
    const MacAddress mac{0x05, 0x18, 0x58, 0x00, 0x01, 0x02};
    V1ConfigSession session(mac, kOnce);
    session.QueryLogin(0);
    Bytes v2{0xF3, 0xF5, 0x02, 0x06};
    v2.insert(v2.end(), mac.begin(), mac.end());
    v2.insert(v2.end(), {0x10, 0x10, 'G', 0x00});
    session.OnFrame(v2.data(), v2.size(), 1);
    EXPECT_TRUE(session.TakeEvents().empty());
    EXPECT_TRUE(session.AwaitingAnswer());
}

TEST(V1ConfigSession, AnAnswerToTheResentRequestIsActedOnOnce)
{
    // One resend at 3000: the copy goes out then, and the deadline moves to 6000.
    V1ConfigSession session(kGateway, {1, 3000});
    session.QueryLogin(0);
    session.OnTime(3000);
    EXPECT_EQ(Sent(session).size(), 2u);
    EXPECT_EQ(session.NextDeadline(), 6000);
    // A foreign frame leaves the deadline alone.
    const Bytes foreign = V1StatusReply(kStranger, "elsewhere");
    session.OnFrame(foreign.data(), foreign.size(), 4000);
    EXPECT_EQ(session.NextDeadline(), 6000);
    // Answers to both copies arrive; only the first ends the query, with a single Done.
    for (char letter : {'G', 'G'}) {
        const Bytes answer = Answer(letter);
        session.OnFrame(answer.data(), answer.size(), 4500);
    }
    EXPECT_EQ(Kinds(session.TakeEvents()), std::vector<Kind>{Kind::Done});
    EXPECT_EQ(session.NextDeadline(), std::nullopt);
    // With no deadline left, the old 6000 ms time raises nothing.
    session.OnTime(6000);
    EXPECT_TRUE(session.TakeEvents().empty());
}

// An answer is acted on, in time or after NoAnswer; a reply from another gateway does not stop
// the clock.
TEST(V1ConfigSession, AnAnswerIsActedOnUntilTheDeadlineHasRun)
{
    struct Case
    {
        const char* name;
        bool otherReplyFirst;
        SessionTime arrives;
        bool deadlineRunFirst; // OnTime has run for the deadline before the answer arrives
        std::vector<Kind> events;
    };
    // An answer at exactly the deadline still counts as in time while OnTime has not run; once
    // OnTime has raised NoAnswer, the same answer adds LateAnswer before its own event.
    const Case cases[] = {
        {"in good time", false, 2000, false, {Kind::PasswordNeeded}},
        {"a millisecond before the deadline", false, 2999, false, {Kind::PasswordNeeded}},
        {"at the deadline, before its timer has run", false, 3000, false, {Kind::PasswordNeeded}},
        {"after the deadline has run",
         false,
         3000,
         true,
         {Kind::NoAnswer, Kind::LateAnswer, Kind::PasswordNeeded}},
        {"another gateway replied first, answer in time", true, 2999, false, {Kind::PasswordNeeded}},
        {"another gateway replied first, answer late",
         true,
         3400,
         true,
         {Kind::NoAnswer, Kind::LateAnswer, Kind::PasswordNeeded}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        V1ConfigSession session(kGateway, kOnce);
        session.QueryLogin(0);
        if (c.otherReplyFirst) {
            const Bytes other = V1StatusReply(kStranger, "other");
            // A status reply from kStranger at 100 must be neither taken as the answer nor stop
            // the deadline.
            session.OnFrame(other.data(), other.size(), 100);
        }
        if (c.deadlineRunFirst) {
            session.OnTime(c.arrives);
        }
        const Bytes answer = Answer('K');
        session.OnFrame(answer.data(), answer.size(), c.arrives);
        // Run after the answer at the same time, OnTime raises no NoAnswer, because the answer has
        // already ended the wait.
        session.OnTime(c.arrives);
        EXPECT_EQ(Kinds(session.TakeEvents()), c.events);
        EXPECT_FALSE(session.AwaitingAnswer());
    }
}

TEST(V1ConfigSession, UnexpectedAnswerText)
{
    // The command shows as four lowercase hex digits and the letter as a decimal number: 'Z' is
    // 90, and byte 255 shows as 255.
    EXPECT_EQ(UnexpectedAnswerText(0x051A, 'Z'), "Modtaget uventet svar fra Gateway\nSvar = 051a Mode=90");
    EXPECT_EQ(UnexpectedAnswerText(V1_ANSWER, 255),
              "Modtaget uventet svar fra Gateway\nSvar = 0518 Mode=255");
}

} // namespace
} // namespace quarnel::test
