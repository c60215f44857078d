/*
 * Serves the first protocol generation: HandleV1 parses the fixed header, answers status requests
 * itself and passes password, key and parameter commands for one known v1 gateway to
 * HandleV1Unicast. HandleV1Unicast enforces the log-in rules kept in SimGateway (password text,
 * key text, log-in expiry), changes the record or secrets, records what it did under `received`
 * and queues each answer as a GatewayReply. Every accepted change sets `out.changed` and extends
 * the log-in.
 */
#include "device/V1Messages.h"
#include "gatewaysim/GatewayCodec.h"
#include "gatewaysim/GatewayEngine.h"
#include "gatewaysim/SimLog.h"

#include <algorithm>

namespace quarnel {
namespace {

// A text field of `width` bytes: up to its first zero byte, or all of it.
std::string FieldText(const uint8_t* body, size_t offset, size_t width)
{
    // Stops at the first zero byte or after `width` bytes, so a field filled to its width has no
    // terminator; the caller must ensure offset + width lies inside the body.
    std::string text;
    for (size_t i = 0; i < width && body[offset + i] != 0; ++i) {
        text.push_back(static_cast<char>(body[offset + i]));
    }
    return text;
}

// Wire addresses arrive least significant byte first: bytes 01 02 03 04 give 0x04030201.
uint32_t ReversedAddress(const uint8_t* p)
{
    return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[1]) << 8 | p[0];
}

// An `answer` of zero leaves the letter out of the log.
GatewayReply V1Reply(const MacAddress& mac, std::vector<uint8_t> frame, const char* command, char answer = 0)
{
    GatewayReply reply;
    reply.frame = std::move(frame);
    reply.log = LogObject("out");
    reply.log["proto"] = "v1";
    reply.log["command"] = command;
    reply.log["gateway"] = MacLogText(mac);
    if (answer != 0) {
        reply.log["answer"] = QString(QChar(answer));
    }
    return reply;
}

} // namespace

void GatewayEngine::HandleV1(const uint8_t* data, size_t length, DatagramOutcome& out)
{
    out.received["proto"] = "v1";
    if (length < V1_HEADER_LENGTH) {
        out.received["error"] = "header cut short";
        return;
    }
    // Header layout as read here: bytes 2-3 hold a big-endian body length, 4-5 the command and
    // 6-11 the destination MAC.
    const size_t declared = static_cast<size_t>(data[2] << 8 | data[3]);
    const uint16_t command = static_cast<uint16_t>(data[4] << 8 | data[5]);
    MacAddress destination{};
    std::copy(data + 6, data + 12, destination.begin());
    out.received["command"] = V1CommandName(command);
    out.received["mac"] = MacLogText(destination);
    // The declared length is capped at what actually arrived: a header declaring 100 bytes
    // followed by 46 gives a body of 46.
    const size_t bodyLength = std::min(declared, length - V1_HEADER_LENGTH);

    if (command == V1_STATUS_REQUEST) {
        const int64_t now = m_env.monotonicMs();
        // A broadcast status request draws one reply from every v1 gateway; v2 gateways never
        // answer v1 requests.
        if (destination == BROADCAST_MAC) {
            for (const SimGateway& gateway : m_fleet) {
                if (!gateway.IsV2()) {
                    out.replies.push_back(StatusReply(gateway, now));
                }
            }
        } else if (SimGateway* gateway = FindGateway(destination); gateway != nullptr && !gateway->IsV2()) {
            out.replies.push_back(StatusReply(*gateway, now));
        }
        out.received["answered"] = static_cast<qint64>(out.replies.size());
        return;
    }
    if (command != V1_PASSWORD && command != V1_KEY && command != V1_SET_PARAMETERS) {
        out.received["ignored"] = "not a request a gateway serves";
        return;
    }
    SimGateway* gateway = FindGateway(destination);
    // Unknown MACs and v2 gateways get no reply at all, only a log entry.
    if (gateway == nullptr || gateway->IsV2()) {
        out.received["ignored"] = "no v1 gateway with this address";
        return;
    }
    out.received["gateway"] = MacLogText(destination);
    HandleV1Unicast(*gateway, command, data + V1_HEADER_LENGTH, bodyLength, out);
}

