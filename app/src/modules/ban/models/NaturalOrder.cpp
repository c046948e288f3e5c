/*
 * Compares texts in two ways: by plain UTF-16 code units, and in a natural order where numbers
 * inside a name count by value. The natural order cuts both texts into runs, skips the equal pairs
 * and lets the first differing pair decide. Neither depends on the locale.
 */
#include "modules/ban/models/NaturalOrder.h"

#include <QStringList>
#include <QStringView>

namespace app::ban {

namespace {

bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// "B12" gives "B" and "12"; an empty text gives no runs, and no run is ever empty, so front() may
// be called on each. The views point into `text`, which must outlive them.
QList<QStringView> runs(const QString &text) {
    QList<QStringView> out;
    qsizetype start = 0;
    // Goes one step past the last character so that the final run is closed too.
    for (qsizetype i = 1; i <= text.size(); ++i) {
        if (i == text.size() || isDigit(text[i]) != isDigit(text[start])) {
            out << QStringView(text).mid(start, i - start);
            start = i;
        }
    }
    return out;
}

int sign(qsizetype v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int compareUnits(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i].unicode() < b[i].unicode() ? -1 : 1;
    return sign(a.size() - b.size());
}

// Two runs of digits by value: leading zeros dropped, then the longer number is the larger.
int compareDigitRuns(QStringView a, QStringView b) {
    while (a.size() > 1 && a.front() == u'0') a = a.mid(1);
    while (b.size() > 1 && b.front() == u'0') b = b.mid(1);
    // Comparing lengths instead of converting to a number means no digit run can overflow.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return compareUnits(a, b);
}

} // namespace

int compareCodeUnits(const QString &a, const QString &b) { return compareUnits(a, b); }

// For "B2" and "B10" the "B" runs match, then 2 is shorter than 10, so "B2" comes first; plain
// code units would put "B10" first.
int compareNatural(const QString &a, const QString &b) {
    const QList<QStringView> ra = runs(a), rb = runs(b);
    const qsizetype n = std::min(ra.size(), rb.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (ra[i] == rb[i]) continue;
        if (isDigit(ra[i].front()) && isDigit(rb[i].front())) return compareDigitRuns(ra[i], rb[i]);
        return compareUnits(ra[i], rb[i]);
    }
    return sign(ra.size() - rb.size());
}

} // namespace app::ban
