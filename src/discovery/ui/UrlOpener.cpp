/*
 * Hands each address to the desktop's default browser and ignores whether that worked.
 */
#include "discovery/ui/UrlOpener.h"

#include <QDesktopServices>

namespace quarnel {

void DesktopUrlOpener::Open(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

} // namespace quarnel
