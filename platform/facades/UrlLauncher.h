#pragma once
// Opens links in the system's browser or mail program.
//
// Channel velico/url_launcher:
//   canLaunch {url} → bool   true only for http/https links with a host and mailto links
//   launch    {url} → bool   true when the system took the link; any other link is refused with
//                            ChannelError("url_refused") and nothing is opened
#include <QString>
#include <qcoro/qcorotask.h>

namespace platform {

class UrlLauncher {
public:
    static QCoro::Task<bool> canLaunch(QString url);
    // Throws engine::ChannelError for a refused link.
    static QCoro::Task<bool> launch(QString url);
};

} // namespace platform
