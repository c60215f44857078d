#pragma once

#include "config/core/ParamsSetupVer2Environment.h"

#include <functional>
#include <QString>

class QWidget;

namespace quarnel {

class ComServerVer2;
class CQuarnelView;

// What the view's edit action hands the v2 parameter dialog: a copy of the view's protocol
// object sending from the chosen adapter, the adapter's netmask and gateway ("0.0.0.0" each
// without one), the PC's DNS servers, and the view's active-dialog slot. The prompter and the
// sub-dialogs are left for the caller.
ParamsSetupVer2Environment
ParamsSetupVer2EnvironmentFromView(CQuarnelView& view,
                                   std::function<void(const QString& address)> openWebAddress);

// Runs the v2 parameter dialog for `record` modally, with message boxes over it. True when it
// closed with OK (the caller then searches again).
bool OpenParamsSetupVer2(QWidget* parent, ComServerVer2& record, CQuarnelView& view,
                         std::function<void(const QString& address)> openWebAddress);

} // namespace quarnel
