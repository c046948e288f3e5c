/*
 * Converts between typed decimal text and whole hundredths using integers alone, so no
 * floating-point rounding enters.
 */
#include "modules/tinhluong/rules/Hundredths.h"

#include <QRegularExpression>
#include <limits>

namespace app::tinhluong {

std::optional<int> parseHundredths(const QString &text) {
    static const QRegularExpression shape(QStringLiteral("^([0-9]{1,9})(?:[.,]([0-9]{0,2}))?$"));
    const QRegularExpressionMatch m = shape.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const qint64 whole = m.captured(1).toLongLong();
    // Padding on the right gives the digit its place: "8.5" captures "5", which becomes "50" and
    // makes 850, not 805.
    const QString decimals = m.captured(2).leftJustified(2, QLatin1Char('0'));
    const qint64 value = whole * 100 + decimals.toInt();
    // Nine whole digits times 100 fit qint64 but not int; 21474836.47 is the largest value
    // accepted.
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
    return int(value);
}

QString hundredthsText(int hundredths) {
    const int whole = hundredths / 100;
    const int rest = hundredths % 100;
    if (rest == 0) return QString::number(whole) + QStringLiteral(".0");
    if (rest % 10 == 0) return QString::number(whole) + QLatin1Char('.') + QString::number(rest / 10);
    // The padding keeps 105 as "1.05" instead of "1.5".
    return QString::number(whole) + QLatin1Char('.') + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}

} // namespace app::tinhluong
