#pragma once
// Rows of void_audit_logs as the void tab shows them, with the defaults for missing values.
#include <velico/Json.h>

#include <QDateTime>
#include <QList>
#include <QRgb>
#include <QString>

namespace app {

struct VoidItem {
    QString name = QStringLiteral("Không rõ tên");
    double quantity = 1;
    double unitPrice = 0;
    double lineTotal = 0; // quantity × unit price
    bool deductedAsLoss = false;

    // Name from "name", "product_name", "productName"; quantity from "quantity", "qty"; the unit price from
    // "price", "unit_price", else (what table service stores) "subtotal" ÷ quantity with "subtotal" as the line.
    static VoidItem fromJson(const Json &item);
};

struct VoidLogRow {
    QString id;
    QString createdAt; // as stored
    QString voidType = QStringLiteral("void_item");
    QString label;
    QString requestedBy = QStringLiteral("N/A");
    QString approvedBy = QStringLiteral("N/A");
    QString reason = QStringLiteral("Không có lý do");
    double amount = 0;
    QList<VoidItem> items;

    static VoidLogRow fromJson(const Json &row);
};

enum class VoidKind { table, order, item };
VoidKind voidKind(const QString &voidType);
// "Huỷ bàn", "Huỷ hoá đơn", "Huỷ món".
QString voidTag(VoidKind kind);

// "HH:mm - dd/MM" in local time; empty for an empty text; the stored text when it does not parse.
QString voidTimeText(const QString &createdAt);
double voidTotal(const QList<VoidLogRow> &rows);
// "Tổng thất thoát do huỷ hôm nay" for the period's label.
QString voidBannerCaption(const QString &periodLabel);

} // namespace app
