/*
 * Holds stateless rules that turn amounts, roles, codes, categories and stock into what the
 * counter shows. Both money formats go through one grouping helper and differ in separator,
 * rounding and the space before the sign. Names typed by people pass through nameKey before they
 * are compared, while payment codes are compared exactly.
 */
#include "modules/pos/PosText.h"

#include "core/theme/AppColors.h"
#include "core/utils/MoneyText.h"
#include "core/utils/NameText.h"
#include "modules/bill_printer/pdf/BillPdfGenerator.h"

#include <cmath>

namespace app::pos {

namespace {

// Puts a separator wherever the digits still to come are a multiple of three: 2500000 has 7
// digits, so one goes before index 1 and one before index 4. The minus sign is added last and so
// never counts as a digit.
QString grouped(long long amount, QChar separator) {
    // Negating as unsigned gives the right magnitude even for the lowest long long, whose positive
    // value does not fit the signed type.
    const QString digits = QString::number(amount < 0 ? -(unsigned long long)amount : (unsigned long long)amount);
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return (amount < 0 ? QStringLiteral("-") : QString()) + out;
}

} // namespace

QString _fmtV(long long amount) { return grouped(amount, QLatin1Char(',')) + QStringLiteral(" đ"); }

QString voucherMoney(double amount) {
    // llround has no defined result for NaN or infinity, so those show as 0.
    const long long whole = std::isfinite(amount) ? std::llround(amount) : 0;
    return grouped(whole, QLatin1Char('.')) + QChar(0x00A0) + QStringLiteral("đ");
}

bool isManager(const std::optional<SessionData> &session) {
    if (!session) return false;
    return session->isOwner || session->role == QLatin1String("manager") ||
           nameKey(session->role).toLower() == QStringLiteral("quản lý");
}

QString paymentMethodLabel(const QString &code) {
    if (code == QLatin1String("cash")) return QStringLiteral("💵 Tiền mặt");
    if (code == QLatin1String("transfer")) return QStringLiteral("🏦 Chuyển khoản");
    if (code == QLatin1String("card")) return QStringLiteral("💳 Thẻ");
    // The wording after the emoji comes from the bill's own label, so the counter and the printed
    // bill name this method alike.
    if (code == QLatin1String("wallet"))
        return QStringLiteral("👛 ") + bill_printer::BillPdfGenerator::_paymentLabel(code);
    return code;
}

CategoryStyle categoryStyle(const std::optional<QString> &category) {
    // A missing category becomes an empty text, matches none of the names and gets the last style.
    const QString c = nameKey(category.value_or(QString()));
    if (c == QStringLiteral("Đồ uống")) return {AppColors::color(AppColors::pos::drinks), QStringLiteral("☕")};
    if (c == QStringLiteral("Đồ ăn")) return {AppColors::color(AppColors::pos::food), QStringLiteral("🍽️")};
    if (c == QStringLiteral("Tráng miệng")) return {AppColors::color(AppColors::pos::dessert), QStringLiteral("🍰")};
    return {AppColors::color(AppColors::pos::otherCategory), QStringLiteral("🍔")};
}

StockState stockStateOf(const ProductModel &p) {
    if (!(p.minStock > 0)) return StockState::none;
    // Out is tested before low because a stock of 0 is also below the minimum. With a minimum of
    // 5, stock 0 is out, 5 is low and 6 is none.
    if (p.stockQty <= 0) return StockState::out;
    if (p.stockQty <= p.minStock) return StockState::low;
    return StockState::none;
}

int gridColumnsFor(int width) { return width >= 900 ? 4 : width >= 600 ? 3 : 2; }

} // namespace app::pos
