/*
 * Answers datagrams for a simulated fleet. HandleDatagram sorts frames by generation. HandleV2
 * passes a v2 frame to HandleV2Request (status and session requests) or to HandleV2Secure
 * (authenticated set commands), and gateways are found by MAC through the index the constructor
 * builds. Each call returns a DatagramOutcome: a log of what came in, zero or more reply frames
 * with logs, and a flag set when stored settings changed. Clock and randomness come from the
 * SimEnvironment. A session request must come before any session-keyed command, because it draws
 * the key those commands are checked against.
 */
#include "gatewaysim/GatewayEngine.h"

#include "device/ComProtocolVer2.h"
#include "device/Cp1252.h"
#include "device/ParameterElements.h"
#include "gatewaysim/GatewayCodec.h"
#include "gatewaysim/SimLog.h"
#include "protocol/FrameCodec.h"
#include "protocol/PasswordHash.h"
#include "protocol/SecureFrame.h"
#include "protocol/Sha1.h"

#include <algorithm>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>

namespace quarnel {
namespace {

// Packs the six bytes into the low 48 bits, first byte highest: 02:51:00:00:00:01 gives
// 0x025100000001.
uint64_t MacKey(const MacAddress& mac)
{
    uint64_t key = 0;
    for (uint8_t b : mac) {
        key = key << 8 | b;
    }
    return key;
}

bool IsAllZero(const uint8_t* data, size_t length)
{
    return std::all_of(data, data + length, [](uint8_t b) { return b == 0; });
}

// Any result other than the four listed is logged as not-checked.
const char* CheckName(SecureCheck check)
{
    switch (check) {
    case SECURE_OK:
        return "ok";
    case SECURE_STALE:
        return "stale";
    case SECURE_BAD_MAC:
        return "bad-code";
    case SECURE_MALFORMED:
        return "malformed";
    default:
        return "not-checked";
    }
}

// Every secure command carries its data behind a one-byte clear part (the slot) and the
// 20 bytes of nonce, session value and authentication code.
constexpr size_t kMinSecurePayload = 1 + SECURE_OVERHEAD;

} // namespace

// The timer is shared with the lambda, so it lives as long as any copy of the environment.
// Monotonic time counts from this call.
SimEnvironment SimEnvironment::System()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    SimEnvironment env;
    env.monotonicMs = [timer] { return timer->elapsed(); };
    env.wallSeconds = [] { return static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch()); };
    // Each 32-bit draw fills four bytes, lowest first, and the last draw fills only what is left.
    // For example, 10 bytes take three draws, and the last gives 2 bytes.
    env.secureRandom = [](uint8_t* out, size_t length) {
        // QRandomGenerator::system() draws from the operating system's secure source.
        QRandomGenerator* source = QRandomGenerator::system();
        for (size_t i = 0; i < length; i += 4) {
            const uint32_t word = source->generate();
            for (size_t k = 0; k < 4 && i + k < length; ++k) {
                out[i + k] = static_cast<uint8_t>(word >> (8 * k));
            }
        }
    };
    return env;
}

QString MacLogText(const MacAddress& mac)
{
    return QString::fromStdString(MacText(mac));
}

// The index stores positions in m_fleet, so it stays correct only while the vector keeps its
// gateways in place.
GatewayEngine::GatewayEngine(std::vector<SimGateway> fleet, SimEnvironment environment)
    : m_fleet(std::move(fleet)), m_env(std::move(environment))
{
    for (size_t i = 0; i < m_fleet.size(); ++i) {
        m_byMac.emplace(MacKey(m_fleet[i].Record().m_mac), i);
    }
}

SimGateway* GatewayEngine::FindGateway(const MacAddress& mac)
{
    const auto it = m_byMac.find(MacKey(mac));
    return it == m_byMac.end() ? nullptr : &m_fleet[it->second];
}

