/*
 * Turns a JSON fleet description into simulated v1 and v2 gateways. A Reader wraps one JSON
 * object: each typed getter marks its key as used and checks type and range. On a bad value it
 * throws FieldError naming the object's location, the key and what was expected. ReadFleet picks
 * ReadV1 or ReadV2 for each entry; both share ReadCommon and open nested Readers for sub-objects.
 * RejectUnknown must come after all reads of an object, since it fails on any key none of them
 * touched. The first FieldError ends the whole read, and the caller's fleet is replaced only when
 * every entry passed.
 */
#include "gatewaysim/FleetFile.h"

#include "device/Cp1252.h"
#include "device/Ipv4Address.h"
#include "device/ParameterElements.h"
#include "device/V1Messages.h"
#include "protocol/PasswordHash.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <unordered_set>

namespace quarnel {
namespace {

// Thrown by Reader::Fail to leave reading at any depth of nesting; ReadFleet catches it and
// reports its text.
struct FieldError
{
    QString text;
};

class Reader final
{
public:
    Reader(const QJsonObject& object, QString where) : m_object(object), m_where(std::move(where)) {}

    // Builds messages such as "gateway 2: module: kind: a whole number from 0 to 255".
    [[noreturn]] void Fail(const QString& key, const QString& what) const
    {
        throw FieldError{m_where + ": " + key + ": " + what};
    }
    // Marks the key used even when it is absent, so merely asking about a key satisfies
    // RejectUnknown.
    bool Has(const char* key) const
    {
        m_used.insert(key);
        return m_object.contains(key);
    }
    QJsonValue Value(const char* key) const
    {
        m_used.insert(key);
        return m_object.value(key);
    }
    // Returns fallback only when the key is absent; a present key of the wrong kind fails.
    uint64_t Number(const char* key, uint64_t max, uint64_t fallback) const
    {
        if (!Has(key)) {
            return fallback;
        }
        const QJsonValue v = Value(key);
        uint64_t n = 0;
        bool ok = false;
        if (v.isString()) {
            // Base 0 follows C prefixes, so "0x1F" gives 31. Text also carries counters beyond the
            // 2^53 that a JSON double holds exactly.
            n = v.toString().toULongLong(&ok, 0); // large counters may come as text
        } else if (v.isDouble() && v.toDouble() >= 0 && v.toDouble() == static_cast<double>(v.toInteger())) {
            n = static_cast<uint64_t>(v.toInteger());
            ok = true;
        }
        if (!ok || n > max) {
            Fail(key, QStringLiteral("a whole number from 0 to %1").arg(max));
        }
        return n;
    }
    bool Flag(const char* key, bool fallback) const
    {
        if (!Has(key)) {
            return fallback;
        }
        if (!Value(key).isBool()) {
            Fail(key, "true or false");
        }
        return Value(key).toBool();
    }
    // UTF-8 in the file, Windows-1252 bytes on the wire.
    std::string Text(const char* key, size_t maxBytes, const std::string& fallback = {}) const
    {
        if (!Has(key)) {
            return fallback;
        }
        if (!Value(key).isString()) {
            Fail(key, "a text");
        }
        // The limit is measured on the converted bytes, so "é" counts as one byte here though it
        // is two in UTF-8.
        std::string wire = Utf8ToCp1252(Value(key).toString().toStdString());
        if (wire.size() > maxBytes) {
            Fail(key, QStringLiteral("at most %1 characters").arg(maxBytes));
        }
        return wire;
    }
    uint32_t Address(const char* key, uint32_t fallback) const
    {
        if (!Has(key)) {
            return fallback;
        }
        const auto address = ParseIpv4Address(Value(key).toString().toStdString());
        if (!Value(key).isString() || !address) {
            Fail(key, "a dotted IPv4 address");
        }
        return *address;
    }
    // Fails on the first key in the object that no getter asked for.
    void RejectUnknown() const
    {
        for (const QString& key : m_object.keys()) {
            if (!m_used.contains(key)) {
                Fail(key, "unknown field");
            }
        }
    }
    const QString& Where() const { return m_where; }

private:
    QJsonObject m_object;
    QString m_where;
    // Mutable so that getters on a const Reader can still record their keys.
    mutable QSet<QString> m_used;
};

// Errors name the list's key, not the element's position.
uint32_t DottedAt(const Reader& r, const QJsonArray& list, int i, const char* key)
{
    const auto address = ParseIpv4Address(list.at(i).toString().toStdString());
    if (!list.at(i).isString() || !address) {
        r.Fail(key, "dotted IPv4 addresses");
    }
    return *address;
}

// "3.15": the two hex numbers the list shows as software version.
void ReadSoftware(const Reader& r, GatewayRecord& record)
{
    // Defaults to "1.0". One or two hex digits per part keeps each part within a byte: "3.15"
    // gives major 0x03 and minor 0x15.
    const std::string text = r.Text("software", 16, "1.0");
    static const QRegularExpression pattern("^([0-9a-fA-F]{1,2})\\.([0-9a-fA-F]{1,2})$");
    const auto match = pattern.match(QString::fromStdString(text));
    if (!match.hasMatch()) {
        r.Fail("software", "major.minor in hex, e.g. 3.15");
    }
    record.m_swMajor = static_cast<uint8_t>(match.captured(1).toUInt(nullptr, 16));
    record.m_swMinor = static_cast<uint8_t>(match.captured(2).toUInt(nullptr, 16));
}

// "2017-04-24": hex-coded digits, as gateways report dates.
void ReadDate(const Reader& r, const char* key, const std::string& text, uint16_t& year, uint8_t& month,
              uint8_t& day)
{
    static const QRegularExpression pattern("^([0-9]{4})-([0-9]{2})-([0-9]{2})$");
    const auto match = pattern.match(QString::fromStdString(text));
    if (!match.hasMatch()) {
        r.Fail(key, "a date YYYY-MM-DD");
    }
    // Each part is read as hex so the digits stay as written: "2017-04-24" gives year 0x2017,
    // month 0x04 and day 0x24.
    year = static_cast<uint16_t>(match.captured(1).toUInt(nullptr, 16));
    month = static_cast<uint8_t>(match.captured(2).toUInt(nullptr, 16));
    day = static_cast<uint8_t>(match.captured(3).toUInt(nullptr, 16));
}

// v2 gateways send the product number as four hex-coded digits, v1 gateways as a plain number.
void ReadCommon(const Reader& r, GatewayRecord& record, uint64_t maxProductNumber)
{
    // The text length is capped at MAC_TEXT_LENGTH before the strict parse.
    const std::optional<MacAddress> mac = ParseMacTextStrict(r.Text("mac", MAC_TEXT_LENGTH));
    if (!mac) {
        r.Fail("mac", "six two-digit hex groups, e.g. 00:1a:2b:3c:4d:5e");
    }
    record.m_mac = mac.value_or(MacAddress{});
    if (record.m_mac == BROADCAST_MAC) {
        r.Fail("mac", "the broadcast address belongs to no gateway");
    }
    record.m_description = r.Text("description", 32);
    // The caller's maximum applies: 65535 for v1, and 9999, the largest four-digit value, for v2.
    record.m_pid = static_cast<uint16_t>(r.Number("productNumber", maxProductNumber, 123));
    ReadSoftware(r, record);
    ReadDate(r, "revision", r.Text("revision", 10, "2017-04-24"), record.m_revYear, record.m_revMonth,
             record.m_revDay);
    record.m_ip = r.Address("ip", 0);
    record.m_netmask = r.Address("netmask", 0xFFFFFF00u);
    record.m_gateway = r.Address("gateway", 0);
    record.m_port = static_cast<uint16_t>(r.Number("port", 65535, 7211));
}

SimGateway ReadV1(const Reader& r, int64_t nowMs)
{
    SimGateway gateway = SimGateway::MakeV1();
    GatewayRecord& record = gateway.Record();
    ReadCommon(r, record, 65535);
    record.m_type = static_cast<uint8_t>(r.Number("type", 255, 2));
    // The type picks the product code: 2 is "TOT", 3 is "PIC", and any other type leaves it empty.
    record.m_productCode = record.m_type == 2 ? "TOT" : record.m_type == 3 ? "PIC" : "";
    gateway.v1Password = r.Text("password", 31);
    gateway.v1Key = r.Text("encryptionKey", V1_KEY_TEXT_LENGTH);
    // Unless the file says otherwise, encryption is on exactly when a key text was given.
    record.m_encryption = r.Flag("encryption", !gateway.v1Key.empty());
    const std::string answer = r.Text("loginAnswer", 16, "accepted");
    if (answer != "accepted" && answer != "G") {
        r.Fail("loginAnswer", "\"accepted\" or \"G\"");
    }
    // Only the two spellings pass, stored as one flag: true for "accepted", false for "G".
    gateway.v1LoginAnswersAccepted = answer == "accepted";
    gateway.SetUptime(static_cast<uint32_t>(r.Number("uptime", UINT32_MAX, 0)), nowMs);
    return gateway;
}

void ReadRegistration(const Reader& r, GatewayRecordV2& record)
{
    // An absent registration means the hostname kind, with the record's text left as it is.
    if (!r.Has("registration")) {
        record.m_regKind = REG_HOSTNAME;
        return;
    }
    const QJsonValue v = r.Value("registration");
    if (v.isString()) {
        ParseRegAddressText(record, Utf8ToCp1252(v.toString().toStdString()));
        return;
    }
    const QJsonObject object = v.toObject();
    const QString kind = object.value("kind").toString();
    const std::string address = Utf8ToCp1252(object.value("address").toString().toStdString());
    // Also rejects addresses over 254 bytes after conversion.
    if (!v.isObject() || address.size() > 254) {
        r.Fail("registration", "a text, or {\"kind\": ..., \"address\": ...}");
    }
    // A hostname is kept as written. For ipv4 and ipv6 the stated kind must match what the parser
    // finds; any other kind, or a mismatch, fails below.
    if (kind == "hostname") {
        record.m_regKind = REG_HOSTNAME;
        record.m_regText = address;
        return;
    }
    GatewayRecordV2 parsed;
    ParseRegAddressText(parsed, address);
    if ((kind == "ipv4" && parsed.m_regKind == REG_IPV4) ||
        (kind == "ipv6" && parsed.m_regKind == REG_IPV6)) {
        record.m_regKind = parsed.m_regKind;
        // Only the IPv6 kind keeps the text; an IPv4 address is held in m_regIpv4 alone.
        record.m_regText = parsed.m_regKind == REG_IPV6 ? address : std::string();
        record.m_regIpv4 = parsed.m_regIpv4;
        record.m_regIpv6 = parsed.m_regIpv6;
        return;
    }
    r.Fail("registration", "kind hostname, ipv4 (a.b.c.d) or ipv6 (eight groups of four hex digits)");
}

void ReadModule(const Reader& r, GatewayRecordV2& record)
{
    // Kind 1 without a module object; with one, the kind defaults to 2.
    record.m_moduleKind = 1;
    if (!r.Has("module")) {
        return;
    }
    if (!r.Value("module").isObject()) {
        r.Fail("module", "an object");
    }
    // A nested Reader gives the module its own used-key set and a "gateway N: module" prefix.
    const Reader m(r.Value("module").toObject(), r.Where() + ": module");
    record.m_moduleKind = static_cast<uint8_t>(m.Number("kind", 255, 2));
    record.m_moduleCode = m.Text("productCode", 3, "PIC");
    auto hex16 = [&](const char* key, const char* fallback) {
        bool ok = false;
        // Reads hex text into a 16-bit value: "0135" gives 0x0135. Four digits at most keep it
        // within 16 bits.
        const uint value = QString::fromStdString(m.Text(key, 4, fallback)).toUInt(&ok, 16);
        if (!ok) {
            m.Fail(key, "four hex digits as the gateway sends them, e.g. 0135");
        }
        return static_cast<uint16_t>(value);
    };
    record.m_modulePid = hex16("productNumber", "0135");
    record.m_moduleVersion = hex16("version", "0200");
    ReadDate(m, "revision", m.Text("revision", 10, "2017-03-06"), record.m_moduleYear, record.m_moduleMonth,
             record.m_moduleDay);
    m.RejectUnknown();
}

SimGateway ReadV2(const Reader& r, int64_t nowMs)
{
    SimGateway gateway = SimGateway::MakeV2();
    GatewayRecordV2& record = gateway.V2();
    ReadCommon(r, record, 9999);
    record.m_productCode = r.Text("productCode", 3, "PIC");
    // Exactly three bytes: fewer fail here, and more already fail in Text.
    if (record.m_productCode.size() != 3) {
        r.Fail("productCode", "three characters");
    }
    const QString code = QString::fromStdString(record.m_productCode).toLower();
    // The type comes from the code in any case: "tot" gives 2, "pic" gives 3, anything else 0.
    record.m_type = code == "tot" ? 2 : code == "pic" ? 3 : 0;
    record.m_hostname = r.Text("hostname", 255);
    record.m_domain = r.Text("domain", 255);
    ReadRegistration(r, record);
    record.m_netFlags = static_cast<uint8_t>(r.Number("flags", 255, 0));
    if (r.Has("fixedIpv4")) {
        if (!r.Value("fixedIpv4").isObject()) {
            r.Fail("fixedIpv4", "an object {\"ip\", \"netmask\", \"gateway\"}");
        }
        const Reader f(r.Value("fixedIpv4").toObject(), r.Where() + ": fixedIpv4");
        record.m_staticIp = f.Address("ip", 0);
        record.m_staticNetmask = f.Address("netmask", 0);
        record.m_staticGateway = f.Address("gateway", 0);
        f.RejectUnknown();
    }
    auto pair = [&](const char* key, uint32_t& first, uint32_t& second) {
        if (!r.Has(key)) {
            return;
        }
        const QJsonArray list = r.Value(key).toArray();
        // One address sets the first and zeroes the second; an empty list or one with more than
        // two fails.
        if (!r.Value(key).isArray() || list.isEmpty() || list.size() > 2) {
            r.Fail(key, "a list of one or two dotted addresses");
        }
        first = DottedAt(r, list, 0, key);
        second = list.size() > 1 ? DottedAt(r, list, 1, key) : 0;
    };
    pair("fixedDns", record.m_dns1, record.m_dns2);
    pair("currentDns", record.m_currentDns1, record.m_currentDns2);
    record.m_status13 = static_cast<uint16_t>(r.Number("status13", 65535, 60));
    record.m_status15 = static_cast<uint32_t>(r.Number("status15", UINT32_MAX, 0));
    record.m_keyCheck = static_cast<uint32_t>(r.Number("keyCheck", UINT32_MAX, 0));
    // Encryption is not read from the file; a nonzero keyCheck turns it on.
    record.m_encryption = record.m_keyCheck != 0;
    ReadModule(r, record);
    if (r.Has("counters")) {
        const QJsonArray list = r.Value("counters").toArray();
        if (!r.Value("counters").isArray() || list.size() > 8) {
            r.Fail("counters", "at most eight numbers");
        }
        for (int i = 0; i < list.size(); ++i) {
            // Each element is wrapped in a one-key object so that Number's checks and messages
            // apply to it. Slots past the list's end keep their values.
            const Reader one(QJsonObject{{"counter", list.at(i)}}, r.Where() + ": counters");
            record.m_counters[static_cast<size_t>(i)] = one.Number("counter", UINT64_MAX, 0);
        }
    }
    record.m_variant = static_cast<int>(r.Number("variant", 4, 0));
    record.m_idNumber = static_cast<uint16_t>(r.Number("idNumber", 65535, 0));
    std::array<uint8_t, 20> hash{};
    // The two keys exclude each other; password is hashed here into the same 20-byte form that
    // passwordHash gives directly.
    if (r.Has("password") && r.Has("passwordHash")) {
        r.Fail("password", "give either password or passwordHash");
    }
    if (r.Has("password")) {
        const std::string password = r.Text("password", 255);
        PasswordHash(password.data(), password.size(), hash.data());
    } else if (r.Has("passwordHash")) {
        const QByteArray bytes = QByteArray::fromHex(QByteArray::fromStdString(r.Text("passwordHash", 40)));
        // fromHex skips characters that are not hex digits, so anything short of 20 decoded bytes
        // fails here.
        if (bytes.size() != 20) {
            r.Fail("passwordHash", "40 hex digits");
        }
        std::copy(bytes.begin(), bytes.end(), hash.begin());
    }
    gateway.SetV2Password(hash);
    gateway.SetUptime(static_cast<uint32_t>(r.Number("uptime", UINT32_MAX, 0)), nowMs);
    return gateway;
}

} // namespace

bool ReadFleet(const QByteArray& json, int64_t nowMs, std::vector<SimGateway>& fleet, QString* error)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Fails only for text that does not parse; a valid top-level array passes here and fails
    // below.
    if (document.isNull()) {
        *error = "not JSON: " + parseError.errorString();
        return false;
    }
    const QJsonArray list = document.object().value("gateways").toArray();
    if (!document.isObject() || !document.object().value("gateways").isArray()) {
        *error = "expected an object with a list \"gateways\"";
        return false;
    }
    std::vector<SimGateway> result;
    std::unordered_set<uint64_t> macs;
    try {
        for (int i = 0; i < list.size(); ++i) {
            // Entries are numbered from 1 in messages. A non-object entry still gets a Reader, on
            // an empty object, so its failure has a location.
            const Reader r(list.at(i).toObject(), QStringLiteral("gateway %1").arg(i + 1));
            if (!list.at(i).isObject()) {
                r.Fail("", "each gateway is an object");
            }
            const std::string protocol = r.Text("protocol", 2);
            if (protocol != "v1" && protocol != "v2") {
                r.Fail("protocol", "\"v1\" or \"v2\"");
            }
            SimGateway gateway = protocol == "v1" ? ReadV1(r, nowMs) : ReadV2(r, nowMs);
            // Runs after ReadV1 or ReadV2, so every key they read already counts as used.
            r.RejectUnknown();
            uint64_t key = 0;
            // Packs the six MAC bytes big-endian into one integer: 00:1a:2b:3c:4d:5e becomes
            // 0x001a2b3c4d5e.
            for (uint8_t b : gateway.Record().m_mac) {
                key = key << 8 | b;
            }
            if (!macs.insert(key).second) {
                r.Fail("mac", "another gateway has this address");
            }
            result.push_back(std::move(gateway));
        }
    } catch (const FieldError& e) {
        *error = e.text;
        return false;
    }
    // Reached only when every entry passed; on failure the caller's fleet is left as it was.
    fleet = std::move(result);
    return true;
}

} // namespace quarnel
