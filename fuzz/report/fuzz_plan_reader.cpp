// Reads arbitrary bytes as a plan for quarnel-cli apply and compares every usable row with a v1
// gateway and two v2 gateways (one on DHCP, one on a fixed address), as apply does before it sends.
// Checks with abort() what apply relies on:
// - a plan refused as a whole gives no rows;
// - rows come in file order, each on a line the file has, never more rows than line breaks;
// - a row without an error has a MAC address that its own text reads as, and no other such row
//   has the same one;
// - a cell is there only for a column the header names, trimmed and not empty;
// - the messages grow with the plan, not with its square;
// - a row's change is for its gateway, sets only what the row has cells for, and a v1 gateway's
//   change that passes holds no v2-only field.
#include "config/core/ChangeFields.h"
#include "config/core/PlanDiff.h"
#include "device/Cp1252.h"
#include "device/GatewayRecordV2.h"
#include "report/PlanReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>

using namespace quarnel;

namespace {

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

std::unique_ptr<GatewayRecord> V1Gateway()
{
    auto record = std::make_unique<GatewayRecord>();
    record->m_type = 2;
    record->m_mac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x01};
    record->m_description = "Hovedd\xF8r";
    record->m_ip = 0xC0A80114;
    record->m_netmask = 0xFFFFFF00;
    record->m_gateway = 0xC0A80101;
    record->m_port = 7211;
    return record;
}

std::unique_ptr<GatewayRecordV2> V2Gateway(bool dhcp)
{
    auto record = std::make_unique<GatewayRecordV2>();
    record->m_type = 3;
    record->m_mac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x02};
    record->m_description = "=SUM(A1)";
    record->m_hostname = "RQ58-334402";
    record->m_ip = 0xC0A80139;
    record->m_netmask = 0xFFFFFF00;
    record->m_gateway = 0xC0A80101;
    record->m_port = 7211;
    record->SetDhcp(dhcp);
    record->SetAutoDns(dhcp);
    if (!dhcp) {
        record->m_staticIp = 0x0A000005;
        record->m_staticNetmask = 0xFF000000;
        record->m_staticGateway = 0x0A000001;
        record->m_dns1 = 0x0A000001;
        record->m_dns2 = 0x08080808;
    }
    return record;
}

bool HasCell(const PlanRow& row, PlanField field)
{
    return row.Cell(field).has_value();
}

void CheckDiff(const PlanRow& row, const GatewayRecord& gateway)
{
    const PlanDiff diff = DiffPlanRow(row, gateway);
    const GatewayChange& change = diff.change;
    Check(change.mac == gateway.m_mac);
    Check(!change.description || HasCell(row, PlanField::Description));
    Check(!change.hostname || HasCell(row, PlanField::Hostname));
    Check(!change.domain || HasCell(row, PlanField::Domain));
    Check(!change.regAddress || HasCell(row, PlanField::RegAddress));
    Check(!change.port || HasCell(row, PlanField::Port));
    const bool addressCells = HasCell(row, PlanField::Ip) || HasCell(row, PlanField::Netmask) ||
                              HasCell(row, PlanField::Gateway) || HasCell(row, PlanField::Dhcp);
    Check(!(change.ip || change.netmask || change.gateway || change.dhcp) || addressCells);
    Check(!(change.autoDns || change.dns1 || change.dns2) || HasCell(row, PlanField::Dns) || addressCells);
    if (!diff.errors.isEmpty()) {
        return;
    }
    if (gateway.m_generation == 0) {
        Check(!change.hostname && !change.domain && !change.regAddress && !change.autoDns && !change.dns1 &&
              !change.dns2 && !change.dhcp.value_or(false));
    }
    (void)DescribeChange(change);
    (void)ChangeAsJson(change);
    if (!change.IsEmpty()) {
        (void)ValidateChange(gateway, change, FieldNames::PlanColumns);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::unique_ptr<GatewayRecord> v1 = V1Gateway();
    static const std::unique_ptr<GatewayRecordV2> dhcp = V2Gateway(true);
    static const std::unique_ptr<GatewayRecordV2> fixed = V2Gateway(false);

    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Plan plan = ReadPlan(bytes);
    if (!plan.error.isEmpty()) {
        Check(plan.rows.empty());
        return 0;
    }
    // Every line break is a CR or an LF; a CR LF counts twice here, which only loosens the bound.
    const qsizetype breaks = bytes.count('\n') + bytes.count('\r');
    Check(static_cast<qsizetype>(plan.rows.size()) <= breaks);
    // A header is found in the text as it was written, in whichever of the two decodings.
    const QString utf8 = QString::fromUtf8(bytes);
    const QString cp1252 = QString::fromStdString(Cp1252ToUtf8(std::string_view(bytes.constData(), size)));
    bool named[PLAN_FIELD_COUNT] = {};
    for (int field = 0; field < PLAN_FIELD_COUNT; ++field) {
        const QString header = PlanFieldHeader(static_cast<PlanField>(field));
        named[field] = utf8.contains(header, Qt::CaseInsensitive) || cp1252.contains(header, Qt::CaseInsensitive);
    }

    int previousLine = 1;
    qsizetype messages = 0;
    std::set<MacAddress> usable;
    for (const PlanRow& row : plan.rows) {
        Check(row.line > previousLine && row.line <= breaks + 1);
        previousLine = row.line;
        messages += row.error.size();
        if (row.mac) {
            Check(ParseMacTextStrict(row.macText.toStdString()) == row.mac);
        }
        for (int field = 0; field < PLAN_FIELD_COUNT; ++field) {
            const std::optional<PlanCell>& cell = row.cells[static_cast<size_t>(field)];
            if (cell) {
                Check(named[field]);
                Check(!cell->text.isEmpty() && cell->text == cell->text.trimmed());
            }
        }
        if (!row.error.isEmpty()) {
            continue;
        }
        Check(row.mac.has_value());
        Check(usable.insert(*row.mac).second);
        CheckDiff(row, *v1);
        CheckDiff(row, *dhcp);
        CheckDiff(row, *fixed);
    }
    // A line number of the file is at most 20 characters with its separator; the rest of a message
    // is a fixed text and at most a cell of the row.
    Check(messages <= 100 * static_cast<qsizetype>(plan.rows.size()) + 2 * static_cast<qsizetype>(size));
    return 0;
}
