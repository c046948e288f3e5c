#pragma once
// Links that open the application: the one it was started with, and later ones the system hands to
// the running application.
//
// Channel velico/app_links:
//   getInitialLink {}                    → link | null
//   getLatestLink  {}                    → {link: link | null, count: links received since start}
//   waitForLink    {after, timeoutMs}    → {link, count} once more than `after` links were received,
//                                          or null when none came within the time
#include "platform/async/Stream.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform {

class AppLinks {
public:
    static QCoro::Task<std::optional<QString>> getInitialLink();
    static QCoro::Task<std::optional<QString>> getLatestLink();
    // Links received after listening starts. A channel failure is reported once and ends the stream.
    static Stream<QString> linkStream(int pollMs = 30000);
};

} // namespace platform
