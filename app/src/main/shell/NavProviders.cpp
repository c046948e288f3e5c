/*
 * Holds the shell's shared state: the current tab, the bottom-bar slots and the open shift. The
 * slots are read from Prefs as comma-joined text and parsed; an update is published first and then
 * queued for writing, so the bar need not wait for storage. The open shift is fetched for whatever
 * session the provider sees.
 */
#include "main/shell/NavProviders.h"

#include "core/services/staff/StaffService.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Prefs.h"

#include <QDebug>
#include <QStringList>

namespace app {

QList<int> NavSlotsNotifier::parse(const std::optional<QString> &stored) {
    if (!stored) return defaultSlots();
    QList<int> slotList;
    for (const QString &piece : stored->split(QLatin1Char(','))) {
        bool ok = false;
        const int n = piece.trimmed().toInt(&ok);
        if (ok) slotList << n;
    }
    // The count is taken after bad pieces are dropped: "0,1,x,2,11" still yields four numbers and
    // is accepted, while "0,1,x,2" yields three and gives the default.
    return slotList.size() == 4 ? slotList : defaultSlots();
}

QCoro::Task<QList<int>> NavSlotsNotifier::build() {
    platform::Prefs *prefs = co_await platform::Prefs::instance();
    co_return parse(prefs->getString(QString::fromLatin1(kPrefsKey)));
}

namespace {
// Writes the newest text; updates made while a write runs are written after it, the last one last.
QCoro::Task<> drainWrites(std::shared_ptr<NavSlotsNotifier::WriteQueue> queue) {
    // One loop writes at a time. A later call leaves its text in pending and returns, and the
    // running loop picks it up.
    if (queue->writing) co_return;
    queue->writing = true;
    while (queue->pending) {
        const QString text = *queue->pending;
        // Cleared before the first suspension, so that a non-empty pending afterwards means a
        // newer update. If B and then C arrive while A is being written, C replaces B and the
        // store receives A, then C.
        queue->pending.reset();
        try {
            platform::Prefs *prefs = co_await platform::Prefs::instance();
            co_await prefs->setString(QString::fromLatin1(NavSlotsNotifier::kPrefsKey), text);
        } catch (const std::exception &e) {
            // A failed text is logged and dropped; the loop goes on, so writing is still reset at
            // the end and later updates are not blocked.
            qInfo().noquote() << "[NavSlots] write failed: " + platform::errorText(e);
        }
    }
    queue->writing = false;
}
} // namespace

QCoro::Task<> NavSlotsNotifier::updateSlot(int index, int tab) {
    // Used when no slots have been loaded yet or reading the state throws; the edit then applies
    // to the defaults.
    QList<int> slotList = defaultSlots();
    try {
        if (const QList<int> *current = state().valueOrNull()) slotList = *current;
    } catch (...) {
    }
    if (index < 0 || index >= slotList.size()) co_return;
    slotList[index] = tab;
    setData(slotList);
    QStringList parts;
    for (int s : slotList) parts << QString::number(s);
    m_writes->pending = parts.join(QLatin1Char(','));
    // The queue is passed as a shared_ptr by value, so the coroutine keeps it alive across its
    // suspensions even if the notifier goes away.
    co_await drainWrites(m_writes);
}

// The session is taken by value because the coroutine still needs it after the caller's expression
// has ended.
QCoro::Task<OpenShift> readOpenShift(std::optional<SessionData> session) {
    if (!session) co_return std::nullopt;
    try {
        const Json row = co_await StaffService::getOpenShift(session->userId, session->storeId.value_or(QString()));
        if (!row.is_object()) co_return std::nullopt;
        co_return OpenShift(row);
    } catch (...) {
        co_return std::nullopt;
    }
}

const platform::state::StateProvider<int> navTabProvider([](platform::state::Ref) { return 0; },
                                                                {.name = "navTabProvider"});

const platform::state::AsyncNotifierProvider<NavSlotsNotifier> navSlotsProvider({.name = "navSlotsProvider"});

const platform::state::FutureProvider<OpenShift> openShiftCCProvider(
    [](platform::state::Ref ref) { return readOpenShift(ref.watch(sessionProvider)); },
    {.name = "openShiftCCProvider", .autoDispose = true});

} // namespace app
