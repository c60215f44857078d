#pragma once

#include "device/MacAddress.h"

#include <array>
#include <optional>
#include <QByteArray>
#include <QString>
#include <vector>

namespace quarnel {

// The columns of a plan that say what a gateway should be. A plan is the gateway list as
// `quarnel-cli scan --format csv` writes it, edited, so its columns have the headers of
// ColumnHeader (discovery/core/GatewayColumns.h); the row's key is the list's MAC address column.
// The list's own columns that cannot be set (type, ID number, software, revision, uptime,
// encryption) and any column not named here are read past. The last five are not in the list; an
// installer adds them where wanted.
enum class PlanField
{
    Description,
    Ip,
    Netmask,
    Gateway,
    Port,
    Hostname,
    Domain,
    RegAddress,
    Dhcp, // ja or nej
    Dns,  // auto, or one or two server addresses
};
inline constexpr int PLAN_FIELD_COUNT = 10;

// The header of a field's column, as the list and its reports write it.
QString PlanFieldHeader(PlanField field);

struct PlanCell
{
    QString text;         // trimmed, the exporter's leading ' taken away
    bool defused = false; // a leading ' was taken away (the gateway's text may have had it)
};

struct PlanRow
{
    int line = 0; // the row's first line in the file, from 1
    QString macText;
    std::optional<MacAddress> mac;
    // Per PlanField: empty where the plan has no such column or the cell is empty (keep).
    std::array<std::optional<PlanCell>, PLAN_FIELD_COUNT> cells;
    QString error; // why the row cannot be used; its cells are then not looked at

    const std::optional<PlanCell>& Cell(PlanField field) const { return cells[static_cast<size_t>(field)]; }
};

struct Plan
{
    std::vector<PlanRow> rows; // blank lines left out
    QString error;             // the plan as a whole cannot be used: no rows are given
};

// Reads a plan file: UTF-8 with or without a byte order mark (a file that is not UTF-8 is read
// as Windows-1252, as a spreadsheet's plain CSV save writes it), the separator , ; or tab as
// the header line uses it, cells quoted with doubled quotes inside, CR LF or LF line ends.
Plan ReadPlan(const QByteArray& bytes);


} // namespace quarnel