// Every datagram gets an "in" log with its length. A frame of neither generation gets an error,
// its first bytes in hex and no reply.
DatagramOutcome GatewayEngine::HandleDatagram(const uint8_t* data, size_t length)
{
    DatagramOutcome out;
    out.received = LogObject("in");
    out.received["length"] = static_cast<qint64>(length);
    switch (FrameGenerationOf(data, length)) {
    case FrameGeneration::V1:
        HandleV1(data, length, out);
        break;
    case FrameGeneration::V2:
        HandleV2(data, length, out);
        break;
    case FrameGeneration::None:
        out.received["error"] = "not a frame";
        out.received["head"] = HexHead(data, length);
        break;
    }
    return out;
}

// The uptime is taken at nowMs, so each reply reports it as of the moment of sending.
GatewayReply GatewayEngine::StatusReply(const SimGateway& gateway, int64_t nowMs) const
{
    GatewayReply reply;
    reply.log = LogObject("out");
    reply.log["gateway"] = MacLogText(gateway.Record().m_mac);
    if (gateway.IsV2()) {
        reply.frame = EncodeV2StatusReply(gateway.V2(), gateway.UptimeAt(nowMs));
        reply.log["proto"] = "v2";
        reply.log["command"] = "V2_STATUS_REPLY";
    } else {
        reply.frame = EncodeV1StatusReply(gateway.Record(), gateway.UptimeAt(nowMs));
        reply.log["proto"] = "v1";
        reply.log["command"] = "V1_STATUS_REPLY";
    }
    reply.log["length"] = static_cast<qint64>(reply.frame.size());
    return reply;
}

// The first two bytes come before the v2 header, and only MAC-addressed frames are served. A
// request needs its one payload byte inside the datagram. The three set commands go on only to an
// existing v2 gateway. Other commands, and v1 or unknown targets, get a log entry and no reply.
void GatewayEngine::HandleV2(const uint8_t* data, size_t length, DatagramOutcome& out)
{
    out.received["proto"] = "v2";
    size_t consumed = 0;
    const V2Header header = ParseV2Header(data + 2, length - 2, consumed);
    if (header.mode != ADDR_MAC || header.addressLength != FRAME_MAC_SIZE) {
        out.received["error"] = "address mode not served";
        out.received["mode"] = static_cast<int>(header.mode);
        return;
    }
    const size_t headerLength = 2 + V2_HEADER_LENGTH;
    if (length < headerLength) {
        out.received["error"] = "header cut short";
        return;
    }
    const MacAddress& destination = header.mac;
    const uint16_t command = header.command;
    const size_t payloadLength = header.payloadLength;
    out.received["command"] = V2CommandName(command);
    out.received["mac"] = MacLogText(destination);
    out.received["payloadLength"] = static_cast<qint64>(payloadLength);
    const bool payloadComplete = headerLength + payloadLength <= length;

    if (command == V2_REQUEST) {
        if (payloadLength < 1 || !payloadComplete) {
            out.received["error"] = "request without its payload byte";
            return;
        }
        HandleV2Request(destination, data[headerLength], out);
        return;
    }
    if (command != V2_SET_PARAMETERS && command != V2_SET_KEYS && command != V2_SET_PASSWORD) {
        out.received["ignored"] = "not a request a gateway serves";
        return;
    }
    SimGateway* gateway = FindGateway(destination);
    if (gateway == nullptr || !gateway->IsV2()) {
        out.received["ignored"] = "no v2 gateway with this address";
        return;
    }
    HandleV2Secure(*gateway, command, data, length, out);
}

