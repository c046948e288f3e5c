#pragma once
// One `ban_sessions` row: a party at a table, from opening to payment or cancellation.
#include <velico/Json.h>

#include <QString>
#include <QtGlobal>
#include <optional>

namespace app::ban {

struct BanSessionModel {
    QString id;
    QString tableId;
    qint64 openedAt = 0; // epoch ms
    int guestCount = 1;
    std::optional<QString> waiterId;

    static BanSessionModel fromMap(const Json &row);
    bool operator==(const BanSessionModel &) const = default;
};

} // namespace app::ban
