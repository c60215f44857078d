// The view's scan of one received datagram over arbitrary bytes. The first input byte picks the
// situation: bit 0 a configuration dialog is registered, bit 1 a row has been selected; the rest
// is the datagram. With a dialog registered the device table must not change.
#include "discovery/core/CQuarnelView.h"
#include "support/QuietSeams.h"
#include "discovery/core/DialogFrameSink.h"
#include "discovery/core/GatewayListPort.h"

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
    std::optional<uint32_t> SelectedKey() const override { return std::nullopt; }
    void SetGroupTitle(const QString&) override {}
};

class Dialog final : public QObject, public quarnel::DialogFrameSink
{
public:
    void OnV2Frame(const uint8_t* data, size_t count) override
    {
        // The whole range handed over must be readable.
        for (size_t i = 0; i < count; ++i) {
            sum += data[i];
        }
    }
    void OnV1Frame(const QByteArray& frame) override { sum += static_cast<size_t>(frame.size()); }
    QObject* FrameSinkContext() override { return this; }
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
    view.SetActiveDialogWindow(withDialog ? &g_world->dialog : nullptr);

    const size_t before = view.Devices().size();
    const auto* first = before > 0 ? view.Devices().begin()->second.get() : nullptr;
    view.OnSocketData(data + 1, size - 1);
    if (withDialog &&
        (view.Devices().size() != before || (first && view.Devices().begin()->second.get() != first))) {
        std::abort();
    }
    QCoreApplication::processEvents(); // the queued v1 hand-overs
    view.SetActiveDialogWindow(nullptr);

    // Keep the table from growing without end across inputs.
    if (view.Devices().size() > 4096) {
        view.StartSearch();
    }
    return 0;
}
