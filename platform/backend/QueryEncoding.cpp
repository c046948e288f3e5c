/*
 * Turns JSON values and column lists into query text and, as a separate last step, text into
 * percent-encoded bytes. inList() builds on listElement(), which builds on scalarText().
 */
#include "platform/backend/QueryEncoding.h"

namespace platform::backend::encoding {

QByteArray percentEncode(const QString &text) {
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        // Unsigned, so that bytes from 0x80 up shift to an index of 0 to 15: é is C3 A9 in UTF-8
        // and becomes %C3%A9.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

QString scalarText(const Json &value) {
    if (value.is_string()) return velico::toQ(value.get<std::string>());
    if (value.is_null()) return QStringLiteral("null");
    return velico::toQ(value.dump());
}

QString listElement(const Json &value) {
    if (value.is_number() || value.is_boolean() || value.is_null()) return scalarText(value);
    QString text = scalarText(value);
    // Backslashes go first; otherwise those added in front of quotes would be doubled too.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString inList(const Json &values) {
    QStringList parts;
    if (values.is_array()) {
        for (const auto &v : values) parts << listElement(v);
    } else {
        parts << listElement(values);
    }
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString cleanSelect(const QString &columns) {
    QString out;
    out.reserve(columns.size());
    bool quoted = false;
    for (QChar c : columns) {
        // Each double quote flips the state, so "my col", id becomes "my col",id with the inner
        // space kept.
        if (c.isSpace() && !quoted) continue;
        if (c == QLatin1Char('"')) quoted = !quoted;
        out += c;
    }
    return out;
}

} // namespace platform::backend::encoding
