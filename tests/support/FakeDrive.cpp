/*
 * Plays the Drive v3 file API and its OAuth token endpoint on a loopback port, with folders and
 * files kept in memory. Each request is logged in `calls`, then route() sends it to the handler
 * for its path and method. A client first trades a signed JWT for a token at /token and must send
 * that token with all other requests. Handlers check requests strictly and answer 400 to a form
 * they do not know, so a badly built request fails the test. Tests prepare the tree with
 * addFolder(), force errors through failUploads and failDeletes, and inspect the result with the
 * lookup methods.
 */
#include "support/FakeDrive.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace testsupport {

namespace {

// The key pair in two forms: `key` checks signatures here, `pem` goes into the service account
// file given to the client. The key is kept until the program ends.
struct TestKey {
    EVP_PKEY *key = nullptr;
    QByteArray pem;
};

TestKey makeKey() {
    TestKey k;
    k.key = EVP_RSA_gen(2048);
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, k.key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    // `data` points into the BIO's own buffer, so the bytes are copied into `pem` before BIO_free.
    // The PEM is written without a cipher and needs no passphrase.
    const long n = BIO_get_mem_data(bio, &data);
    k.pem = QByteArray(data, int(n));
    BIO_free(bio);
    return k;
}

// Both keys are generated on first use and shared by all FakeDrive objects in the program, since
// making an RSA key is slow.
const TestKey &trustedKey() {
    static const TestKey k = makeKey();
    return k;
}
const TestKey &strangerKey() {
    static const TestKey k = makeKey();
    return k;
}

QByteArray fromBase64Url(const QByteArray &text) {
    return QByteArray::fromBase64(text, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Both calls are compared with 1 because OpenSSL can also report errors with negative values,
// which would count as true in a plain test. `input` is the encoded text that was signed, not its
// decoded form.
bool verifyRs256(EVP_PKEY *key, const QByteArray &input, const QByteArray &signature) {
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    const bool ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1 &&
                    EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()),
                                     size_t(signature.size()), reinterpret_cast<const unsigned char *>(input.constData()),
                                     size_t(input.size())) == 1;
    EVP_MD_CTX_free(ctx);
    return ok;
}

QByteArray json(const Json &value) { return QByteArray::fromStdString(value.dump()); }

// The code stands in the body as well as in the HTTP status, so callers pass the same number
// twice.
QByteArray driveError(int code, const QString &message) {
    Json e = {{"error", {{"code", code}, {"message", message.toStdString()}}}};
    return json(e);
}

// The files query: terms joined by " and ".
struct Filter {
    // An empty optional sets no condition on that property; a query without a trashed term
    // therefore matches trashed items too.
    std::optional<QString> name;
    std::optional<QString> parent;
    std::optional<QString> mimeType;
    std::optional<bool> trashed;
};

class QueryParser {
public:
    explicit QueryParser(QString text) : m_s(std::move(text)) {}
    // Accepts the whole text or nothing. `name='A' and 'f3' in parents and trashed=false` yields
    // name A, parent f3 and trashed false. An empty text, a trailing " and " or spaces around "="
    // give nullopt. When a term is repeated, the last one wins.
    std::optional<Filter> parse() {
        Filter f;
        while (true) {
            if (!term(f)) return std::nullopt;
            if (m_i == m_s.size()) return f;
            if (!eat(QStringLiteral(" and "))) return std::nullopt;
        }
    }

private:
    // Moves the position only on a match, so a failed attempt leaves it in place for the next
    // alternative.
    bool eat(const QString &word) {
        if (m_s.mid(m_i, word.size()) != word) return false;
        m_i += word.size();
        return true;
    }
    std::optional<QString> literal() {
        if (m_i >= m_s.size() || m_s[m_i] != QLatin1Char('\'')) return std::nullopt;
        ++m_i;
        QString out;
        while (m_i < m_s.size()) {
            const QChar c = m_s[m_i++];
            // A backslash makes the next character literal, whatever it is: 'Bob\'s' reads as
            // Bob's. A text that ends before the closing quote gives nullopt.
            if (c == QLatin1Char('\\')) {
                if (m_i >= m_s.size()) return std::nullopt;
                out += m_s[m_i++];
            } else if (c == QLatin1Char('\'')) {
                return out;
            } else {
                out += c;
            }
        }
        return std::nullopt;
    }
    bool term(Filter &f) {
        if (eat(QStringLiteral("name="))) {
            f.name = literal();
            return f.name.has_value();
        }
        if (eat(QStringLiteral("mimeType="))) {
            f.mimeType = literal();
            return f.mimeType.has_value();
        }
        if (eat(QStringLiteral("trashed=false"))) {
            f.trashed = false;
            return true;
        }
        // What remains must be a parent term, the one form that begins with the value. A failure
        // after the literal leaves the position moved, which does no harm because parse() stops
        // there.
        const auto parent = literal();
        if (!parent || !eat(QStringLiteral(" in parents"))) return false;
        f.parent = parent;
        return true;
    }
    QString m_s;
    qsizetype m_i = 0;
};

// "files(id,name)" → {"id", "name"}.
QStringList fileFields(const QString &fields) {
    // One missing bracket, a space or a nested field makes the match fail, and the empty list then
    // leads list() to answer 400.
    static const QRegularExpression re(QStringLiteral("^files\\(([a-zA-Z,]+)\\)$"));
    const auto m = re.match(fields);
    return m.hasMatch() ? m.captured(1).split(QLatin1Char(',')) : QStringList{};
}

} // namespace

