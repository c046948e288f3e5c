#pragma once
// One authorised client of the photo drive's REST interface (version 3), made from a service-account key
// for one operation and closed when it is destroyed. The access token is fetched on the first request (an
// RS256-signed assertion for the single scope drive.file) and kept for the client's life.
//
//   DriveClient drive(key);
//   QList<DriveFolder> found = co_await drive.findFolders(q, "files(id)");
//   QString id = co_await drive.createFolder("2025-03", rootId);
//   DriveUploadResult r = co_await drive.upload(name, id, description, jpegBytes);
//   co_await drive.remove(id);
//
// Addresses: BuildSettings::driveApiUrl(); the token endpoint is BuildSettings::driveTokenUrl() or else the
// key's token_uri. Only https, or plain http to a loopback address, is used. Failures throw DriveError.
#include "core/services/photos/drive/ServiceAccountKey.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace app {

struct DriveFolder {
    QString id;
    QString name;
};

struct DriveUploadResult {
    QString fileId;
    std::optional<QString> viewLink;
};

class DriveClient {
public:
    static QString scope() { return QStringLiteral("https://www.googleapis.com/auth/drive.file"); }
    static QString folderMimeType() { return QStringLiteral("application/vnd.google-apps.folder"); }

    explicit DriveClient(ServiceAccountKey key);
    ~DriveClient();
    DriveClient(const DriveClient &) = delete;
    DriveClient &operator=(const DriveClient &) = delete;

    // GET drive/v3/files with q, spaces=drive and fields; the first page only.
    QCoro::Task<QList<DriveFolder>> findFolders(QString query, QString fields);
    // POST drive/v3/files (fields=id) with {name, mimeType folder, parents [parentId]}; answers the new id.
    QCoro::Task<QString> createFolder(QString name, QString parentId);
    // Multipart upload of a JPEG into the folder (fields=id,webViewLink).
    QCoro::Task<DriveUploadResult> upload(QString name, QString parentId, QString description, QByteArray bytes);
    // DELETE drive/v3/files/<id> (a folder goes with its contents).
    QCoro::Task<> remove(QString fileId);

    // A text as a string literal of the drive's query language: in single quotes, "\" and "'" escaped.
    static QString literal(const QString &text);
    // The token endpoint used for this key.
    static QString tokenUrlFor(const ServiceAccountKey &key);
    // Throws DriveError unless the address is https, or http to a loopback host.
    static QUrl checkedUrl(const QString &address);

    int timeoutMs = 30000; // each request

private:
    struct Reply {
        int status = 0;
        QByteArray body;
    };
    QCoro::Task<QString> accessToken();
    QCoro::Task<Reply> send(QByteArray method, QUrl url, QByteArray contentType, QByteArray body, bool authorised);
    QCoro::Task<Reply> sendChecked(QByteArray method, QUrl url, QByteArray contentType, QByteArray body);

    ServiceAccountKey m_key;
    QString m_token;
    QPointer<QNetworkAccessManager> m_network; // see HttpStack.h
};

} // namespace app
