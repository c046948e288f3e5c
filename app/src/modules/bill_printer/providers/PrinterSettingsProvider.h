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
//   auto &printers = container.notifier(printerSettingsProvider);
//   SaveOutcome out = co_await printers.saveConfig("bepNong", {.name = "192.168.1.20", .type = "network",
//                                                             .enabled = true});   // AppError: bad address
//   co_await printers.toggleAutoPrint({.printServer = true});
#include "modules/bill_printer/data/SaveOutcome.h"
#include "modules/bill_printer/models/PrinterConfig.h"
#include "modules/bill_printer/server/PrintServer.h"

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

    // Writes the state to this device's copy for the store, then the store's row. Never fails: the outcome says
    // whether the row was written ("Chưa chọn quán" without a store).
    QCoro::Task<SaveOutcome> _persist();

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
    void ensureServer(const QString &deviceId);
    void restartPrintServer();
    void stopFollowing(bool signedOut);

    quint64 m_run = 0;
    std::optional<QString> m_store;        // the store the state belongs to
    std::optional<QString> m_sessionStore; // the session's store: the print server runs only for it
    std::optional<QString> m_text;         // the stored text the state was read from or saved as
    QStringList m_pending;                 // this device's saves the settings feed has not brought back yet
    bool m_loaded = false;
    std::shared_ptr<PrintServer> m_server;
    platform::Subscription m_feed;
};

extern const platform::state::NotifierProvider<PrinterSettingsNotifier> printerSettingsProvider;

} // namespace app::bill_printer
