#pragma once
// A small stand-in for the photo drive's REST interface (version 3) on 127.0.0.1, for tests of DriveService.
//
//   testsupport::FakeDrive drive;                       // listens on a free loopback port
//   qputenv("VELICO_DRIVE_API_URL", drive.url().toString().toUtf8());
//   settings["drive_service_account"] = drive.serviceAccountKey().dump();   // token_uri → drive.tokenUrl()
//   QString root = drive.addFolder("Velico photos", {});
//
// POST /token checks the RS256 assertion against the test key's public half (iss, scope drive.file, aud = the
// token URL, iat/exp) and hands out a token; every drive request must carry it. The files query `q` is parsed
// strictly (name=…, '…' in parents, mimeType=…, trashed=false, joined by " and "; string literals with \' and
// \\ escapes), so a name that is not escaped makes the request fail instead of matching. Folders are kept in
// insertion order; a DELETE removes a folder with everything inside it.
#include <velico/Json.h>

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>
#include <optional>

namespace testsupport {

class FakeDrive : public QAbstractHttpServer {
public:
    struct Item {
        QString id;
        QString name;
        QString mimeType;
        QString parent;
        QString description;
        QByteArray bytes;
        bool trashed = false;
    };
    struct Call {
        QByteArray method;
        QString path;
        QUrlQuery query;
        QByteArray body;
        QByteArray authorization;
    };

    FakeDrive();
    QUrl url() const;
    QString tokenUrl() const { return url().toString() + QStringLiteral("/token"); }

    // A service-account key whose token_uri is this server (signed with the trusted test key, or with
    // another key the server does not know).
    Json serviceAccountKey(bool trusted = true) const;
    static QString clientEmail() { return QStringLiteral("photos@velico-test.iam.gserviceaccount.com"); }

    QString addFolder(const QString &name, const QString &parent, bool trashed = false);
    std::optional<Item> item(const QString &id) const;
    QList<Item> childrenOf(const QString &parent) const;
    // The id of the first folder of that name in `parent`, or empty.
    QString folderId(const QString &name, const QString &parent) const;
    QStringList childNames(const QString &parent) const;

    int count(const QByteArray &method, const QString &pathPrefix) const;

    QList<Call> calls;
    QStringList queries;       // every q seen, decoded
    QStringList tokenErrors;   // why an assertion was refused
    int tokensIssued = 0;
    QSet<QString> failDeletes; // ids whose DELETE answers 500
    bool failUploads = false;  // uploads answer 500

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Answer {
        int status = 200;
        QByteArray body;
    };
    Answer route(const Call &call, const QByteArray &contentType);
    Answer token(const QByteArray &body);
    Answer list(const QUrlQuery &query);
    Answer create(const QUrlQuery &query, const QByteArray &body);
    Answer upload(const QUrlQuery &query, const QByteArray &contentType, const QByteArray &body);
    Answer remove(const QString &id);
    void removeTree(const QString &id);

    QList<Item> m_items;
    QSet<QByteArray> m_tokens;
    int m_next = 1;
};

} // namespace testsupport
