#pragma once
// The store's printer configuration: four station printers and four switches, one record per store, stored as a
// compact JSON text (members in the order below) in the preferences and in app_settings.
//
//   StationPrintersState s = StationPrintersState::fromJsonText(text);   // throws RowFormatError
//   s = s.copyWith({.autoPrintServer = true});
//   QString stored = s.toJsonText();
#include <velico/Json.h>

#include <QString>
#include <optional>

namespace app::bill_printer {

// One station printer. "system": a printer of the operating system (PDF jobs), `name` its identifier;
// "network": a thermal printer on TCP port 9100, `name` its IPv4 address.
struct PrinterConfig {
    QString name;
    QString type = QStringLiteral("system");
    bool enabled = false;

    struct Changes {
        std::optional<QString> name;
        std::optional<QString> type;
        std::optional<bool> enabled;
    };
    PrinterConfig copyWith(const Changes &changes) const;

    bool isNetwork() const { return type == QLatin1String("network"); }

    // {"name", "type", "enabled"}, in that order.
    Json toMap() const;
    // Missing members take the defaults above; a member of another kind throws RowFormatError.
    static PrinterConfig fromMap(const Json &map);

    bool operator==(const PrinterConfig &) const = default;
};

struct StationPrintersState {
    PrinterConfig cashier;  // receipts, interim bills, the revenue report, the cash drawer
    PrinterConfig bepNong;  // hot-kitchen tickets
    PrinterConfig bepBar;   // bar tickets
    PrinterConfig barLabel; // 50 × 30 mm cup labels
    bool autoPrintCheckout = true;
    bool autoPrintKitchen = true;
    bool autoOpenDrawer = true;
    bool autoPrintServer = false;

    // The value before anything is loaded: the cashier enabled, the other stations disabled.
    static StationPrintersState initial();

    struct Changes {
        std::optional<PrinterConfig> cashier, bepNong, bepBar, barLabel;
        std::optional<bool> autoPrintCheckout, autoPrintKitchen, autoOpenDrawer, autoPrintServer;
    };
    StationPrintersState copyWith(const Changes &changes) const;

    // The station of a key "cashier", "bepNong", "bepBar" or "barLabel"; nullptr for any other key.
    const PrinterConfig *station(const QString &key) const;

    Json toJson() const;
    QString toJsonText() const;
    // Read defaults: a missing station is disabled (unlike initial()), missing switches are on except
    // autoPrintServer. Throws RowFormatError for text that is not a JSON object or a member of another kind.
    static StationPrintersState fromJson(const Json &json);
    static StationPrintersState fromJsonText(const QString &text);

    bool operator==(const StationPrintersState &) const = default;
};

// A station's name as people read it: "Thu Ngân", "Bếp Nóng", "Bếp Bar", "Nhãn Dán Ly" (the printer settings'
// names without their English gloss); any other key as it is.
QString stationLabel(const QString &key);

} // namespace app::bill_printer
