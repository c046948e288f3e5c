#pragma once
// /storage/v1: objects of the buckets in storage.buckets, their metadata in storage.objects (row security decides
// who may read and write) and their bytes in ObjectFiles. Routes (paths below /storage/v1):
//   POST|PUT /object/<bucket>/<name>          upload (POST creates, or overwrites with x-upsert: true; PUT upserts)
//   GET|HEAD /object/<bucket>/<name>          download as the caller (also /object/authenticated/…)
//   GET|HEAD /object/public/<bucket>/<name>   download from a public bucket, no token needed
//   GET      /object/info/<bucket>/<name>     metadata (also /object/info/public|authenticated/…)
//   POST     /object/list/<bucket>            entries below a prefix
//   DELETE   /object/<bucket>                 {"prefixes": [names]} → the removed objects
//   DELETE   /object/<bucket>/<name>          one object
//   GET      /bucket, /bucket/<id>            bucket rows
#include <QMutex>
#include <QObject>
#include <QThreadPool>
#include <memory>
#include "auth/Gateway.h"
#include "db/ConnectionPool.h"
#include "db/RequestTransaction.h"
#include "http/Server.h"
#include "storage/ObjectFiles.h"

namespace backend::storage {

struct StorageSettings {
    QString root;                             // folder of the object files
    qint64 maxObjectBytes = 10 * 1024 * 1024; // larger objects get EntityTooLarge
};

class StorageService : public QObject {
    Q_OBJECT
public:
    StorageService(db::ConnectionPool &pool, const auth::Gateway &gateway, QThreadPool &workers,
                   db::ConnSpec adminSpec, StorageSettings settings);
    ~StorageService() override;

    // Attaches the routes under `prefix` (with a body limit that leaves room for multipart framing).
    void attach(http::Server &server, const QString &prefix);
    http::Server::Handler handler();
    // Handles one request synchronously (on a worker thread).
    http::HttpResponse handle(const http::HttpRequest &request);

    // Removes the files of versions that updates and deletes left behind (committed ones only).
    void collectGarbage();

    const StorageSettings &settings() const { return m_settings; }

private:
    struct Bucket {
        QString id;
        bool isPublic = false;
        std::optional<qint64> fileSizeLimit;
    };
    struct Target {
        QString bucket;
        QString name;
    };

    http::HttpResponse route(const http::HttpRequest &request);
    auth::AuthContext authenticate(const http::HttpRequest &request) const;
    static auth::AuthContext serviceContext();
    Bucket requireBucket(db::RequestTransaction &tx, const QString &bucket) const;
    Target target(const QString &bucketAndName) const;

    http::HttpResponse upload(const http::HttpRequest &request, const Target &t, bool upsert);
    http::HttpResponse download(const http::HttpRequest &request, const Target &t, bool publicRoute);
    http::HttpResponse info(const http::HttpRequest &request, const Target &t, bool publicRoute);
    http::HttpResponse list(const http::HttpRequest &request, const QString &bucket);
    http::HttpResponse removeMany(const http::HttpRequest &request, const QString &bucket);
    http::HttpResponse removeOne(const http::HttpRequest &request, const Target &t);
    http::HttpResponse buckets(const http::HttpRequest &request, const QString &id);

    db::ConnectionPool &m_pool;
    const auth::Gateway &m_gateway;
    QThreadPool &m_workers;
    db::ConnSpec m_adminSpec;
    StorageSettings m_settings;
    ObjectFiles m_files;
    QMutex m_gcMutex;
    std::unique_ptr<db::PgConnection> m_gcConn;
};

} // namespace backend::storage
