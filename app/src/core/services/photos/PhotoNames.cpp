/*
 * Turns names, ids and dates into file and folder names for proof photos. Free text first loses
 * its accents and is then filtered character by character. Dates are written year first, so names
 * sorted as text are also in date order, and the cleanup code reads them back from that form.
 */
#include "core/services/photos/PhotoNames.h"

namespace app::PhotoNames {

namespace {

// Accents off: "đ"/"Đ" → "d"/"D", every other letter by its canonical decomposition without the marks.
QString plainLetters(const QString &text) {
    QString out;
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        // These two letters have no canonical decomposition, so normalising leaves them whole and
        // they need their own mapping.
        if (c == QChar(0x0111)) out += QLatin1Char('d');
        else if (c == QChar(0x0110)) out += QLatin1Char('D');
        else out += c;
    }
    return out;
}

bool isSafe(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_');
}

QString reduce(const QString &text, bool keepDots) {
    QString out;
    for (const QChar c : plainLetters(text)) {
        // Control and format characters vanish without leaving a "_". Other unsafe characters
        // leave one per UTF-16 unit, so an emoji outside the basic plane becomes "__".
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) continue;
        if (isSafe(c)) {
            out += c;
        } else if (keepDots && c == QLatin1Char('.')) {
            // Tested against the output so far: "../Bà Tư.jpg" loses both leading dots and becomes
            // "_Ba_Tu.jpg".
            if (!out.isEmpty() && !out.endsWith(QLatin1Char('.'))) out += c;
        } else {
            out += QLatin1Char('_');
        }
    }
    return out.isEmpty() ? QStringLiteral("_") : out;
}

} // namespace

QString safePart(const QString &text) { return reduce(text, false); }

QString safeFileName(const QString &name) { return reduce(name, true); }

QString attendancePhoto(const QDateTime &local, const QString &userName, const QString &userId) {
    return local.toString(QStringLiteral("yyyy-MM-dd_HH-mm")) + QLatin1Char('_') + safePart(userName) +
           QLatin1Char('_') + safePart(userId.left(8)) + QStringLiteral(".jpg");
}

QString monthFolder(const QDateTime &local) { return local.toString(QStringLiteral("yyyy-MM")); }

QString opsProofPhoto(const QDate &date, const QString &logId) {
    return QStringLiteral("ops_proof_") + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('_') +
           safePart(logId) + QStringLiteral(".jpg");
}

QString opsProofFolder(const QDate &date) {
    return QStringLiteral("ops_proofs/") + date.toString(QStringLiteral("yyyy-MM"));
}

} // namespace app::PhotoNames