void GatewayEngine::HandleV2Request(const MacAddress& destination, uint8_t request, DatagramOutcome& out)
{
    const int64_t now = m_env.monotonicMs();
    // A status request to the broadcast MAC draws a reply from every v2 gateway. A request to one
    // MAC is answered only if that gateway is v2, so answered may be 0.
    if (request == REQUEST_STATUS) {
        out.received["request"] = "status";
        if (destination == BROADCAST_MAC) {
            for (const SimGateway& gateway : m_fleet) {
                if (gateway.IsV2()) {
                    out.replies.push_back(StatusReply(gateway, now));
                }
            }
        } else if (SimGateway* gateway = FindGateway(destination); gateway != nullptr && gateway->IsV2()) {
            out.replies.push_back(StatusReply(*gateway, now));
        }
        out.received["answered"] = static_cast<qint64>(out.replies.size());
        return;
    }
    if (request != REQUEST_SESSION) {
        out.received["ignored"] = QStringLiteral("unknown request %1").arg(request);
        return;
    }
    out.received["request"] = "session";
    SimGateway* gateway = FindGateway(destination);
    if (gateway == nullptr || !gateway->IsV2()) {
        out.received["ignored"] = "a session is only given to a request for one gateway";
        return;
    }
    // Each session request draws a fresh key over the old one, so frames keyed with an earlier key
    // fail from then on. The session value is the current wall-clock second.
    m_env.secureRandom(gateway->sessionKey.data(), gateway->sessionKey.size());
    gateway->sessionIssued = true;
    const uint32_t sessionValue = m_env.wallSeconds();
    GatewayReply reply;
    reply.frame = EncodeV2SessionReply(gateway->Record().m_mac, gateway->passwordHash,
                                       gateway->V2().m_keyCheck, sessionValue, gateway->sessionKey);
    reply.log = LogObject("out");
    reply.log["proto"] = "v2";
    reply.log["command"] = "V2_SESSION_REPLY";
    reply.log["gateway"] = MacLogText(gateway->Record().m_mac);
    reply.log["sessionValue"] = static_cast<qint64>(sessionValue);
    reply.log["passwordSet"] = gateway->HasV2Password();
    out.replies.push_back(std::move(reply));
}

