#pragma once

#include <QIcon>

namespace quarnel {

// The program's pictures, drawn in code so they stay sharp at every size and need no image
// files. Toolbar and window icons prefer the desktop's icon theme and fall back on these.
QIcon GlobeIcon();
QIcon GlobeWarningIcon(); // the globe with a warning triangle in its lower right corner
QIcon SortAscendingIcon();  // arrow pointing down
QIcon SortDescendingIcon(); // arrow pointing up
QIcon PrinterIcon();
QIcon PencilIcon();
QIcon SearchAgainIcon(); // circular arrow
QIcon InformationIcon();
QIcon ApplicationIcon();

// The theme's icon of that name when the desktop has one, else the fallback.
QIcon ThemeIcon(const QString& name, const QIcon& fallback);

} // namespace quarnel
