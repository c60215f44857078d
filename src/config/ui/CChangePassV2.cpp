/*
 * Shows a dialog with two masked fields for a new password and keeps the accepted result in
 * m_accepted until TakePassword hands it over. Pressing OK runs accept, which checks both texts
 * with CheckNewPassword. If that yields an empty password with no problem, accept asks for
 * confirmation (No by default) before closing. If it reports a problem, the prompter shows it,
 * both fields are emptied and the dialog stays open. The destructor wipes whatever was accepted
 * but never taken.
 */
#include "config/ui/CChangePassV2.h"

#include "config/core/FieldRules.h"
#include "config/core/SecretRules.h"
#include "config/ui/DialogWidgets.h"
#include "config/ui/V1Widgets.h"
#include "discovery/core/Prompter.h"
#include "protocol/SecretWipe.h"
#include "texts/ParamsVer2Texts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quarnel {

CChangePassV2::CChangePassV2(Prompter& prompter, QWidget* parent) : QDialog(parent), m_prompter(prompter)
{
    setWindowTitle(QString::fromUtf8(texts::kChangePassCaption));
    setObjectName(QStringLiteral("changePassword"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WrappedText(texts::kChangePassIntro, this));

    auto* form = new QFormLayout;
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("newPassword"));
    m_password->setAccessibleName(QStringLiteral("Ny adgangskode"));
    m_confirmation = new QLineEdit(this);
    m_confirmation->setObjectName(QStringLiteral("confirmPassword"));
    m_confirmation->setAccessibleName(QStringLiteral("Bekræft ny adgangskode"));
    MakeSecretField(m_password);
    MakeSecretField(m_confirmation);
    form->addRow(QString::fromUtf8(texts::kNewPasswordLabel), m_password);
    form->addRow(QString::fromUtf8(texts::kConfirmPasswordLabel), m_confirmation);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CChangePassV2::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CChangePassV2::reject);
    layout->addWidget(buttons);
    SetEnterButton(this, ok);

    // The width is 72 average character widths; for example, with 7-pixel characters the wrapped
    // text is laid out for about 504 pixels.
    SizeForWrappedText(this, fontMetrics().averageCharWidth() * 72);
}

CChangePassV2::~CChangePassV2()
{
    SecretWipe(m_accepted);
}

// Focus is set after the base show, so the first field has the keyboard each time the dialog
// appears.
void CChangePassV2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_password->setFocus();
}

void CChangePassV2::accept()
{
    NewPasswordCheck check =
        CheckNewPassword(SecretText(m_password), SecretText(m_confirmation), GatewayKind::V2);
    // An empty result with no problem means the password will be removed. If the user declines,
    // accept returns before the fields are cleared, leaving what was typed in place and focusing
    // the first field.
    if (!check.problem && check.password.empty() && !ConfirmRemoval()) {
        m_password->setFocus();
        return;
    }
    if (check.problem) {
        m_prompter.Show(PasswordProblemMessage(*check.problem));
    }
    // Both fields are emptied on every path that gets this far, whether the check failed or
    // succeeded.
    m_password->clear();
    m_confirmation->clear();
    if (check.problem) {
        m_password->setFocus();
        return;
    }
    // An earlier accepted value is wiped before it is overwritten, so it is not dropped without
    // wiping.
    SecretWipe(m_accepted);
    m_accepted = std::move(check.password);
    QDialog::accept();
}

bool CChangePassV2::ConfirmRemoval()
{
    PromptMessage question;
    question.text = QString::fromUtf8(texts::kRemovePassword);
    question.caption = QString::fromUtf8(texts::kRemovePasswordCaption);
    question.icon = PromptIcon::Warning;
    question.buttons = PromptButtons::YesNo;
    question.defaultAnswer = PromptAnswer::No;
    // Only an explicit Yes counts; any other answer keeps the password.
    return m_prompter.Show(question) == PromptAnswer::Yes;
}

std::string CChangePassV2::TakePassword()
{
    // A moved-from string has a valid but unspecified state. The clear makes m_accepted surely
    // empty, so a second call returns an empty string.
    std::string password = std::move(m_accepted);
    m_accepted.clear();
    return password;
}

} // namespace quarnel
