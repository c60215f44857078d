/*
 * Helpers that shape log records: a direction-tagged JSON object, a short hex prefix for
 * unreadable input, readable names for the command codes of both protocol generations, and wire
 * text converted for display.
 */
#include "gatewaysim/SimLog.h"

#include "device/ComProtocolVer2.h"
#include "device/WireText.h"
#include "device/V1Messages.h"

namespace quarnel {

QJsonObject LogObject(const char* direction)
{
    QJsonObject object;
    object["dir"] = direction;
    return object;
}

QString HexHead(const uint8_t* data, size_t length)
{
    QString text;
    // At most four bytes, so the result never exceeds eight hex digits; a null pointer gives an
    // empty string.
    for (size_t i = 0; data != nullptr && i < length && i < 4; ++i) {
        text += QString::asprintf("%02x", data[i]);
    }
    return text;
}

QString V1CommandName(uint16_t command)
{
    switch (command) {
    case V1_ACCEPTED:
        return "V1_ACCEPTED";
    case V1_STATUS_REQUEST:
        return "V1_STATUS_REQUEST";
    case V1_PASSWORD:
        return "V1_PASSWORD";
    case V1_ANSWER:
        return "V1_ANSWER";
    case V1_KEY:
        return "V1_KEY";
    case V1_KEY_REPLY:
        return "V1_KEY_REPLY";
    case V1_SET_PARAMETERS:
        return "V1_SET_PARAMETERS";
    case V1_STATUS_REPLY:
        return "V1_STATUS_REPLY";
    default:
        // Unknown codes still log, as four hex digits: command 171 shows as 0x00ab.
        return QString::asprintf("0x%04x", command);
    }
}

QString V2CommandName(uint16_t command)
{
    switch (command) {
    case V2_ACK:
        return "V2_ACK";
    case V2_NAK:
        return "V2_NAK";
    case V2_REQUEST:
        return "V2_REQUEST";
    case V2_STATUS_REPLY:
        return "V2_STATUS_REPLY";
    case V2_SESSION_REPLY:
        return "V2_SESSION_REPLY";
    case V2_SET_PASSWORD:
        return "V2_SET_PASSWORD";
    case V2_SET_KEYS:
        return "V2_SET_KEYS";
    case V2_SET_PARAMETERS:
        return "V2_SET_PARAMETERS";
    // Same hex fallback as for v1 codes.
    default:
        return QString::asprintf("0x%04x", command);
    }
}

QString LogText(const std::string& wire)
{
    // Converted with FromWire, so wire bytes show as readable characters rather than raw
    // Windows-1252.
    return FromWire(wire);
}

} // namespace quarnel
