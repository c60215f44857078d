// Tool side of the socket tests, run through tests/netns/netns-run:
//   search    sends the v2 and v1 status requests from one adapter, collects the answers on
//             port 7273 and checks them and the simulator's log;
//   configure changes one v2 gateway's description the way the tool's dialog does (session
//             request, then a secure parameter set) and expects its ACK.
// Refuses to open a socket anywhere but inside the harness's namespace.
#include "device/ComProtocolVer2.h"
#include "device/Cp1252.h"
#include "device/V1Messages.h"
#include "gatewaysim/guard/NetnsGuard.h"
#include "protocol/PasswordHash.h"
#include "UdpClientSupport.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <set>

using namespace quarnel;
using namespace quarnel::test;

namespace {

using Clock = std::chrono::steady_clock;

// Options keyed by their full name, leading dashes included, as main pairs them from the command
// line.
struct Arguments
{
    std::map<std::string, std::string> values;
    int Int(const std::string& name, int fallback) const
    {
        const auto it = values.find(name);
        // std::stoi throws on a value that is not a number, which ends the program.
        return it == values.end() ? fallback : std::stoi(it->second);
    }
    std::string Text(const std::string& name) const
    {
        const auto it = values.find(name);
        return it == values.end() ? std::string() : it->second;
    }
};

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Broadcasts a v2 and a v1 status request, then gathers answers until none comes within --wait-ms.
// It checks each answer's destination, adapter and source port, the count per version, the delay
// of the first answer, the expected description and the simulator's log. It returns 0 only when no
// Check in the process has failed.
int Search(const Arguments& a)
{
    const int expectV1 = a.Int("--expect-v1", 0);
    const int expectV2 = a.Int("--expect-v2", 0);
    const bool unicast = a.Int("--unicast", 0) != 0;
    const int minDelayMs = a.Int("--min-delay-ms", 0);
    // Converted with Utf8ToCp1252 so it can be compared with the descriptions taken from the
    // replies.
    const std::string description = Utf8ToCp1252(a.Text("--expect-description"));
    ToolSide side = OpenToolSide(a.Int("--adapter", 1));

    static constexpr uint8_t kV2Search[] = {0xF3, 0xF5, 0x02, 0x06, 0xFF, 0xFF, 0xFF, 0xFF,
                                            0xFF, 0xFF, 0x11, 0x30, 0x00, 0x01, 0x01};
    const std::vector<uint8_t> v1Search = BuildV1Frame(V1_STATUS_REQUEST, BROADCAST_MAC, nullptr, 0);
    const auto start = Clock::now();
    SendToAll(side, kV2Search, sizeof kV2Search);
    SendToAll(side, v1Search.data(), v1Search.size());

    std::set<MacAddress> v1;
    std::set<MacAddress> v2;
    std::set<std::string> descriptions;
    int datagrams = 0;
    int strays = 0;
    double firstMs = -1;
    double lastMs = 0;
    ComProtocolVer2 protocol;
    ReceivedDatagram answer;
    // --wait-ms is the silence allowed between two answers, not the total time, since
    // ReceiveAnswer restarts its wait for each datagram.
    while (ReceiveAnswer(side, a.Int("--wait-ms", 1500), answer, &strays)) {
        ++datagrams;
        lastMs = MsSince(start);
        // firstMs stays -1 until the first answer arrives; after that it keeps that first time.
        firstMs = firstMs < 0 ? lastMs : firstMs;
        // With --unicast each answer must be addressed to the adapter's own address; otherwise it
        // must go to the limited broadcast address.
        const std::string expected = unicast ? side.from : "255.255.255.255";
        Check(answer.destination == expected, "answer sent to " + answer.destination + ", not " + expected);
        Check(answer.adapterIndex == static_cast<int>(side.adapterIndex),
              "answer arrived on another adapter");
        Check(answer.sourcePort == 7272, "answer not from port 7272");
        const auto& b = answer.bytes;
        // Replies are told apart by byte 1 and by where the command sits: bytes 4–5 when byte 1 is
        // 0xF4, bytes 10–11 when it is 0xF5. The v1 record starts at byte 12.
        if (b.size() >= 12 && b[1] == 0xF4 && (b[4] << 8 | b[5]) == V1_STATUS_REPLY) {
            const auto record = DecodeV1Status(b.data() + 12, b.size() - 12);
            v1.insert(record->m_mac);
            descriptions.insert(record->m_description);
        } else if (b.size() >= 14 && b[1] == 0xF5 && (b[10] << 8 | b[11]) == V2_STATUS_REPLY) {
            // The two leading bytes are skipped before parsing. A frame that yields no record is
            // neither counted by MAC nor flagged.
            if (const auto record = protocol.ParseFrame(b.data() + 2, b.size() - 2).record) {
                v2.insert(record->m_mac);
                descriptions.insert(record->m_description);
            }
        } else {
            Check(false, "an answer that is no status reply");
        }
    }
    Check(static_cast<int>(v1.size()) == expectV1,
          "v1 gateways answering: " + std::to_string(v1.size()) + " of " + std::to_string(expectV1));
    Check(static_cast<int>(v2.size()) == expectV2,
          "v2 gateways answering: " + std::to_string(v2.size()) + " of " + std::to_string(expectV2));
    // Counting datagrams as well as distinct MACs catches a gateway that answers twice, which the
    // sets alone would hide.
    Check(datagrams == expectV1 + expectV2, "one answer per gateway: " + std::to_string(datagrams));
    Check(strays == 0, "datagrams arrived on port 7272");
    // Passes when no answer came at all, so a run that expects no gateways does not fail here.
    Check(firstMs < 0 || firstMs >= minDelayMs, "first answer after " + std::to_string(firstMs) + " ms");
    // An empty expected description skips this check; otherwise some answering gateway must carry
    // exactly that description.
    Check(description.empty() || descriptions.count(description) == 1, "no gateway describes itself so");

    // The simulator's log: our requests show with their sender, every answer went to port 7273.
    int requests = 0;
    int dropped = 0;
    for (const QJsonObject& line : ReadSimulatorLog()) {
        // The booleans add as 0 or 1. A line counts when it is incoming and comes from this
        // adapter's address on port 7272, so the two requests above must be the only ones.
        requests += line["dir"] == "in" && line["from"] == QString::fromStdString(side.from + ":7272");
        // toBool gives false for a missing key, so only lines that mark a drop are counted.
        dropped += line["dropped"].toBool();
        if (line["dir"] == "out") {
            Check(line["to"].toString().endsWith(":7273"), "log: an answer not to port 7273");
        }
    }
    Check(requests == 2, "log shows " + std::to_string(requests) + " of 2 requests from " + side.from);
    Check(dropped == a.Int("--expect-dropped", 0),
          "log shows " + std::to_string(dropped) + " dropped answers");
    std::printf("%d answers (%zu v1, %zu v2) on adapter %s; first after %.1f ms, last after %.1f ms\n",
                datagrams, v1.size(), v2.size(), side.from.c_str(), firstMs, lastMs);
    CloseToolSide(side);
    return Failures() == 0 ? 0 : 1;
}

// The next answer from `mac` with the given command, skipping everything else.
bool AwaitFrom(const ToolSide& side, const MacAddress& mac, std::initializer_list<uint16_t> commands,
               ReceivedDatagram& answer)
{
    // Strays are counted here only to satisfy ReceiveAnswer; this function ignores them.
    int strays = 0;
    while (ReceiveAnswer(side, 2000, answer, &strays)) {
        const auto& b = answer.bytes;
        // Only frames with 0xF5 in byte 1 whose bytes from offset 4 match mac are considered;
        // their command is read from bytes 10–11.
        if (b.size() >= 14 && b[1] == 0xF5 && std::equal(mac.begin(), mac.end(), b.begin() + 4)) {
            for (uint16_t command : commands) {
                if ((b[10] << 8 | b[11]) == command) {
                    return true;
                }
            }
        }
    }
    // Reached when 2000 ms pass without any answer, whether or not other gateways were still
    // talking.
    return false;
}

// Uses the tool's own protocol object to find a v2 gateway and open a session with it. It then
// derives the key from the password hash and the session reply and sends the new description as a
// parameter set. The run passes only with an ACK and a log line showing the set applied with the
// same slot.
int Configure(const Arguments& a)
{
    const std::string password = Utf8ToCp1252(a.Text("--password"));
    const std::string description = Utf8ToCp1252(a.Text("--description"));
    ToolSide side = OpenToolSide(a.Int("--adapter", 1));
    ToolSideSender sender(side);
    ComProtocolVer2 protocol;
    protocol.SetSender(&sender);
    protocol.SetAdapter(AdapterInfo{side.from, "", "255.255.255.0", "test"});

    // Search, then take the first gateway that has a password when one is given, else one without.
    std::unique_ptr<GatewayRecordV2> target;
    protocol.SendStatusRequest();
    ReceivedDatagram answer;
    int strays = 0;
    // Every answer within 500 ms of the one before is parsed. The first record whose password
    // check is nonzero exactly when --password is given becomes the target; later matches are read
    // and dropped.
    while (ReceiveAnswer(side, 500, answer, &strays)) {
        // Parsed after the two leading bytes, as Search does.
        auto record = protocol.ParseFrame(answer.bytes.data() + 2, answer.bytes.size() - 2).record;
        if (record && !target && (record->m_passwordCheck != 0) == !password.empty()) {
            target = std::move(record);
        }
    }
    if (!target) {
        std::fprintf(stderr, "FAIL: no suitable v2 gateway answered\n");
        return 1;
    }
    const MacAddress mac = target->m_mac;
    protocol.SendSessionRequest(mac);
    V2SessionReply session;
    if (!AwaitFrom(side, mac, {V2_SESSION_REPLY}, answer) ||
        !ParseV2SessionReply(answer.bytes.data() + 14, answer.bytes.size() - 14, session)) {
        std::fprintf(stderr, "FAIL: no session reply\n");
        return 1;
    }
    std::array<uint8_t, 20> hash{};
    // Bytes 16–19 of the 20-byte hash of the CP1252 password must equal the start of the gateway's
    // password check. A wrong --password is reported here, but the run still goes on.
    PasswordHash(password.data(), password.size(), hash.data());
    Check(std::equal(hash.begin() + 16, hash.end(), session.passwordCheck.begin()), "password check differs");
    const V2KeyChoice key = ChooseV2Key(hash, session);
    target->m_description = description;
    // The same slot is expected in the simulator's log below.
    protocol.SendParameterSet(*target, key.key.data(), key.slot, session.sessionValue);
    // A NAK also ends the wait, so the check below can tell a refusal apart from silence.
    const bool answered = AwaitFrom(side, mac, {V2_ACK, V2_NAK}, answer);
    // The && stops before answer.bytes is read when nothing was received.
    Check(answered && (answer.bytes[10] << 8 | answer.bytes[11]) == V2_ACK,
          "the parameter set was not acknowledged");

    bool logged = false;
    for (const QJsonObject& line : ReadSimulatorLog()) {
        // Each matching line overwrites logged, so the last incoming V2_SET_PARAMETERS line
        // decides. It is compared with the UTF-8 --description, not the CP1252 text that was sent.
        if (line["command"] == "V2_SET_PARAMETERS" && line["dir"] == "in") {
            logged = line["check"] == "ok" && line["slot"].toInt() == key.slot &&
                     line["applied"].toObject()["description"].toString() ==
                         QString::fromStdString(a.Text("--description"));
        }
    }
    Check(logged, "the log does not show the parameter set as applied");
    CloseToolSide(side);
    return Failures() == 0 ? 0 : 1;
}

} // namespace

// Refuses before anything else unless InHarnessNamespace agrees. Options are then read in pairs
// from argv[2]; any mode other than configure runs the search.
int main(int argc, char* argv[])
{
    std::string why;
    if (!InHarnessNamespace(&why)) {
        std::fprintf(stderr, "refusing to open a socket: %s\n", why.c_str());
        return 1;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s search|configure --option value ...\n", argv[0]);
        return 2;
    }
    Arguments arguments;
    // A trailing option without a value is ignored, and a repeated option keeps its last value.
    for (int i = 2; i + 1 < argc; i += 2) {
        arguments.values[argv[i]] = argv[i + 1];
    }
    const std::string mode = argv[1];
    return mode == "configure" ? Configure(arguments) : Search(arguments);
}
