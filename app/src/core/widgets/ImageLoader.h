#pragma once
// Pictures and small files from web addresses. One loader serves every screen: only http and https addresses,
// at most 5 MB read (a longer answer is stopped), pictures checked by their bytes (checkImageBytes), and the
// pictures shown on screen cached for the run by address (failures too, so rebuilt rows do not ask again).
//
//   ImageLoader::load(url, this, [this](const QImage &img) { … });   // null image: no picture (use a fallback)
//   const HttpBytes got = co_await fetchBytes(QUrl(url), 15000);     // status and body, for callers that check
#include "core/utils/ImageBytes.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <functional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace app {

// Whether `url` is an absolute http or https address with a host.
bool isWebAddress(const QUrl &url);

struct HttpBytes {
    int status = 0;
    QByteArray bytes;
};

// GET of `url` with `headers`. Throws platform::AppError: "Địa chỉ không hợp lệ" for an address that is not
// http/https (nothing is sent); imageTooLargeText() when the body is longer than `maxBytes`; "Hết thời gian chờ
// (N giây)" when no whole answer came within `timeoutMs`; "Không kết nối được máy chủ" for a failed connection.
// Any HTTP status is answered (the caller checks it). Redirects are followed only to http/https.
QCoro::Task<HttpBytes> fetchBytes(QUrl url, int timeoutMs, QList<QPair<QByteArray, QByteArray>> headers = {},
                                  qint64 maxBytes = kMaxImageBytes);

class ImageLoader {
public:
    static constexpr int kTimeoutMs = 20000;

    // Calls `done` (while `receiver` lives) with the picture at `url`, or a null image when the address is not
    // http/https, does not answer 2xx, is too large or is not a JPEG/PNG/WebP picture. Cached answers come at once.
    static void load(const QString &url, QObject *receiver, std::function<void(const QImage &)> done);
    // The cached picture of `url`, if it was loaded (a null image for a failure).
    static std::optional<QImage> cached(const QString &url);
    // Forgets the cached picture of `url`, so that the next load asks again (a replaced photo).
    static void evict(const QString &url);
    // Tests: forgets every cached picture.
    static void clearCache();

    static QNetworkAccessManager *network();
};

} // namespace app
