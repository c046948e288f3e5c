/*
 * Serves the storage API: it uploads, downloads, describes, lists and deletes objects, and shows
 * buckets. The server hands a request to a worker thread, where it is routed to one operation, and
 * exceptions become error responses in a single place. An operation checks its input,
 * authenticates, and then works inside one database transaction carrying the caller's settings.
 * Rows and bytes are kept apart: a row names a version, and the version names a file. Files are
 * therefore written before their row is committed, and replaced or deleted ones are removed only
 * afterwards, from a garbage table.
 */
#include "storage/StorageService.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QtConcurrent>
#include "http/ApiError.h"
#include "http/BoundedJson.h"
#include "storage/ListRequest.h"
#include "storage/ObjectKey.h"
#include "storage/ObjectResponse.h"
#include "storage/StorageError.h"
#include "storage/UploadBody.h"

namespace backend::storage {

using http::ApiError;
using http::HttpRequest;
using http::HttpResponse;

namespace {

// Room for the boundaries, part headers and other fields around an object of the largest size.
// Without it the server would refuse such an upload before upload() could measure the object
// itself.
constexpr qint64 kMultipartSlack = 1024 * 1024;
constexpr int kMaxRemove = 1000;
constexpr int kGarbageBatch = 500;

struct ObjectRow {
    QString id;
    QString version;
    Json metadata;
};

// Runs in the caller's transaction, so it finds what that transaction's role may see. A row
// without a version has no file to serve and is treated as a missing object.
std::optional<ObjectRow> findObject(db::RequestTransaction &tx, const QString &bucket, const QString &name) {
    const db::PgResult r = tx.exec("SELECT id::text, version, coalesce(metadata, '{}')::text FROM storage.objects"
                                   " WHERE bucket_id = $1::text AND name = $2::text",
                                   {bucket.toUtf8(), name.toUtf8()});
    if (r.rows() == 0 || r.isNull(0, 1)) return std::nullopt;
    return ObjectRow{QString::fromUtf8(r.value(0, 0)), QString::fromUtf8(r.value(0, 1)),
                     velico::parseJson(r.value(0, 2))};
}

HttpResponse jsonText(int status, const QByteArray &json) {
    HttpResponse r;
    r.status = status;
    r.setHeader("Content-Type", "application/json; charset=utf-8");
    r.body = json;
    return r;
}

// Takes the readable text out of a gateway error so that authenticate() can wrap it in this API's
// own error shape.
std::string jsonMessage(const ApiError &e) {
    auto it = e.body().find("message");
    return it != e.body().end() && it->is_string() ? it->get<std::string>() : std::string("invalid token");
}

} // namespace

// m_files reads m_settings and not the parameter, which has been moved from by then. Members are
// initialised in the order of their declaration, so m_settings must be declared before m_files.
StorageService::StorageService(db::ConnectionPool &pool, const auth::Gateway &gateway, QThreadPool &workers,
                               db::ConnSpec adminSpec, StorageSettings settings)
    : m_pool(pool), m_gateway(gateway), m_workers(workers), m_adminSpec(std::move(adminSpec)),
      m_settings(std::move(settings)), m_files(m_settings.root) {}

StorageService::~StorageService() = default;

void StorageService::attach(http::Server &server, const QString &prefix) {
    // The callback gives errors the server raises by itself, such as an oversized body, the same
    // shape as those of the handlers.
    server.route(prefix, handler(), m_settings.maxObjectBytes + kMultipartSlack, [](int status, const std::string &details) {
        if (status == 413) return entityTooLarge().toResponse();
        return storageError(status, "InvalidRequest", "Bad Request", details).toResponse();
    });
}

http::Server::Handler StorageService::handler() {
    return [this](HttpRequest request) {
        // The request is moved into the task because the work outlives this call. The task also
        // holds this, so the service must stay alive until its running requests have ended.
        return QtConcurrent::run(&m_workers, [this, request = std::move(request)] { return handle(request); });
    };
}

// The operations below report failure by throwing, and this is where that turns into a response.
// ApiError keeps its own status and DbError is translated by SQLSTATE. Any other standard
// exception is logged and answered with a generic error, so its text does not reach the client.
HttpResponse StorageService::handle(const HttpRequest &request) {
    try {
        return route(request);
    } catch (const ApiError &e) {
        return e.toResponse();
    } catch (const db::DbError &e) {
        return fromDbError(e).toResponse();
    } catch (const std::exception &e) {
        qWarning().noquote() << "[Storage] request failed:" << e.what();
        return internalError().toResponse();
    }
}

// Branches that match a path but not its method fall through to the final throw. The words list,
// info, public and authenticated count only with the methods tested beside them: GET
// /object/list/x is a download of x from a bucket named list, and POST /object/public/x uploads to
// a bucket named public.
HttpResponse StorageService::route(const HttpRequest &request) {
    const QString &path = request.subPath;
    const QByteArray &method = request.method;
    const bool read = method == "GET" || method == "HEAD";

    if (path == QLatin1String("/bucket") || path == QLatin1String("/bucket/")) {
        if (method == "GET") return buckets(request, {});
    } else if (path.startsWith(QLatin1String("/bucket/"))) {
        // Both "/bucket/" and "/object/" are 8 characters long; the other numbers passed to mid()
        // are likewise the lengths of the words tested just before.
        const QString id = path.mid(8);
        if (method == "GET" && !id.isEmpty() && !id.contains(QLatin1Char('/'))) return buckets(request, id);
    } else if (path.startsWith(QLatin1String("/object/"))) {
        const QString rest = path.mid(8);
        if (rest.startsWith(QLatin1String("list/")) && method == "POST") {
            QString bucket = rest.mid(5);
            while (bucket.endsWith(QLatin1Char('/'))) bucket.chop(1);
            if (!bucket.isEmpty() && !bucket.contains(QLatin1Char('/'))) return list(request, bucket);
        } else if (rest.startsWith(QLatin1String("info/")) && read) {
            const QString r = rest.mid(5);
            if (r.startsWith(QLatin1String("public/"))) return info(request, target(r.mid(7)), true);
            if (r.startsWith(QLatin1String("authenticated/"))) return info(request, target(r.mid(14)), false);
            return info(request, target(r), false);
        } else if (rest.startsWith(QLatin1String("public/")) && read) {
            return download(request, target(rest.mid(7)), true);
        } else if (rest.startsWith(QLatin1String("authenticated/")) && read) {
            return download(request, target(rest.mid(14)), false);
        } else {
            const BucketPath bp = splitBucketPath(rest);
            // A bucket without an object name accepts only DELETE, which takes the names from the
            // body.
            if (!bp.bucket.isEmpty() && bp.name.isEmpty()) {
                if (method == "DELETE") return removeMany(request, bp.bucket);
            } else if (!bp.bucket.isEmpty()) {
                if (method == "POST") {
                    // POST replaces an existing object only when this header says true, whereas
                    // PUT does so regardless.
                    const QByteArray upsert = request.header("x-upsert").trimmed().toLower();
                    return upload(request, target(rest), upsert == "true");
                }
                if (method == "PUT") return upload(request, target(rest), true);
                if (read) return download(request, target(rest), false);
                if (method == "DELETE") return removeOne(request, target(rest));
            }
        }
    }
    throw routeNotFound(method, path);
}

// The name is normalised here, before an operation sees it, so the same spelling is used for
// storing and for looking up. A missing name is refused as an invalid key.
StorageService::Target StorageService::target(const QString &bucketAndName) const {
    const BucketPath bp = splitBucketPath(bucketAndName);
    if (bp.bucket.isEmpty()) throw noSuchBucket();
    return {bp.bucket, normaliseObjectKey(bp.name)};
}

// Any refusal by the gateway is reported as InvalidJWT with the gateway's message. Other
// exceptions pass through to handle().
auth::AuthContext StorageService::authenticate(const HttpRequest &request) const {
    try {
        return m_gateway.authenticate(request);
    } catch (const ApiError &e) {
        throw invalidJwt(jsonMessage(e));
    }
}

// The identity used on public routes, where no caller is authenticated. Since it does not depend
// on the caller, download() and info() must check isPublic themselves before they return anything.
auth::AuthContext StorageService::serviceContext() {
    auth::AuthContext ctx;
    ctx.role = "service_role";
    ctx.claims["role"] = "service_role";
    return ctx;
}

// Gives NoSuchBucket when the query returns no row. The operations call it first in their
// transaction and then use the id that the database returned.
StorageService::Bucket StorageService::requireBucket(db::RequestTransaction &tx, const QString &bucket) const {
    const db::PgResult r =
        tx.exec("SELECT id, public, file_size_limit FROM storage.buckets WHERE id = $1::text", {bucket.toUtf8()});
    if (r.rows() == 0) throw noSuchBucket();
    Bucket b;
    b.id = QString::fromUtf8(r.value(0, 0));
    // PostgreSQL writes a true boolean as "t" in text form.
    b.isPublic = r.value(0, 1) == "t";
    // A null limit leaves fileSizeLimit unset, so only the global maximum applies.
    if (!r.isNull(0, 2)) b.fileSizeLimit = r.value(0, 2).toLongLong();
    return b;
}

// Writes the bytes as a new version and then points the row at it. An existing version's file is
// never overwritten, so a reader that already looked up the old version is not given mixed bytes.
HttpResponse StorageService::upload(const HttpRequest &request, const Target &t, bool upsert) {
    const UploadBody body = parseUploadBody(request);
    // The global limit can be checked without a database; the bucket's own limit follows once its
    // row is known. Both compare the object's bytes, not the request body, and a size equal to the
    // limit passes.
    if (body.bytes.size() > m_settings.maxObjectBytes) throw entityTooLarge();
    const auth::AuthContext auth = authenticate(request);

    auto lease = m_pool.acquire();
    db::RequestTransaction tx(*lease, db::RequestSettings::from(request, auth, request.subPath), false);
    const Bucket bucket = requireBucket(tx, t.bucket);
    if (bucket.fileSizeLimit && body.bytes.size() > *bucket.fileSizeLimit) throw entityTooLarge();

    const QByteArray md5 = QCryptographicHash::hash(body.bytes, QCryptographicHash::Md5).toHex();
    Json metadata = Json::object();
    // The quotes are part of the stored tag, because objectResponse() sends it as the header value
    // and compares it unchanged.
    metadata["eTag"] = "\"" + md5.toStdString() + "\"";
    metadata["size"] = body.bytes.size();
    metadata["mimetype"] = body.contentType.toStdString();
    metadata["cacheControl"] = body.cacheControl.toStdString();
    metadata["lastModified"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    metadata["contentLength"] = body.bytes.size();
    metadata["httpStatusCode"] = 200;

    const QString version = ObjectFiles::newVersion();
    // The file must exist before the commit below makes the version visible, or a download could
    // find a row without bytes.
    m_files.write(bucket.id, version, body.bytes);
    QByteArray id;
    try {
        QByteArray sql = "INSERT INTO storage.objects AS o (bucket_id, name, owner, owner_id, version, metadata, user_metadata)"
                         " VALUES ($1::text, $2::text, auth.uid(), auth.uid()::text, $3::text, $4::jsonb, $5::jsonb)";
        // Without this clause an existing name violates the unique key, and fromDbError() turns
        // that into KeyAlreadyExists. With it the row keeps its id and created_at but takes the
        // new owner, version and metadata.
        if (upsert)
            sql += " ON CONFLICT (bucket_id, name) DO UPDATE SET owner = EXCLUDED.owner, owner_id = EXCLUDED.owner_id,"
                   " version = EXCLUDED.version, metadata = EXCLUDED.metadata, user_metadata = EXCLUDED.user_metadata,"
                   " updated_at = now(), last_accessed_at = now()";
        sql += " RETURNING o.id::text";
        std::optional<QByteArray> userMetadata;
        if (!body.userMetadata.is_null()) userMetadata = velico::dumpJson(body.userMetadata);
        const db::PgResult r =
            tx.exec(sql, {bucket.id.toUtf8(), t.name.toUtf8(), version.toUtf8(), velico::dumpJson(metadata), userMetadata});
        id = r.value(0, 0);
        tx.commit();
    } catch (...) {
        // When the insert fails, no row refers to the new file, so it is removed here. The error
        // is passed on unchanged for handle() to translate.
        m_files.remove(bucket.id, version);
        throw;
    }
    // Only an upsert can replace a version. It runs after the commit, since the collector uses its
    // own connection and sees committed rows only.
    if (upsert) collectGarbage();
    Json out = Json::object();
    out["Id"] = id.toStdString();
    out["Key"] = (bucket.id + QLatin1Char('/') + t.name).toStdString();
    return HttpResponse::json(200, out);
}

// Looks up the row, ends the transaction, and then reads the file. The public route runs as the
// service role and relies on the bucket's public flag; the other route leaves visibility to the
// caller's role.
HttpResponse StorageService::download(const HttpRequest &request, const Target &t, bool publicRoute) {
    const auth::AuthContext auth = publicRoute ? serviceContext() : authenticate(request);
    const auto settings = db::RequestSettings::from(request, auth, request.subPath);
    // The bytes of a version can be removed right after a concurrent overwrite; look the object up again then.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Declared outside the inner block so that they survive it. The block gives up the lease
        // and the transaction before the file is read, so a slow disk does not hold a pooled
        // connection.
        std::optional<ObjectRow> row;
        QString bucketId;
        {
            auto lease = m_pool.acquire();
            db::RequestTransaction tx(*lease, settings, true);
            const Bucket bucket = requireBucket(tx, t.bucket);
            // A private bucket gives the same answer as a missing one, so the public route does
            // not reveal that it exists.
            if (publicRoute && !bucket.isPublic) throw noSuchBucket();
            bucketId = bucket.id;
            row = findObject(tx, bucket.id, t.name);
            tx.commit();
        }
        // No row is a final answer; only a row whose file is gone leads to a second look.
        if (!row) throw noSuchKey();
        if (auto bytes = m_files.read(bucketId, row->version)) return objectResponse(row->metadata, *bytes, t.name, request);
    }
    // Reached when two lookups in a row gave a version without a readable file. The client sees a
    // missing object, and the log records that the row exists without its bytes.
    qWarning().noquote() << "[Storage] the bytes of" << t.bucket + QLatin1Char('/') + t.name << "are missing";
    throw noSuchKey();
}

// Answers from the database row alone, so it succeeds even if the file cannot be read. The access
// rules are those of download().
HttpResponse StorageService::info(const HttpRequest &request, const Target &t, bool publicRoute) {
    const auth::AuthContext auth = publicRoute ? serviceContext() : authenticate(request);
    auto lease = m_pool.acquire();
    db::RequestTransaction tx(*lease, db::RequestSettings::from(request, auth, request.subPath), true);
    const Bucket bucket = requireBucket(tx, t.bucket);
    if (publicRoute && !bucket.isPublic) throw noSuchBucket();
    const db::PgResult r = tx.exec(
        "SELECT json_build_object('id', id, 'version', version, 'name', name, 'bucket_id', bucket_id,"
        " 'size', (metadata ->> 'size')::bigint, 'content_type', metadata ->> 'mimetype',"
        " 'cache_control', metadata ->> 'cacheControl', 'etag', metadata ->> 'eTag', 'metadata', user_metadata,"
        " 'last_modified', metadata ->> 'lastModified', 'created_at', created_at)::text"
        " FROM storage.objects WHERE bucket_id = $1::text AND name = $2::text",
        {bucket.id.toUtf8(), t.name.toUtf8()});
    if (r.rows() == 0) throw noSuchKey();
    tx.commit();
    return jsonText(200, r.value(0, 0));
}

// The body is parsed before authentication and before a connection is taken, so a malformed
// request costs no database work.
HttpResponse StorageService::list(const HttpRequest &request, const QString &bucketName) {
    const ListRequest lr = ListRequest::parse(request.body);
    const auth::AuthContext auth = authenticate(request);
    auto lease = m_pool.acquire();
    db::RequestTransaction tx(*lease, db::RequestSettings::from(request, auth, request.subPath), true);
    const Bucket bucket = requireBucket(tx, bucketName);
    const db::PgResult r = tx.exec(lr.sql(), lr.params(bucket.id));
    tx.commit();
    return jsonText(200, r.value(0, 0));
}

// Deletes the named objects in one statement and returns the rows that were really deleted. A name
// that matches nothing is left out of the result without an error, and a repeated name is deleted
// and reported once.
HttpResponse StorageService::removeMany(const HttpRequest &request, const QString &bucketName) {
    Json body;
    try {
        body = http::parseBoundedJson(request.body);
    } catch (const http::JsonLimitError &e) {
        throw invalidRequest(std::string("the body is ") + e.what());
    } catch (const std::exception &) {
        throw invalidRequest("the body must be a JSON object with prefixes");
    }
    // A body that is valid JSON but no object, for example an array, gets the same answer as one
    // without the property.
    auto prefixes = body.is_object() ? body.find("prefixes") : body.end();
    if (!body.is_object() || prefixes == body.end() || !prefixes->is_array())
        throw invalidRequest("body must have required property 'prefixes'");
    if (prefixes->empty()) throw invalidRequest("body/prefixes must NOT have fewer than 1 items");
    if (prefixes->size() > kMaxRemove)
        throw invalidRequest("body/prefixes must NOT have more than " + std::to_string(kMaxRemove) + " items");
    // All items are checked before anything is deleted, so one wrong item refuses the whole call.
    for (const Json &p : *prefixes)
        if (!p.is_string()) throw invalidRequest("body/prefixes must be strings");

    const auth::AuthContext auth = authenticate(request);
    QByteArray result;
    {
        auto lease = m_pool.acquire();
        db::RequestTransaction tx(*lease, db::RequestSettings::from(request, auth, request.subPath), false);
        const Bucket bucket = requireBucket(tx, bucketName);
        const db::PgResult r = tx.exec(
            "WITH gone AS (DELETE FROM storage.objects WHERE bucket_id = $1::text"
            "  AND name IN (SELECT jsonb_array_elements_text($2::jsonb))"
            "  RETURNING bucket_id, name, owner, owner_id, id, version, created_at, updated_at, last_accessed_at,"
            "  metadata, user_metadata)"
            " SELECT coalesce(json_agg(gone ORDER BY gone.name COLLATE \"C\"), '[]')::text FROM gone",
            {bucket.id.toUtf8(), velico::dumpJson(*prefixes)});
        result = r.value(0, 0);
        tx.commit();
    }
    collectGarbage();
    return jsonText(200, result);
}

// Unlike removeMany(), a name that matches no row is an error here.
HttpResponse StorageService::removeOne(const HttpRequest &request, const Target &t) {
    const auth::AuthContext auth = authenticate(request);
    {
        auto lease = m_pool.acquire();
        db::RequestTransaction tx(*lease, db::RequestSettings::from(request, auth, request.subPath), false);
        const Bucket bucket = requireBucket(tx, t.bucket);
        const db::PgResult r = tx.exec("DELETE FROM storage.objects WHERE bucket_id = $1::text AND name = $2::text",
                                       {bucket.id.toUtf8(), t.name.toUtf8()});
        // The throw comes before the commit. An object that the caller's role may not delete looks
        // the same as one that does not exist.
        if (r.affectedRows() == 0) throw noSuchKey();
        tx.commit();
    }
    collectGarbage();
    return HttpResponse::json(200, Json{{"message", "Successfully deleted"}});
}

// An empty id lists all buckets the caller's role can see, giving [] when there are none;
// otherwise one bucket is returned or NoSuchBucket thrown.
HttpResponse StorageService::buckets(const HttpRequest &request, const QString &id) {
    const auth::AuthContext auth = authenticate(request);
    auto lease = m_pool.acquire();
    db::RequestTransaction tx(*lease, db::RequestSettings::from(request, auth, request.subPath), true);
    const QByteArray columns = "id, name, owner, public, file_size_limit, created_at, updated_at";
    if (id.isEmpty()) {
        const db::PgResult r = tx.exec("SELECT coalesce(json_agg(b ORDER BY b.id), '[]')::text FROM (SELECT " + columns +
                                       " FROM storage.buckets) b");
        tx.commit();
        return jsonText(200, r.value(0, 0));
    }
    const db::PgResult r =
        tx.exec("SELECT row_to_json(b)::text FROM (SELECT " + columns + " FROM storage.buckets WHERE id = $1::text) b",
                {id.toUtf8()});
    if (r.rows() == 0) throw noSuchBucket();
    tx.commit();
    return jsonText(200, r.value(0, 0));
}

// Works through private.storage_garbage in batches, deleting the files first and the rows after
// them. If it stops between the two, the rows remain and a later run repeats the removal, which is
// harmless because a missing file is no error. Failures are logged and not thrown, since the
// request that led here has already been committed.
void StorageService::collectGarbage() {
    // Worker threads share one connection, and the lock keeps their transactions from mixing on
    // it.
    QMutexLocker lock(&m_gcMutex);
    try {
        // The connection is opened on first use with the admin settings and replaced when it is no
        // longer alive.
        if (!m_gcConn || !m_gcConn->isAlive()) m_gcConn = db::PgConnection::connect(m_adminSpec);
        while (true) {
            m_gcConn->exec("BEGIN");
            // The row locks last until COMMIT. SKIP LOCKED lets another session doing the same
            // work take other rows instead of waiting for these.
            const db::PgResult r = m_gcConn->execParams(
                "SELECT id, bucket_id, version FROM private.storage_garbage ORDER BY id LIMIT $1::int"
                " FOR UPDATE SKIP LOCKED",
                {QByteArray::number(kGarbageBatch)});
            // Builds a PostgreSQL array literal: ids 7 and 8 give {7,8}. With no rows it stays {},
            // which matches nothing in the DELETE.
            QByteArray ids = "{";
            for (int i = 0; i < r.rows(); ++i) {
                try {
                    m_files.remove(QString::fromUtf8(r.value(i, 1)), QString::fromUtf8(r.value(i, 2)));
                } catch (const std::invalid_argument &) {
                    // not a file this server wrote; only the row goes
                }
                ids += (i ? "," : "") + r.value(i, 0);
            }
            ids += "}";
            m_gcConn->execParams("DELETE FROM private.storage_garbage WHERE id = ANY($1::bigint[])", {ids});
            m_gcConn->exec("COMMIT");
            // A full batch means there may be more, so exactly 500 rows lead to another round,
            // while 499 end the loop.
            if (r.rows() < kGarbageBatch) break;
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "[Storage] removing replaced object files failed:" << e.what();
        // The connection is kept for later calls, so an open transaction must be ended here, or
        // the next BEGIN would run inside it.
        if (m_gcConn && m_gcConn->isHealthy() && m_gcConn->inTransaction()) {
            try {
                m_gcConn->exec("ROLLBACK");
            } catch (const std::exception &) {
            }
        }
    }
}

} // namespace backend::storage

#include "moc_StorageService.cpp"
