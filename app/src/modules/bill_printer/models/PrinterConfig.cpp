/*
 * Converts the store's printer configuration between its struct form and JSON text, and looks up
 * stations by key. Text passes through fromJsonText to fromJson, which reads each station through
 * stationOf and PrinterConfig::fromMap; toJsonText goes the other way through toJson and toMap.
 * The four station keys are spelled out separately in the writer, the reader, station() and
 * stationLabel, so a change to one has to be made in all of them.
 */
#include "modules/bill_printer/models/PrinterConfig.h"

#include "core/models/RowReader.h"

namespace app::bill_printer {

namespace {

Json text(const QString &s) { return Json(s.toStdString()); }

PrinterConfig stationOf(const Json &json, const char *key) {
    const auto it = json.find(key);
    // An absent or null station becomes a disabled "system" printer with no name.
    if (it == json.end() || it->is_null()) return PrinterConfig{};
    // Checked before fromMap so that the error can name the station key, which fromMap doesn't
    // know.
    if (!it->is_object())
        throw RowFormatError(
            QStringLiteral("Không đọc được cấu hình máy in: %1 phải là một đối tượng").arg(QLatin1String(key)));
    return PrinterConfig::fromMap(*it);
}

} // namespace

PrinterConfig PrinterConfig::copyWith(const Changes &c) const {
    PrinterConfig copy = *this;
    if (c.name) copy.name = *c.name;
    if (c.type) copy.type = *c.type;
    if (c.enabled) copy.enabled = *c.enabled;
    return copy;
}

Json PrinterConfig::toMap() const {
    Json map = Json::object();
    map["name"] = text(name);
    map["type"] = text(type);
    map["enabled"] = enabled;
    return map;
}

PrinterConfig PrinterConfig::fromMap(const Json &map) {
    const RowReader r(map, "máy in");
    PrinterConfig config;
    config.name = r.text("name", QString());
    // The type is taken as any text, without a check against the known kinds; isNetwork then holds
    // only for exactly "network".
    config.type = r.text("type", QStringLiteral("system"));
    config.enabled = r.boolean("enabled", false);
    return config;
}

StationPrintersState StationPrintersState::initial() {
    StationPrintersState s;
    s.cashier.enabled = true;
    return s;
}

StationPrintersState StationPrintersState::copyWith(const Changes &c) const {
    StationPrintersState copy = *this;
    // A given station replaces the whole PrinterConfig, its name and type included. To change one
    // field, start from the current station: s.copyWith({.cashier = s.cashier.copyWith({.enabled =
    // false})}).
    if (c.cashier) copy.cashier = *c.cashier;
    if (c.bepNong) copy.bepNong = *c.bepNong;
    if (c.bepBar) copy.bepBar = *c.bepBar;
    if (c.barLabel) copy.barLabel = *c.barLabel;
    if (c.autoPrintCheckout) copy.autoPrintCheckout = *c.autoPrintCheckout;
    if (c.autoPrintKitchen) copy.autoPrintKitchen = *c.autoPrintKitchen;
    if (c.autoOpenDrawer) copy.autoOpenDrawer = *c.autoOpenDrawer;
    if (c.autoPrintServer) copy.autoPrintServer = *c.autoPrintServer;
    return copy;
}

const PrinterConfig *StationPrintersState::station(const QString &key) const {
    // The pointer refers to a member of this object, so it is valid only as long as the object
    // lives; calling this on a temporary leaves it dangling after the statement.
    if (key == QLatin1String("cashier")) return &cashier;
    if (key == QLatin1String("bepNong")) return &bepNong;
    if (key == QLatin1String("bepBar")) return &bepBar;
    if (key == QLatin1String("barLabel")) return &barLabel;
    return nullptr;
}

Json StationPrintersState::toJson() const {
    Json json = Json::object();
    json["cashier"] = cashier.toMap();
    json["bepNong"] = bepNong.toMap();
    json["bepBar"] = bepBar.toMap();
    json["barLabel"] = barLabel.toMap();
    json["autoPrintCheckout"] = autoPrintCheckout;
    json["autoPrintKitchen"] = autoPrintKitchen;
    json["autoOpenDrawer"] = autoOpenDrawer;
    json["autoPrintServer"] = autoPrintServer;
    return json;
}

QString StationPrintersState::toJsonText() const { return QString::fromUtf8(velico::dumpJson(toJson())); }

StationPrintersState StationPrintersState::fromJson(const Json &json) {
    const RowReader r(json, "cấu hình máy in");
    // Starts from the plain defaults, not initial(), so {} gives a disabled cashier.
    StationPrintersState s;
    s.cashier = stationOf(json, "cashier");
    s.bepNong = stationOf(json, "bepNong");
    s.bepBar = stationOf(json, "bepBar");
    s.barLabel = stationOf(json, "barLabel");
    s.autoPrintCheckout = r.boolean("autoPrintCheckout", true);
    s.autoPrintKitchen = r.boolean("autoPrintKitchen", true);
    s.autoOpenDrawer = r.boolean("autoOpenDrawer", true);
    s.autoPrintServer = r.boolean("autoPrintServer", false);
    return s;
}

StationPrintersState StationPrintersState::fromJsonText(const QString &text) {
    Json json;
    try {
        json = velico::parseJson(text.toUtf8());
    } catch (const std::exception &e) {
        // A parser exception becomes a RowFormatError, so callers have one type to catch for bad
        // text. fromJson is called outside the try, which lets its own errors pass without a
        // second prefix.
        throw RowFormatError(QStringLiteral("Không đọc được cấu hình máy in: %1").arg(QString::fromUtf8(e.what())));
    }
    return fromJson(json);
}

QString stationLabel(const QString &key) {
    if (key == QLatin1String("cashier")) return QStringLiteral("Thu Ngân");
    if (key == QLatin1String("bepNong")) return QStringLiteral("Bếp Nóng");
    if (key == QLatin1String("bepBar")) return QStringLiteral("Bếp Bar");
    if (key == QLatin1String("barLabel")) return QStringLiteral("Nhãn Dán Ly");
    return key;
}

} // namespace app::bill_printer
