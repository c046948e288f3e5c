#pragma once
// The store's key/value settings (table app_settings, one row per store and key; value as text).
// Each call reads the current store anew. Without a store reads answer none / their default and writes do
// nothing. Failures are not caught: a failed read throws instead of answering a default, so a screen never
// saves a default back over a value it could not read.
#include "platform/backend/RepositoryBase.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

class AppSettingsRepository : public platform::backend::RepositoryBase {
public:
    QCoro::Task<std::optional<QString>> get(QString key) const;
    // Upsert on (store_id, key) with a new row id.
    QCoro::Task<> set(QString key, QString value) const;
    // The same in a named store; the request carries "x-store-id" of that store (the client's default header
    // is left as it is).
    QCoro::Task<std::optional<QString>> getIn(QString storeId, QString key) const;
    QCoro::Task<> setIn(QString storeId, QString key, QString value) const;
    // One key's row as stored: its id (every write through this repository makes a new one) and its value.
    struct StoredRow {
        QString id;
        std::optional<QString> value;
        bool operator==(const StoredRow &) const = default;
    };
    QCoro::Task<std::optional<StoredRow>> rowIn(QString storeId, QString key) const;
    // Writes `value` under a new id only while the row is still `expected` (none: while there is no row), so a
    // change read from the row is never written over a newer one. Answers the new id; none when the row changed
    // in between.
    QCoro::Task<std::optional<QString>> replaceIn(QString storeId, QString key, std::optional<StoredRow> expected,
                                                  QString value) const;
    // An empty text is a value: only a missing key (or a null value) gives the default.
    QCoro::Task<QString> getOrDefault(QString key, QString defaultValue) const;
    // The default when the key is missing or its text is not a (finite) number.
    QCoro::Task<double> getDouble(QString key, double defaultValue) const;

    // "shop_name"; without one (or blank) the store's own name, then "Velico".
    QCoro::Task<QString> shopName() const;
    QCoro::Task<QString> billFooter() const;   // "bill_footer", default "Cảm ơn quý khách!"
    QCoro::Task<QString> shopAddress() const;  // "shop_address", default empty
    QCoro::Task<QString> shopPhone() const;    // "shop_phone", default empty
    QCoro::Task<double> loyaltyRate() const;   // "loyalty_rate", default 10000
    QCoro::Task<std::optional<double>> attendanceLat() const;  // "attendance_latitude"
    QCoro::Task<std::optional<double>> attendanceLng() const;  // "attendance_longitude"
    QCoro::Task<double> attendanceRadius() const;               // "attendance_radius", default 200
    QCoro::Task<std::optional<QString>> attendanceAddress() const;

    // Writes latitude, longitude, address and radius in one upsert request, so a point is never stored by
    // halves. Fails with "Chưa chọn quán" without a store (nothing is written, nothing may report success).
    QCoro::Task<> saveAttendanceConfig(QString address, double latitude, double longitude, double radius) const;

    // Setting texts of numbers: parsed with surrounding white space ignored; written as the shortest text that
    // reads back to the same value, with ".0" after a whole number (200 → "200.0", 10.7626 → "10.7626").
    static std::optional<double> parseNumber(const QString &text);
    static QString numberText(double value);

    static QString table() { return QStringLiteral("app_settings"); }
};

} // namespace app
