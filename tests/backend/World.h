#pragma once
#include <QUuid>
// Shared test world of the REST tests: test tables (secured with the table helpers), two stores, three users,
// and a small HTTP wrapper that sends the gateway headers.
#include <QByteArray>
#include <QString>
#include <memory>
#include "db/PgConnection.h"
#include "support/HttpClient.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

namespace world {

using testsupport::Headers;
using testsupport::HttpResult;

// alice owns S1, bob owns S2, carol works in both
struct World : testsupport::TwoStores {
    static World &get();
};

class Api {
public:
    static Api service();
    static Api anon();
    static Api user(const QByteArray &token);
    Api with(const QByteArray &header, const QByteArray &value) const;

    // `pathAndQuery` below /rest/v1, already percent-encoded: "/t_products?select=id&name=eq.x".
    HttpResult get(const QByteArray &pathAndQuery, const Headers &headers = {}) const;
    HttpResult head(const QByteArray &pathAndQuery, const Headers &headers = {}) const;
    HttpResult post(const QByteArray &pathAndQuery, const QByteArray &body, const Headers &headers = {}) const;
    HttpResult patch(const QByteArray &pathAndQuery, const QByteArray &body, const Headers &headers = {}) const;
    HttpResult del(const QByteArray &pathAndQuery, const Headers &headers = {}) const;
    HttpResult send(const QByteArray &method, const QByteArray &pathAndQuery, const QByteArray &body,
                    const Headers &headers) const;

private:
    Headers m_headers;
};

// Percent-encodes a query value.
QByteArray enc(const QString &value);
// The names in a JSON array of rows, sorted.
QStringList names(const Json &rows, const char *key = "name");
// Superuser count of rows matching a WHERE clause.
int countRows(const QString &table, const QString &where = QStringLiteral("true"));
// A superuser connection of its own to the test back end's database (for a second session).
std::unique_ptr<backend::db::PgConnection> adminConnection();

// The first store's owner, and a fresh id.
inline Api alice() { return Api::user(World::get().aliceToken); }
inline QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

} // namespace world
