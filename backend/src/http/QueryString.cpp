/*
 * Splits a raw query into decoded pairs, keeping order and duplicates; lookup returns the first
 * match.
 */
#include "http/QueryString.h"

namespace backend::http {

namespace {
QString decodePart(QByteArray part) {
    // Must precede percent-decoding: "a%2Bb+c" gives "a+b c", while the reverse order would turn
    // the encoded plus into a space.
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}
} // namespace

QueryParams parseQuery(const QByteArray &rawQuery) {
    QueryParams out;
    for (const QByteArray &pair : rawQuery.split('&')) {
        if (pair.isEmpty()) continue;
        // Only the first '=' splits: "a=b=c" gives "a" and "b=c".
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            out.append({decodePart(pair), QString()});
        else
            out.append({decodePart(pair.left(eq)), decodePart(pair.mid(eq + 1))});
    }
    return out;
}

QString queryValue(const QueryParams &params, const QString &key) {
    for (const auto &p : params)
        if (p.first == key) return p.second;
    return {};
}

} // namespace backend::http
