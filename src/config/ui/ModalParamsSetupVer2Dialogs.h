#pragma once

#include "config/core/ParamsSetupVer2Dialogs.h"

#include <QPointer>
#include <QWidget>

namespace quarnel {

class Prompter;

// The real sub-dialogs, run modally over the parameter dialog.
class ModalParamsSetupVer2Dialogs final : public ParamsSetupVer2Dialogs
{
public:
    ModalParamsSetupVer2Dialogs(QWidget* parent, Prompter& prompter) : m_parent(parent), m_prompter(prompter)
    {}

    std::optional<std::string> EnterAccessCode() override;
    std::optional<std::string> ChangePassword() override;

private:
    QPointer<QWidget> m_parent;
    Prompter& m_prompter;
};

} // namespace quarnel
