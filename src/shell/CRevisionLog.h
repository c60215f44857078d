#pragma once

#include <QDialog>

class QPushButton;
class QTextEdit;

namespace quarnel {

// The dated list of changes to the program and the gateway firmware, dates in bold, in a
// read-only text field that fills the resizable dialog above a centred OK button.
class CRevisionLog final : public QDialog
{
public:
    explicit CRevisionLog(QWidget* parent = nullptr);

    QTextEdit* TextField() const { return m_text; }
    QPushButton* OkButton() const { return m_ok; }

private:
    QTextEdit* m_text = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace quarnel
