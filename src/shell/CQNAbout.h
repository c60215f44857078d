#pragma once

#include "shell/BuildDate.h"

#include <QDialog>

class QLabel;

namespace quarnel {

// Product name and version, the copyright line and the revision, which is the build date.
class CQNAbout final : public QDialog
{
public:
    explicit CQNAbout(const BuildDateRecord& buildDate, QWidget* parent = nullptr);

    // "%u-%02u-%02u" of the date; "Ukendt" when the build date could not be read.
    static QString RevisionText(const BuildDateRecord& buildDate);

    QLabel* RevisionLabel() const { return m_revision; }

private:
    QLabel* m_revision = nullptr;
};

} // namespace quarnel
