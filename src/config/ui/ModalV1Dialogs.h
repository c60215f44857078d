#pragma once

#include "config/core/V1DialogLink.h"
#include "config/core/V1Dialogs.h"

#include <QPointer>
#include <QWidget>

namespace quarnel {

// The real log-in, change-password and key dialogs, run modally over `parent`, each with message
// boxes over itself.
class ModalV1Dialogs final : public V1Dialogs
{
public:
    ModalV1Dialogs(QWidget* parent, const V1DialogLink& link) : m_parent(parent), m_link(link) {}

    std::optional<std::string> LogIn(const std::string& macText) override;
    bool ChangePassword(const std::string& macText) override;
    bool CryptographicKey(const std::string& macText, const std::string& password) override;

private:
    QPointer<QWidget> m_parent;
    V1DialogLink m_link;
};

} // namespace quarnel
