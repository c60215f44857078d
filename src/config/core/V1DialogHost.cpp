/*
 * Forwards each host call to the main view: sending to the selected gateway, reading its MAC
 * address, and getting or setting the view's active dialog.
 */
#include "config/core/V1DialogHost.h"

#include "discovery/core/CQuarnelView.h"

namespace quarnel {

bool ViewV1DialogHost::SendToSelected(uint16_t command, const std::vector<uint8_t>& payload)
{
    return m_view.SendV1Message(command, payload.data(), static_cast<uint16_t>(payload.size()), false, true);
}

std::optional<MacAddress> ViewV1DialogHost::SelectedMac() const
{
    const GatewayRecord* record = m_view.SelectedDevice();
    // With no selected row there is no record, so the answer is none.
    if (record == nullptr) {
        return std::nullopt;
    }
    return record->m_mac;
}

DialogFrameSink* ViewV1DialogHost::ActiveDialog() const
{
    return m_view.ActiveDialogWindow();
}

void ViewV1DialogHost::SetActiveDialog(DialogFrameSink* dialog)
{
    m_view.SetActiveDialogWindow(dialog);
}

} // namespace quarnel
