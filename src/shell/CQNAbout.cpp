#include "shell/CQNAbout.h"

#include "discovery/ui/DialogUnits.h"
#include "discovery/ui/QuarnelIcons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quarnel {

QString CQNAbout::RevisionText(const BuildDateRecord& buildDate)
{
    // Any field left at -1 by ParseBuildDate makes the whole revision unknown.
    if (buildDate.year < 0 || buildDate.month < 0 || buildDate.day < 0) {
        return QStringLiteral("Ukendt");
    }
    // Month and day are padded to two digits: 2020, 6, 3 gives "2020-06-03".
    return QStringLiteral("%1-%2-%3")
        .arg(buildDate.year)
        .arg(buildDate.month, 2, 10, QLatin1Char('0'))
        .arg(buildDate.day, 2, 10, QLatin1Char('0'));
}

// These flags give the dialog a title bar, a system menu and a close button only; m_revision is
// created before the body so the layout code can use it.
CQNAbout::CQNAbout(const BuildDateRecord& buildDate, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_revision(new QLabel(RevisionText(buildDate), this))
{
    setWindowTitle(QStringLiteral("Om Quarnel"));
    const DialogUnits units(font());

    auto* icon = new QLabel(this);
    icon->setPixmap(ApplicationIcon().pixmap(32, 32));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    icon->setAccessibleName(QStringLiteral("Quarnel"));

    auto* product = new QLabel(QStringLiteral("Quarnel Version 1.0"), this);
    auto* revisionCaption = new QLabel(QStringLiteral("Revision: "), this);
    const QString holder = QStringLiteral("Quarnel-udviklerne");
    // The year appears only when it is positive; otherwise the line names the holder alone.
    auto* copyright =
        new QLabel(buildDate.year > 0 ? QStringLiteral("Copyright © %1 %2").arg(buildDate.year).arg(holder)
                                      : QStringLiteral("Copyright © %1").arg(holder),
                   this);
    for (QLabel* label : {product, m_revision, copyright}) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // The caption is paired with the revision label as its buddy; the label's accessible name, set
    // below, tells a screen reader what it holds.
    revisionCaption->setBuddy(m_revision);
    m_revision->setAccessibleName(QStringLiteral("Revision"));

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QGridLayout;
    texts->setHorizontalSpacing(units.X(6));
    texts->setVerticalSpacing(units.Y(7));
    texts->addWidget(product, 0, 0, 1, 2);
    texts->addWidget(revisionCaption, 1, 0);
    texts->addWidget(m_revision, 1, 1);
    texts->addWidget(copyright, 2, 0, 1, 2);
    texts->setColumnStretch(1, 1);

    auto* top = new QHBoxLayout;
    top->setSpacing(units.X(14));
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(units.X(11), units.Y(14), units.X(11), units.Y(7));
    layout->setSpacing(units.Y(10));
    layout->addLayout(top);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    ok->setMinimumWidth(units.X(50));

    setMinimumWidth(units.X(207));
    // The layout fixes the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ok->setFocus();
}

} // namespace quarnel
