/*
 * Turns a change typed as optional UTF-8 texts into the fields a v1 or v2 parameter dialog would
 * send, checks those fields with the dialogs' own rules, and afterwards compares a newly searched
 * record with what was asked. ValidateChange and Mismatches both pick the gateway's generation
 * with a dynamic_cast to GatewayRecordV2. The ChangedV*Fields functions lay only the fields the
 * change sets over a starting set, so the same code serves dialogs (starting from nothing) and the
 * command line (starting from the record). Problem messages get their field name from one table,
 * either as an option or as a plan column.
 */
#include "config/core/ChangeFields.h"

#include "config/core/FieldRules.h"
#include "config/core/V2ConfigSession.h"
#include "config/core/V2Parameters.h"
#include "device/GatewayRecordV2.h"
#include "device/Ipv4Address.h"
#include "device/WireText.h"
#include "report/PlanReader.h"
#include "texts/ProblemTexts.h"

namespace quarnel {
namespace {

std::string Wire(const QString& text)
{
    return ToWire(text);
}

// "7211" from " 7211 " as the record will report it; the text itself when it is no port.
QString PortText(const QString& typed)
{
    // When the text parses as a port it becomes its plain decimal form; otherwise the typed text
    // is kept, so Mismatches then reports it against the record's number.
    const std::optional<uint16_t> port = ParsePort(typed.toStdString(), 0);
    return port ? QString::number(*port) : typed;
}

QString AddressText(const QString& typed)
{
    // An address that parses is rewritten through Ipv4Text, the same form the record's getters
    // compare against, so typed forms that Ipv4Text renders the same compare equal; one that does
    // not parse stays as typed.
    const std::optional<uint32_t> address = ParseIpv4Address(typed.toStdString());
    return address ? QString::fromStdString(Ipv4Text(*address)) : typed;
}

void Compare(QStringList& mismatches, const char* option, const std::optional<QString>& wanted,
             const QString& now)
{
    // Only a field the change sets is checked: an unset optional never yields a mismatch.
    if (wanted && *wanted != now) {
        mismatches << QStringLiteral("%1: gatewayen viser '%2', ikke '%3'").arg(option, now, *wanted);
    }
}

void Compare(QStringList& mismatches, const char* option, const std::optional<bool>& wanted, bool now)
{
    // The message names only what the gateway shows, since the wanted value is then its opposite.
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
        // The exact flag is overwritten only together with the text, so an unset field keeps the
        // flag that belongs to its shown text.
        TypedText typed = ToTypedText(*text);
        field = std::move(typed.wire);
        exact = typed.exact;
    }
}

// How `set` and a plan name a field. A problem of two fields at once (fixed IP with automatic
// DNS, host name and domain together) names none.
struct FieldName
{
    InputField field;
    const char* option;
    PlanField column;
};

// Dns1 and Dns2 share "--dns" and the Dns column, and AutoDns names both DNS options. A problem
// whose field is not in this table gets an empty name.
constexpr FieldName kFieldNames[] = {
    {InputField::Description, "--description", PlanField::Description},
    {InputField::Hostname, "--hostname", PlanField::Hostname},
    {InputField::Domain, "--domain", PlanField::Domain},
    {InputField::RegAddress, "--reg-address", PlanField::RegAddress},
    {InputField::Port, "--port", PlanField::Port},
    {InputField::Ip, "--ip", PlanField::Ip},
    {InputField::Netmask, "--netmask", PlanField::Netmask},
    {InputField::Gateway, "--gateway", PlanField::Gateway},
    {InputField::Dns1, "--dns", PlanField::Dns},
    {InputField::Dns2, "--dns", PlanField::Dns},
    {InputField::Dhcp, "--dhcp", PlanField::Dhcp},
    {InputField::AutoDns, "--dns-auto/--dns", PlanField::Dns},
};

QString Named(const FieldProblem& problem, FieldNames names, const GatewayRecord& current)
{
    std::string name;
    // The loop does not stop at a match; each field appears once, so the one match found decides
    // the name.
    for (const FieldName& known : kFieldNames) {
        if (known.field == problem.field) {
            name =
                names == FieldNames::PlanColumns ? PlanFieldHeader(known.column).toStdString() : known.option;
        }
    }
    return QString::fromStdString(NamedProblemText(problem, name, current.GetMacText()));
}

// The fields a v1 gateway lacks that the change asks for.
std::vector<FieldProblem> MissingOnV1(const GatewayChange& change)
{
    // Dhcp counts only when it asks for DHCP on, because dhcp=false means a fixed address, which a
    // v1 gateway has. Both DNS servers are reported under Dns1, so they raise one problem at most.
    const std::pair<bool, InputField> asked[] = {{change.hostname.has_value(), InputField::Hostname},
                                                 {change.domain.has_value(), InputField::Domain},
                                                 {change.regAddress.has_value(), InputField::RegAddress},
                                                 {change.dhcp.value_or(false), InputField::Dhcp},
                                                 {change.autoDns.has_value(), InputField::AutoDns},
                                                 {change.dns1 || change.dns2, InputField::Dns1}};
    std::vector<FieldProblem> problems;
    for (const auto& [wanted, field] : asked) {
        if (wanted && !V1GatewayHas(field)) {
            problems.push_back({ProblemCode::OnlyOnV2, field, GatewayKind::V1});
        }
    }
    return problems;
}

} // namespace

