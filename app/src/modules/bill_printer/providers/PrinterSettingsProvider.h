#pragma once
// The store's printer configuration on this device: `printerSettingsProvider`, read when the shell comes up (the
// module's start task) and kept for the run.
//
// It follows the current store: the defaults at once, then this device's copy for the store
// ("vl_station_printers_global@<store>"), replaced by the store's app_settings row when that reads (a store
// without a row keeps the defaults; a copy with the print-server switch on starts the print server before the
// read); then the store's settings rows live, so a change saved on another device
// arrives. Only the latest load applies. While the session has a store and the print-server switch is on, the
// device runs the print server (PrintServer) for it; signing out or leaving the store stops the print server
// and the settings feed.
//
// A save changes only what it names (one station, the given switches): the change is shown at once and written
// onto the row as stored (StoredSettingText::update), so a save on a device that has not heard of another
// device's change yet keeps that change; the state then is the stored record. A save the store did not take (no
// answer, a refusal) is undone: the state, and this device's copy, stay the stored record, and the outcome says
// it was not saved. Without a store, this device's copy is the record.
//
//   auto &printers = container.notifier(printerSettingsProvider);
//   SaveOutcome out = co_await printers.saveConfig("bepNong", {.name = "192.168.1.20", .type = "network",
//                                                             .enabled = true});   // AppError: bad address
//   co_await printers.toggleAutoPrint({.printServer = true});
#include "modules/bill_printer/data/SaveOutcome.h"
#include "modules/bill_printer/data/StoredSettingText.h"
#include "modules/bill_printer/models/PrinterConfig.h"
#include "modules/bill_printer/server/PrintServer.h"

#include "platform/async/Completer.h"
#include "platform/async/Stream.h"
#include "platform/state/State.h"

#include <memory>
#include <optional>

namespace app::bill_printer {

class PrinterSettingsNotifier : public platform::state::Notifier<StationPrintersState>,
                                public std::enable_shared_from_this<PrinterSettingsNotifier> {
public:
    ~PrinterSettingsNotifier() override;
    StationPrintersState build() override;

    // Replaces one station ("cashier", "bepNong", "bepBar", "barLabel"; another key changes nothing) and saves.
    // A network station's name must be an IPv4 literal (or empty): others are refused with AppError
    // "Địa chỉ IP máy in không hợp lệ: " + name before anything changes.
    QCoro::Task<SaveOutcome> saveConfig(QString station, PrinterConfig config);

    struct Toggles {
        std::optional<bool> checkout, kitchen, openDrawer, printServer;
    };
    // Replaces the given switches, saves, then restarts the print server for the session's store.
    QCoro::Task<SaveOutcome> toggleAutoPrint(Toggles toggles);

    // Writes `changes` onto the store's row as stored, then the stored record to this device's copy for the
    // store (without a store: the state to this device's copy). Never fails: the outcome says whether the row
    // was written (SaveOutcome::notSaved: the change is undone; localOnly "Chưa chọn quán" without a store).
    QCoro::Task<SaveOutcome> _persist(StationPrintersState::Changes changes);

    // The store the state belongs to (none before it is known, or without a store).
    std::optional<QString> storeId() const { return m_store; }
    // Whether the current store's load has ended.
    bool isLoaded() const { return m_loaded; }
    // The state once the current load has ended (at most `maxWaitMs`).
    QCoro::Task<StationPrintersState> loaded(int maxWaitMs = 5000);
    // This device's print server (none until the device id is settled, or without a back-end client).
    std::shared_ptr<PrintServer> printServer() const { return m_server; }

    // Options of the print servers made from now on (tests shorten the waits).
    static PrintServer::Options &serverOptions();

private:
    static QCoro::Task<> runLoad(std::weak_ptr<PrinterSettingsNotifier> self, quint64 run,
                                 std::optional<QString> sessionStore);
    void onSettingsRows(quint64 run, const QList<Json> &rows);
    // The stored text as the state (with this device's saves in flight on top); restarts the print server.
    void adopt(const QString &text);
    // The stored record as the state again (with this device's saves in flight on top): after a save the store
    // did not take.
    void showStored();
    void afterSave(quint64 run, quint64 token, const StoredSettingText::Updated &saved,
                   const StationPrintersState &shown);
    void ensureServer(const QString &deviceId);
    void restartPrintServer();
    void stopFollowing(bool signedOut);

    quint64 m_run = 0;
    std::optional<QString> m_store;        // the store the state belongs to
    std::optional<QString> m_sessionStore; // the session's store: the print server runs only for it
    std::optional<QString> m_text;         // the stored text the state was read from or saved as
    // This device's saves: those on their way (their changes stay on top of what arrives), and the rows written
    // that the settings feed has not brought back yet (the feed is in commit order: rows before them are older).
    QList<std::pair<quint64, StationPrintersState::Changes>> m_saving;
    quint64 m_saveCount = 0;
    std::optional<platform::Completer<bool>> m_lastSave; // the latest save: the next one waits for it
    QStringList m_pending;
    QStringList m_seenIds;                 // the latest row ids the feed brought
    std::optional<QString> m_feedText;     // the latest text the feed brought
    bool m_loaded = false;
    std::shared_ptr<PrintServer> m_server;
    platform::Subscription m_feed;
};

extern const platform::state::NotifierProvider<PrinterSettingsNotifier> printerSettingsProvider;

// The latest failure of this device's print server ("Lỗi in phiếu bếp Bep-2 (Bàn 7): Bếp Nóng: …"), shown over
// the shell; `count` tells a repeated text apart.
struct PrintServerFailure {
    quint64 count = 0;
    QString text;
    bool operator==(const PrintServerFailure &) const = default;
};
extern const platform::state::StateProvider<PrintServerFailure> printServerFailureProvider;

} // namespace app::bill_printer
