/*
 * Compares one plan row with the gateway's current record and builds a GatewayChange that holds
 * only what differs, plus an error text for each cell that cannot be used. DiffPlanRow runs a
 * RowDiff once. Its Run method fills a single PlanDiff in a fixed order: the text columns, the
 * port, the address and DHCP mode together, and then DNS on a v2 gateway only. Whether the gateway
 * is v2 is decided by a dynamic_cast of the record. Every error text carries the record's gateway
 * kind.
 */
#include "config/core/PlanDiff.h"

#include "config/core/FieldRules.h"
#include "device/GatewayRecordV2.h"
#include "device/Ipv4Address.h"
#include "device/WireText.h"
#include "report/ReportText.h"
#include "texts/ProblemTexts.h"

#include <QRegularExpression>

namespace quarnel {

namespace {

// The gateway's text as the export wrote it: control characters shown as U+FFFD.
QString ExportedText(const QString& text)
{
    return QString::fromStdString(WithoutControlCharacters(text.toStdString())).trimmed();
}

// A cell matches if it equals the exported form or the raw trimmed text. A defused cell also
// matches the exported text with one apostrophe in front, so cell "=1" matches exported "'=1".
bool SameText(const PlanCell& cell, const QString& current)
{
    const QString exported = ExportedText(current);
    return cell.text == exported || cell.text == current.trimmed() ||
           (cell.defused && QLatin1Char('\'') + cell.text == exported);
}

// Empty when the text is not a readable IPv4 address.
std::optional<uint32_t> ParseAddress(const QString& text)
{
    return ParseIpv4Address(text.toStdString());
}

// Holds references to the row and the record, so it must not outlive either. Run moves its result
// out, so it is meant to be called once.
class RowDiff
{
public:
    // m_v2 is null for a v1 record. This pointer alone decides the v2-only steps and the kind
    // named in errors.
    RowDiff(const PlanRow& row, const GatewayRecord& current)
        : m_row(row), m_current(current), m_v2(dynamic_cast<const GatewayRecordV2*>(&current))
    {
        // Set unconditionally, so the change names its gateway even when no field differs.
        m_diff.change.mac = current.m_mac;
    }

    PlanDiff Run()
    {
        Text(PlanField::Description, FromWire(m_current.m_description), m_diff.change.description);
        if (m_v2 != nullptr) {
            Text(PlanField::Hostname, FromWire(m_v2->m_hostname), m_diff.change.hostname);
            Text(PlanField::Domain, FromWire(m_v2->m_domain), m_diff.change.domain);
            Text(PlanField::RegAddress, FromWire(m_v2->GetRegAddressText()), m_diff.change.regAddress);
        } else {
            // A v1 record has no such fields. A filled v2 column is an error unless V1GatewayHas
            // says this v1 gateway has the field. The DNS column is checked as Dns1.
            const std::pair<PlanField, InputField> v2Columns[] = {
                {PlanField::Hostname, InputField::Hostname},
                {PlanField::Domain, InputField::Domain},
                {PlanField::RegAddress, InputField::RegAddress},
                {PlanField::Dns, InputField::Dns1}};
            for (const auto& [column, field] : v2Columns) {
                if (m_row.Cell(column) && !V1GatewayHas(field)) {
                    Error(FieldProblem{ProblemCode::OnlyOnV2, field, GatewayKind::V1}, column);
                }
            }
        }
        Port();
        Address();
        if (m_v2 != nullptr) {
            Dns();
        }
        return std::move(m_diff);
    }

private:
    void Error(const QString& message) { m_diff.errors << message; }
    // The kind is always overwritten from the record, whatever the caller put in the problem.
    void Error(FieldProblem problem, PlanField column, const QString& cell = {})
    {
        problem.kind = m_v2 != nullptr ? GatewayKind::V2 : GatewayKind::V1;
        Error(QString::fromStdString(
            PlanCellProblemText(problem, PlanFieldHeader(column).toStdString(), cell.toStdString())));
    }

    // target is left unset when the cell is absent or matches, so an unedited export sends
    // nothing.
    void Text(PlanField field, const QString& current, std::optional<QString>& target)
    {
        if (const auto& cell = m_row.Cell(field); cell && !SameText(*cell, current)) {
            target = cell->text;
        }
    }

    void Port()
    {
        const auto& cell = m_row.Cell(PlanField::Port);
        // An unparseable port gives an empty optional. That compares unequal to every port, so the
        // text is passed on and rejected later.
        if (cell && ParsePort(cell->text.toStdString(), 0) != m_current.m_port) {
            m_diff.change.port = cell->text; // checked where the change is validated
        }
    }