FakeDrive::FakeDrive() {
    // Generates the key before listening, so the first token request does not have to wait for it.
    trustedKey();
    listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
}

QUrl FakeDrive::url() const {
    // serverPorts() is not a const method in Qt, hence the cast. The server listens once, so the
    // first port is the one to use.
    auto *self = const_cast<FakeDrive *>(this);
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(self->serverPorts().value(0)));
}

// An untrusted key file differs in its private key alone, so token() refuses its assertion at the
// signature and not at a claim.
Json FakeDrive::serviceAccountKey(bool trusted) const {
    return {{"type", "service_account"},
            {"project_id", "velico-test"},
            {"private_key_id", "k1"},
            {"private_key", (trusted ? trustedKey() : strangerKey()).pem.toStdString()},
            {"client_email", clientEmail().toStdString()},
            {"client_id", "1"},
            {"token_uri", tokenUrl().toStdString()}};
}

QString FakeDrive::addFolder(const QString &name, const QString &parent, bool trashed) {
    Item item;
    // m_next is shared with create() and upload(), so numbers never repeat across kinds: a folder
    // f3 may be followed by a file file4. The parent is not checked here, which lets a test add a
    // top folder whose parent does not exist.
    item.id = QStringLiteral("f%1").arg(m_next++);
    item.name = name;
    item.mimeType = QStringLiteral("application/vnd.google-apps.folder");
    item.parent = parent;
    item.trashed = trashed;
    m_items.append(item);
    return item.id;
}

// Returns a copy, which stays valid when m_items changes later.
std::optional<FakeDrive::Item> FakeDrive::item(const QString &id) const {
    for (const Item &i : m_items)
        if (i.id == id) return i;
    return std::nullopt;
}

QList<FakeDrive::Item> FakeDrive::childrenOf(const QString &parent) const {
    QList<Item> out;
    for (const Item &i : m_items)
        if (i.parent == parent) out << i;
    return out;
}

// Names need not be unique in a folder; the earliest match is returned, trashed or not. An empty
// text means there is none.
QString FakeDrive::folderId(const QString &name, const QString &parent) const {
    for (const Item &i : m_items)
        if (i.parent == parent && i.name == name && i.mimeType.endsWith(QLatin1String("folder"))) return i.id;
    return {};
}

QStringList FakeDrive::childNames(const QString &parent) const {
    QStringList out;
    for (const Item &i : childrenOf(parent)) out << i.name;
    return out;
}

// Includes requests that were refused, because handleRequest() logs a call before routing it.
int FakeDrive::count(const QByteArray &method, const QString &pathPrefix) const {
    int n = 0;
    for (const Call &c : calls)
        if (c.method == method && c.path.startsWith(pathPrefix)) ++n;
    return n;
}

