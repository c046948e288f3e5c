#pragma once
// app_settings played by a recorder: reads answer the stored value of (store, key), upserts store it. Tests
// preset rows, make requests fail or hang, and read what was sent (the printing and designer tests).
#include "core/models/SessionData.h"
#include "core/providers/SessionProvider.h"
#include "support/AppEnvironment.h"
#include "support/HttpRecorder.h"

#include <QHash>
#include <QUrlQuery>

namespace testsupport {

struct FakeAppSettings {
    HttpRecorder server;
    QHash<QString, QString> rows; // store + "|" + key → value
    int failStatus = 0;           // answer every request with this status
    bool hold = false;            // never answer

    FakeAppSettings() {
        server.onRequest = [this](const Recorded &r) -> Reply {
            if (hold) return {.hold = true};
            if (failStatus) return Reply::json(Json{{"code", "XX000"}, {"message", "máy chủ lỗi"}}, failStatus);
            const QUrlQuery q(r.query);
            if (r.method == "GET") {
                const QString id = eq(q, "store_id") + "|" + eq(q, "key");
                if (!rows.contains(id)) return {200, "[]"};
                return Reply::json(Json::array({Json{{"value", rows.value(id).toStdString()}}}));
            }
            const Json row = r.json();
            rows.insert(QString::fromStdString(row["store_id"].get<std::string>()) + "|" +
                            QString::fromStdString(row["key"].get<std::string>()),
                        QString::fromStdString(row["value"].get<std::string>()));
            return {201, ""};
        };
    }
    static QString eq(const QUrlQuery &q, const char *column) {
        return q.queryItemValue(QString::fromLatin1(column), QUrl::FullyDecoded).mid(3); // "eq.<value>"
    }
    QString row(const QString &store, const QString &key) const { return rows.value(store + "|" + key); }
    QList<Recorded> writes() const {
        QList<Recorded> out;
        for (const auto &r : server.requests)
            if (r.method == "POST") out << r;
        return out;
    }
};

inline app::SessionData sessionIn(const QString &store) {
    app::SessionData s;
    s.userId = QStringLiteral("u1");
    s.storeId = store;
    s.role = QStringLiteral("owner");
    s.isOwner = true;
    return s;
}

} // namespace testsupport
