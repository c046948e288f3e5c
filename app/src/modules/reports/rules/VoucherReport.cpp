/*
 * Turns order rows into per-voucher totals in a single pass over the list. An order whose note
 * yields no code is skipped; any other is added to the report's totals and to the group of its
 * code, and an unreadable time on such an order ends the whole call with an exception. Sorting
 * waits until the pass is over, because the code lookup holds positions in the group list.
 */
#include "modules/reports/rules/VoucherReport.h"

#include "core/repositories/StoreCalls.h"
#include "core/utils/EpochMillis.h"
#include "modules/reports/rules/ReportMoney.h"
#include "platform/errors/AppError.h"

#include <QHash>
#include <algorithm>

namespace app {

namespace {

const QString kTag = QStringLiteral("[Voucher: ");


} // namespace

std::optional<QString> voucherCode(const QString &note) {
    const qsizetype start = note.indexOf(kTag);
    if (start < 0) return std::nullopt;
    const qsizetype from = start + kTag.size();
    const qsizetype end = note.indexOf(QLatin1Char(']'), from);
    if (end < 0) return std::nullopt;
    // For the note "[Voucher: tet10 ]" the code text starts at 10 and the bracket is at 16, so the
    // 6 characters "tet10 " become "TET10".
    return note.mid(from, end - from).trimmed().toUpper();
}

VoucherReport groupVoucherOrders(const QList<Json> &orders) {
    VoucherReport report;
    QHash<QString, int> groupOf;
    for (const Json &o : orders) {
        const std::optional<QString> code = voucherCode(rows::textMember(o, "note").value_or(QString()));
        if (!code) continue;
        VoucherUse use;
        use.orderNumber = rows::textMember(o, "order_number").value_or(rows::textMember(o, "id").value_or(QString()).left(8));
        // A discount that is missing or not a number stays 0, yet the order still counts as a use.
        if (auto it = o.find("discount"); it != o.end() && it->is_number()) use.discount = it->get<double>();
        const std::optional<QString> created = rows::textMember(o, "created_at");
        const std::optional<qint64> ms = created ? isoTextToMs(*created) : std::nullopt;
        if (!ms) throw platform::AppError(QStringLiteral("Đơn hàng thiếu thời gian tạo"));
        use.createdAt = QDateTime::fromMSecsSinceEpoch(*ms);
        if (const std::optional<QString> staff = rows::textMember(o, "staff_name")) use.staffName = *staff;

        ++report.uses;
        report.totalDiscount += use.discount;
        auto it = groupOf.find(*code);
        if (it == groupOf.end()) {
            // The size is read before the append, so it is the new group's index: 0 for the first
            // code, 1 for the second.
            it = groupOf.insert(*code, int(report.groups.size()));
            report.groups << VoucherGroup{*code, 0, 0, {}};
        }
        VoucherGroup &g = report.groups[*it];
        ++g.uses;
        g.totalDiscount += use.discount;
        g.rows << use;
    }
    for (VoucherGroup &g : report.groups)
        std::stable_sort(g.rows.begin(), g.rows.end(),
                         [](const VoucherUse &a, const VoucherUse &b) { return a.createdAt > b.createdAt; });
    std::stable_sort(report.groups.begin(), report.groups.end(),
                     [](const VoucherGroup &a, const VoucherGroup &b) { return a.totalDiscount > b.totalDiscount; });
    return report;
}

QString _fmtVnd(double amount) { return reportMoney(amount); }

} // namespace app
