#pragma once
// One attendance row (`staff_shifts`) for display, with the member's name.
#include <QDateTime>
#include <QString>
#include <optional>

namespace app {

struct ShiftRecord {
    QString id;
    QString staffName;
    QDateTime clockIn;                 // local time
    std::optional<QDateTime> clockOut; // local time; none while open
    std::optional<QString> photoUrl;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<QString> address;
    // Set by the server at clock-in: metres to the store's point and the radius then in force (none without
    // either point).
    std::optional<double> fenceDistanceM;
    std::optional<double> fenceRadiusM;

    // The stored distance exceeds the stored radius ("Lệch vị trí").
    bool offsite() const { return fenceDistanceM && fenceRadiusM && *fenceDistanceM > *fenceRadiusM; }

    // clockOut (or `now` while open) minus clockIn, never negative.
    qint64 durationSecs(const QDateTime &now = QDateTime::currentDateTime()) const;
    // "45p" under one hour, else "8h05".
    QString durationStr(const QDateTime &now = QDateTime::currentDateTime()) const;
    static QString durationText(qint64 seconds);

    bool operator==(const ShiftRecord &) const = default;
};

} // namespace app
