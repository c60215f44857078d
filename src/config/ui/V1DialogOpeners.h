#pragma once

#include <QString>

class QWidget;

namespace quarnel {

class CQuarnelView;
struct V1ParameterDialogInput;

// What the view's edit action opens for a first-generation gateway, with message boxes over each
// dialog. The log-in dialog: true when the gateway let the user in. The parameter dialog: true when
// it closed with OK (the caller searches again either way).
bool OpenV1Login(QWidget* parent, CQuarnelView& view, const QString& macText);
bool OpenV1Parameters(QWidget* parent, CQuarnelView& view, const V1ParameterDialogInput& input);

} // namespace quarnel
