#pragma once

#include <QUrl>

namespace quarnel {

// Hands a web address to the system's browser; tests record the addresses instead.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual void Open(const QUrl& url) = 0;
};

// The desktop's default browser. The result is not checked: a missing browser is the
// desktop's business, as it always was.
class DesktopUrlOpener final : public UrlOpener
{
public:
    void Open(const QUrl& url) override;
};

} // namespace quarnel
