/*
 * Reads a store's rows from the back end and turns them into CSV text, with one coroutine for each
 * kind of data. Each builds its query with storeQuery, fetches through readAll, picks cells with
 * col and ts, and passes them to csvText. Payroll goes further: it joins two tables in memory and
 * may make another call for missing period names. backupTargets ties each exporter to its key,
 * texts, icon and tabs, and permittedTargets filters that table for the page.
 */
#include "modules/settings/backup/BackupTargets.h"

#include "main/shell/NavTabs.h"
#include "modules/settings/backup/BackupCsv.h"
#include "platform/backend/BackendClient.h"

#include <QDebug>
#include <QHash>
#include <algorithm>

namespace app::backup {

namespace {

using platform::backend::BackendClient;
using platform::backend::OrderOptions;
using platform::backend::QueryBuilder;

// A row that is not an object and a missing column both give null, which ends as an empty cell.
// That also makes nested calls work: looking up a name inside an absent object gives null again.
Json col(const Json &row, const char *name) {
    if (!row.is_object()) return nullptr;
    const auto it = row.find(name);
    return it == row.end() ? Json(nullptr) : *it;
}
Json ts(const Json &row, const char *name) { return Json(_fmtTs(col(row, name)).toStdString()); }

// The store's rows of `table`, ordered by `orderColumn` descending (none: the back end's order), every page.
QueryBuilder storeQuery(const QString &table, const QString &columns, const QString &storeId) {
    // The exporters' table reads start here, which is what keeps them to one store: the id goes in
    // as a row filter and also as a request header.
    QueryBuilder q = BackendClient::instance().from(table);
    q.select(columns).eq(QStringLiteral("store_id"), Json(storeId.toStdString()));
    q.header("x-store-id", storeId.toUtf8());
    return q;
}

// The tiebreak columns settle the order of rows with equal sort values. Without them, two orders
// of the same instant could change places between pages and be repeated or lost.
QCoro::Task<QList<Json>> readAll(QueryBuilder query, QStringList tiebreak) {
    QList<Json> rows = co_await query.executeAll(tiebreak);
    co_return rows;
}

} // namespace

// exportAll can stamp several targets with the same minute; the key in the name keeps their files
// apart.
QString backupFileName(const QString &key, const QString &stamp) {
    return QStringLiteral("velico_") + key + QLatin1Char('_') + stamp + QStringLiteral(".csv");
}

QCoro::Task<QString> _exportOrders(QString storeId) {
    QueryBuilder q = storeQuery(QStringLiteral("orders"),
                                QStringLiteral("id,order_number,created_at,status,total_amount,payment_method,"
                                               "source_type,source_id,customer_name,note"),
                                storeId);
    q.order(QStringLiteral("created_at"));
    const QStringList tiebreak{QStringLiteral("id")};
    const QList<Json> rows = co_await readAll(q, tiebreak);
    QList<QList<Json>> lines;
    // The ten cells must stay in the order of the ten titles below. csvText does not compare their
    // number, so a column added on one side only would shift the data under wrong titles.
    for (const Json &r : rows)
        lines << QList<Json>{col(r, "id"),          col(r, "order_number"),   ts(r, "created_at"),
                             col(r, "status"),      col(r, "total_amount"),   col(r, "payment_method"),
                             col(r, "source_type"), col(r, "source_id"),      col(r, "customer_name"),
                             col(r, "note")};
    co_return csvText({QStringLiteral("ID"), QStringLiteral("Số đơn"), QStringLiteral("Thời gian"),
                       QStringLiteral("Trạng thái"), QStringLiteral("Tổng tiền"), QStringLiteral("Thanh toán"),
                       QStringLiteral("Kênh"), QStringLiteral("Bàn/Ref"), QStringLiteral("Khách"),
                       QStringLiteral("Ghi chú")},
                      lines);
}

QCoro::Task<QString> _exportFinance(QString storeId) {
    QueryBuilder q = storeQuery(QStringLiteral("finance_records"),
                                QStringLiteral("id,type,amount,description,is_auto,recorded_at"), storeId);
    q.order(QStringLiteral("recorded_at"));
    const QStringList tiebreak{QStringLiteral("id")};
    const QList<Json> rows = co_await readAll(q, tiebreak);
    QList<QList<Json>> lines;
    // The amount and the automatic flag go in as JSON values, so csvValue writes digits and true
    // or false; only the time is formatted here.
    for (const Json &r : rows)
        lines << QList<Json>{col(r, "id"),          col(r, "type"),    col(r, "amount"),
                             col(r, "description"), col(r, "is_auto"), ts(r, "recorded_at")};
    co_return csvText({QStringLiteral("ID"), QStringLiteral("Loại"), QStringLiteral("Số tiền"),
                       QStringLiteral("Mô tả"), QStringLiteral("Tự động"), QStringLiteral("Thời gian")},
                      lines);
}

namespace {

// Anything but a string gives an empty text, so a null id is looked up under the empty key.
QString textOf(const Json &value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Period names by record id of the member's own payslips (my_payslips carries them for any member).
QCoro::Task<QHash<QString, QString>> ownPeriodNames(QString storeId) {
    // Keyed by payslip id and not by period id, which is why _exportPayroll looks here with the
    // record's own id.
    Json args = Json::object();
    args["p_store_id"] = storeId.toStdString();
    QueryBuilder call = BackendClient::instance().rpc(QStringLiteral("my_payslips"), std::move(args));
    call.header("x-store-id", storeId.toUtf8());
    const Json rows = co_await call.execute();
    QHash<QString, QString> names;
    // An answer that is not an array leaves the map empty; a payslip without a readable period
    // name is entered with an empty text.
    if (rows.is_array())
        for (const Json &r : rows) names.insert(textOf(col(r, "id")), textOf(col(col(r, "payroll_periods"), "name")));
    co_return names;
}

} // namespace

// Periods are read first so that each record's period_id can be replaced by a name; the ids
// themselves do not appear in the file.
QCoro::Task<QString> _exportPayroll(QString storeId) {
    QueryBuilder periods = storeQuery(QStringLiteral("payroll_periods"),
                                      QStringLiteral("id,name,from_date,to_date,status,total_amount"), storeId);
    periods.order(QStringLiteral("from_date"));
    const QStringList tiebreak{QStringLiteral("id")};
    const QList<Json> periodRows = co_await readAll(periods, tiebreak);
    QHash<QString, QString> names;
    for (const Json &p : periodRows) {
        const Json id = col(p, "id");
        const Json name = col(p, "name");
        // A period without a text name is left out, so its records count as unnamed and the
        // payslip names are tried for them.
        if (id.is_string() && name.is_string())
            names.insert(QString::fromStdString(id.get<std::string>()), QString::fromStdString(name.get<std::string>()));
    }
    QueryBuilder records = storeQuery(
        QStringLiteral("payroll_records"),
        QStringLiteral("id,period_id,staff_name,salary_mode,total_hours,net_pay,payment_status"), storeId);
    records.order(QStringLiteral("created_at"));
    const QList<Json> recordRows = co_await readAll(records, tiebreak);
    // Periods a member may not read (their own payslips only): the names come with the payslips.
    bool unnamed = false;
    // One record whose period is not in the map, or that has no period_id, is enough to cause the
    // extra call; when all periods are known it is saved.
    for (const Json &r : recordRows) unnamed = unnamed || !names.contains(textOf(col(r, "period_id")));
    QHash<QString, QString> own;
    if (unnamed) own = co_await ownPeriodNames(storeId);
    QList<QList<Json>> lines;
    for (const Json &r : recordRows) {
        // The period table wins and the payslip name is the fallback: for record r1 of period p9,
        // with p9 absent from names, the value stored under r1 in own is used, or an empty text if
        // there is none.
        QString period = names.value(textOf(col(r, "period_id")), own.value(textOf(col(r, "id"))));
        // The record is still exported, with an empty period cell; a missing name must not cost
        // the user the row.
        if (period.isEmpty())
            qInfo().noquote() << QStringLiteral("[Backup] Không đọc được tên kỳ lương của phiếu ") + textOf(col(r, "id"));
        lines << QList<Json>{Json(period.toStdString()), col(r, "staff_name"), col(r, "salary_mode"),
                             col(r, "total_hours"), col(r, "net_pay"), col(r, "payment_status")};
    }
    co_return csvText({QStringLiteral("Kỳ lương"), QStringLiteral("Nhân viên"), QStringLiteral("Chế độ"),
                       QStringLiteral("Tổng giờ"), QStringLiteral("Thực lĩnh"),
                       QStringLiteral("Trạng thái thanh toán")},
                      lines);
}

QCoro::Task<QString> _exportInventory(QString storeId) {
    QueryBuilder q = storeQuery(QStringLiteral("products"),
                                QStringLiteral("id,name,sku,sell_price,cost_price,stock_qty,unit,category,"
                                               "product_type,is_active"),
                                storeId);
    // Products marked as deleted are left out, while inactive ones stay and are told apart by the
    // is_active column.
    q.eq(QStringLiteral("is_deleted"), Json(false)).order(QStringLiteral("name"));
    const QStringList tiebreak{QStringLiteral("id")};
    const QList<Json> rows = co_await readAll(q, tiebreak);
    QList<QList<Json>> lines;
    for (const Json &r : rows)
        lines << QList<Json>{col(r, "id"),        col(r, "name"),     col(r, "sku"),
                             col(r, "sell_price"), col(r, "cost_price"), col(r, "stock_qty"),
                             col(r, "unit"),      col(r, "category"), col(r, "product_type"),
                             col(r, "is_active")};
    co_return csvText({QStringLiteral("ID"), QStringLiteral("Tên sản phẩm"), QStringLiteral("SKU"),
                       QStringLiteral("Giá bán"), QStringLiteral("Giá vốn"), QStringLiteral("Tồn kho"),
                       QStringLiteral("Đơn vị"), QStringLiteral("Danh mục"), QStringLiteral("Loại"),
                       QStringLiteral("Hoạt động")},
                      lines);
}

QCoro::Task<QString> _exportStaff(QString storeId) {
    QueryBuilder q = storeQuery(QStringLiteral("store_members"),
                                QStringLiteral("user_id,role,created_at,user_accounts(display_name,phone)"), storeId);
    const QStringList tiebreak{QStringLiteral("id")};
    const QList<Json> rows = co_await readAll(q, tiebreak);
    QList<QList<Json>> lines;
    for (const Json &r : rows) {
        Json account = col(r, "user_accounts");
        // The joined account may arrive as an object or as an array. From an array the first entry
        // is taken; an empty one becomes null and then, below, an empty object.
        if (account.is_array()) account = account.empty() ? Json(nullptr) : account.front();
        if (!account.is_object()) account = Json::object();
        const Json name = col(account, "display_name");
        const Json phone = col(account, "phone");
        // The role as stored ("owner", "waiter", a store role's name).
        const Json role = col(r, "role");
        // A member without a readable account still gets a line, with name and phone empty.
        lines << QList<Json>{name.is_null() ? Json("") : name, phone.is_null() ? Json("") : phone, role,
                             ts(r, "created_at")};
    }
    co_return csvText({QStringLiteral("Tên"), QStringLiteral("SĐT"), QStringLiteral("Vai trò"),
                       QStringLiteral("Ngày thêm")},
                      lines);
}

// Built once, on the first call, and shared by reference. The order here is the order of the
// cards, and each key must be unique because it names the file, the card and the entry in the
// page's maps.
const QList<BackupTarget> &backupTargets() {
    static const QList<BackupTarget> targets{
        {QStringLiteral("orders"), QStringLiteral("Đơn hàng"), QStringLiteral("Toàn bộ đơn hàng"),
         QStringLiteral("receipt"), _exportOrders, {NavTabs::kPos, NavTabs::kReports}},
        {QStringLiteral("finance"), QStringLiteral("Thu Chi"), QStringLiteral("Lịch sử thu chi tài chính"),
         QStringLiteral("wallet"), _exportFinance, {NavTabs::kFinance}},
        {QStringLiteral("payroll"), QStringLiteral("Tính Lương"), QStringLiteral("Kỳ lương + phiếu lương nhân viên"),
         QStringLiteral("payments"), _exportPayroll, {NavTabs::kPayroll}},
        {QStringLiteral("inventory"), QStringLiteral("Tồn Kho"),
         QStringLiteral("Danh sách sản phẩm + tồn kho hiện tại"), QStringLiteral("inventory"), _exportInventory,
         {NavTabs::kInventory, NavTabs::kRecipes}},
        {QStringLiteral("staff"), QStringLiteral("Nhân Viên"), QStringLiteral("Danh sách nhân viên + ca làm việc"),
         QStringLiteral("people"), _exportStaff, {NavTabs::kStaff}},
    };
    return targets;
}

// One matching tab is enough, and the table's order is kept: kReports alone gives orders, kRecipes
// alone gives inventory, and an empty set gives an empty list.
QList<BackupTarget> permittedTargets(const QSet<int> &allowedTabs) {
    QList<BackupTarget> out;
    for (const BackupTarget &target : backupTargets())
        if (std::any_of(target.tabs.begin(), target.tabs.end(), [&](int tab) { return allowedTabs.contains(tab); }))
            out << target;
    return out;
}

} // namespace app::backup
