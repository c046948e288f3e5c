/*
 * Checks and normalises the names and prefixes that clients send, and splits a bucket from the
 * object name behind it. Object names are held to strict rules and refused with invalidKey, while
 * list prefixes are only tidied, since they serve for comparison and name no object.
 */
#include "storage/ObjectKey.h"

#include <QStringList>
#include "storage/StorageError.h"

namespace backend::storage {

namespace {
constexpr int kMaxKeyBytes = 1024;
} // namespace

// Compares plain ASCII ranges instead of asking QChar for letters, so accented letters and halves
// of surrogate pairs are refused.
bool isAllowedKeyCharacter(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return true;
    switch (u) {
    case ' ': case '_': case '/': case '!': case '.': case '*': case '\'': case '(': case ')': case '&':
    case '$': case '=': case '@': case ';': case ':': case '+': case ',': case '?': case '-':
        return true;
    default:
        return false;
    }
}

QString normaliseObjectKey(const QString &raw) {
    const auto refuse = [&raw] { return invalidKey(raw.toStdString()); };
    // A leading slash must be caught here, because the split below skips empty parts and would
    // silently accept it.
    if (raw.isEmpty() || raw.startsWith(QLatin1Char('/'))) throw refuse();
    for (const QChar c : raw)
        if (!isAllowedKeyCharacter(c)) throw refuse();
    QStringList kept;
    for (const QString &segment : raw.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Only whole segments are refused; "..." or "a..b" pass.
        if (segment == QLatin1String(".") || segment == QLatin1String("..")) throw refuse();
        kept << segment;
    }
    const QString key = kept.join(QLatin1Char('/'));
    // The size is taken after the empty segments are gone, and exactly 1024 bytes are still
    // accepted.
    if (key.isEmpty() || key.toUtf8().size() > kMaxKeyBytes) throw refuse();
    return key;
}

BucketPath splitBucketPath(const QString &rest) {
    // Only the first slash separates: "b/x/y" gives "b" and "x/y", while "b" and "b/" both give an
    // empty name.
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0) return {rest, QString()};
    return {rest.left(slash), rest.mid(slash + 1)};
}

QString normalisePrefix(const QString &raw) {
    return raw.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

} // namespace backend::storage
