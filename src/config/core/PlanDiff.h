#pragma once

#include "config/core/GatewayChange.h"
#include "report/PlanReader.h"

#include <QString>
#include <QStringList>

namespace quarnel {

class GatewayRecord;

struct PlanDiff
{
    GatewayChange change; // only what differs from what the gateway reports now
    QStringList errors;   // the row cannot be sent as it stands
};

// What a plan row asks of the gateway beyond what it already is. A cell equal to what the gateway
// reports, or empty, changes nothing: an exported plan applied unedited sends nothing, and the
// address a DHCP gateway holds now, as the export shows it, does not make the address fixed. An
// address that differs makes it fixed with the row's IP adresse, Netmaske and Gateway (an empty
// one of them: the gateway's current value). The DHCP and DNS columns say the address and DNS
// modes outright; on a v1 gateway, which has neither, only "DHCP nej" and empty cells pass.
PlanDiff DiffPlanRow(const PlanRow& row, const GatewayRecord& current);


} // namespace quarnel
