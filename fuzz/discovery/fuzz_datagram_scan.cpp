// The view's scan of one received datagram over arbitrary bytes. The first input byte picks the
// situation: bit 0 a configuration dialog is registered, bit 1 a row has been selected; the rest
// is the datagram. With a dialog registered the device table must not change.
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/GatewayListPort.h"
#include "support/QuietSeams.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <QCoreApplication>

namespace {

class NoList final : public quarnel::GatewayListPort
{
public:
    void ClearRows() override {}
    void RebuildList() override {}
    std::optional<quarnel::GatewayKey> SelectedKey() const override { return std::nullopt; }
    void SetGroupTitle(const QString&) override {}
};

// An open dialog's subscription: the whole range handed over must be readable.
struct Dialog
{
    void OnFrame(const uint8_t* data, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            sum += data[i];
        }
    }
    size_t sum = 0;
};

struct World
{
    NoList list;
    Dialog dialog;
    quarnel::test::QuietSeams seams;
    quarnel::CQuarnelView view{seams.Seams()};

    World() { view.SetGatewayList(&list); }
};

World* g_world = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static World world;
    g_world = &world;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    quarnel::CQuarnelView& view = g_world->view;
    const bool withDialog = (data[0] & 1) != 0;
    view.SetSelectedMacText((data[0] & 2) != 0 ? QStringLiteral("00:11:22:33:44:55") : QString());
    // An open dialog: its subscription and the hold on the list it takes while open.
    quarnel::FrameSubscription subscription;
    quarnel::FrameSubscription hold;
    if (withDialog) {
        subscription = view.SubscribeGateway(
            {0x00, 0x11, 0x22, 0x33, 0x44, 0x55},
            [](const uint8_t* frame, size_t length) { g_world->dialog.OnFrame(frame, length); });
        hold = view.HoldList();
    }

    const size_t before = view.Devices().size();
    const auto* first = before > 0 ? view.Devices().begin()->second.get() : nullptr;
    view.OnSocketData(data + 1, size - 1);
    if (withDialog &&
        (view.Devices().size() != before || (first && view.Devices().begin()->second.get() != first))) {
        std::abort();
    }
    hold.Reset();
    subscription.Reset();

    // Keep the table from growing without end across inputs.
    if (view.Devices().size() > 4096) {
        view.StartSearch();
    }
    return 0;
}
