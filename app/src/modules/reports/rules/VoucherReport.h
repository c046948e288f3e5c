#pragma once
// The voucher tab's grouping: orders whose note carries "[Voucher: CODE]", grouped by code.
#include <velico/Json.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace app {

// The code of the first "[Voucher: …]" of a note (blanks trimmed, upper case; may be empty), or none when the
// note has no tag or the tag is not closed.
std::optional<QString> voucherCode(const QString &note);

struct VoucherUse {
    QString orderNumber; // the first 8 characters of the id when the order has no number
    QDateTime createdAt; // local
    double discount = 0;
    QString staffName = QStringLiteral("Thu ngân");
};

struct VoucherGroup {
    QString code;
    int uses = 0;
    double totalDiscount = 0;
    QList<VoucherUse> rows; // newest first
};

struct VoucherReport {
    int uses = 0;
    double totalDiscount = 0;
    QList<VoucherGroup> groups; // largest total discount first
};

// Groups the rows of report_voucher_orders; throws platform::AppError for a row without a readable created_at.
VoucherReport groupVoucherOrders(const QList<Json> &orders);

// The tab's money text (rounded, "." groups, " đ").
QString _fmtVnd(double amount);

} // namespace app
