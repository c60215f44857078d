#pragma once

#include <QIcon>
#include <QPixmap>

namespace quarnel {

inline constexpr int GROUP_ICON_WIDTH = 13;
inline constexpr int GROUP_ICON_HEIGHT = 53;

// The bracket that ties an address group's fields together, 13 by 53 pixels.
QPixmap GroupBracketPixmap(const QColor& color);

// A small globe for the button that opens the gateway's web page, 16 by 16 pixels.
QIcon WebPageIcon(const QColor& color);

} // namespace quarnel
