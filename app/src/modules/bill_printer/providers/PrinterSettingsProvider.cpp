#include "modules/bill_printer/providers/PrinterSettingsProvider.h"

#include "modules/bill_printer/PrintLog.h"
#include "modules/bill_printer/PrinterSettingsKey.h"
#include "modules/bill_printer/data/StoredSettingText.h"

#include "core/providers/CurrentStoreProvider.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/services/ThermalPrinterService.h"
#include "core/utils/AppLogger.h"
#include "platform/async/Delay.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"

#include <QDebug>

namespace app::bill_printer {

namespace {

StoredSettingText::Keys keys() { return {printerSettingsKey(), printerSettingsKey()}; }

std::optional<QString> acceptState(const QString &candidate) {
    try {
        StationPrintersState::fromJsonText(candidate);
        return candidate;
    } catch (...) {
    }
    return std::nullopt;
}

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

PrinterSettingsNotifier::~PrinterSettingsNotifier() {
    m_feed.cancel();
    if (m_server) m_server->stop();
}

StationPrintersState PrinterSettingsNotifier::build() {
    const std::optional<QString> session = rows::usableStore(ref().watch(currentStoreIdProvider));
    const quint64 run = ++m_run;
    const bool signedOut = !session && m_sessionStore.has_value();
    stopFollowing(signedOut);
    m_sessionStore = session;
    m_store = session;
    m_text.reset();
    m_pending.clear();
    m_loaded = false;
    runLoad(weak_from_this(), run, session);
    return StationPrintersState::initial();
}

void PrinterSettingsNotifier::stopFollowing(bool signedOut) {
    m_feed.cancel();
    if (m_server) m_server->clear();
    if (signedOut) writePrintLog(QStringLiteral("[PrintServer] Da don dep cac listener in an do dang xuat."));
}

QCoro::Task<> PrinterSettingsNotifier::runLoad(std::weak_ptr<PrinterSettingsNotifier> weak, quint64 run,
                                               std::optional<QString> sessionStore) {
    try {
        co_await platform::delay(0); // after build() has given the cell its first value
        const QString deviceId = co_await settleDeviceId();
        const std::optional<QString> store = co_await resolveStore(sessionStore);
        {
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
                if (state.autoPrintServer) {
                    self->m_text = local;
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
        if (loaded.text) {
            self->m_text = loaded.text;
            self->setState(StationPrintersState::fromJsonText(*loaded.text));
        }
        self->m_loaded = true;
        if (!sessionStore) co_return;

        self->ensureServer(deviceId);
        if (!startedWith || self->m_text != startedWith) self->restartPrintServer();

        const QString feedStore = *sessionStore;
        self->m_feed = platform::backend::robustStream<QList<Json>>(QStringLiteral("app_settings"),
                                                                    platform::backend::RowFilter::store(feedStore),
                                                                    [](const QList<Json> &rows) { return rows; })
                           .listen([weak, run](QList<Json> rows) {
                               if (auto n = weak.lock()) n->onSettingsRows(run, rows);
                           });
    } catch (...) {
        qInfo().noquote() << QStringLiteral("[PrinterSettings] load error: ") +
                                 platform::errorText(std::current_exception());
        if (auto self = weak.lock(); self && self->m_run == run) self->m_loaded = true;
    }
}

void PrinterSettingsNotifier::onSettingsRows(quint64 run, const QList<Json> &rows) {
    if (run != m_run) return;
    const std::string key = printerSettingsKey().toStdString();
    for (const Json &row : rows) {
        if (!row.is_object() || row.value("key", Json()) != key) continue;
        const Json value = row.value("value", Json());
        if (!value.is_string()) return;
        const QString text = QString::fromStdString(value.get<std::string>());
        // While this device's saves are on their way, the feed may still bring older texts: the state waits for
        // the latest save to come back (the feed is in commit order, so anything after it is newer).
        if (!m_pending.isEmpty()) {
            if (text == m_pending.last()) m_pending.clear();
            return;
        }
        if (m_text && *m_text == text) return;
        StationPrintersState state;
        try {
            state = StationPrintersState::fromJsonText(text);
        } catch (...) {
            return;
        }
        m_text = text;
        setState(state);
        StoredSettingText::writeLocal(keys(), m_store, text);
        restartPrintServer();
        return;
    }
}

void PrinterSettingsNotifier::ensureServer(const QString &deviceId) {
    if (m_server) return;
    try {
        std::weak_ptr<PrinterSettingsNotifier> config = weak_from_this();
        m_server = std::make_shared<PrintServer>(
            &platform::backend::sb(), deviceId, stationPrintJobPrinter(),
            [config] {
                auto n = config.lock();
                return n ? n->state() : StationPrintersState::initial();
            },
            serverOptions());
    } catch (...) {
        qInfo().noquote() << QStringLiteral("[PrintServer] Không khởi tạo được máy chủ in: ") +
                                 platform::errorText(std::current_exception());
    }
}

void PrinterSettingsNotifier::restartPrintServer() {
    if (m_server && m_sessionStore) m_server->start(*m_sessionStore);
}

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
    StationPrintersState::Changes changes;
    if (station == QLatin1String("cashier"))
        changes.cashier = config;
    else if (station == QLatin1String("bepNong"))
        changes.bepNong = config;
    else if (station == QLatin1String("bepBar"))
        changes.bepBar = config;
    else if (station == QLatin1String("barLabel"))
        changes.barLabel = config;
    setState(state().copyWith(changes));
    AppLogger::info(QStringLiteral("settings"), QStringLiteral("Thay doi cau hinh may in tram ") + station +
                                                    QStringLiteral(": enabled=") + flagText(config.enabled) +
                                                    QStringLiteral(", name=") + config.name +
                                                    QStringLiteral(", type=") + config.type);
    co_return co_await _persist();
}

QCoro::Task<SaveOutcome> PrinterSettingsNotifier::toggleAutoPrint(Toggles t) {
    setState(state().copyWith({.autoPrintCheckout = t.checkout,
                               .autoPrintKitchen = t.kitchen,
                               .autoOpenDrawer = t.openDrawer,
                               .autoPrintServer = t.printServer}));
    AppLogger::info(QStringLiteral("settings"),
                    QStringLiteral("Thay doi tuy chon in tu dong: PrintCheckout=") + flagText(t.checkout) +
                        QStringLiteral(", PrintKitchen=") + flagText(t.kitchen) + QStringLiteral(", OpenDrawer=") +
                        flagText(t.openDrawer) + QStringLiteral(", PrintServer=") + flagText(t.printServer));
    std::weak_ptr<PrinterSettingsNotifier> weak = weak_from_this();
    const SaveOutcome outcome = co_await _persist();
    if (auto self = weak.lock()) self->restartPrintServer();
    co_return outcome;
}

QCoro::Task<SaveOutcome> PrinterSettingsNotifier::_persist() {
    const QString text = state().toJsonText();
    const std::optional<QString> store = m_store;
    m_text = text;
    if (store) m_pending << text;
    std::weak_ptr<PrinterSettingsNotifier> weak = weak_from_this();
    try {
        const QString key = co_await getSettingsKey();
        qInfo().noquote() << QStringLiteral("[_persist] storeId: ") + store.value_or(QStringLiteral("null")) +
                                 QStringLiteral(", key: ") + key;
        if (!store) qInfo().noquote() << QStringLiteral("[_persist] storeId is null!");
        const SaveOutcome outcome = co_await StoredSettingText::save(keys(), store, text);
        if (!outcome.storeWritten)
            if (auto self = weak.lock()) self->m_pending.removeAll(text); // it will not come back
        if (outcome.storeWritten)
            qInfo().noquote() << QStringLiteral("[_persist] Supabase upsert success for key: ") + key;
        else if (store)
            qInfo().noquote() << QStringLiteral("[_persist] Supabase upsert error: ") + outcome.reason;
        co_return outcome;
    } catch (...) {
        const QString error = platform::errorText(std::current_exception());
        qInfo().noquote() << QStringLiteral("[_persist] Supabase upsert error: ") + error;
        co_return SaveOutcome::localOnly(error);
    }
}

const platform::state::NotifierProvider<PrinterSettingsNotifier>
    printerSettingsProvider({.name = "printerSettingsProvider"});

} // namespace app::bill_printer
