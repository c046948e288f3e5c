/*
 * Turns the stored settings text into the cell's state and sends changes back. Text comes from
 * this device's copy, the back-end read and then the live feed, and m_text keeps the raw string
 * last taken, so a repeat is told by comparing strings. Saves run one after another; until one
 * ends, its change in m_saving is laid over whatever arrives, and m_pending and m_seenIds match
 * written rows with the feed's echoes. Each build() raises m_run, and a load, feed row or save
 * result that carries an older number leaves the state alone. ensureServer() has to come before
 * restartPrintServer(), which does nothing without a server.
 */
#include "modules/bill_printer/providers/PrinterSettingsProvider.h"

#include "modules/bill_printer/PrintLog.h"
#include "modules/bill_printer/PrinterSettingsKey.h"
#include "modules/bill_printer/data/StoredSettingText.h"

#include "core/providers/CurrentStoreProvider.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/services/ThermalPrinterService.h"
#include "core/utils/AppLogger.h"
#include "platform/async/Completer.h"
#include "platform/async/Delay.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"

#include <QDebug>

namespace app::bill_printer {

namespace {

StoredSettingText::Keys keys() { return {printerSettingsKey(), printerSettingsKey()}; }

// Parsing is only a test here: the parsed value is dropped and the text is handed back unchanged,
// so that m_text can later be compared with it string by string. A text that throws gives no
// value.
std::optional<QString> acceptState(const QString &candidate) {
    try {
        StationPrintersState::fromJsonText(candidate);
        return candidate;
    } catch (...) {
    }
    return std::nullopt;
}

// In the log "null" marks a switch that the call did not name and so left as it was.
QString flagText(const std::optional<bool> &b) {
    if (!b) return QStringLiteral("null");
    return *b ? QStringLiteral("true") : QStringLiteral("false");
}

QString flagText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

PrintServer::Options &PrinterSettingsNotifier::serverOptions() {
    static PrintServer::Options options;
    return options;
}

// printServer() hands out shared pointers, so the server may outlive this object. It is therefore
// stopped explicitly instead of relying on its destruction.
PrinterSettingsNotifier::~PrinterSettingsNotifier() {
    m_feed.cancel();
    if (m_server) m_server->stop();
}

// Watching the store id makes this run again on a switch. The run number goes up first, so a load
// still suspended for the former store finds a mismatch and ends. m_lastSave and m_saveCount are
// not reset: saves begun for the former store still go ahead of new ones, and tokens stay unique.
StationPrintersState PrinterSettingsNotifier::build() {
    const std::optional<QString> session = rows::usableStore(ref().watch(currentStoreIdProvider));
    const quint64 run = ++m_run;
    // Needs the former m_sessionStore, so it comes before the assignment below. Store A to none
    // gives true; A to B, or a first build without a session, gives false.
    const bool signedOut = !session && m_sessionStore.has_value();
    stopFollowing(signedOut);
    m_sessionStore = session;
    m_store = session;
    m_text.reset();
    m_saving.clear();
    m_pending.clear();
    m_seenIds.clear();
    m_feedText.reset();
    m_loaded = false;
    runLoad(weak_from_this(), run, session);
    return StationPrintersState::initial();
}

// The server is cleared but kept: ensureServer() returns early when one exists, and the next load
// starts the same object again.
void PrinterSettingsNotifier::stopFollowing(bool signedOut) {
    m_feed.cancel();
    if (m_server) m_server->clear();
    if (signedOut) writePrintLog(QStringLiteral("[PrintServer] Da don dep cac listener in an do dang xuat."));
}

// Holds the notifier weakly, so a slow read does not keep it alive. After the waits it locks again
// and compares the run before it touches a member. The parameters are taken by value because the
// coroutine outlives the call that started it.
QCoro::Task<> PrinterSettingsNotifier::runLoad(std::weak_ptr<PrinterSettingsNotifier> weak, quint64 run,
                                               std::optional<QString> sessionStore) {
    try {
        co_await platform::delay(0); // after build() has given the cell its first value
        const QString deviceId = co_await settleDeviceId();
        const std::optional<QString> store = co_await resolveStore(sessionStore);
        {
            // The strong reference ends with this block, before the next wait begins.
            auto self = weak.lock();
            if (!self || self->m_run != run) co_return;
            self->m_store = store;
        }
        // A device whose own copy has the print-server switch on starts printing before the back-end read, which
        // may take long or fail; the read restarts it only when it brings another text.
        std::optional<QString> startedWith;
        if (sessionStore) {
            const std::optional<QString> local = co_await StoredSettingText::loadLocal(keys(), store, &acceptState);
            auto self = weak.lock();
            if (!self || self->m_run != run) co_return;
            if (local) {
                const StationPrintersState state = StationPrintersState::fromJsonText(*local);
                // With the switch off the copy is not shown at this point; the state waits for the
                // full load below.
                if (state.autoPrintServer) {
                    self->m_text = local;
                    // The server reads its configuration through state(), so the state is set
                    // before the start.
                    self->setState(state);
                    self->ensureServer(deviceId);
                    self->restartPrintServer();
                    startedWith = local;
                }
            }
        }
        const StoredSettingText::Loaded loaded = co_await StoredSettingText::load(keys(), store, &acceptState);
        auto self = weak.lock();
        if (!self || self->m_run != run) co_return;
        // Without a text the state stays as it is: the defaults, or the copy shown above.
        if (loaded.text) {
            self->m_text = loaded.text;
            self->setState(StationPrintersState::fromJsonText(*loaded.text));
        }
        self->m_loaded = true;
        // Without a session store the load is complete here, with neither a print server nor a
        // feed, even if resolveStore() found a store for the state.
        if (!sessionStore) co_return;

        self->ensureServer(deviceId);
        // If the server was started with text T and the read brings T or nothing, m_text still
        // equals T and the server runs on undisturbed. Another text, or no early start, leads to a
        // restart.
        if (!startedWith || self->m_text != startedWith) self->restartPrintServer();

        const QString feedStore = *sessionStore;
        // The filter is by store only, so other settings of the store arrive as well;
        // onSettingsRows() picks out the key. The captured run lets it drop rows that belong to an
        // earlier build.
        self->m_feed = platform::backend::robustStream<QList<Json>>(QStringLiteral("app_settings"),
                                                                    platform::backend::RowFilter::store(feedStore),
                                                                    [](const QList<Json> &rows) { return rows; })
                           .listen([weak, run](QList<Json> rows) {
                               if (auto n = weak.lock()) n->onSettingsRows(run, rows);
                           });
    } catch (...) {
        qInfo().noquote() << QStringLiteral("[PrinterSettings] load error: ") +
                                 platform::errorText(std::current_exception());
        // A failed load counts as ended too, so loaded() stops waiting and returns the state as it
        // stands. A newer run has its own load to wait for, hence the comparison.
        if (auto self = weak.lock(); self && self->m_run == run) self->m_loaded = true;
    }
}

// The first row with the printer key decides: it is adopted, held back or ignored, and no later
// row is looked at.
void PrinterSettingsNotifier::onSettingsRows(quint64 run, const QList<Json> &rows) {
    if (run != m_run) return;
    const std::string key = printerSettingsKey().toStdString();
    for (const Json &row : rows) {
        if (!row.is_object() || row.value("key", Json()) != key) continue;
        const Json value = row.value("value", Json());
        const Json id = row.value("id", Json());
        if (!value.is_string() || !id.is_string()) return;
        const QString text = QString::fromStdString(value.get<std::string>());
        const QString rowId = QString::fromStdString(id.get<std::string>());
        // Noted before the checks below can return, because afterSave() may need this text and id
        // for a row that is not adopted now.
        m_feedText = text;
        m_seenIds << rowId;
        if (m_seenIds.size() > 32) m_seenIds.removeFirst();
        // Rows before this device's latest written row are older than it.
        if (!m_pending.isEmpty()) {
            // With m_pending [a, b, c], row b has index 1, so a and b are removed and c is still
            // awaited: nothing is adopted. Row c then empties the list and goes on. An unknown id
            // is skipped while the list is not empty.
            const qsizetype at = m_pending.indexOf(rowId);
            if (at < 0) return;
            m_pending.remove(0, at + 1);
            if (!m_pending.isEmpty()) return;
        }
        if (!m_saving.isEmpty()) return; // the end of the save takes the latest
        adopt(text);
        return;
    }
}

// A text that does not parse changes nothing, which is why parsing comes before m_text is
// assigned. A repeated text still refreshes the state but neither writes the copy nor restarts the
// server.
void PrinterSettingsNotifier::adopt(const QString &text) {
    StationPrintersState stored;
    try {
        stored = StationPrintersState::fromJsonText(text);
    } catch (...) {
        return;
    }
    const bool changed = !m_text || *m_text != text;
    m_text = text;
    // Saves are laid on in the order they were made, so of two pending changes to the cashier
    // station the later one is shown.
    for (const auto &saving : m_saving) stored = stored.copyWith(saving.second);
    setState(stored);
    if (!changed) return;
    // The copy gets the text as received, without the pending changes laid over it, so a save that
    // fails later leaves no trace there.
    StoredSettingText::writeLocal(keys(), m_store, text);
    restartPrintServer();
}

// Falls back to the defaults when there is no stored text or it cannot be parsed. The print server
// and this device's copy are not touched.
void PrinterSettingsNotifier::showStored() {
    StationPrintersState stored = StationPrintersState::initial();
    if (m_text) {
        try {
            stored = StationPrintersState::fromJsonText(*m_text);
        } catch (...) {
        }
    }
    for (const auto &saving : m_saving) stored = stored.copyWith(saving.second);
    setState(stored);
}

void PrinterSettingsNotifier::afterSave(quint64 run, quint64 token, const StoredSettingText::Updated &saved,
                                        const StationPrintersState &shown) {
    // Done before the state is rebuilt, so that a failed change is no longer laid on top. After a
    // rebuild the list was cleared already, and the unique token matches nothing.
    m_saving.removeIf([token](const auto &s) { return s.first == token; });
    if (run != m_run) return;
    // Only when no other save is running and no written row awaits its echo can the feed's latest
    // text be taken as the newest record.
    const bool settled = m_saving.isEmpty() && m_pending.isEmpty();
    if (!saved.text) {
        if (saved.outcome.keptOnDevice) return; // no store: this device's copy is the record
        // Not stored: the change goes. The state is the stored record again (with another device's change that
        // arrived meanwhile, and this device's saves still on their way).
        if (settled && m_feedText && m_feedText != m_text)
            adopt(*m_feedText);
        else
            showStored();
        return;
    }
    // An id that the feed has already brought must not go into m_pending: onSettingsRows() would
    // hold back rows while waiting for an echo that has passed.
    if (m_seenIds.contains(saved.rowId)) {
        // The feed brought the row already, and what came after it.
        if (settled && m_feedText) adopt(*m_feedText);
        return;
    }
    m_pending << saved.rowId;
    // `shown` was taken when the save began. A change made since then is still in m_saving and
    // already in the state, so the state can stay as it is.
    if (*saved.text == shown.toJsonText()) {
        m_text = saved.text; // what this device shows already
        return;
    }
    adopt(*saved.text); // the stored record holds changes of other devices too
}

// Makes at most one server per notifier; a later call with another device id keeps the first. If
// construction throws, m_server stays empty, settings still work without printing, and the next
// load tries again.
void PrinterSettingsNotifier::ensureServer(const QString &deviceId) {
    if (m_server) return;
    try {
        // The notifier owns the server, so the callbacks hold it weakly; a strong pointer would
        // form a cycle that keeps both alive.
        std::weak_ptr<PrinterSettingsNotifier> config = weak_from_this();
        m_server = std::make_shared<PrintServer>(
            &platform::backend::sb(), deviceId, stationPrintJobPrinter(),
            [config] {
                auto n = config.lock();
                return n ? n->state() : StationPrintersState::initial();
            },
            serverOptions());
        m_server->setFailureNotice([config](QString text) {
            auto n = config.lock();
            if (!n) return;
            try {
                n->ref().container().update(printServerFailureProvider, [&text](const PrintServerFailure &last) {
                    return PrintServerFailure{last.count + 1, text};
                });
            } catch (...) {
            }
        });
    } catch (...) {
        qInfo().noquote() << QStringLiteral("[PrintServer] Không khởi tạo được máy chủ in: ") +
                                 platform::errorText(std::current_exception());
    }
}

// The print-server switch is not looked at here; the server gets it with the state through its
// configuration callback.
void PrinterSettingsNotifier::restartPrintServer() {
    if (m_server && m_sessionStore) m_server->start(*m_sessionStore);
}

// Polls in steps of 20 ms, so the default of 5000 allows 250 waits, and 0 returns the state at
// once. A timeout also returns the current state; isLoaded() tells the two apart.
QCoro::Task<StationPrintersState> PrinterSettingsNotifier::loaded(int maxWaitMs) {
    std::weak_ptr<PrinterSettingsNotifier> weak = weak_from_this();
    for (int waited = 0; waited < maxWaitMs; waited += 20) {
        {
            auto self = weak.lock();
            if (!self) co_return StationPrintersState::initial();
            if (self->m_loaded) co_return self->state();
        }
        co_await platform::delay(20);
    }
    auto self = weak.lock();
    co_return self ? self->state() : StationPrintersState::initial();
}

QCoro::Task<SaveOutcome> PrinterSettingsNotifier::saveConfig(QString station, PrinterConfig config) {
    if (config.isNetwork() && !config.name.isEmpty() && !ThermalPrinterService::ipv4(config.name))
        throw platform::AppError(ThermalPrinterService::invalidAddressMessage(config.name));
    // An unknown station leaves `changes` empty, but the save still runs.
    StationPrintersState::Changes changes;
    if (station == QLatin1String("cashier"))
        changes.cashier = config;
    else if (station == QLatin1String("bepNong"))
        changes.bepNong = config;
    else if (station == QLatin1String("bepBar"))
        changes.bepBar = config;
    else if (station == QLatin1String("barLabel"))
        changes.barLabel = config;
    // Comes before _persist(), which takes state() as its snapshot of what is shown.
    setState(state().copyWith(changes));
    AppLogger::info(QStringLiteral("settings"), QStringLiteral("Thay doi cau hinh may in tram ") + station +
                                                    QStringLiteral(": enabled=") + flagText(config.enabled) +
                                                    QStringLiteral(", name=") + config.name +
                                                    QStringLiteral(", type=") + config.type);
    co_return co_await _persist(changes);
}

QCoro::Task<SaveOutcome> PrinterSettingsNotifier::toggleAutoPrint(Toggles t) {
    const StationPrintersState::Changes changes{.autoPrintCheckout = t.checkout,
                                                .autoPrintKitchen = t.kitchen,
                                                .autoOpenDrawer = t.openDrawer,
                                                .autoPrintServer = t.printServer};
    setState(state().copyWith(changes));
    AppLogger::info(QStringLiteral("settings"),
                    QStringLiteral("Thay doi tuy chon in tu dong: PrintCheckout=") + flagText(t.checkout) +
                        QStringLiteral(", PrintKitchen=") + flagText(t.kitchen) + QStringLiteral(", OpenDrawer=") +
                        flagText(t.openDrawer) + QStringLiteral(", PrintServer=") + flagText(t.printServer));
    // Taken before the wait, since `this` may be gone once the save ends.
    std::weak_ptr<PrinterSettingsNotifier> weak = weak_from_this();
    const SaveOutcome outcome = co_await _persist(changes);
    // Runs whatever the outcome and whichever switch was named.
    if (auto self = weak.lock()) self->restartPrintServer();
    co_return outcome;
}

QCoro::Task<SaveOutcome> PrinterSettingsNotifier::_persist(StationPrintersState::Changes changes) {
    // State, store and run are copied before the first wait. If the store changes while the save
    // is queued, the change still goes to the store it was made for, and afterSave() sees the old
    // run.
    const StationPrintersState shown = state();
    const std::optional<QString> store = m_store;
    const quint64 run = m_run;
    const quint64 token = ++m_saveCount;
    m_saving.append({token, changes});
    // This device's saves reach the store in the order they were made.
    const std::optional<platform::Completer<bool>> previous = m_lastSave;
    const platform::Completer<bool> done;
    m_lastSave = done;
    std::weak_ptr<PrinterSettingsNotifier> weak = weak_from_this();
    StoredSettingText::Updated saved;
    try {
        if (previous) co_await previous->future();
        const QString key = co_await getSettingsKey();
        qInfo().noquote() << QStringLiteral("[_persist] storeId: ") + store.value_or(QStringLiteral("null")) +
                                 QStringLiteral(", key: ") + key;
        if (!store) {
            qInfo().noquote() << QStringLiteral("[_persist] storeId is null!");
            saved.outcome = co_await StoredSettingText::save(keys(), store, shown.toJsonText());
        } else {
            // The change goes onto the row as stored: what other devices saved meanwhile stays. This device's copy
            // follows the row once written, and only then.
            const StoredSettingText::Change onto = [shown, changes](const std::optional<QString> &stored) {
                // If the row holds bar printer X, this device still shows Y and only the cashier
                // changed, the written text has X and the new cashier. With no row, or one that
                // cannot be parsed, the whole shown state is the base.
                StationPrintersState base = shown;
                if (stored) {
                    try {
                        base = StationPrintersState::fromJsonText(*stored);
                    } catch (...) {
                    }
                }
                return base.copyWith(changes).toJsonText();
            };
            saved = co_await StoredSettingText::update(keys(), *store, onto);
            if (saved.outcome.storeWritten)
                qInfo().noquote() << QStringLiteral("[_persist] Supabase upsert success for key: ") + key;
            else
                qInfo().noquote() << QStringLiteral("[_persist] Supabase upsert error: ") + saved.outcome.reason;
        }
    } catch (...) {
        const QString error = platform::errorText(std::current_exception());
        qInfo().noquote() << QStringLiteral("[_persist] Supabase upsert error: ") + error;
        saved.outcome = SaveOutcome::notSaved(error);
        saved.text.reset();
    }
    if (!store) saved.text.reset(); // nothing of the store's row to follow
    if (auto self = weak.lock()) self->afterSave(run, token, saved, shown);
    // Reached after a failed save too, because the catch above turns the exception into an
    // outcome. The next save waits on this and would hang without it.
    done.complete(true);
    co_return saved.outcome;
}

const platform::state::NotifierProvider<PrinterSettingsNotifier>
    printerSettingsProvider({.name = "printerSettingsProvider"});

// Starts at count 0 with no text; the first failure arrives as count 1.
const platform::state::StateProvider<PrintServerFailure> printServerFailureProvider(
    [](platform::state::Ref) { return PrintServerFailure{}; }, {.name = "printServerFailureProvider"});

} // namespace app::bill_printer
