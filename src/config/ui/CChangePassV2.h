#pragma once

#include <QDialog>
#include <string>

class QLineEdit;

namespace quarnel {

class Prompter;

// Asks for a new gateway password twice. OK closes only when both fields agree once trailing white
// space is removed and every character has a Windows-1252 form; otherwise it says so, empties
// both and starts over in the first field. Two
// empty fields remove the password and reset the key, so OK then asks first (No by default).
class CChangePassV2 final : public QDialog
{
public:
    explicit CChangePassV2(Prompter& prompter, QWidget* parent = nullptr);
    ~CChangePassV2() override;

    // The new password (Windows-1252 bytes, trailing white space removed) once OK closed the
    // dialog; the dialog forgets it.
    std::string TakePassword();
    QLineEdit* PasswordEdit() const { return m_password; }
    QLineEdit* ConfirmationEdit() const { return m_confirmation; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool ConfirmRemoval();

    Prompter& m_prompter;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirmation = nullptr;
    std::string m_accepted;
};

} // namespace quarnel