void GatewayEngine::HandleV1Unicast(SimGateway& gateway, uint16_t command, const uint8_t* body,
                                    size_t bodyLength, DatagramOutcome& out)
{
    const MacAddress& mac = gateway.Record().m_mac;
    const int64_t now = m_env.monotonicMs();
    // Both flags are fixed at entry, so a command sees the log-in state as it was when the command
    // arrived.
    const bool isProtected = !gateway.v1Password.empty();
    const bool loggedIn = now < gateway.v1LoginUntilMs;
    auto answer = [&](uint8_t letter) {
        out.replies.push_back(
            V1Reply(mac, EncodeV1Answer(mac, letter), "V1_ANSWER", static_cast<char>(letter)));
    };
    auto tooShort = [&](size_t needed) {
        if (bodyLength >= needed) {
            return false;
        }
        out.received["error"] = QStringLiteral("data cut short: %1 of %2 bytes").arg(bodyLength).arg(needed);
        return true;
    };
    // Every accepted change keeps a log-in alive for another 20 minutes.
    auto changed = [&] {
        out.changed = true;
        // Also starts a log-in when the gateway was unprotected but a password was just set, so
        // the client that set it stays logged in; a gateway that stays unprotected never gets one.
        if (isProtected || !gateway.v1Password.empty()) {
            gateway.v1LoginUntilMs = now + kV1LoginMs;
        }
    };

    if (command == V1_SET_PARAMETERS) {
        // The fields below are read at fixed offsets: description in bytes 0-31, addresses at 32,
        // 36 and 40, and the port with its low byte at 44.
        if (tooShort(V1_SET_PARAMETERS_LENGTH)) {
            return;
        }
        if (isProtected && !loggedIn) {
            out.received["refused"] = "not logged in";
            answer(V1_ANSWER_PROTECTED);
            return;
        }
        GatewayRecord& record = gateway.Record();
        record.m_description = FieldText(body, 0, 32);
        record.m_ip = ReversedAddress(body + 32);
        record.m_netmask = ReversedAddress(body + 36);
        record.m_gateway = ReversedAddress(body + 40);
        record.m_port = static_cast<uint16_t>(body[44] | body[45] << 8);
        QJsonObject applied;
        applied["description"] = LogText(record.m_description);
        applied["ip"] = QString::fromStdString(record.GetIpText());
        applied["netmask"] = QString::fromStdString(record.GetNetmaskText());
        applied["gatewayAddress"] = QString::fromStdString(record.GetGatewayText());
        applied["port"] = record.m_port;
        out.received["applied"] = applied;
        changed();
        // A successful parameter change is answered with a status reply showing the new values,
        // not with an answer letter.
        out.replies.push_back(StatusReply(gateway, now));
        return;
    }
    if (tooShort(1)) {
        return;
    }
    const uint8_t sub = body[0];
    out.received["sub"] = QString(QChar(sub));

    if (command == V1_PASSWORD && sub == V1_SUB_FETCH) {
        // A fetch only reports whether the gateway would currently demand a log-in.
        answer(isProtected && !loggedIn ? V1_ANSWER_PROTECTED : V1_ANSWER_ACCEPTED);
    } else if (command == V1_PASSWORD && sub == V1_SUB_LOGIN) {
        // 33 bytes: the sub-code and a 32-byte password field.
        if (tooShort(33)) {
            return;
        }
        if (!isProtected) {
            answer(V1_ANSWER_ACCEPTED);
        } else if (FieldText(body, 1, 32) == gateway.v1Password) {
            gateway.v1LoginUntilMs = now + kV1LoginMs;
            out.received["login"] = "accepted";
            // Which form a right password draws is set per gateway by v1LoginAnswersAccepted.
            if (gateway.v1LoginAnswersAccepted) {
                out.replies.push_back(V1Reply(mac, EncodeV1Accepted(mac), "V1_ACCEPTED"));
            } else {
                answer(V1_ANSWER_ACCEPTED);
            }
        } else {
            out.received["login"] = "wrong password";
            answer(V1_ANSWER_WRONG_PASSWORD);
        }
    } else if (command == V1_PASSWORD && sub == V1_SUB_NEW) {
        // 65 bytes: sub-code, the current password in bytes 1-32 and the new one from byte 33.
        if (tooShort(65)) {
            return;
        }
        // On an unprotected gateway the stored password is empty, so the old-password field must
        // start with a zero byte to match.
        if (FieldText(body, 1, 32) != gateway.v1Password) {
            out.received["refused"] = "wrong password";
            answer(V1_ANSWER_WRONG_PASSWORD);
            return;
        }
        // An empty new password removes protection; isProtected still reflects the old state, so
        // changed() then extends the log-in.
        gateway.v1Password = FieldText(body, 33, 31);
        QJsonObject applied;
        applied["password"] = gateway.v1Password.empty() ? "removed" : "changed";
        out.received["applied"] = applied;
        changed();
        answer(V1_ANSWER_ACCEPTED);
    } else if (command == V1_KEY && (sub == V1_SUB_FETCH || sub == V1_SUB_NEW)) {
        // A fetch needs the sub-code and the 32-byte password field; a new key adds the key field
        // after it, 49 bytes in all.
        if (tooShort(sub == V1_SUB_FETCH ? 33 : 49)) {
            return;
        }
        // Both key commands demand the password, even while the gateway is logged in.
        if (FieldText(body, 1, 32) != gateway.v1Password) {
            out.received["refused"] = "wrong password";
            answer(V1_ANSWER_WRONG_PASSWORD);
            return;
        }
        if (sub == V1_SUB_FETCH) {
            out.replies.push_back(V1Reply(mac, EncodeV1KeyReply(mac, gateway.v1Key), "V1_KEY_REPLY", 'S'));
            return;
        }
        gateway.v1Key = FieldText(body, 33, V1_KEY_TEXT_LENGTH);
        // The record's encryption flag follows whether a key is now set.
        gateway.Record().m_encryption = !gateway.v1Key.empty();
        QJsonObject applied;
        applied["key"] = gateway.v1Key.empty() ? "removed" : "set";
        out.received["applied"] = applied;
        changed();
        answer(V1_ANSWER_ACCEPTED);
    } else {
        out.received["ignored"] = "unknown sub-code";
    }
}

} // namespace quarnel
