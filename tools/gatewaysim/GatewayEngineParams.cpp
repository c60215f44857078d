/*
 * Validates and applies v2 parameter-set frames, a run of elements each made of a type byte, a
 * size byte and that many value bytes. ApplyParameterSet first runs CheckParameterSet over the
 * whole frame, then decodes the elements into a copy of the gateway's v2 record, carries fixed
 * addresses into the in-use fields and stores the copy back. It then fills `applied` with the
 * resulting value of each element type the frame carried, so the log shows what the gateway now
 * holds rather than the raw bytes.
 */
#include "device/ParameterElements.h"
#include "gatewaysim/GatewayEngine.h"
#include "gatewaysim/SimLog.h"

#include <QJsonArray>

namespace quarnel {
namespace {

// Renders each address with Ipv4Text, in the order given, for the applied log.
QJsonArray AddressList(std::initializer_list<uint32_t> addresses)
{
    QJsonArray list;
    for (uint32_t address : addresses) {
        list.append(QString::fromStdString(Ipv4Text(address)));
    }
    return list;
}

// A parameter set holds only the settable elements, each well-formed. The gateway checks the
// whole list before it changes anything: a frame is applied entirely or not at all, and
// nothing read-only (its MAC address, its counters, its check values) can be set this way.
bool CheckParameterSet(const uint8_t* data, size_t length, std::string* why)
{
    size_t at = 0;
    while (at < length) {
        if (length - at < 2) {
            *why = "element cut short";
            return false;
        }
        const uint8_t type = data[at];
        const size_t size = data[at + 1];
        // Written as a subtraction so that at + 2 + size cannot overflow; for example, 5 bytes
        // with a size byte of 4 leave 3 after the header, so the element is refused.
        if (length - at - 2 < size) {
            *why = "element runs past the data";
            return false;
        }
        const uint8_t* value = data + at + 2;
        bool good = false;
        switch (type) {
        case TLV_DESCRIPTION:
            good = size <= 32;
            break;
        case TLV_HOSTNAME:
        case TLV_DOMAIN:
            good = true;
            break;
        case TLV_REG_ADDRESS:
            // The first value byte picks the kind: a hostname needs only that byte, REG_IPV4
            // exactly 5 bytes in all and REG_IPV6 exactly 17; any other kind is malformed.
            good = size >= 1 && ((value[0] == REG_HOSTNAME) || (value[0] == REG_IPV4 && size == 5) ||
                                 (value[0] == REG_IPV6 && size == 17));
            break;
        case TLV_NET_FLAGS:
            good = size == 1;
            break;
        case TLV_STATIC_IPV4:
            good = size == 12;
            break;
        case TLV_STATIC_DNS:
            good = size == 8;
            break;
        case TLV_PORT:
            good = size == 2;
            break;
        // Any type not listed here, read-only ones included, fails the whole frame.
        default:
            *why = "element type " + std::to_string(type) + " cannot be set";
            return false;
        }
        if (!good) {
            *why = "element type " + std::to_string(type) + " is malformed";
            return false;
        }
        at += 2 + size;
    }
    return true;
}

// Only called after CheckParameterSet has passed, so each size byte steps to the next element
// boundary; a type that appears more than once reports true at its first match.
bool Carries(const uint8_t* data, size_t length, uint8_t type)
{
    for (size_t at = 0; at + 1 < length; at += 2 + data[at + 1]) {
        if (data[at] == type) {
            return true;
        }
    }
    return false;
}

} // namespace

bool GatewayEngine::ApplyParameterSet(SimGateway& gateway, const uint8_t* data, size_t length,
                                      QJsonObject& applied, std::string* why)
{
    if (!CheckParameterSet(data, length, why)) {
        return false;
    }
    // Works on a copy, so the stored record is replaced by one assignment at the end.
    GatewayRecordV2 record = gateway.V2();
    DecodeElements(record, data, length);
    // Fixed settings take effect at once; with DHCP or automatic DNS the gateway keeps what it
    // has in use until its next lease.
    if ((record.m_netFlags & FLAG_STATIC_IP) != 0) {
        record.m_ip = record.m_staticIp;
        record.m_netmask = record.m_staticNetmask;
        record.m_gateway = record.m_staticGateway;
    }
    if ((record.m_netFlags & FLAG_STATIC_DNS) != 0) {
        record.m_currentDns1 = record.m_dns1;
        record.m_currentDns2 = record.m_dns2;
    }
    gateway.V2() = record;

    // Values come from the record after decoding, so they show what the gateway now holds.
    if (Carries(data, length, TLV_DESCRIPTION)) {
        applied["description"] = LogText(record.m_description);
    }
    if (Carries(data, length, TLV_HOSTNAME)) {
        applied["hostname"] = LogText(record.m_hostname);
    }
    if (Carries(data, length, TLV_DOMAIN)) {
        applied["domain"] = LogText(record.m_domain);
    }
    if (Carries(data, length, TLV_REG_ADDRESS)) {
        applied["registration"] = LogText(record.GetRegAddressText());
        applied["registrationKind"] = record.m_regKind;
    }
    if (Carries(data, length, TLV_NET_FLAGS)) {
        applied["flags"] = record.m_netFlags;
        applied["dhcp"] = record.UsesDhcp();
        applied["autoDns"] = record.UsesAutoDns();
    }
    if (Carries(data, length, TLV_STATIC_IPV4)) {
        applied["fixedIpv4"] =
            AddressList({record.m_staticIp, record.m_staticNetmask, record.m_staticGateway});
    }
    if (Carries(data, length, TLV_STATIC_DNS)) {
        applied["fixedDns"] = AddressList({record.m_dns1, record.m_dns2});
    }
    if (Carries(data, length, TLV_PORT)) {
        applied["port"] = record.m_port;
    }
    return true;
}

} // namespace quarnel
