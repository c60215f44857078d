/*
 * Turns the fleet into the indented JSON that ReadFleet reads: a "gateways" array with one object
 * per gateway. WriteFleet samples each uptime at nowMs and passes it to WriteV1 or WriteV2. Both
 * start with WriteCommon's shared fields and then add those of their own generation. Wire texts
 * are converted back through FromWire. Dates and software versions hold decimal digits in hex
 * nibbles, so they are printed with %x and read as written.
 */
#include "device/WireText.h"
#include "device/ParameterElements.h"
#include "gatewaysim/FleetFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quarnel {
namespace {

QString Utf8(const std::string& wire)
{
    return FromWire(wire);
}

QString Dotted(uint32_t address)
{
    return QString::fromStdString(Ipv4Text(address));
}

// For example, 0x2017, 0x04 and 0x24 print as 2017-04-24.
QString HexDate(uint16_t year, uint8_t month, uint8_t day)
{
    return QString::asprintf("%04x-%02x-%02x", year, month, day);
}

// For example, 2^53 - 1 is written as a number, while 2^53 and above are written as decimal
// strings, since a double cannot hold every integer past that point.
QJsonValue Counter(uint64_t value)
{
    // JSON numbers are doubles: beyond 2^53 the exact value goes as text.
    if (value < (uint64_t{1} << 53)) {
        return static_cast<qint64>(value);
    }
    return QString::number(value);
}

void WriteCommon(const GatewayRecord& record, uint32_t uptime, QJsonObject& o)
{
    o["mac"] = QString::fromStdString(record.GetMacText());
    o["description"] = Utf8(record.m_description);
    o["productNumber"] = record.m_pid;
    // Major 3 with minor 0x12 prints as 3.12.
    o["software"] = QString::asprintf("%x.%x", record.m_swMajor, record.m_swMinor);
    o["revision"] = HexDate(record.m_revYear, record.m_revMonth, record.m_revDay);
    o["ip"] = Dotted(record.m_ip);
    o["netmask"] = Dotted(record.m_netmask);
    o["gateway"] = Dotted(record.m_gateway);
    o["port"] = record.m_port;
    o["uptime"] = static_cast<qint64>(uptime);
}

QJsonObject WriteV2(const SimGateway& gateway, uint32_t uptime)
{
    const GatewayRecordV2& r = gateway.V2();
    QJsonObject o;
    o["protocol"] = "v2";
    WriteCommon(r, uptime, o);
    o["productCode"] = Utf8(r.m_productCode);
    o["hostname"] = Utf8(r.m_hostname);
    o["domain"] = Utf8(r.m_domain);
    // The registration is written only for the hostname, IPv4 and IPv6 kinds; any other kind
    // leaves the key out.
    if (r.m_regKind == REG_HOSTNAME) {
        o["registration"] = QJsonObject{{"kind", "hostname"}, {"address", Utf8(r.m_regText)}};
    } else if (r.m_regKind == REG_IPV4 || r.m_regKind == REG_IPV6) {
        o["registration"] = QJsonObject{{"kind", r.m_regKind == REG_IPV4 ? "ipv4" : "ipv6"},
                                        {"address", Utf8(r.GetRegAddressText())}};
    }
    o["flags"] = r.m_netFlags;
    o["fixedIpv4"] = QJsonObject{{"ip", Dotted(r.m_staticIp)},
                                 {"netmask", Dotted(r.m_staticNetmask)},
                                 {"gateway", Dotted(r.m_staticGateway)}};
    o["fixedDns"] = QJsonArray{Dotted(r.m_dns1), Dotted(r.m_dns2)};
    o["currentDns"] = QJsonArray{Dotted(r.m_currentDns1), Dotted(r.m_currentDns2)};
    o["status13"] = r.m_status13;
    o["status15"] = static_cast<qint64>(r.m_status15);
    o["keyCheck"] = static_cast<qint64>(r.m_keyCheck);
    // Kind 1 means no module, so the object is left out. The product number and version are
    // written as four hex digits.
    if (r.m_moduleKind != 1) {
        o["module"] = QJsonObject{{"kind", r.m_moduleKind},
                                  {"productCode", Utf8(r.m_moduleCode)},
                                  {"productNumber", QString::asprintf("%04x", r.m_modulePid)},
                                  {"version", QString::asprintf("%04x", r.m_moduleVersion)},
                                  {"revision", HexDate(r.m_moduleYear, r.m_moduleMonth, r.m_moduleDay)}};
    }
    QJsonArray counters;
    for (uint64_t counter : r.m_counters) {
        counters.append(Counter(counter));
    }
    o["counters"] = counters;
    o["variant"] = r.m_variant;
    o["idNumber"] = r.m_idNumber;
    // Only a set password is written, as 40 hex characters of the 20-byte hash.
    if (gateway.HasV2Password()) {
        o["passwordHash"] = QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(gateway.passwordHash.data()), 20).toHex());
    }
    return o;
}

QJsonObject WriteV1(const SimGateway& gateway, uint32_t uptime)
{
    const GatewayRecord& r = gateway.Record();
    QJsonObject o;
    o["protocol"] = "v1";
    WriteCommon(r, uptime, o);
    o["type"] = r.m_type;
    o["encryption"] = r.m_encryption;
    if (!gateway.v1Password.empty()) {
        o["password"] = Utf8(gateway.v1Password);
    }
    if (!gateway.v1Key.empty()) {
        o["encryptionKey"] = Utf8(gateway.v1Key);
    }
    // The value is either the word accepted or the single letter G.
    o["loginAnswer"] = gateway.v1LoginAnswersAccepted ? "accepted" : "G";
    return o;
}

} // namespace

QByteArray WriteFleet(const std::vector<SimGateway>& fleet, int64_t nowMs)
{
    QJsonArray list;
    for (const SimGateway& gateway : fleet) {
        const uint32_t uptime = gateway.UptimeAt(nowMs);
        list.append(gateway.IsV2() ? WriteV2(gateway, uptime) : WriteV1(gateway, uptime));
    }
    return QJsonDocument(QJsonObject{{"gateways", list}}).toJson(QJsonDocument::Indented);
}

} // namespace quarnel
