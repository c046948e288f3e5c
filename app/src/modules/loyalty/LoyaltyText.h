#pragma once
// The loyalty screen's short number texts, tiers, customer search and history times. The short texts differ from
// the cash book's compact money (core/utils/CompactMoney.h): no currency, "tr"/"M"/"k" suffixes.
#include "modules/loyalty/models/LoyaltyCustomerModel.h"

#include <QColor>
#include <QDateTime>
#include <QString>

namespace app::loyalty {

// From 1,000,000 the millions with one decimal and "tr"; from 1,000 whole thousands and "k"; else the whole
// number (halves away from zero). Spend and reward discounts.
QString _fmtShort(double x);
// The same with "M" for millions. Points in the header.
QString _fmtPts(double x);
// From 1,000,000 the millions and "M", with one decimal unless a whole number of millions; from 1,000 whole
// thousands and "k"; else the whole number. Amounts of the wallet, packages and top-up sheet.
QString _fmtMoney(double x);
// The shortest decimal text that reads back as the number, always with a fraction ("1250.0").
QString plainDecimal(double x);

// A customer's tier by points: "VIP 💎" from 500, "Vàng ⭐" from 200, "Bạc 🥈" from 50, else "Đồng 🥉".
struct TierInfo {
    QString label;
    QColor color;
};
TierInfo tierFor(double points);

// The first character of the name in capitals, "?" for an empty name.
QString initialOf(const QString &name);

// The customers tab's rule: an empty query keeps everyone; otherwise the lower-cased name contains the
// lower-cased query, or the phone contains it as typed. Letters and accents match exactly; blanks count.
bool matchesCustomerSearch(const LoyaltyCustomerModel &customer, const QString &query);

// A history row's time in local time: day/month without leading zeros, hour and minute with them ("5/3 09:07");
// `now` when the instant is invalid.
QString historyTimeText(const QDateTime &instant, const QDateTime &now = QDateTime::currentDateTime());

} // namespace app::loyalty
