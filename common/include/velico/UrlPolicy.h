#pragma once
// Which links the application may hand to the system: only http and https links with a host,
// and mailto links with an address. Everything else (file:, javascript:, data:, custom schemes,
// relative or empty links, text with spaces or control characters) is refused.
#include <QString>
#include <QUrl>

namespace velico {

inline bool isLaunchableUrl(const QString &text) {
    if (text.isEmpty() || text.trimmed() != text) return false;
    for (const QChar c : text)
        if (c.isSpace() || c.category() == QChar::Other_Control) return false;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto")) return !url.path().isEmpty() && url.host().isEmpty();
    return false;
}

} // namespace velico
