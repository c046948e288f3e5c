/*
 * Sends REST requests to a photo drive over HTTP and turns the JSON answers into ids, folders and
 * upload results. The public operations build an address with apiUrl, which passes it through
 * checkedUrl, and then go through sendChecked, which accepts only 2xx answers. Below it, send
 * makes the actual request and, when asked to authorise, first gets a token from accessToken. That
 * token is the state shared between requests: the first authorised request fetches it and later
 * ones reuse it. Unusable answers and refused addresses surface as DriveError.
 */
#include "core/services/photos/drive/DriveClient.h"

#include "core/services/photos/drive/DriveError.h"
#include "platform/config/BuildSettings.h"
#include "platform/services/HttpStack.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>
#include <qcoro/qcoronetworkreply.h>

namespace app {

namespace {

QByteArray encoded(const QString &value) { return QUrl::toPercentEncoding(value); }

// The path is appended as it stands, so a caller must percent-encode any variable part of it
// first, as remove does. Names and values of the query are encoded here: q = "a b" and spaces =
// "drive" give "?q=a%20b&spaces=drive".
QUrl apiUrl(const QString &path, const QList<QPair<QString, QString>> &query) {
    QByteArray text = platform::BuildSettings::driveApiUrl().toUtf8() + path.toUtf8();
    char sep = '?';
    for (const auto &[name, value] : query) {
        text += sep + encoded(name) + '=' + encoded(value);
        sep = '&';
    }
    return DriveClient::checkedUrl(QString::fromUtf8(text));
}

// Text that is not JSON becomes a null value instead of an exception. textOf then reads every
// field of it as empty, so callers need only one check for a bad answer.
Json parsed(const QByteArray &body) {
    try {
        return Json::parse(body.toStdString());
    } catch (const std::exception &) {
        return nullptr;
    }
}

// A missing field, a field of another type and a value that is no object all give an empty string;
// callers treat empty as "not there".
QString textOf(const Json &object, const char *name) {
    if (!object.is_object()) return {};
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

// "Drive 404: File not found" from the service's error body ({error: {message}} or {error, error_description}).
QString failureText(int status, const QByteArray &body) {
    const Json json = parsed(body);
    QString message;
    if (json.is_object()) {
        const auto it = json.find("error");
        if (it != json.end() && it->is_object()) message = textOf(*it, "message");
        // The order matters when both texts are present: {"error": "invalid_grant",
        // "error_description": "Bad key"} reports "Bad key", and the short code is used only when
        // there is no description.
        if (message.isEmpty()) message = textOf(json, "error_description");
        if (message.isEmpty()) message = textOf(json, "error");
    }
    // Last resort for a body without a usable message, such as an HTML page: its first 200 bytes,
    // which keeps the error text short.
    if (message.isEmpty()) message = QString::fromUtf8(body.left(200)).trimmed();
    return QStringLiteral("Drive %1: %2").arg(status).arg(message);
}

bool isLoopback(const QString &host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

DriveClient::DriveClient(ServiceAccountKey key) : m_key(std::move(key)), m_network(platform::newHttpStack()) {}

// The client deletes the network manager itself. The QPointer reads as null if the manager was
// already destroyed elsewhere, and deleting null does nothing.
DriveClient::~DriveClient() { delete m_network.data(); }

QString DriveClient::literal(const QString &text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : text) {
        // The escape character goes in front of the character it protects, so Tom's becomes
        // 'Tom\'s'. Without it the quote would end the literal and the rest would be read as query
        // syntax.
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'')) out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

// The build setting wins over the key's own address, and the fixed address serves only when both
// are empty.
QString DriveClient::tokenUrlFor(const ServiceAccountKey &key) {
    const QString configured = platform::BuildSettings::driveTokenUrl();
    if (!configured.isEmpty()) return configured;
    if (!key.tokenUri.isEmpty()) return key.tokenUri;
    return QStringLiteral("https://oauth2.googleapis.com/token");
}

QUrl DriveClient::checkedUrl(const QString &address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(url.host()))))
        return url;
    // The query is left out of the message, so search texts and other parameters do not end up in
    // error output.
    throw DriveError(0, QStringLiteral("Địa chỉ Drive không được phép: ") + url.toDisplayString(QUrl::RemoveQuery));
}

