#pragma once

#include <functional>
#include <QString>

class QWidget;

namespace quarnel {

class ComServerVer2;
class CQuarnelView;

// Opens the v2 parameter dialog for `record` the way the view's edit action does: the dialog
// gets a copy of the view's protocol object sending from the chosen adapter, the adapter's
// netmask and gateway ("0.0.0.0" each without one), the PC's DNS servers, and registers itself
// as the view's active dialog while it runs. True when it closed with OK (the caller then
// searches again).
bool OpenParamsSetupVer2(QWidget* parent, ComServerVer2& record, CQuarnelView& view,
                         std::function<void(const QString& address)> openWebAddress);

} // namespace quarnel
