/*
 * Splits a multipart/form-data body into its parts and reads parameters out of header values. A
 * caller first gets the boundary from the Content-Type and then passes it with the body to the
 * parser, which walks from delimiter to delimiter. The header parameter reader serves both steps:
 * it finds the boundary and, for each part, the field name and file name. Malformed framing
 * rejects the whole body, so a caller is not handed a partial list.
 */
#include "storage/Multipart.h"

namespace backend::storage {

namespace {

// Removes the outer quotes and resolves backslash escapes, so "a\"b" becomes a"b. A value without
// a pair of quotes is only trimmed.
QByteArray unquote(QByteArray v) {
    v = v.trimmed();
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) {
        QByteArray out;
        for (qsizetype i = 1; i + 1 < v.size(); ++i) {
            // The bound keeps a backslash right before the closing quote from skipping onto that
            // quote; it is then copied as an ordinary character.
            if (v[i] == '\\' && i + 2 < v.size()) ++i;
            out.append(v[i]);
        }
        return out;
    }
    return v;
}

// Splits `a; b="x;y"; c` on semicolons outside quotes.
QList<QByteArray> splitParams(const QByteArray &value) {
    QList<QByteArray> out;
    QByteArray cur;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // The quotes stay in the piece, because unquote() needs them later to tell a quoted value
        // from a bare token.
        if (c == '"' && (i == 0 || value[i - 1] != '\\')) quoted = !quoted;
        if (c == ';' && !quoted) {
            out.append(cur.trimmed());
            cur.clear();
            continue;
        }
        cur.append(c);
    }
    // The last piece has no semicolon after it. The result therefore holds at least one item, even
    // for an empty value.
    out.append(cur.trimmed());
    return out;
}

} // namespace

// The name must be given in lower case, since only the header's side is lowered. The first match
// wins.
std::optional<QByteArray> headerParameter(const QByteArray &value, const QByteArray &name) {
    const QList<QByteArray> params = splitParams(value);
    // Item 0 is the main value, such as form-data, and not a parameter.
    for (qsizetype i = 1; i < params.size(); ++i) {
        const qsizetype eq = params[i].indexOf('=');
        if (eq < 0) continue;
        if (params[i].left(eq).trimmed().toLower() == name) return unquote(params[i].mid(eq + 1));
    }
    return std::nullopt;
}

QByteArray multipartBoundary(const QByteArray &contentType) {
    // Only the media type is lowered; the boundary is case-sensitive and is read from the
    // untouched header.
    const QByteArray type = splitParams(contentType).value(0).toLower();
    if (type != "multipart/form-data") return {};
    const auto b = headerParameter(contentType, "boundary");
    // An empty result also stands for a missing or overlong boundary, and parseMultipart() refuses
    // an empty one.
    if (!b || b->isEmpty() || b->size() > 200) return {};
    return *b;
}

std::optional<QList<FormPart>> parseMultipart(const QByteArray &body, const QByteArray &boundary) {
    if (boundary.isEmpty()) return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    // The first delimiter may be preceded by a preamble; later ones are preceded by CRLF.
    qsizetype pos = body.startsWith(delimiter) ? 0 : body.indexOf("\r\n" + delimiter);
    if (pos < 0) return std::nullopt;
    if (pos > 0) pos += 2;
    QList<FormPart> parts;
    while (true) {
        pos += delimiter.size();
        // Whatever follows the closing delimiter is ignored.
        if (body.mid(pos, 2) == "--") return parts; // closing delimiter
        // Transport padding, then CRLF.
        while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
        if (body.mid(pos, 2) != "\r\n") return std::nullopt;
        pos += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        qsizetype dataStart;
        QByteArray headerBlock;
        // This must be tested before headersEnd is used: without headers, the next blank line
        // found could lie inside the part's data.
        if (body.mid(pos, 2) == "\r\n") { // a part without headers
            dataStart = pos + 2;
        } else {
            if (headersEnd < 0) return std::nullopt;
            headerBlock = body.mid(pos, headersEnd - pos);
            dataStart = headersEnd + 4;
        }
        const qsizetype next = body.indexOf("\r\n" + delimiter, dataStart);
        // Data that no delimiter ends means a truncated body, so the parts already read are
        // dropped too.
        if (next < 0) return std::nullopt;

        FormPart part;
        // Splitting on LF and then cutting the CR accepts both line endings within the header
        // block. Lines without a colon, or with nothing before it, are skipped.
        for (const QByteArray &line : headerBlock.split('\n')) {
            const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
            const qsizetype colon = l.indexOf(':');
            if (colon <= 0) continue;
            const QByteArray key = l.left(colon).trimmed().toLower();
            const QByteArray value = l.mid(colon + 1).trimmed();
            if (key == "content-disposition") {
                part.name = headerParameter(value, "name").value_or(QByteArray());
                // Stays nullopt when the parameter is absent, whereas filename="" gives a set but
                // empty name.
                part.filename = headerParameter(value, "filename");
            } else if (key == "content-type") {
                part.contentType = value;
            }
        }
        part.data = body.mid(dataStart, next - dataStart);
        parts.append(std::move(part));
        // Steps over the CRLF, which belongs to the delimiter and not to the data, so that the
        // next round starts on the dashes.
        pos = next + 2;
    }
}

} // namespace backend::storage
