/*
 * Checks and applies a command-line GatewayChange for a v1 or v2 gateway record; a record is v2
 * when it casts to ComServerVer2. ValidateChange rejects option values before anything is sent.
 * The Changed and WithChange functions build the field set the matching dialog would save,
 * overwriting only the options given. Mismatches compares a re-read record with what was asked.
 * Typed texts pass through Wire and FromWire and trailing-space trimming, so comparisons use the
 * same form the gateway reports.
 */
#include "ChangeFields.h"

#include "config/core/ChangeQNParamsLogic.h"
#include "config/core/ParamsSetupVer2Logic.h"
#include "config/core/V1Secrets.h"
#include "config/core/V1Texts.h"
#include "device/ComServerVer2.h"
#include "device/ParameterElements.h"
#include "device/WireText.h"

#include <QRegularExpression>

namespace quarnel {
namespace {

// The dialogs' address fields only take four numbers; a typed option may hold anything.
bool IsDottedAddress(const QString& text)
{
    static const QRegularExpression dotted(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = dotted.match(text);
    if (!match.hasMatch()) {
        return false;
    }
    for (int part = 1; part <= 4; ++part) {
        if (match.captured(part).toInt() > 255) {
            return false;
        }
    }
    return true;
}

void CheckAddress(const std::optional<QString>& text, const char* option, bool mayBeEmpty,
                  QStringList& problems)
{
    // An option not given is not checked. An empty text passes only when mayBeEmpty is set, which
    // is used for the second DNS server.
    if (text && !(mayBeEmpty && text->isEmpty()) && !IsDottedAddress(*text)) {
        problems << QStringLiteral("%1: '%2' er ikke en IPv4-adresse (fx 192.168.1.10)").arg(option, *text);
    }
}

// A text the gateway keeps in Windows-1252 must reach it unchanged.
void CheckCharacters(const std::optional<QString>& text, const char* option, QStringList& problems)
{
    // A text is rejected when its exact Windows-1252 conversion yields nothing.
    if (text && !Utf8ToCp1252Exact(text->toStdString())) {
        problems << QStringLiteral("%1: teksten har tegn, som gatewayen ikke kan gemme").arg(option);
    }
}

std::string Wire(const QString& text)
{
    return ToWire(text);
}

// "7211" from " 7211 " as the record will report it; the text itself when it is no port.
QString PortText(const QString& typed)
{
    // " 7211 " parses to 7211 and becomes "7211". Unparsable text such as "abc" is kept as typed,
    // so the comparison reports it.
    const std::optional<uint16_t> port = ParsePortText(typed.toStdString());
    return port ? QString::number(*port) : typed;
}

QString AddressText(const QString& typed)
{
    // Dotted text is parsed and printed again so it matches how the record prints its addresses.
    // Other text stays as typed and so shows up as a mismatch.
    return IsDottedAddress(typed) ? QString::fromStdString(DottedText(ParseIpv4Text(typed.toStdString())))
                                  : typed;
}

void Compare(QStringList& mismatches, const char* option, const std::optional<QString>& wanted,
             const QString& now)
{
    // Only options that were given are compared. The message shows what the gateway holds first,
    // then what was wanted.
    if (wanted && *wanted != now) {
        mismatches << QStringLiteral("%1: gatewayen viser '%2', ikke '%3'").arg(option, now, *wanted);
    }
}

void Compare(QStringList& mismatches, const char* option, const std::optional<bool>& wanted, bool now)
{
    // The flag variant names only the gateway's value, as ja or nej.
    if (wanted && *wanted != now) {
        mismatches << QStringLiteral("%1: gatewayen viser %2")
                          .arg(option, now ? QStringLiteral("ja") : QStringLiteral("nej"));
    }
}

// Normalized in the same way ChangedV2Fields stores description, hostname and domain, so a typed
// trailing space is not reported as a mismatch.
std::optional<QString> Trimmed(const std::optional<QString>& text)
{
    if (!text) {
        return std::nullopt;
    }
    return FromWire(TrimTrailingSpace(Wire(*text)));
}

} // namespace

// Starts from the shown fields and overwrites only the options given. For example, --dhcp true
// sets addressMode 0 and false sets 1, and autoDns maps to dnsMode in the same way.
ParamsVer2Fields ChangedV2Fields(const ParamsVer2Fields& shown, const GatewayChange& change)
{
    ParamsVer2Fields fields = shown;
    const auto put = [](std::string& field, const std::optional<QString>& text) {
        if (text) {
            field = Wire(*text);
        }
    };
    put(fields.description, change.description);
    put(fields.hostname, change.hostname);
    put(fields.domain, change.domain);
    put(fields.regAddress, change.regAddress);
    put(fields.port, change.port);
    put(fields.ip, change.ip);
    put(fields.netmask, change.netmask);
    put(fields.gateway, change.gateway);
    put(fields.dns1, change.dns1);
    put(fields.dns2, change.dns2);
    if (change.dhcp) {
        fields.addressMode = *change.dhcp ? 0 : 1;
    }
    if (change.autoDns) {
        fields.dnsMode = *change.autoDns ? 0 : 1;
    }
    // Trimming runs after the overwrites, so unchanged shown texts lose trailing spaces too.
    fields.description = TrimTrailingSpace(fields.description);
    fields.hostname = TrimTrailingSpace(fields.hostname);
    fields.domain = TrimTrailingSpace(fields.domain);
    return fields;
}

ParamsVer2Fields V2FieldsWithChange(const ComServerVer2& current, const GatewayChange& change)
{
    return ChangedV2Fields(GatewayFields(current), change);
}

// Only description, ip, netmask, gateway and port are carried. ValidateChange turns away the
// v2-only options before these fields are built.
V1ParameterFields ChangedV1Fields(const V1ParameterFields& shown, const GatewayChange& change)
{
    V1ParameterFields fields = shown;
    const auto put = [](std::string& field, const std::optional<QString>& text) {
        if (text) {
            field = Wire(*text);
        }
    };
    put(fields.description, change.description);
    put(fields.ip, change.ip);
    put(fields.netmask, change.netmask);
    put(fields.gateway, change.gateway);
    put(fields.port, change.port);
    return fields;
}

V1ParameterFields V1FieldsWithChange(const ComServerVer1& current, const GatewayChange& change)
{
    // The numeric port becomes decimal text, the same form a typed port takes.
    return ChangedV1Fields({current.m_description, current.GetIpText(), current.GetNetmaskText(),
                            current.GetGatewayText(), std::to_string(current.m_port)},
                           change);
}

// Returns an empty list when the change is acceptable. Character and address checks run for every
// gateway. Each branch then stops on the first batch of problems, so the dialog-style checks only
// ever see well-formed fields.
QStringList ValidateChange(const ComServerVer1& current, const GatewayChange& change)
{
    QStringList problems;
    CheckCharacters(change.description, "--description", problems);
    CheckCharacters(change.hostname, "--hostname", problems);
    CheckCharacters(change.domain, "--domain", problems);
    CheckCharacters(change.regAddress, "--reg-address", problems);
    CheckAddress(change.ip, "--ip", false, problems);
    CheckAddress(change.netmask, "--netmask", false, problems);
    CheckAddress(change.gateway, "--gateway", false, problems);

    const auto* v2 = dynamic_cast<const ComServerVer2*>(&current);
    if (v2 == nullptr) {
        // --dhcp counts only when true: asking a v1 gateway for a fixed address is not an error.
        const std::pair<bool, const char*> v2Only[] = {
            {change.hostname.has_value(), "--hostname"},      {change.domain.has_value(), "--domain"},
            {change.regAddress.has_value(), "--reg-address"}, {change.dhcp.value_or(false), "--dhcp"},
            {change.autoDns.has_value(), "--dns-auto/--dns"}, {change.dns1 || change.dns2, "--dns"}};
        for (const auto& [asked, option] : v2Only) {
            if (asked) {
                problems << QStringLiteral("%1 findes kun på v2-gateways; %2 er en v1-gateway")
                                .arg(option, QString::fromStdString(current.GetMacText()));
            }
        }
        if (!problems.isEmpty()) {
            return problems;
        }
        // The v1 dialog's own checks, in its order.
        const V1ParameterFields fields = V1FieldsWithChange(current, change);
        // Both limits are checked on the merged fields, so a kept current value is checked as well
        // as a typed one.
        if (fields.description.size() > ChangeQNParamsLogic::DESCRIPTION_MAX) {
            problems << QString::fromUtf8(v1texts::kDescriptionTooLong);
        }
        bool number = false;
        // " 7211 " reads as 7211 and passes. "70000" is above 0xFFFF and an empty port is no
        // number, so both give the range message.
        const uint port = QString::fromStdString(fields.port).trimmed().toUInt(&number);
        if (!number || port < ChangeQNParamsLogic::PORT_MIN || port > 0xFFFF) {
            problems << QString::fromUtf8(v1texts::kPortRange);
        }
        return problems;
    }

    // The first DNS server must be an address; the second may be empty.
    CheckAddress(change.dns1, "--dns", false, problems);
    CheckAddress(change.dns2, "--dns", true, problems);
    if (!problems.isEmpty()) {
        return problems;
    }
    const ParamsVer2Fields fields = V2FieldsWithChange(*v2, change);
    // The dialog's field holds 32 characters; the parameter set would cut a longer text.
    if (fields.description.size() > 32) {
        problems << QStringLiteral("Beskrivelsen kan højst være på 32 tegn.");
    }
    // The v2 dialog's own save checks follow the length check.
    for (const char* problem : SaveProblems(fields)) {
        problems << QString::fromUtf8(problem);
    }
    return problems;
}

// Only given options are compared. On v1 the address fields are always compared. On v2 the static
// addresses are compared only without DHCP, the DNS servers only without automatic DNS, and the
// second server only when a non-empty one was asked.
QStringList Mismatches(const ComServerVer1& now, const GatewayChange& change)
{
    QStringList mismatches;
    Compare(mismatches, "--description", Trimmed(change.description), FromWire(now.m_description));
    // The normalized typed port is compared with the record's port as decimal text.
    Compare(mismatches, "--port", change.port ? std::optional(PortText(*change.port)) : std::nullopt,
            QString::number(now.m_port));
    const auto address = [](const std::optional<QString>& text) -> std::optional<QString> {
        return text ? std::optional(AddressText(*text)) : std::nullopt;
    };
    const auto* v2 = dynamic_cast<const ComServerVer2*>(&now);
    if (v2 == nullptr) {
        Compare(mismatches, "--ip", address(change.ip), QString::fromStdString(now.GetIpText()));
        Compare(mismatches, "--netmask", address(change.netmask),
                QString::fromStdString(now.GetNetmaskText()));
        Compare(mismatches, "--gateway", address(change.gateway),
                QString::fromStdString(now.GetGatewayText()));
        return mismatches;
    }
    Compare(mismatches, "--hostname", Trimmed(change.hostname), FromWire(v2->m_hostname));
    Compare(mismatches, "--domain", Trimmed(change.domain), FromWire(v2->m_domain));
    // The registration address is compared as given, without trimming.
    Compare(mismatches, "--reg-address", change.regAddress, FromWire(v2->GetRegAddressText()));
    Compare(mismatches, "--dhcp", change.dhcp, v2->UsesDhcp());
    Compare(mismatches, "--dns-auto", change.autoDns, v2->UsesAutoDns());
    // With DHCP on, the static fields are not compared, so turning DHCP on does not report them.
    if (!v2->UsesDhcp()) {
        Compare(mismatches, "--ip", address(change.ip), QString::fromStdString(v2->GetStaticIpText()));
        Compare(mismatches, "--netmask", address(change.netmask),
                QString::fromStdString(v2->GetStaticNetmaskText()));
        Compare(mismatches, "--gateway", address(change.gateway),
                QString::fromStdString(v2->GetStaticGatewayText()));
    }
    if (!v2->UsesAutoDns()) {
        Compare(mismatches, "--dns", address(change.dns1), QString::fromStdString(v2->GetDns1Text()));
        if (change.dns2 && !change.dns2->isEmpty()) {
            Compare(mismatches, "--dns", address(change.dns2), QString::fromStdString(v2->GetDns2Text()));
        }
    }
    return mismatches;
}

} // namespace quarnel
