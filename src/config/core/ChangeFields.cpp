#include "config/core/ChangeFields.h"

#include "config/core/FieldRules.h"
#include "config/core/FieldTexts.h"
#include "config/core/ParamsVer2Texts.h"
#include "config/core/V2ConfigSession.h"
#include "device/GatewayRecordV2.h"
#include "device/Ipv4Address.h"
#include "device/WireText.h"
#include "report/PlanReader.h"

namespace quarnel {
namespace {

std::string Wire(const QString& text)
{
    return ToWire(text);
}

// "7211" from " 7211 " as the record will report it; the text itself when it is no port.
QString PortText(const QString& typed)
{
    const std::optional<uint16_t> port = ParsePortText(typed.toStdString());
    return port ? QString::number(*port) : typed;
}

QString AddressText(const QString& typed)
{
    const std::optional<uint32_t> address = ParseIpv4Address(typed.toStdString());
    return address ? QString::fromStdString(Ipv4Text(*address)) : typed;
}

void Compare(QStringList& mismatches, const char* option, const std::optional<QString>& wanted,
             const QString& now)
{
    if (wanted && *wanted != now) {
        mismatches << QStringLiteral("%1: gatewayen viser '%2', ikke '%3'").arg(option, now, *wanted);
    }
}

void Compare(QStringList& mismatches, const char* option, const std::optional<bool>& wanted, bool now)
{
    if (wanted && *wanted != now) {
        mismatches << QStringLiteral("%1: gatewayen viser %2")
                          .arg(option, now ? QStringLiteral("ja") : QStringLiteral("nej"));
    }
}

// A field the change sets, in the gateway's character set.
void Put(std::string& field, const std::optional<QString>& text)
{
    if (text) {
        field = Wire(*text);
    }
}

// The same for a field whose check must know whether every character had a form in that set.
void PutTyped(std::string& field, bool& exact, const std::optional<QString>& text)
{
    if (text) {
        TypedText typed = ToTypedText(*text);
        field = std::move(typed.wire);
        exact = typed.exact;
    }
}

// The field each of the dialogs' messages is about, as `set` and a plan name it. A message about
// two fields at once (fixed IP with automatic DNS, host name and domain together) names none.
struct FieldOfMessage
{
    const char* text;
    const char* option;
    PlanField column;
};

constexpr FieldOfMessage kFieldsOfMessages[] = {
    {fieldtexts::kIpAddress, "--ip", PlanField::Ip},
    {fieldtexts::kNetmask, "--netmask", PlanField::Netmask},
    {fieldtexts::kGateway, "--gateway", PlanField::Gateway},
    {fieldtexts::kDns1, "--dns", PlanField::Dns},
    {fieldtexts::kDns2, "--dns", PlanField::Dns},
    {fieldtexts::kRegAddress, "--reg-address", PlanField::RegAddress},
    {fieldtexts::kRegAddressTooLong, "--reg-address", PlanField::RegAddress},
    {fieldtexts::kRegAddressCharacters, "--reg-address", PlanField::RegAddress},
    {fieldtexts::kDescriptionCharacters, "--description", PlanField::Description},
    {fieldtexts::kV2DescriptionTooLong, "--description", PlanField::Description},
    {texts::kDomainStart, "--domain", PlanField::Domain},
    {texts::kDomainChars, "--domain", PlanField::Domain},
    {texts::kHostnameChars, "--hostname", PlanField::Hostname},
    {texts::kHostnameTooLong, "--hostname", PlanField::Hostname},
    {texts::kPortRange, "--port", PlanField::Port},
};

QString Named(const char* option, PlanField column, FieldNames names, const char* text)
{
    const QString name =
        names == FieldNames::PlanColumns ? PlanFieldHeader(column) : QString::fromLatin1(option);
    return QStringLiteral("%1: %2").arg(name, QString::fromUtf8(text));
}

QString NamedV2Message(const char* text, FieldNames names)
{
    for (const FieldOfMessage& known : kFieldsOfMessages) {
        if (std::string_view(known.text) == text) {
            return Named(known.option, known.column, names, text);
        }
    }
    return QString::fromUtf8(text);
}

QString NamedV1Message(const V1FieldProblem& problem, FieldNames names)
{
    using Field = ChangeQNParamsForm::Field;
    switch (problem.field) {
    case Field::Description:
        return Named("--description", PlanField::Description, names, problem.text);
    case Field::Ip:
        return Named("--ip", PlanField::Ip, names, problem.text);
    case Field::Netmask:
        return Named("--netmask", PlanField::Netmask, names, problem.text);
    case Field::Gateway:
        return Named("--gateway", PlanField::Gateway, names, problem.text);
    case Field::Port:
        break;
    }
    return Named("--port", PlanField::Port, names, problem.text);
}

} // namespace

ParamsVer2Fields ChangedV2Fields(const ParamsVer2Fields& shown, const GatewayChange& change)
{
    ParamsVer2Fields fields = shown;
    PutTyped(fields.description, fields.descriptionExact, change.description);
    Put(fields.hostname, change.hostname);
    Put(fields.domain, change.domain);
    PutTyped(fields.regAddress, fields.regAddressExact, change.regAddress);
    Put(fields.port, change.port);
    Put(fields.ip, change.ip);
    Put(fields.netmask, change.netmask);
    Put(fields.gateway, change.gateway);
    Put(fields.dns1, change.dns1);
    Put(fields.dns2, change.dns2);
    if (change.dhcp) {
        fields.addressMode = *change.dhcp ? 0 : 1;
    }
    if (change.autoDns) {
        fields.dnsMode = *change.autoDns ? 0 : 1;
    }
    fields.description = TrimTrailingSpace(fields.description);
    fields.hostname = TrimTrailingSpace(fields.hostname);
    fields.domain = TrimTrailingSpace(fields.domain);
    return fields;
}

ParamsVer2Fields V2FieldsWithChange(const GatewayRecordV2& current, const GatewayChange& change)
{
    return ChangedV2Fields(GatewayFields(current), change);
}

V1ParameterFields ChangedV1Fields(const V1ParameterFields& shown, const GatewayChange& change)
{
    V1ParameterFields fields = shown;
    PutTyped(fields.description, fields.descriptionExact, change.description);
    Put(fields.ip, change.ip);
    Put(fields.netmask, change.netmask);
    Put(fields.gateway, change.gateway);
    Put(fields.port, change.port);
    return fields;
}

V1ParameterFields V1FieldsWithChange(const GatewayRecord& current, const GatewayChange& change)
{
    return ChangedV1Fields({current.m_description, current.GetIpText(), current.GetNetmaskText(),
                            current.GetGatewayText(), std::to_string(current.m_port)},
                           change);
}

QStringList ValidateChange(const GatewayRecord& current, const GatewayChange& change, FieldNames names)
{
    QStringList problems;
    const auto* v2 = dynamic_cast<const GatewayRecordV2*>(&current);
    if (v2 == nullptr) {
        struct V2Only
        {
            bool asked;
            const char* option;
            PlanField column;
        };
        const V2Only v2Only[] = {
            {change.hostname.has_value(), "--hostname", PlanField::Hostname},
            {change.domain.has_value(), "--domain", PlanField::Domain},
            {change.regAddress.has_value(), "--reg-address", PlanField::RegAddress},
            {change.dhcp.value_or(false), "--dhcp", PlanField::Dhcp},
            {change.autoDns.has_value(), "--dns-auto/--dns", PlanField::Dns},
            {change.dns1 || change.dns2, "--dns", PlanField::Dns}};
        for (const V2Only& field : v2Only) {
            if (field.asked) {
                const QString name = names == FieldNames::PlanColumns ? PlanFieldHeader(field.column)
                                                                      : QString::fromLatin1(field.option);
                problems << QStringLiteral("%1 findes kun på v2-gateways; %2 er en v1-gateway")
                                .arg(name, QString::fromStdString(current.GetMacText()));
            }
        }
        if (!problems.isEmpty()) {
            return problems;
        }
        // The v1 dialog's own checks, every one that fails.
        for (const V1FieldProblem& problem : V1ParameterProblems(V1FieldsWithChange(current, change))) {
            problems << NamedV1Message(problem, names);
        }
        return problems;
    }
    for (const char* problem : SaveProblems(V2FieldsWithChange(*v2, change))) {
        problems << NamedV2Message(problem, names);
    }
    return problems;
}

QStringList Mismatches(const GatewayRecord& now, const GatewayChange& change)
{
    QStringList mismatches;
    const auto* v2 = dynamic_cast<const GatewayRecordV2*>(&now);
    // A text is compared with what went on the wire, not with what was typed: v2 drops the
    // trailing blanks of description, host name and domain, v1 sends its description as typed.
    // Only the fields the change sets are looked at, so the fields it starts from do not matter.
    const ParamsVer2Fields sentV2 = ChangedV2Fields({}, change);
    const V1ParameterFields sentV1 = ChangedV1Fields({}, change);
    const auto sent = [&](const std::optional<QString>& asked, const std::string& wire) -> std::optional<QString> {
        return asked ? std::optional(FromWire(wire)) : std::nullopt;
    };
    Compare(mismatches, "--description",
            sent(change.description, v2 != nullptr ? sentV2.description : sentV1.description),
            FromWire(now.m_description));
    Compare(mismatches, "--port", change.port ? std::optional(PortText(*change.port)) : std::nullopt,
            QString::number(now.m_port));
    const auto address = [](const std::optional<QString>& text) -> std::optional<QString> {
        return text ? std::optional(AddressText(*text)) : std::nullopt;
    };
    if (v2 == nullptr) {
        Compare(mismatches, "--ip", address(change.ip), QString::fromStdString(now.GetIpText()));
        Compare(mismatches, "--netmask", address(change.netmask),
                QString::fromStdString(now.GetNetmaskText()));
        Compare(mismatches, "--gateway", address(change.gateway),
                QString::fromStdString(now.GetGatewayText()));
        return mismatches;
    }
    Compare(mismatches, "--hostname", sent(change.hostname, sentV2.hostname), FromWire(v2->m_hostname));
    Compare(mismatches, "--domain", sent(change.domain, sentV2.domain), FromWire(v2->m_domain));
    Compare(mismatches, "--reg-address", sent(change.regAddress, sentV2.regAddress),
            FromWire(v2->GetRegAddressText()));
    Compare(mismatches, "--dhcp", change.dhcp, v2->UsesDhcp());
    Compare(mismatches, "--dns-auto", change.autoDns, v2->UsesAutoDns());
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
