#pragma once
// Shared world of the storage tests: two stores with one member each, and a small client for /storage/v1.
#include <QByteArray>
#include <QString>
#include "support/HttpClient.h"
#include "support/TestBackend.h"

namespace storageworld {

using testsupport::Headers;
using testsupport::HttpResult;

struct World {
    QString s1, s2;          // stores
    QString alice, bob;      // alice is a member of S1, bob of S2
    QByteArray aliceToken, bobToken;
    static World &get();
};

class Client {
public:
    static Client user(const QByteArray &token);
    static Client anonKey();   // the anon key as bearer
    static Client nobody();    // no apikey, no Authorization
    static Client service();
    Client with(const QByteArray &header, const QByteArray &value) const;

    // `path` below /storage/v1, already percent-encoded.
    HttpResult send(const QByteArray &method, const QByteArray &path, const QByteArray &body = {},
                    const Headers &extra = {}) const;
    HttpResult upload(const QString &bucket, const QString &name, const QByteArray &bytes,
                      const QByteArray &contentType = "image/jpeg", bool upsert = false) const;
    HttpResult get(const QString &bucket, const QString &name) const;
    HttpResult list(const QString &bucket, const Json &body) const;
    HttpResult remove(const QString &bucket, const QStringList &names) const;

private:
    Headers m_headers;
};

// Percent-encodes each segment of an object name.
QByteArray encodePath(const QString &name);
// GET of a public object without any header.
HttpResult getPublic(const QString &bucket, const QString &name, const Headers &headers = {});
// Sends a request line exactly as given (no URL clean-up by a client library); Connection: close.
HttpResult rawRequest(const QByteArray &method, const QByteArray &target, const QByteArray &body,
                      const Headers &headers);
// The parsed storage error body's statusCode and code, e.g. {"409", "KeyAlreadyExists"}.
std::pair<std::string, std::string> errorOf(const HttpResult &r);
// Object files on disk below the back end's storage folder (for one bucket, or all).
int filesOnDisk(const QString &bucket = {});
int objectRows(const QString &bucket, const QString &name);

} // namespace storageworld
