/*
 * Asks for a gateway access code in one masked field. On OK, accept checks the text with
 * SecretProblem as a V2 password. If there is a problem, the prompter shows it, the field is
 * emptied and refocused, and the dialog stays open. Otherwise the code is moved into m_accepted,
 * the field is emptied and the dialog closes. TakeAccessCode hands the code over once, and the
 * destructor wipes any code that was never taken.
 */
#include "config/ui/CEnterAccessCodeV2.h"

#include "config/core/FieldRules.h"
#include "config/core/SecretRules.h"
#include "config/ui/DialogWidgets.h"
#include "config/ui/V1Widgets.h"
#include "protocol/SecretWipe.h"
#include "texts/ParamsVer2Texts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quarnel {

CEnterAccessCodeV2::CEnterAccessCodeV2(Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter)
{
    setWindowTitle(QString::fromUtf8(texts::kAccessCodeCaption));
    setObjectName(QStringLiteral("enterAccessCode"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WrappedText(texts::kAccessCodeIntro, this));
    layout->addWidget(WrappedText(texts::kAccessCodeForgotten, this));

    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QString::fromUtf8(texts::kAccessCodeLabel), this);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("accessCode"));
    MakeSecretField(m_code);
    // Setting the buddy sends the label's shortcut to the code field.
    label->setBuddy(m_code);
    m_code->setAccessibleName(QStringLiteral("Adgangskode"));
    row->addWidget(label);
    row->addWidget(m_code, 1);
    layout->addLayout(row);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annuller"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEnterAccessCodeV2::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEnterAccessCodeV2::reject);
    layout->addWidget(buttons);
    SetEnterButton(this, ok);

    SizeForWrappedText(this, fontMetrics().averageCharWidth() * 72);
    m_code->setFocus();
}

CEnterAccessCodeV2::~CEnterAccessCodeV2()
{
    SecretWipe(m_accepted);
}

void CEnterAccessCodeV2::accept()
{
    std::optional<std::string> code = SecretText(m_code);
    // The check treats the field as a password of a V2 gateway.
    if (const std::optional<FieldProblem> problem =
            SecretProblem(code, InputField::Password, GatewayKind::V2)) {
        m_prompter.Show(PasswordProblemMessage(*problem));
        m_code->clear();
        m_code->setFocus();
        return;
    }
    // Any earlier code is wiped before being overwritten, so it is not dropped without wiping.
    SecretWipe(m_accepted);
    m_accepted = std::move(*code);
    // The field is emptied after the move, so the widget no longer holds the typed code once the
    // dialog closes.
    m_code->clear();
    QDialog::accept();
}

std::string CEnterAccessCodeV2::TakeAccessCode()
{
    // Clearing after the move makes m_accepted surely empty, so a second call returns an empty
    // string.
    std::string code = std::move(m_accepted);
    m_accepted.clear();
    return code;
}

} // namespace quarnel
