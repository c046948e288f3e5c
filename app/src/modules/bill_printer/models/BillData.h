#pragma once
// One print job: a receipt or a kitchen ticket, filled by whoever prints and handed to the station dispatch or
// the kitchen-ticket preview. Never stored.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace app::bill_printer {

// Only a receipt prints on the cashier station; a kitchen ticket never does.
enum class BillType { receipt, kitchen };

// One printed line. The quantity keeps its fraction (half a portion prints 0.5 and costs half).
struct BillItem {
    QString name;
    double qty = 1;
    double unitPrice = 0;        // đồng; 0 on kitchen lines
    std::optional<QString> note; // kitchen tickets only; may hold several lines
    QString stationCode = QStringLiteral("bep_nong");

    double lineTotal() const { return qty * unitPrice; }
    bool operator==(const BillItem &) const = default;
};

struct BillData {
    QString shopName;
    std::optional<QString> address;
    std::optional<QString> phone;
    QString code; // order number, "TẠM TÍNH", "Bep-" + round, or the first 8 characters of an id in capitals
    QDateTime time;
    std::optional<QString> tableLabel;
    QList<BillItem> items;
    double subtotal = 0;
    double discount = 0;
    double total = 0;
    std::optional<QString> paymentMethod;
    std::optional<int> pointsEarned;
    std::optional<QString> note;
    BillType type = BillType::receipt;
    std::optional<QString> staffName;  // receipts: the cashier; kitchen tickets: the sender
    std::optional<QString> waiterName; // receipts of a table: the member who served it
    std::optional<QString> zoneLabel; // the table's zone, printed on kitchen tickets when known

    bool operator==(const BillData &) const = default;
};

// The kitchen station a line goes to.
enum class KitchenStation { none, hotKitchen, bar };

// "bep_nong" and "nong" → hot kitchen; "bep_bar", "bar" and "nuoc" (the counter's drinks) → bar, whose lines
// also make cup labels; any other code ("thu_ngan", …) → no kitchen station. The receipt prints every line.
KitchenStation stationForCode(const QString &stationCode);

// The lines of `job` that go to `station`, in order.
QList<BillItem> itemsForStation(const QList<BillItem> &items, KitchenStation station);

} // namespace app::bill_printer
