#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace quarnel {

// What a screen reader is told about the program's visible windows: one line per element, as
// "window title<TAB>role<TAB>name<TAB>value", with "<TAB>focused" after the element that has the
// keyboard focus; windows in the application's order, elements depth first. A password field's
// value is shown masked, as Qt tells it to a screen reader. A table's cells follow it row by row,
// as "Cell<TAB>column header<TAB>text".
// Invisible elements and their children are left out; a window's lines stop at `maxPerWindow`.
QStringList DescribeVisibleWindows(int maxPerWindow = 4000);

// Rewrites `path` with DescribeVisibleWindows every `intervalMs`, whole (through a temporary
// file), so that a script can read what the user sees from outside the program: the Windows
// build is tried under wine, where no screen reader of our own can be run. Started only when the
// environment asks for it (QUARNEL_ACCESSIBLE_LOG); the log holds what the windows show, field
// contents included, so it is never written otherwise.
class AccessibleWindowsLog final : public QObject
{
public:
    AccessibleWindowsLog(QString path, int intervalMs, QObject* parent = nullptr);

    // A log when QUARNEL_ACCESSIBLE_LOG names a file, else none.
    static AccessibleWindowsLog* FromEnvironment(QObject* parent);

    void WriteNow();

private:
    QString m_path;
    QTimer m_timer;
};

} // namespace quarnel
