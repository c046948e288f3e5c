/*
 * Gathers changes of the store's figure versions into few signals. start follows the table through
 * a stream whose rows versionsOf turns into a map; handleVersions compares each map with the last
 * one, adds the changed kinds to m_pending and sets two timers. Whichever timer ends first runs
 * flush, which raises the pending kinds together.
 */
#include "main/shell/StoreFiguresWatch.h"

#include "core/providers/SessionProvider.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"

#include <QDebug>
#include <QPointer>

namespace app {

using platform::state::ProviderContainer;

namespace {

const QString kTable = QStringLiteral("store_figure_versions");

// Rows without a text kind or a numeric version are skipped; if a kind occurs twice, the last row
// wins.
QMap<QString, qint64> versionsOf(const QList<Json> &rows) {
    QMap<QString, qint64> out;
    for (const Json &row : rows) {
        const auto kind = row.find("kind");
        const auto version = row.find("version");
        if (kind == row.end() || !kind->is_string() || version == row.end() || !version->is_number()) continue;
        out.insert(QString::fromStdString(kind->get<std::string>()), version->get<qint64>());
    }
    return out;
}

} // namespace

// Returned by reference, so the wait can be changed; a new value applies the next time the timer
// is started.
int &StoreFiguresWatch::quietMs() {
    static int ms = 400;
    return ms;
}

int &StoreFiguresWatch::maxWaitMs() {
    static int ms = 2000;
    return ms;
}

StoreFiguresWatch::StoreFiguresWatch(QObject *parent) : QObject(parent) {
    setObjectName(QStringLiteral("storeFiguresWatch"));
    m_quiet.setSingleShot(true);
    m_longest.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, &StoreFiguresWatch::flush);
    connect(&m_longest, &QTimer::timeout, this, &StoreFiguresWatch::flush);
}

StoreFiguresWatch::~StoreFiguresWatch() { stop(); }

void StoreFiguresWatch::stop() {
    m_feed.cancel();
    m_watching = false;
    m_storeId.clear();
    m_seen.clear();
    m_first = true;
    // Changes still waiting are dropped with their timers, so they are not raised for the next
    // store.
    m_pending = {};
    m_quiet.stop();
    m_longest.stop();
}

void StoreFiguresWatch::start() {
    stop();
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    if (!session || session->storeId.value_or(QString()).isEmpty()) return;
    m_storeId = *session->storeId;
    try {
        QPointer<StoreFiguresWatch> self(this);
        const QString store = m_storeId;
        m_feed = platform::backend::robustStream<QMap<QString, qint64>>(kTable, store, &versionsOf)
                     .listen([self, store](QMap<QString, qint64> versions) {
                         // An answer still on its way from an earlier store is ignored, because
                         // its captured store no longer matches m_storeId.
                         if (self && self->m_storeId == store) self->handleVersions(versions);
                     });
        m_watching = true;
    } catch (const std::exception &e) {
        qInfo().noquote() << "[StoreFiguresWatch] cannot follow the figures: " + platform::errorText(e);
        m_storeId.clear();
    }
}

void StoreFiguresWatch::handleVersions(const QMap<QString, qint64> &versions) {
    FigureKinds changed;
    if (std::exchange(m_first, false)) {
        changed = FigureKinds::all();
    } else {
        for (auto it = versions.begin(); it != versions.end(); ++it) {
            // A kind not seen before compares as -1, so even version 0 counts as a change. Any
            // difference counts, a lower version included.
            if (m_seen.value(it.key(), -1) == it.value()) continue;
            if (it.key() == QLatin1String("sales")) changed.sales = true;
            if (it.key() == QLatin1String("cash_book")) changed.cashBook = true;
        }
    }
    m_seen = versions;
    if (!changed.any()) return;
    m_pending.sales = m_pending.sales || changed.sales;
    m_pending.cashBook = m_pending.cashBook || changed.cashBook;
    // Each change restarts the quiet timer, but the longest wait runs on from the first. At the
    // preset times, a single change is raised after 400 ms, while changes arriving every 300 ms
    // are raised at 2000 ms.
    m_quiet.start(std::max(0, quietMs()));
    if (!m_longest.isActive()) m_longest.start(std::max(0, maxWaitMs()));
}

void StoreFiguresWatch::flush() {
    m_quiet.stop();
    m_longest.stop();
    // Emptied before the signal is raised, so a change arriving meanwhile starts a new batch.
    const FigureKinds kinds = std::exchange(m_pending, FigureKinds{});
    if (!kinds.any()) return;
    ProviderContainer::instance().notifier(figuresSignalProvider).raise(kinds);
}

} // namespace app

#include "moc_StoreFiguresWatch.cpp"