// Any HTTP status comes back as a Reply, including 4xx and 5xx; an exception for the exchange
// itself means that no HTTP status arrived. Callers must judge the status themselves or use
// sendChecked.
QCoro::Task<DriveClient::Reply> DriveClient::send(QByteArray method, QUrl url, QByteArray contentType, QByteArray body,
                                                  bool authorised) {
    QNetworkRequest request(url);
    // Redirects are not followed: a 3xx answer is returned like any other status. Following one
    // would lead to an address that checkedUrl has not seen.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    if (!contentType.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // accessToken calls this method with authorised = false; with true, the token request would
    // wait for a token and recurse without end.
    if (authorised) {
        const QString token = co_await accessToken();
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    }
    QNetworkReply *reply = nullptr;
    if (method == "GET")
        reply = m_network->get(request);
    else
        reply = m_network->sendCustomRequest(request, method, body);
    co_await reply;
    // From here the reply is released on every way out, including the throws below. deleteLater
    // leaves the deletion to the event loop, since this code may be resumed from one of the
    // reply's own signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(reply, [](QNetworkReply *r) { r->deleteLater(); });
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt also sets an error for statuses such as 404, so the presence of a status, not error(),
    // tells whether the service answered.
    if (!status.isValid()) {
        // An expired transfer timeout aborts the request, which can show as a cancelled operation.
        // The seconds are rounded up: 30000 ms gives 30 and 1500 ms gives 2.
        if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
            throw DriveError(0, QStringLiteral("Drive không phản hồi sau %1 giây").arg((timeoutMs + 999) / 1000));
        throw DriveError(0, QStringLiteral("Không kết nối được Drive: ") + reply->errorString());
    }
    co_return Reply{status.toInt(), reply->readAll()};
}

// The common path of the authorised operations: everything outside 200–299, redirects included,
// becomes a DriveError carrying the status and the service's message.
QCoro::Task<DriveClient::Reply> DriveClient::sendChecked(QByteArray method, QUrl url, QByteArray contentType,
                                                         QByteArray body) {
    Reply reply = co_await send(method, url, contentType, body, true);
    if (reply.status < 200 || reply.status >= 300)
        throw DriveError(reply.status, failureText(reply.status, reply.body));
    co_return reply;
}

QCoro::Task<QString> DriveClient::accessToken() {
    if (!m_token.isEmpty()) co_return QString(m_token); // a copy: co_return would move from the member
    const QString tokenUrl = tokenUrlFor(m_key);
    const QUrl url = checkedUrl(tokenUrl);
    // The audience in the assertion is the same text as the address the form is posted to;
    // tokenUrl is therefore worked out once and used for both.
    const QByteArray assertion = signedAssertion(m_key, scope(), tokenUrl, QDateTime::currentDateTimeUtc());
    // The assertion needs no percent-encoding, because it consists of base64url characters and
    // dots. The grant type contains colons and does need it.
    const QByteArray form = "grant_type=" + encoded(QStringLiteral("urn:ietf:params:oauth:grant-type:jwt-bearer")) +
                            "&assertion=" + assertion;
    const Reply reply = co_await send("POST", url, "application/x-www-form-urlencoded", form, false);
    if (reply.status < 200 || reply.status >= 300)
        throw DriveError(reply.status, failureText(reply.status, reply.body));
    const QString token = textOf(parsed(reply.body), "access_token");
    if (token.isEmpty()) throw DriveError(reply.status, QStringLiteral("Drive: không nhận được access token"));
    // Stored only after a usable token was read, so after a failure the member stays empty and the
    // next request tries again.
    m_token = token;
    co_return token;
}

