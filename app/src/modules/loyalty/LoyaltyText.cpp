/*
 * Turns loyalty figures, names and times into display text and decides whether a customer matches
 * a search. The functions keep no state and can be called in any order. The three short formats
 * share shortText, which picks the scale; _fmtMoney handles millions itself because it drops the
 * decimal of a whole million.
 */
#include "modules/loyalty/LoyaltyText.h"

#include "core/theme/AppColors.h"
#include "core/utils/DecimalText.h"
#include "core/utils/NameText.h"

#include <QLocale>
#include <cmath>

namespace app::loyalty {

namespace {

QString shortText(double x, const QString &millions) {
    if (x >= 1000000) return roundedDecimalText(x / 1000000, 1) + millions;
    if (x >= 1000) return roundedDecimalText(x / 1000, 0) + QStringLiteral("k");
    return roundedDecimalText(x, 0);
}

} // namespace

QString _fmtShort(double x) { return shortText(x, QStringLiteral("tr")); }

QString _fmtPts(double x) { return shortText(x, QStringLiteral("M")); }

QString _fmtMoney(double x) {
    // The remainder picks the decimals: 2,000,000 leaves 0 and gets none, while 2,500,000 leaves
    // 500,000 and gets one. Smaller amounts go to shortText, which then never reaches its millions
    // suffix, hence the empty one.
    if (x >= 1000000) return roundedDecimalText(x / 1000000, std::fmod(x, 1000000) == 0 ? 0 : 1) + QStringLiteral("M");
    return shortText(x, QString());
}

QString plainDecimal(double x) {
    if (!std::isfinite(x))
        return std::isnan(x) ? QStringLiteral("NaN") : x > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString text = QString::number(x, 'f', QLocale::FloatingPointShortest);
    // A whole number such as 1250 comes out without a point, so the fraction is added here.
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

TierInfo tierFor(double points) {
    using namespace AppColors::loyalty;
    if (points >= 500) return {QStringLiteral("VIP 💎"), AppColors::color(tierVip)};
    if (points >= 200) return {QStringLiteral("Vàng ⭐"), AppColors::color(tierGold)};
    if (points >= 50) return {QStringLiteral("Bạc 🥈"), AppColors::color(tierSilver)};
    return {QStringLiteral("Đồng 🥉"), AppColors::color(tierBronze)};
}

QString initialOf(const QString &name) {
    if (name.isEmpty()) return QStringLiteral("?");
    // A character outside the 16-bit range takes two QChars; cutting after the first would leave
    // half a character.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

bool matchesCustomerSearch(const LoyaltyCustomerModel &customer, const QString &query) {
    if (query.isEmpty()) return true;
    const QString q = nameKey(query).toLower(); // both sides composed: accents typed either way match
    if (nameKey(customer.name).toLower().contains(q)) return true;
    return customer.phone && customer.phone->contains(q);
}

QString historyTimeText(const QDateTime &instant, const QDateTime &now) {
    const QDateTime local = (instant.isValid() ? instant : now).toLocalTime();
    return QStringLiteral("%1/%2 %3")
        .arg(local.date().day())
        .arg(local.date().month())
        .arg(local.time().toString(QStringLiteral("HH:mm")));
}

} // namespace app::loyalty