bool FakeDrive::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    Call call;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: call.method = "GET"; break;
    case QHttpServerRequest::Method::Post: call.method = "POST"; break;
    case QHttpServerRequest::Method::Delete: call.method = "DELETE"; break;
    default: call.method = "OTHER"; break;
    }
    call.path = request.url().path();
    call.query = QUrlQuery(request.url());
    call.body = request.body();
    call.authorization = request.value("Authorization");
    calls.append(call);
    const Answer answer = route(call, request.value("Content-Type"));
    auto responder = makeResponder(request, socket);
    // A 204 answer must not carry a body, so it is written without one and without a content type.
    if (answer.status == 204)
        responder.write(QHttpServerResponder::StatusCode::NoContent);
    else
        responder.write(answer.body, "application/json", static_cast<QHttpServerResponder::StatusCode>(answer.status));
    return true;
}

void FakeDrive::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

FakeDrive::Answer FakeDrive::route(const Call &call, const QByteArray &contentType) {
    // Comes before the token check, since a client asking for its first token has none to show.
    if (call.path == QLatin1String("/token") && call.method == "POST") return token(call.body);
    // "Bearer " is 7 characters long, so mid(7) is the bare token to look up among those issued.
    if (!call.authorization.startsWith("Bearer ") || !m_tokens.contains(call.authorization.mid(7)))
        return {401, driveError(401, QStringLiteral("Request had invalid authentication credentials."))};
    if (call.path == QLatin1String("/drive/v3/files") && call.method == "GET") return list(call.query);
    if (call.path == QLatin1String("/drive/v3/files") && call.method == "POST") return create(call.query, call.body);
    if (call.path == QLatin1String("/upload/drive/v3/files") && call.method == "POST")
        return upload(call.query, contentType, call.body);
    if (call.path.startsWith(QLatin1String("/drive/v3/files/")) && call.method == "DELETE")
        return remove(QUrl::fromPercentEncoding(call.path.mid(16).toUtf8()));
    return {404, driveError(404, QStringLiteral("Not found"))};
}

