/*
 * Runs the password change dialog of a v1 gateway: three secret fields, OK and Cancel, and a
 * PasswordDlgLogic created last with this dialog as its form. OK goes to the logic, which reads
 * the three texts through ReadPasswords, can empty the new pair through ClearNewPasswords, and
 * closes the dialog through Finish. The constructor registers the logic with the base dialog
 * through SetLogic, and the destructor withdraws it before the fields are emptied.
 */
#include "config/ui/CPasswordDlg.h"

#include "config/core/PasswordDlgLogic.h"
#include "config/ui/DialogWidgets.h"
#include "config/ui/V1Widgets.h"
#include "texts/V1Texts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quarnel {

CPasswordDlg::CPasswordDlg(V1DialogEnvironment environment, const std::string& macText, QWidget* parent)
    : CComServerDialog(parent)
{
    setObjectName(QStringLiteral("passwordDlg"));
    setWindowTitle(QString::fromUtf8(v1texts::kChangeCaption));

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const auto addField = [&](const char* labelText, const char* name) {
        QLabel* label = Caption(labelText, this);
        QLineEdit* edit = LabelledEdit(name, label, this);
        MakeSecretField(edit);
        // More than a password field holds, so that a password too long is refused, not cut.
        edit->setMaxLength(FIELD_LIMIT);
        form->addRow(label, edit);
        return edit;
    };
    m_current = addField(v1texts::kCurrentLabel, "currentPassword");
    m_new = addField(v1texts::kNewLabel, "newPassword");
    m_confirmation = addField(v1texts::kConfirmLabel, "confirmPassword");
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = Button(v1texts::kOkButton, "ok", this);
    QPushButton* cancel = Button(v1texts::kCancelButton, "cancel", this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &CPasswordDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CPasswordDlg::reject);
    layout->addWidget(buttons);
    SetEnterButton(this, ok);

    // At least 56 average characters wide, whatever the labels need.
    setMinimumWidth(fontMetrics().averageCharWidth() * 56);
    adjustSize();
    m_current->setFocus();

    // The logic is made after every field exists, as it takes this dialog as its form.
    m_logic = std::make_unique<PasswordDlgLogic>(environment.link, PrompterFor(environment.prompter), *this,
                                                 macText);
    SetLogic(m_logic.get());
}

CPasswordDlg::~CPasswordDlg()
{
    // Withdrawn first: m_logic is destroyed only after this body ends, and the base dialog must no
    // longer reach it.
    SetLogic(nullptr);
    m_current->clear();
    m_new->clear();
    m_confirmation->clear();
}

void CPasswordDlg::accept()
{
    // QDialog::accept is not called; the dialog closes only when the logic calls Finish.
    m_logic->OnOk();
}

PasswordDlgForm::Passwords CPasswordDlg::ReadPasswords() const
{
    return {SecretText(m_current), SecretText(m_new), SecretText(m_confirmation)};
}

void CPasswordDlg::ClearNewPasswords()
{
    // The current password is kept; focus moves to the new one so both new fields can be typed
    // again.
    m_new->clear();
    m_confirmation->clear();
    m_new->setFocus();
}

} // namespace quarnel
