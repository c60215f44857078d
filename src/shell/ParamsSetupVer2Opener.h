#pragma once

#include "config/core/ParamsSetupVer2Environment.h"

#include <functional>
#include <QString>

class QWidget;

namespace quarnel {

class GatewayRecordV2;
class CQuarnelView;

// Runs the v2 parameter dialog for `record` modally, with message boxes over it. True when it
// closed with OK (the caller then searches again).
bool OpenParamsSetupVer2(QWidget* parent, GatewayRecordV2& record, CQuarnelView& view,
                         std::function<void(const QString& address)> openWebAddress);

} // namespace quarnel
