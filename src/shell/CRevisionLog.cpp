/*
 * Builds the revision log dialog. The text from BuildRevisionLogText goes into a read-only,
 * unwrapped field, and a cursor then makes its date ranges bold. A centred OK button accepts the
 * dialog, and all sizes come from DialogUnits scaled to the dialog's font.
 */
#include "shell/CRevisionLog.h"

#include "device/WireText.h"
#include "discovery/ui/DialogUnits.h"
#include "shell/RevisionLogText.h"

#include <algorithm>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace quarnel {

CRevisionLog::CRevisionLog(QWidget* parent)
    : QDialog(parent), m_text(new QTextEdit(this)), m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QStringLiteral("Revisionslog"));
    setSizeGripEnabled(true);

    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setLineWrapMode(QTextEdit::NoWrap);
    // Tab moves focus on to the OK button instead of staying in the field.
    m_text->setTabChangesFocus(true);
    m_text->setAccessibleName(QStringLiteral("Revisionslog"));

    const RevisionLogContent content = BuildRevisionLogText();
    m_text->setPlainText(UnixLineBreaks(content.text));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCursor cursor(m_text->document());
    // The ranges are counted in the CR LF text, but the field holds single line breaks, so each
    // end goes through DocumentPosition: a start of 36 with two CR LF pairs before it becomes 34.
    for (const auto& [start, end] : content.boldRanges) {
        cursor.setPosition(DocumentPosition(content.text, start));
        cursor.setPosition(DocumentPosition(content.text, end), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(bold);
    }
    m_text->moveCursor(QTextCursor::Start);

    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    // One margin on the left, on the right, between field and button and below the button.
    const DialogUnits units(font());
    const int margin = units.X(6);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(margin);
    layout->addWidget(m_text, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    // The height is at least the button's own size hint, so a large font cannot clip the label.
    m_ok->setFixedSize(units.X(50), std::max(units.Y(14), m_ok->sizeHint().height()));
    buttonRow->addWidget(m_ok);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);

    resize(units.X(375), units.Y(269));
    // With focus on OK, Enter or Space closes the dialog at once.
    m_ok->setFocus();
}

} // namespace quarnel