FakeDrive::Answer FakeDrive::token(const QByteArray &body) {
    const QUrlQuery form(QString::fromUtf8(body));
    // Each refusal is also noted in tokenErrors, so a test can see which check failed while the
    // client gets the general invalid_grant.
    auto refuse = [this](const QString &why) {
        tokenErrors << why;
        return Answer{400, json({{"error", "invalid_grant"}, {"error_description", why.toStdString()}})};
    };
    if (form.queryItemValue(QStringLiteral("grant_type"), QUrl::FullyDecoded) !=
        QLatin1String("urn:ietf:params:oauth:grant-type:jwt-bearer"))
        return refuse(QStringLiteral("grant_type"));
    const QByteArray assertion = form.queryItemValue(QStringLiteral("assertion"), QUrl::FullyDecoded).toLatin1();
    const QList<QByteArray> parts = assertion.split('.');
    if (parts.size() != 3) return refuse(QStringLiteral("malformed assertion"));
    // The signature is checked before header and claims are read, so a stranger's key is reported
    // as such even if its claims are right too.
    if (!verifyRs256(trustedKey().key, parts[0] + '.' + parts[1], fromBase64Url(parts[2])))
        return refuse(QStringLiteral("Invalid JWT Signature."));
    // With exceptions switched off, broken JSON gives a discarded value, which is not an object
    // and is refused below.
    const Json header = Json::parse(fromBase64Url(parts[0]).toStdString(), nullptr, false);
    const Json claims = Json::parse(fromBase64Url(parts[1]).toStdString(), nullptr, false);
    if (!header.is_object() || header.value("alg", "") != "RS256") return refuse(QStringLiteral("alg"));
    if (!claims.is_object()) return refuse(QStringLiteral("claims"));
    if (claims.value("iss", "") != clientEmail().toStdString()) return refuse(QStringLiteral("iss"));
    if (claims.value("scope", "") != "https://www.googleapis.com/auth/drive.file") return refuse(QStringLiteral("scope"));
    if (claims.value("aud", "") != tokenUrl().toStdString()) return refuse(QStringLiteral("aud"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 iat = claims.value("iat", qint64(0));
    const qint64 exp = claims.value("exp", qint64(0));
    // Allows a clock 60 s ahead and an assertion up to 600 s old, with a lifetime of exactly one
    // hour. At now = 10000, iat may be 9400 to 10060, and iat 9400 requires exp 13000. A missing
    // iat counts as 0 and is refused.
    if (iat > now + 60 || iat < now - 600 || exp != iat + 3600) return refuse(QStringLiteral("iat/exp"));
    ++tokensIssued;
    const QByteArray token = "tok-" + QByteArray::number(tokensIssued);
    // Earlier tokens stay in the set when a new one is issued, and route() does not look at their
    // age.
    m_tokens.insert(token);
    return {200, json({{"access_token", token.toStdString()}, {"expires_in", 3599}, {"token_type", "Bearer"}})};
}

FakeDrive::Answer FakeDrive::list(const QUrlQuery &query) {
    const QString q = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    // Noted before any check, so a test can also read a query that was refused.
    queries << q;
    if (query.queryItemValue(QStringLiteral("spaces"), QUrl::FullyDecoded) != QLatin1String("drive"))
        return {400, driveError(400, QStringLiteral("spaces"))};
    const auto filter = QueryParser(q).parse();
    const QStringList fields = fileFields(query.queryItemValue(QStringLiteral("fields"), QUrl::FullyDecoded));
    if (!filter || fields.isEmpty()) return {400, driveError(400, QStringLiteral("Invalid Value"))};
    Json files = Json::array();
    for (const Item &i : m_items) {
        // Set conditions must all hold. Matches come in the order they were added and in one
        // answer, without paging.
        if (filter->name && i.name != *filter->name) continue;
        if (filter->parent && i.parent != *filter->parent) continue;
        if (filter->mimeType && i.mimeType != *filter->mimeType) continue;
        if (filter->trashed && i.trashed != *filter->trashed) continue;
        Json f = Json::object();
        // Copies just id and name; another requested field is left out of the entry without an
        // error.
        for (const QString &field : fields) {
            if (field == QLatin1String("id")) f["id"] = i.id.toStdString();
            if (field == QLatin1String("name")) f["name"] = i.name.toStdString();
        }
        files.push_back(f);
    }
    return {200, json({{"files", files}})};
}

FakeDrive::Answer FakeDrive::create(const QUrlQuery &query, const QByteArray &body) {
    const Json meta = Json::parse(body.toStdString(), nullptr, false);
    // The client must ask for exactly the id and name exactly one parent.
    if (query.queryItemValue(QStringLiteral("fields"), QUrl::FullyDecoded) != QLatin1String("id") || !meta.is_object() ||
        !meta.contains("parents") || !meta["parents"].is_array() || meta["parents"].size() != 1)
        return {400, driveError(400, QStringLiteral("Invalid folder request"))};
    Item folder;
    folder.id = QStringLiteral("f%1").arg(m_next++);
    folder.name = QString::fromStdString(meta.value("name", ""));
    // Kept as sent. folderId() finds the folder later only if this type ends in "folder".
    folder.mimeType = QString::fromStdString(meta.value("mimeType", ""));
    folder.parent = QString::fromStdString(meta["parents"][0].get<std::string>());
    // The parent must already be in the tree, so tests add the top folder first. A request refused
    // here has still used up a number from m_next.
    if (!item(folder.parent)) return {404, driveError(404, QStringLiteral("File not found: ") + folder.parent)};
    m_items.append(folder);
    return {200, json({{"id", folder.id.toStdString()}})};
}

FakeDrive::Answer FakeDrive::upload(const QUrlQuery &query, const QByteArray &contentType, const QByteArray &body) {
    // Checked after the token and the logging, so a forced failure still counts as a call.
    if (failUploads) return {500, driveError(500, QStringLiteral("Backend Error"))};
    if (query.queryItemValue(QStringLiteral("uploadType"), QUrl::FullyDecoded) != QLatin1String("multipart") ||
        query.queryItemValue(QStringLiteral("fields"), QUrl::FullyDecoded) != QLatin1String("id,webViewLink"))
        return {400, driveError(400, QStringLiteral("Invalid upload request"))};
    static const QRegularExpression boundaryRe(QStringLiteral("^multipart/related;\\s*boundary=(.+)$"));
    const auto m = boundaryRe.match(QString::fromLatin1(contentType));
    if (!m.hasMatch()) return {400, driveError(400, QStringLiteral("Content-Type"))};
    const QByteArray boundary = "--" + m.captured(1).toLatin1();
    QList<QByteArray> parts;
    qsizetype at = body.indexOf(boundary);
    while (at >= 0) {
        // `at` is the start of a delimiter. With boundary "--B" at 0, `start` is 3 and the part
        // begins at 5, after the line break. If the next delimiter's line break is at 40, the part
        // has 40 - 3 - 2 = 35 bytes and `at` becomes 42. Two dashes right after a delimiter mark
        // the end.
        const qsizetype start = at + boundary.size();
        if (body.mid(start, 2) == "--") break;
        const qsizetype next = body.indexOf("\r\n" + boundary, start);
        if (next < 0) return {400, driveError(400, QStringLiteral("multipart"))};
        parts << body.mid(start + 2, next - start - 2);
        at = next + 2;
    }
    if (parts.size() != 2) return {400, driveError(400, QStringLiteral("two parts expected"))};
    auto split = [](const QByteArray &part, QByteArray &headers, QByteArray &content) {
        // Cuts at the first blank line, so the same four bytes inside the image data stay part of
        // the content.
        const qsizetype gap = part.indexOf("\r\n\r\n");
        headers = part.left(gap);
        content = part.mid(gap + 4);
    };
    QByteArray h1, metaBytes, h2, bytes;
    split(parts[0], h1, metaBytes);
    split(parts[1], h2, bytes);
    const Json meta = Json::parse(metaBytes.toStdString(), nullptr, false);
    if (!h1.toLower().contains("content-type: application/json") || !meta.is_object())
        return {400, driveError(400, QStringLiteral("metadata"))};
    // Headers are compared in lower case because their names are case-insensitive. For 1234 bytes
    // of content the part must hold "content-length: 1234".
    if (!h2.toLower().contains("content-type: image/jpeg") ||
        !h2.toLower().contains("content-length: " + QByteArray::number(bytes.size())))
        return {400, driveError(400, QStringLiteral("media part"))};
    Item file;
    file.id = QStringLiteral("file%1").arg(m_next++);
    file.name = QString::fromStdString(meta.value("name", ""));
    file.mimeType = QStringLiteral("image/jpeg");
    file.description = QString::fromStdString(meta.value("description", ""));
    // Anything but a list of one parent gives an empty id. No item has an empty id, so the check
    // below answers 404.
    file.parent = meta.contains("parents") && meta["parents"].is_array() && meta["parents"].size() == 1
                      ? QString::fromStdString(meta["parents"][0].get<std::string>())
                      : QString();
    if (!item(file.parent)) return {404, driveError(404, QStringLiteral("File not found: ") + file.parent)};
    file.bytes = bytes;
    m_items.append(file);
    // Made from the id to give the client a link to store; it names no port and so does not lead
    // back to this server.
    const std::string link = "http://127.0.0.1/file/d/" + file.id.toStdString() + "/view";
    return {200, json({{"id", file.id.toStdString()}, {"webViewLink", link}})};
}

void FakeDrive::removeTree(const QString &id) {
    // childrenOf() returns a copy, so the recursive calls can shrink m_items while this loop runs.
    // Children go before their parent: for f3 holding f4 holding file5, the order is file5, f4,
    // f3.
    for (const Item &child : childrenOf(id)) removeTree(child.id);
    m_items.removeIf([&](const Item &i) { return i.id == id; });
}

FakeDrive::Answer FakeDrive::remove(const QString &id) {
    // Compared with the requested id alone; an id in failDeletes is still removed when its parent
    // folder is deleted.
    if (failDeletes.contains(id)) return {500, driveError(500, QStringLiteral("Internal Error"))};
    if (!item(id)) return {404, driveError(404, QStringLiteral("File not found: ") + id)};
    removeTree(id);
    return {204, {}};
}

} // namespace testsupport
