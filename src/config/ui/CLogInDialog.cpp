/*
 * Builds the v1 log-in dialog: one masked password field with OK and cancel. OK goes to a
 * LogInLogic, which reads the field through ReadPassword, empties it through ClearPassword and
 * ends the dialog through Finish. The logic keeps the accepted password, and TakePassword only
 * forwards to it. The logic is created after the widgets because it keeps this dialog as its form.
 * The destructor unregisters the logic and empties the field.
 */
#include "config/ui/CLogInDialog.h"

#include "config/core/LogInLogic.h"
#include "config/ui/DialogWidgets.h"
#include "config/ui/V1Widgets.h"
#include "texts/V1Texts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quarnel {

CLogInDialog::CLogInDialog(V1DialogEnvironment environment, const std::string& macText, QWidget* parent)
    : CComServerDialog(parent)
{
    setObjectName(QStringLiteral("logIn"));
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
    // OK calls the overridden accept, which does not close the dialog; the logic closes it through
    // Finish.
    connect(ok, &QPushButton::clicked, this, &CLogInDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CLogInDialog::reject);
    layout->addWidget(buttons);
    SetEnterButton(this, ok);

    SizeForWrappedText(this, fontMetrics().averageCharWidth() * 64);
    m_password->setFocus();

    m_logic =
        std::make_unique<LogInLogic>(environment.link, PrompterFor(environment.prompter), *this, macText);
    SetLogic(m_logic.get());
}

CLogInDialog::~CLogInDialog()
{
    // The logic is unregistered before m_logic is destroyed, so the base cannot reach it during
    // teardown.
    SetLogic(nullptr);
    m_password->clear();
}

std::string CLogInDialog::TakePassword()
{
    // The password is held by the logic, not by this dialog, so it is returned exactly as the
    // logic gives it.
    return m_logic->TakePassword();
}

void CLogInDialog::accept()
{
    m_logic->OnOk();
}

std::optional<std::string> CLogInDialog::ReadPassword() const
{
    return SecretText(m_password);
}

void CLogInDialog::ClearPassword()
{
    // The field is emptied first and then refocused, so the user can type a new attempt at once.
    m_password->clear();
    m_password->setFocus();
}

} // namespace quarnel