ParamsVer2Fields ChangedV2Fields(const ParamsVer2Fields& shown, const GatewayChange& change)
{
    // A copy of `shown`; each Put overwrites a field only when the change sets it.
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
        // Mode 0 is the automatic one and 1 the fixed one for both address and DNS: dhcp=true
        // gives addressMode 0, dhcp=false gives 1, and an unset dhcp keeps the shown mode.
        fields.addressMode = *change.dhcp ? 0 : 1;
    }
    if (change.autoDns) {
        fields.dnsMode = *change.autoDns ? 0 : 1;
    }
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
    // The port starts as its decimal text, so a record with port 7211 gives "7211". The
    // description is the record's own text, already in the gateway's character set.
    return ChangedV1Fields({current.m_description, current.GetIpText(), current.GetNetmaskText(),
                            current.GetGatewayText(), std::to_string(current.m_port)},
                           change);
}

QStringList ValidateChange(const GatewayRecord& current, const GatewayChange& change, FieldNames names)
{
    // The record's dynamic type picks the rules. A GatewayRecordV2 runs the full v2 save check on
    // its own fields with the change laid over them.
    const auto* v2 = dynamic_cast<const GatewayRecordV2*>(&current);
    std::vector<FieldProblem> problems;
    if (v2 != nullptr) {
        problems = CheckV2Save(V2FieldsWithChange(*v2, change)).problems;
    } else {
        // For v1, asked fields the gateway lacks are reported first. The dialog's checks run only
        // when there are none, so --hostname on a v1 gateway yields just the OnlyOnV2 problem.
        problems = MissingOnV1(change);
        if (problems.empty()) {
            // The v1 dialog's own checks, every one that fails.
            problems = V1ParameterProblems(V1FieldsWithChange(current, change));
        }
    }
    QStringList messages;
    for (const FieldProblem& problem : problems) {
        // One message per problem, in the order the check returned them.
        messages << Named(problem, names, current);
    }
    return messages;
}

QStringList Mismatches(const GatewayRecord& now, const GatewayChange& change)
{
    QStringList mismatches;
    const auto* v2 = dynamic_cast<const GatewayRecordV2*>(&now);
    // A text is compared with what went on the wire, not with what was typed: v2 drops the
    // trailing blanks of description, host name and domain, v1 sends its description as typed.
    // Only the fields the change sets are looked at, so the fields it starts from do not matter.
    ParamsVer2Fields sentV2 = ChangedV2Fields({}, change);
    for (std::string* text : {&sentV2.description, &sentV2.hostname, &sentV2.domain}) {
        *text = TrimTrailingSpace(std::move(*text));
    }
    const V1ParameterFields sentV1 = ChangedV1Fields({}, change);
    // The wire text is read back through FromWire, so a character that had no form in the
    // gateway's set is compared as it was actually sent.
    const auto sent = [&](const std::optional<QString>& asked, const std::string& wire) -> std::optional<QString> {
        return asked ? std::optional(FromWire(wire)) : std::nullopt;
    };
    Compare(mismatches, "--description",
            sent(change.description, v2 != nullptr ? sentV2.description : sentV1.description),
            FromWire(now.m_description));
    // The port is compared as decimal text: a change of " 7211 " gives "7211" against
    // QString::number(m_port).
    Compare(mismatches, "--port", change.port ? std::optional(PortText(*change.port)) : std::nullopt,
            QString::number(now.m_port));
    const auto address = [](const std::optional<QString>& text) -> std::optional<QString> {
        return text ? std::optional(AddressText(*text)) : std::nullopt;
    };
    // A v1 record has no host name, domain, DHCP or DNS to compare, so after its address fields
    // the function ends here.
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
    // With DHCP on, the static address, netmask and gateway are skipped: asking --ip together with
    // --dhcp reports only the DHCP state.
    if (!v2->UsesDhcp()) {
        Compare(mismatches, "--ip", address(change.ip), QString::fromStdString(v2->GetStaticIpText()));
        Compare(mismatches, "--netmask", address(change.netmask),
                QString::fromStdString(v2->GetStaticNetmaskText()));
        Compare(mismatches, "--gateway", address(change.gateway),
                QString::fromStdString(v2->GetStaticGatewayText()));
    }
    if (!v2->UsesAutoDns()) {
        Compare(mismatches, "--dns", address(change.dns1), QString::fromStdString(v2->GetDns1Text()));
        // An empty second DNS server is not compared, while the first is compared whenever it is
        // asked.
        if (change.dns2 && !change.dns2->isEmpty()) {
            Compare(mismatches, "--dns", address(change.dns2), QString::fromStdString(v2->GetDns2Text()));
        }
    }
    return mismatches;
}

} // namespace quarnel