    // The row's address, netmask and gateway: each cell read, an empty one the current value.
    void Address()
    {
        // Three parallel arrays that share one index.
        const std::array<PlanField, 3> fields{PlanField::Ip, PlanField::Netmask, PlanField::Gateway};
        const std::array<InputField, 3> inputs{InputField::Ip, InputField::Netmask, InputField::Gateway};
        const std::array<uint32_t, 3> current{m_current.m_ip, m_current.m_netmask, m_current.m_gateway};
        std::array<QString, 3> texts;
        bool changed = false;
        bool readable = true;
        for (size_t i = 0; i < fields.size(); ++i) {
            const auto& cell = m_row.Cell(fields[i]);
            // An absent cell takes the current address as text, so a changed IP still sends a
            // complete set.
            texts[i] = cell ? cell->text : QString::fromStdString(Ipv4Text(current[i]));
            if (!cell) {
                continue;
            }
            const auto address = ParseAddress(cell->text);
            // The loop goes on after a bad cell, so every unreadable address is reported.
            if (!address) {
                Error({ProblemCode::NotAnAddress, inputs[i]}, fields[i], cell->text);
                readable = false;
            } else if (*address != current[i]) {
                changed = true;
            }
        }

        // Stays empty without a DHCP cell. Any text other than "ja" or "nej" (any case) is an
        // error and ends this step.
        std::optional<bool> dhcpWanted;
        if (const auto& cell = m_row.Cell(PlanField::Dhcp)) {
            if (cell->text.compare(QStringLiteral("ja"), Qt::CaseInsensitive) == 0) {
                dhcpWanted = true;
            } else if (cell->text.compare(QStringLiteral("nej"), Qt::CaseInsensitive) == 0) {
                dhcpWanted = false;
            } else {
                Error({ProblemCode::NotAChoice, InputField::Dhcp}, PlanField::Dhcp, cell->text);
                return;
            }
        }
        // The errors are already recorded. No mode is decided from half-read addresses.
        if (!readable) {
            return;
        }
        // A v1 record never counts as using DHCP.
        const bool dhcpNow = m_v2 != nullptr && m_v2->UsesDhcp();
        if (dhcpWanted.value_or(false) && changed) {
            Error({ProblemCode::DhcpWithAddress, InputField::Dhcp}, PlanField::Dhcp);
            return;
        }
        if (m_v2 == nullptr && dhcpWanted.value_or(false) && !V1GatewayHas(InputField::Dhcp)) {
            Error(FieldProblem{ProblemCode::OnlyOnV2, InputField::Dhcp, GatewayKind::V1}, PlanField::Dhcp);
            return;
        }
        // Without a DHCP cell, a changed address means a fixed address; otherwise the current mode
        // stays. For example, a DHCP v2 gateway whose row shows its current address gives dhcp
        // true and sends nothing. A new IP in the row gives dhcp false, which sends dhcp false
        // plus all three address fields.
        const bool dhcp = dhcpWanted.value_or(changed ? false : dhcpNow);
        // Only a v2 change carries the DHCP mode.
        if (m_v2 != nullptr && dhcp != dhcpNow) {
            m_diff.change.dhcp = dhcp;
        }
        // A gateway that goes from DHCP to a fixed address keeps the one it holds unless the row
        // gives another.
        if (!dhcp && (changed || dhcp != dhcpNow)) {
            m_diff.change.ip = texts[0];
            m_diff.change.netmask = texts[1];
            m_diff.change.gateway = texts[2];
        }
    }

    // "auto" (any case) asks for automatic DNS. Any other text is a whitespace-separated list of
    // at most DNS_SERVERS_MAX addresses.
    void Dns()
    {
        const auto& cell = m_row.Cell(PlanField::Dns);
        if (!cell) {
            return;
        }
        if (cell->text.compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0) {
            if (!m_v2->UsesAutoDns()) {
                m_diff.change.autoDns = true;
            }
            return;
        }
        static const QRegularExpression space(QStringLiteral("\\s+"));
        const QStringList servers = cell->text.split(space, Qt::SkipEmptyParts);
        if (servers.size() > static_cast<qsizetype>(DNS_SERVERS_MAX)) {
            Error({ProblemCode::TooMany, InputField::Dns1, GatewayKind::V2, 0, DNS_SERVERS_MAX},
                  PlanField::Dns, QString::number(servers.size()));
            return;
        }
        // Zero-filled, so a shorter list compares its missing servers as zero.
        std::array<uint32_t, DNS_SERVERS_MAX> wanted{};
        for (qsizetype i = 0; i < servers.size(); ++i) {
            const auto address = ParseAddress(servers[i]);
            if (!address) {
                Error({ProblemCode::NotAChoice, InputField::Dns1, GatewayKind::V2, 0, DNS_SERVERS_MAX},
                      PlanField::Dns, cell->text);
                return;
            }
            wanted[static_cast<size_t>(i)] = *address;
        }
        if (m_v2->UsesAutoDns() || wanted[0] != m_v2->m_dns1 || wanted[1] != m_v2->m_dns2) {
            m_diff.change.autoDns = false;
            m_diff.change.dns1 = servers.value(0);
            m_diff.change.dns2 = servers.value(1);
        }
    }

    const PlanRow& m_row;
    const GatewayRecord& m_current;
    const GatewayRecordV2* m_v2;
    PlanDiff m_diff;
};

} // namespace

PlanDiff DiffPlanRow(const PlanRow& row, const GatewayRecord& current)
{
    return RowDiff(row, current).Run();
}

} // namespace quarnel
