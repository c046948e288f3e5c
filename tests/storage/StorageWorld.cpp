/*
 * Creates the fixture rows of the storage tests once per process and sends HTTP requests to the
 * shared test back end. A Client is a set of headers: its factories choose the credentials, and
 * upload, get, list and remove all build a path and go through send. rawRequest bypasses that HTTP
 * client and talks over a plain socket, so a target reaches the server unaltered. The last helpers
 * read error bodies, files on disk and database rows, which lets a test compare an answer with
 * what was really stored.
 */
#include "StorageWorld.h"

#include <QDirIterator>
#include <QTcpSocket>
#include <QUuid>

namespace storageworld {

using testsupport::TestBackend;

// The lambda runs on the first call only, and later calls return the same object. It is never
// deleted, so references stay valid until the process ends, and tests share these rows and must
// not assume they are untouched.
World &World::get() {
    static World *w = [] {
        auto &be = TestBackend::instance();
        auto *world = new World;
        world->alice = QUuid::createUuid().toString(QUuid::WithoutBraces);
        world->bob = QUuid::createUuid().toString(QUuid::WithoutBraces);
        world->s1 = QUuid::createUuid().toString(QUuid::WithoutBraces);
        world->s2 = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Accounts come first, then the stores that name them as owners, then the memberships that
        // need both. The ids are pasted into the SQL text, which works only for values without
        // quotes, as generated UUIDs are.
        be.exec(QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES"
                               " ('%1', '0900000001', 'Alice'), ('%2', '0900000002', 'Bob');"
                               "INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                               " ('%3', 'S1', 'S1', '%1'), ('%4', 'S2', 'S2', '%2');"
                               "INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                               " ('%1', '%3', 'owner', true), ('%2', '%4', 'owner', true);")
                    .arg(world->alice, world->bob, world->s1, world->s2));
        world->aliceToken = be.mintUserToken(world->alice);
        world->bobToken = be.mintUserToken(world->bob);
        return world;
    }();
    return *w;
}

Client Client::user(const QByteArray &token) {
    Client c;
    // The apikey is the anon key for whichever bearer is given, so service() differs from
    // anonKey() only in its Authorization header.
    c.m_headers = {{"apikey", TestBackend::instance().anonKey()}, {"Authorization", "Bearer " + token}};
    return c;
}

Client Client::anonKey() { return user(TestBackend::instance().anonKey()); }
Client Client::nobody() { return Client(); }
Client Client::service() { return user(TestBackend::instance().serviceKey()); }

// Works on a copy, so the original client can be reused. The header is appended, not replaced:
// adding Authorization to a user client leaves two such entries.
Client Client::with(const QByteArray &header, const QByteArray &value) const {
    Client c = *this;
    c.m_headers.append({header, value});
    return c;
}

HttpResult Client::send(const QByteArray &method, const QByteArray &path, const QByteArray &body,
                        const Headers &extra) const {
    const QByteArray url = TestBackend::instance().baseUrl().toUtf8() + "/storage/v1" + path;
    // Per-call headers follow the client's own, and duplicates are not merged.
    return testsupport::httpRequest(method, url, m_headers + extra, body);
}

HttpResult Client::upload(const QString &bucket, const QString &name, const QByteArray &bytes,
                          const QByteArray &contentType, bool upsert) const {
    // Sends the bytes as the whole body, not as a multipart form. The upsert choice is sent
    // explicitly in both cases.
    return send("POST", "/object/" + bucket.toUtf8() + "/" + encodePath(name), bytes,
                {{"Content-Type", contentType}, {"cache-control", "max-age=3600"}, {"x-upsert", upsert ? "true" : "false"}});
}

HttpResult Client::get(const QString &bucket, const QString &name) const {
    return send("GET", "/object/" + bucket.toUtf8() + "/" + encodePath(name));
}

HttpResult Client::list(const QString &bucket, const Json &body) const {
    return send("POST", "/object/list/" + bucket.toUtf8(), velico::dumpJson(body), {{"Content-Type", "application/json"}});
}

HttpResult Client::remove(const QString &bucket, const QStringList &names) const {
    // Starting from an explicit array keeps an empty name list as [] instead of null. Names travel
    // inside JSON here, so they are not percent-encoded.
    Json prefixes = Json::array();
    for (const QString &n : names) prefixes.push_back(n.toStdString());
    return send("DELETE", "/object/" + bucket.toUtf8(), velico::dumpJson(Json{{"prefixes", prefixes}}),
                {{"Content-Type", "application/json"}});
}

QByteArray encodePath(const QString &name) {
    QByteArrayList parts;
    // Splitting first keeps the slashes as separators: "a b/c#d" becomes "a%20b/c%23d". Empty
    // segments survive, so "a//b" keeps both slashes.
    for (const QString &segment : name.split(QLatin1Char('/'))) parts << segment.toUtf8().toPercentEncoding();
    return parts.join('/');
}

HttpResult getPublic(const QString &bucket, const QString &name, const Headers &headers) {
    const QByteArray url = TestBackend::instance().baseUrl().toUtf8() + "/storage/v1/object/public/" +
                           bucket.toUtf8() + "/" + encodePath(name);
    return testsupport::httpRequest("GET", url, headers);
}

HttpResult rawRequest(const QByteArray &method, const QByteArray &target, const QByteArray &body,
                      const Headers &headers) {
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), TestBackend::instance().port());
    HttpResult r;
    if (!s.waitForConnected(5000)) {
        // A failed connection is the only case that sets error here; a later timeout leaves
        // whatever was read until then.
        r.error = s.errorString();
        return r;
    }
    QByteArray req = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const auto &h : headers) req += h.first + ": " + h.second + "\r\n";
    // Content-Length is written even for an empty body, so callers must not pass their own.
    req += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    s.write(req);
    QByteArray in;
    qint64 want = -1;
    qsizetype headerEnd = -1;
    // Once the peer has closed, waiting fails although data may still be buffered; the second
    // condition lets that data be read.
    while (s.waitForReadyRead(10000) || s.bytesAvailable() > 0) {
        in += s.readAll();
        // The head is parsed once, as soon as the blank line has arrived, however the bytes were
        // split between reads.
        if (headerEnd < 0 && (headerEnd = in.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> lines = in.left(headerEnd).split('\n');
            // "HTTP/1.1 404 Not Found" gives 404; value() makes a malformed status line give 0
            // instead of an out-of-range access.
            r.status = lines.value(0).split(' ').value(1).toInt();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray l = lines[i].trimmed();
                const qsizetype c = l.indexOf(':');
                if (c > 0) r.headers.append({l.left(c).trimmed(), l.mid(c + 1).trimmed()});
            }
            // A length that does not parse becomes 0, which ends the loop at once with an empty
            // body.
            want = r.header("content-length").toLongLong();
        }
        // The 4 is the blank line itself: with headerEnd 100 and want 5, reading stops at 109
        // bytes.
        if (headerEnd >= 0 && in.size() - headerEnd - 4 >= want) break;
    }
    // Cuts off anything past the declared length; an early close gives a shorter body.
    if (headerEnd >= 0) r.body = in.mid(headerEnd + 4, want);
    return r;
}

std::pair<std::string, std::string> errorOf(const HttpResult &r) {
    try {
        const Json j = r.json();
        return {j.value("statusCode", std::string()), j.value("code", std::string())};
    } catch (const std::exception &) {
        // A field of an unexpected type ends up here just like unparsable text. The raw body is
        // put in the first value so that a failed comparison prints it.
        return {"<no json: " + r.body.toStdString() + ">", {}};
    }
}

int filesOnDisk(const QString &bucket) {
    // An empty bucket leaves the path at the storage root, which counts all buckets together.
    const QString root = TestBackend::instance().dataDir() + QStringLiteral("/storage") +
                         (bucket.isEmpty() ? QString() : QLatin1Char('/') + bucket);
    int n = 0;
    // Objects lie in subfolders of their bucket, so the walk must be recursive. A bucket folder
    // that does not exist counts as 0.
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// Matches the stored name exactly, so pass it in normalised form.
int objectRows(const QString &bucket, const QString &name) {
    return TestBackend::instance()
        .scalar(QStringLiteral("SELECT count(*) FROM storage.objects WHERE bucket_id = $1 AND name = $2"), {bucket, name})
        .toInt();
}

} // namespace storageworld
