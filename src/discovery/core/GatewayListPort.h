#pragma once

#include "discovery/core/DeviceTable.h"

#include <cstdint>
#include <optional>
#include <QString>

namespace quarnel {

// What the search logic asks of the gateway list. The desktop list implements it with its model
// and view; the command-line tool and the tests with simple fakes.
class GatewayListPort
{
public:
    virtual ~GatewayListPort() = default;

    // Removes every row (the table is about to be emptied).
    virtual void ClearRows() = 0;
    // Throws the rows away and refills them from the view's DeviceTable.
    virtual void RebuildList() = 0;
    // GatewayKey of the first selected row; with no selection, of the only row when the list holds
    // exactly one; otherwise none.
    virtual std::optional<GatewayKey> SelectedKey() const = 0;
    // Title of the box around the list ("Gateways", later with the update stamp).
    virtual void SetGroupTitle(const QString& title) = 0;
    // What the user must know about the reception of the current search (replies lost, a receive
    // buffer too small); empty when all is well. Lists that show no such thing ignore it.
    virtual void SetReceiveNotice(const QString& notice) { (void)notice; }
    // Whether the rows are what the chosen adapter hears now; false while it is gone or has no
    // address, so the rows show as greyed. Lists that cannot grey ignore it.
    virtual void SetRowsCurrent(bool current) { (void)current; }

protected:
    GatewayListPort() = default;
    GatewayListPort(const GatewayListPort&) = default;
    GatewayListPort& operator=(const GatewayListPort&) = default;
};

} // namespace quarnel
