/*
 * Implements the wait between two reads: a timer and the listener's cancel complete the same
 * Completer, and whichever comes first resumes the coroutine.
 */
#include "core/repositories/PollingStream.h"

#include <QObject>
#include <QTimer>
#include <algorithm>

namespace app::detail {

QCoro::Task<> pollPause(std::shared_ptr<platform::Completer<bool>> slot, int ms) {
    platform::Completer<bool> wake;
    *slot = wake;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [wake] { wake.complete(true); });
    timer.start(std::max(0, ms));
    co_await wake.future();
}

} // namespace app::detail