// An answer without a "files" array gives an empty list, the same as no match. Entries without an
// id are skipped, and a name stays empty when `fields` did not ask for it.
QCoro::Task<QList<DriveFolder>> DriveClient::findFolders(QString query, QString fields) {
    const QUrl url = apiUrl(QStringLiteral("/drive/v3/files"), {{QStringLiteral("q"), query},
                                                                {QStringLiteral("spaces"), QStringLiteral("drive")},
                                                                {QStringLiteral("fields"), fields}});
    const Reply reply = co_await sendChecked("GET", url, {}, {});
    const Json body = parsed(reply.body);
    QList<DriveFolder> out;
    const auto files = body.is_object() ? body.find("files") : body.end();
    if (!body.is_object() || files == body.end() || !files->is_array()) co_return out;
    for (const Json &file : *files) {
        const QString id = textOf(file, "id");
        if (id.isEmpty()) continue;
        out.append({id, textOf(file, "name")});
    }
    co_return out;
}

QCoro::Task<QString> DriveClient::createFolder(QString name, QString parentId) {
    const QUrl url = apiUrl(QStringLiteral("/drive/v3/files"), {{QStringLiteral("fields"), QStringLiteral("id")}});
    Json meta = Json::object();
    meta["name"] = name.toStdString();
    meta["mimeType"] = folderMimeType().toStdString();
    meta["parents"] = Json::array({parentId.toStdString()});
    const QByteArray body = QByteArray::fromStdString(meta.dump());
    const Reply reply = co_await sendChecked("POST", url, "application/json; charset=UTF-8", body);
    const QString id = textOf(parsed(reply.body), "id");
    // A 2xx answer without an id is still a failure, because the caller could not put anything
    // into the folder.
    if (id.isEmpty()) throw DriveError(reply.status, QStringLiteral("Drive: thư mục mới không có id"));
    co_return id;
}

// The body has two parts in a fixed order: the JSON metadata, then the JPEG bytes. The whole body
// is built in memory before it is sent.
QCoro::Task<DriveUploadResult> DriveClient::upload(QString name, QString parentId, QString description,
                                                   QByteArray bytes) {
    const QUrl url = apiUrl(QStringLiteral("/upload/drive/v3/files"),
                            {{QStringLiteral("uploadType"), QStringLiteral("multipart")},
                             {QStringLiteral("fields"), QStringLiteral("id,webViewLink")}});
    Json meta = Json::object();
    meta["name"] = name.toStdString();
    meta["parents"] = Json::array({parentId.toStdString()});
    meta["description"] = description.toStdString();
    // A fresh random 32-digit hex id makes it practically impossible for the separator to occur
    // inside the image data.
    const QByteArray boundary = "velico_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray body;
    body += "--" + boundary + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n";
    body += QByteArray::fromStdString(meta.dump()) + "\r\n";
    // The length counts the raw image bytes only, without the line break that precedes the closing
    // separator.
    body += "--" + boundary + "\r\nContent-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(bytes.size()) +
            "\r\n\r\n";
    // The two dashes after the boundary mark the end of the last part.
    body += bytes + "\r\n--" + boundary + "--\r\n";
    const Reply reply = co_await sendChecked("POST", url, "multipart/related; boundary=" + boundary, body);
    const Json answer = parsed(reply.body);
    DriveUploadResult result;
    result.fileId = textOf(answer, "id");
    if (result.fileId.isEmpty()) throw DriveError(reply.status, QStringLiteral("Drive: tệp đã tải lên không có id"));
    const QString link = textOf(answer, "webViewLink");
    // The link is optional: without one the upload still succeeds and viewLink stays unset.
    if (!link.isEmpty()) result.viewLink = link;
    co_return result;
}

QCoro::Task<> DriveClient::remove(QString fileId) {
    // The id is encoded because it becomes part of the path: a "/" in it turns into %2F instead of
    // starting another segment.
    const QUrl url = apiUrl(QStringLiteral("/drive/v3/files/") + QString::fromLatin1(encoded(fileId)), {});
    co_await sendChecked("DELETE", url, {}, {});
}

} // namespace app
