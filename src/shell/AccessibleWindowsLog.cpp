/*
 * Writes a text snapshot of each visible top-level window's accessibility tree to the file named
 * by QUARNEL_ACCESSIBLE_LOG, every 500 ms. Each line holds window title, role, name and value
 * separated by tabs, with "focused" added for the focused element. Describe walks the tree depth
 * first, within a line budget per window; a table view is listed from its model instead of its
 * accessible children. QSaveFile replaces the file whole.
 */
#include "shell/AccessibleWindowsLog.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QMetaEnum>
#include <QSaveFile>
#include <QTableView>
#include <QWidget>

namespace quarnel {
namespace {

QString OneLine(QString text)
{
    // Tabs separate the fields and line breaks separate the lines, so both become spaces.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QString Line(const QString& window, const char* role, const QString& name, const QString& value)
{
    return QStringLiteral("%1\t%2\t%3\t%4")
        .arg(OneLine(window), QString::fromLatin1(role), OneLine(name), OneLine(value));
}

// A table's cells, row by row in the order shown, each named by its column's header. They are
// read from the view's model: the accessible table keeps its cells from before a model reset
// until a screen reader has asked for them, so a log taken without one would miss a new list.
void DescribeCells(const QTableView& view, const QString& window, int maxLines, QStringList& lines)
{
    const QAbstractItemModel* model = view.model();
    const QHeaderView* header = view.horizontalHeader();
    if (model == nullptr || header == nullptr) {
        return;
    }
    QList<int> columns;
    // Columns go in the order shown, with hidden ones left out. The header lines are not counted
    // against maxLines.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column)) {
            columns << column;
        }
    }
    for (const int column : columns) {
        lines << Line(window, "ColumnHeader", model->headerData(column, Qt::Horizontal).toString(), {});
    }
    // The limit is checked before each row, so the last row may carry the list past maxLines by up
    // to one row of cells.
    for (int row = 0; row < model->rowCount() && lines.size() < maxLines; ++row) {
        if (view.isRowHidden(row)) {
            continue;
        }
        for (const int column : columns) {
            lines << Line(window, "Cell", model->headerData(column, Qt::Horizontal).toString(),
                          model->index(row, column).data().toString());
        }
    }
}

void Describe(QAccessibleInterface* element, const QString& window, int maxLines, QStringList& lines)
{
    // An invisible element is skipped along with everything under it.
    if (element == nullptr || !element->isValid() || lines.size() >= maxLines || element->state().invisible) {
        return;
    }
    static const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    // The role's enum name, or "?" when the value has none.
    const char* role = roles.valueToKey(element->role());
    QString line = Line(window, role != nullptr ? role : "?", element->text(QAccessible::Name),
                        element->text(QAccessible::Value));
    if (element->state().focused) {
        line += QStringLiteral("\tfocused");
    }
    lines << line;
    // A table's cells come from DescribeCells, so its accessible children are not walked.
    if (const auto* table = qobject_cast<const QTableView*>(element->object())) {
        DescribeCells(*table, window, maxLines, lines);
        return;
    }
    const int children = element->childCount();
    for (int i = 0; i < children && lines.size() < maxLines; ++i) {
        Describe(element->child(i), window, maxLines, lines);
    }
}

} // namespace

QStringList DescribeVisibleWindows(int maxPerWindow)
{
    QStringList lines;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) {
            continue;
        }
        // Each window gets its own list and so its own maxPerWindow budget.
        QStringList windowLines;
        Describe(QAccessible::queryAccessibleInterface(window), window->windowTitle(), maxPerWindow,
                 windowLines);
        lines << windowLines;
    }
    return lines;
}

AccessibleWindowsLog::AccessibleWindowsLog(QString path, int intervalMs, QObject* parent)
    : QObject(parent), m_path(std::move(path))
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &AccessibleWindowsLog::WriteNow);
    // The first snapshot is written one interval after construction.
    m_timer.start();
}

AccessibleWindowsLog* AccessibleWindowsLog::FromEnvironment(QObject* parent)
{
    // Unset or empty means no log, and nullptr is returned.
    const QString path = qEnvironmentVariable("QUARNEL_ACCESSIBLE_LOG");
    if (path.isEmpty()) {
        return nullptr;
    }
    constexpr int INTERVAL_MS = 500;
    return new AccessibleWindowsLog(path, INTERVAL_MS, parent);
}

void AccessibleWindowsLog::WriteNow()
{
    // If the file cannot be opened, this tick writes nothing, and the next timeout tries again.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    file.write(DescribeVisibleWindows().join(QLatin1Char('\n')).toUtf8());
    file.write("\n");
    // Only commit replaces the old file, so a reader sees a whole snapshot.
    file.commit();
}

} // namespace quarnel
