#pragma once
// The kitchen's records: one `kitchen_tickets` row (a round), one `kitchen_ticket_items` row (a line), and a
// ticket with its lines as the kitchen board shows it.
#include <velico/Json.h>

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace app {

// Kitchen statuses of tickets and of table items.
namespace KitchenStatus {
inline const QString kWaiting = QStringLiteral("cho");
inline const QString kCooking = QStringLiteral("dang_lam");
inline const QString kDone = QStringLiteral("xong");
inline const QString kCancelled = QStringLiteral("huy");
} // namespace KitchenStatus

struct KitchenTicketModel {
    QString id;
    QString storeId;
    std::optional<QString> tableId;
    std::optional<QString> tableLabel;
    std::optional<QString> zoneId;
    std::optional<QString> zoneLabel;
    std::optional<QString> note; // `note`, else `order_note`
    QString status = KitchenStatus::kWaiting;
    qint64 sentAt = 0; // epoch ms
    std::optional<qint64> startedAt;
    std::optional<qint64> doneAt;
    std::optional<QString> stationCode;
    std::optional<QString> sessionId;
    int round = 1;

    // Throws RowFormatError when `id` or `store_id` is missing or not text, or a column has the wrong kind.
    static KitchenTicketModel fromMap(const Json &row);
    KitchenTicketModel withStatus(QString newStatus) const;
    bool operator==(const KitchenTicketModel &) const = default;
};

struct KitchenTicketItemModel {
    QString id;
    QString ticketId;
    QString productId;
    QString productName;
    double quantity = 1;
    std::optional<QString> note;
    std::optional<QString> freeNote;
    std::optional<QString> kitchenNote;
    std::optional<QString> modifiersJson; // the options as sent, kept when a note replaces the kitchen note
    std::optional<QString> stationCode;
    bool done = false;

    static KitchenTicketItemModel fromMap(const Json &row);
    bool operator==(const KitchenTicketItemModel &) const = default;
};

struct TicketWithItems {
    KitchenTicketModel ticket;
    QList<KitchenTicketItemModel> items;
    bool operator==(const TicketWithItems &) const = default;
};

} // namespace app
