#pragma once

#include <QDialog>
#include <string>

class QLineEdit;

namespace quarnel {

class Prompter;

// Asks for the access code of a gateway that reports a password. OK takes the text as it stands,
// unless a character has no Windows-1252 form; whether it is right is for the caller to find out.
class CEnterAccessCodeV2 final : public QDialog
{
public:
    explicit CEnterAccessCodeV2(Prompter& prompter, QWidget* parent = nullptr);
    ~CEnterAccessCodeV2() override;

    // The code typed (Windows-1252 bytes), once OK closed the dialog; the dialog forgets it.
    std::string TakeAccessCode();
    QLineEdit* CodeEdit() const { return m_code; }

    void accept() override;

private:
    Prompter& m_prompter;
    QLineEdit* m_code = nullptr;
    std::string m_accepted;
};

} // namespace quarnel