void GatewayEngine::HandleV2Secure(SimGateway& gateway, uint16_t command, const uint8_t* data, size_t length,
                                   DatagramOutcome& out)
{
    const MacAddress& mac = gateway.Record().m_mac;
    out.received["gateway"] = MacLogText(mac);
    // Queues a NAK for the command. For BadData the logged reason is bad-data, while check keeps
    // the value passed in.
    auto refuse = [&](NakReason reason, const char* check) {
        out.received["check"] = check;
        const char* reasonText = reason == NakReason::BadData ? "bad-data" : check;
        GatewayReply reply;
        reply.frame = EncodeV2Nak(mac, command, reason);
        reply.log = LogObject("out");
        reply.log["proto"] = "v2";
        reply.log["command"] = "V2_NAK";
        reply.log["gateway"] = MacLogText(mac);
        reply.log["reason"] = reasonText;
        out.replies.push_back(std::move(reply));
    };

    constexpr size_t headerLength = 14;
    // The payload length is read big-endian from bytes 12 and 13, and the slot is the first
    // payload byte, at offset 14. The datagram must hold the whole payload, which is at least the
    // slot byte plus SECURE_OVERHEAD.
    const size_t payloadLength = static_cast<size_t>(data[12] << 8 | data[13]);
    if (payloadLength < kMinSecurePayload || headerLength + payloadLength > length) {
        refuse(NakReason::Malformed, "malformed");
        return;
    }
    const int slot = data[headerLength];
    out.received["slot"] = slot;
    // A gateway with a password takes only frames keyed with it; one without takes only frames
    // keyed with the session key it issued. The session key travels in clear in the session
    // reply, so accepting it from a protected gateway would make its password worthless, and a
    // zero password hash would switch the protection off altogether.
    const int expectedSlot = gateway.HasV2Password() ? SLOT_PASSWORD : SLOT_SESSION;
    // A session-slot frame is also refused until this gateway has issued a session key.
    if (slot != expectedSlot || (slot == SLOT_SESSION && !gateway.sessionIssued)) {
        refuse(NakReason::WrongSlot, "wrong-slot");
        return;
    }

    // The check runs on a copy of the datagram. The copy is zeroed on every path, and on success
    // only after the apply step has read check.data.
    std::vector<uint8_t> frame(data, data + length);
    const uint8_t* key = slot == SLOT_SESSION ? gateway.sessionKey.data() : gateway.passwordHash.data();
    SecureFrameCheck check;
    SecureCheck result = SECURE_MALFORMED;
    {
        // A context for this frame alone: no key outlives the frame it checked.
        FrameContext keys;
        KeySlotLoad(keys, slot, key);
        result = FrameVerifySecure(keys, check, frame.data(), frame.size(), 1, slot, m_env.wallSeconds());
    }

    if (result == SECURE_MALFORMED) {
        refuse(NakReason::Malformed, "malformed");
    } else if (result == SECURE_BAD_MAC) {
        refuse(NakReason::BadCode, "bad-code");
    } else if (result == SECURE_STALE) {
        // A stale frame also logs the session value it carried.
        out.received["sessionValue"] = static_cast<qint64>(check.sessionValue);
        refuse(NakReason::Stale, "stale");
    }
    if (result != SECURE_OK) {
        std::fill(frame.begin(), frame.end(), 0);
        return;
    }
    out.received["check"] = CheckName(result);
    out.received["sessionValue"] = static_cast<qint64>(check.sessionValue);

    QJsonObject applied;
    std::string why;
    bool ok = false;
    if (command == V2_SET_PASSWORD) {
        // The 20 data bytes become the new hash; whether HasV2Password then counts it decides
        // between set and removed.
        if (check.dataLength == PASSWORD_HASH_SIZE) {
            std::array<uint8_t, 20> hash{};
            std::copy(check.data, check.data + hash.size(), hash.begin());
            gateway.SetV2Password(hash);
            applied["password"] = gateway.HasV2Password() ? "set" : "removed";
            ok = true;
        } else {
            why = "a password hash is 20 bytes";
        }
    } else if (command == V2_SET_KEYS) {
        // The data is a 32-byte key set followed by a 4-byte big-endian check value. All-zero keys
        // clear the check. Otherwise a zero check value is replaced by the first four bytes of the
        // keys' SHA-1, with 0 raised to 1, so set keys never leave the check at 0, which means
        // cleared. Encryption then follows the check.
        if (check.dataLength == V2_KEY_SET_LENGTH) {
            GatewayRecordV2& record = gateway.V2();
            if (IsAllZero(check.data, 32)) {
                record.m_keyCheck = 0;
                applied["keys"] = "cleared";
            } else {
                uint32_t value = static_cast<uint32_t>(check.data[32]) << 24 |
                                 static_cast<uint32_t>(check.data[33]) << 16 |
                                 static_cast<uint32_t>(check.data[34]) << 8 | check.data[35];
                if (value == 0) {
                    uint8_t digest[SHA1_SIZE];
                    Sha1(check.data, 32, digest);
                    value = static_cast<uint32_t>(digest[0]) << 24 | static_cast<uint32_t>(digest[1]) << 16 |
                            static_cast<uint32_t>(digest[2]) << 8 | digest[3];
                    value = value == 0 ? 1 : value;
                }
                record.m_keyCheck = value;
                applied["keys"] = "set";
            }
            record.m_encryption = record.m_keyCheck != 0;
            ok = true;
        } else {
            why = "a key set is 36 bytes";
        }
    } else {
        ok = ApplyParameterSet(gateway, check.data, check.dataLength, applied, &why);
    }
    std::fill(frame.begin(), frame.end(), 0);

    // Data that passed authentication but could not be applied gets a BadData NAK, and the check
    // is logged as ok.
    if (!ok) {
        out.received["error"] = QString::fromStdString(why);
        refuse(NakReason::BadData, "ok");
        return;
    }
    out.received["applied"] = applied;
    // The changed flag is set only here, after a successful apply, and an ACK naming the command
    // follows.
    out.changed = true;
    GatewayReply reply;
    reply.frame = EncodeV2Ack(mac, command);
    reply.log = LogObject("out");
    reply.log["proto"] = "v2";
    reply.log["command"] = "V2_ACK";
    reply.log["gateway"] = MacLogText(mac);
    out.replies.push_back(std::move(reply));
}

} // namespace quarnel
