#pragma once

#include <cstdio>
#include <functional>
#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace quarnel::test {

// Shows `widget`, lets `fill` type into it, and writes what it looks like to `path` as PNG, with no
// field's text selected. Says on stdout what it wrote.
inline bool SaveScreenshot(QWidget& widget, const QString& path, const std::function<void()>& fill = {})
{
    widget.show();
    if (fill) {
        fill();
    }
    QApplication::processEvents();
    for (QLineEdit* edit : widget.findChildren<QLineEdit*>()) {
        edit->deselect();
    }
    const bool ok = widget.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace quarnel::test
