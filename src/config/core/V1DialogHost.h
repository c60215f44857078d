#pragma once

#include "device/MacAddress.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quarnel {

class CQuarnelView;
class DialogFrameSink;

// What belongs here: what a v1 dialog uses of the main view: sending to the selected gateway, the selected gateway's
// address, and the view's ActiveDialogWindow. A seam so the exchanges run without widgets.
class V1DialogHost
{
public:
    virtual ~V1DialogHost() = default;

    // Sends one v1 frame to the selected row's gateway and arms the no-answer timer. False when
    // the list has no row to address; the host has then told the user so.
    virtual bool SendToSelected(uint16_t command, const std::vector<uint8_t>& payload) = 0;
    // The MAC address of the selected row's gateway, or none.
    virtual std::optional<MacAddress> SelectedMac() const = 0;

    virtual DialogFrameSink* ActiveDialog() const = 0;
    virtual void SetActiveDialog(DialogFrameSink* dialog) = 0;
};

// The host over the real view.
class ViewV1DialogHost final : public V1DialogHost
{
public:
    explicit ViewV1DialogHost(CQuarnelView& view) : m_view(view) {}

    bool SendToSelected(uint16_t command, const std::vector<uint8_t>& payload) override;
    std::optional<MacAddress> SelectedMac() const override;
    DialogFrameSink* ActiveDialog() const override;
    void SetActiveDialog(DialogFrameSink* dialog) override;

private:
    CQuarnelView& m_view;
};

} // namespace quarnel
