#include "shell/AccessibleWindowsLog.h"

#include <QAccessible>
#include <QApplication>
#include <QMetaEnum>
#include <QSaveFile>
#include <QWidget>

namespace quarnel {
namespace {

QString OneLine(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

void Describe(QAccessibleInterface* element, const QString& window, int maxLines, QStringList& lines)
{
    if (element == nullptr || !element->isValid() || lines.size() >= maxLines || element->state().invisible) {
        return;
    }
    static const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    const char* role = roles.valueToKey(element->role());
    QString line =
        QStringLiteral("%1\t%2\t%3\t%4")
            .arg(OneLine(window), QString::fromLatin1(role != nullptr ? role : "?"),
                 OneLine(element->text(QAccessible::Name)), OneLine(element->text(QAccessible::Value)));
    if (element->state().focused) {
        line += QStringLiteral("\tfocused");
    }
    lines << line;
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
    m_timer.start();
}

AccessibleWindowsLog* AccessibleWindowsLog::FromEnvironment(QObject* parent)
{
    const QString path = qEnvironmentVariable("QUARNEL_ACCESSIBLE_LOG");
    if (path.isEmpty()) {
        return nullptr;
    }
    constexpr int INTERVAL_MS = 500;
    return new AccessibleWindowsLog(path, INTERVAL_MS, parent);
}

void AccessibleWindowsLog::WriteNow()
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    file.write(DescribeVisibleWindows().join(QLatin1Char('\n')).toUtf8());
    file.write("\n");
    file.commit();
}

} // namespace quarnel
