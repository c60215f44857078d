/*
 * Builds a password prompt with a wrapped help text, a masked password field beside its caption,
 * and OK and Cancel buttons. The dialog then hands itself to a SendPasswordLogic, which decides
 * what OK does. OK is routed through the overridden accept to that logic instead of closing the
 * dialog. The logic reads the field through ReadPassword and can empty it through ClearPassword.
 * The password the caller finally gets comes from the logic via TakePassword, not from the field.
 */
#include "config/ui/CSendPassword.h"

#include "config/core/SendPasswordLogic.h"
#include "config/core/V1Texts.h"
#include "config/ui/DialogWidgets.h"
#include "config/ui/V1Widgets.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quarnel {

CSendPassword::CSendPassword(V1DialogEnvironment environment, const std::string& macText, QWidget* parent)
    : CComServerDialog(parent)
{
    setObjectName(QStringLiteral("sendPassword"));
    setWindowTitle(QString::fromUtf8(v1texts::kLoginCaption));

    auto* layout = new QVBoxLayout(this);
    auto* help = WrappedText(v1texts::kLoginHelp, this);
    help->setObjectName(QStringLiteral("help"));
    layout->addWidget(help);
    auto* row = new QHBoxLayout;
    QLabel* label = Caption(v1texts::kLoginLabel, this);
    m_password = LabelledEdit("password", label, this);
    MakeSecretField(m_password);
    row->addWidget(label);
    row->addWidget(m_password, 1);
    layout->addLayout(row);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = Button(v1texts::kOkButton, "ok", this);
    QPushButton* cancel = Button(v1texts::kCancelButton, "cancel", this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    // accept is overridden below, so this click reaches the logic's OnOk rather than
    // QDialog::accept.
    connect(ok, &QPushButton::clicked, this, &CSendPassword::accept);
    connect(cancel, &QPushButton::clicked, this, &CSendPassword::reject);
    layout->addWidget(buttons);
    // Called only after both buttons exist, so OK is the only Enter target and Cancel loses any
    // auto-default.
    SetEnterButton(this, ok);

    // Aims for about 64 average characters of width so the help text wraps at a readable line
    // length.
    SizeForWrappedText(this, fontMetrics().averageCharWidth() * 64);
    m_password->setFocus();

    // Made last, once m_password exists, because the logic receives this dialog and reads the
    // field through it.
    m_logic = std::make_unique<SendPasswordLogic>(*environment.host, PrompterFor(environment.prompter), *this,
                                                  macText);
    SetLogic(m_logic.get());
}

CSendPassword::~CSendPassword()
{
    // The base class is destroyed after m_logic, so its pointer to the logic is cleared before the
    // logic goes.
    SetLogic(nullptr);
    // Empties the masked field's text when the dialog closes.
    m_password->clear();
}

std::string CSendPassword::TakePassword()
{
    return m_logic->TakePassword();
}

void CSendPassword::accept()
{
    // Does not close the dialog itself; closing, if any, is left to the logic.
    m_logic->OnOk();
}

std::optional<std::string> CSendPassword::ReadPassword() const
{
    // None when a character has no Windows-1252 form, so the caller can refuse such a password.
    return SecretText(m_password);
}

void CSendPassword::ClearPassword()
{
    m_password->clear();
    m_password->setFocus();
}

} // namespace quarnel
