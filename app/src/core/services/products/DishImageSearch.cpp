/*
 * Searches a recipe service for dish pictures and downloads a chosen one. search asks the
 * configured base address and returns name and image texts; download passes such an image text
 * through imageUrl, which yields a full web address or nothing, and then fetches and checks the
 * bytes. Both requests require status 200 and report failures as AppError. The base address comes
 * from the build settings until setBaseUrl replaces it, and without one a search fails.
 */
#include "core/services/products/DishImageSearch.h"

#include "core/utils/ImageBytes.h"
#include "core/widgets/ImageLoader.h"
#include "platform/config/BuildSettings.h"
#include "platform/errors/AppError.h"

#include <velico/Json.h>

#include <QUrl>

namespace app {

namespace {

QString notConfiguredText() { return QStringLiteral("Chưa cấu hình dịch vụ tìm ảnh món"); }

// The arguments are taken by value because they live on in the coroutine while it waits, whatever
// happens to the caller's own strings.
QCoro::Task<QList<DishImageResult>> runSearch(QString base, QString name, int timeoutMs) {
    if (base.isEmpty()) throw platform::AppError(notConfiguredText());
    const QString address = base + QStringLiteral("/api/recipes/?action=search&q=") +
                            QString::fromLatin1(QUrl::toPercentEncoding(name)) + QStringLiteral("&limit=") +
                            QString::number(DishImageSearch::kLimit);
    const QUrl url(address, QUrl::StrictMode);
    const QList<QPair<QByteArray, QByteArray>> headers{{QByteArray("Accept"), QByteArray("application/json")}};
    const HttpBytes got = co_await fetchBytes(url, timeoutMs, headers);
    if (got.status != 200) throw platform::AppError(QStringLiteral("Không kết nối được Recipo"));
    // With exceptions switched off, broken JSON gives a discarded value; that is no array, so the
    // next check covers it too.
    const Json body = Json::parse(got.bytes.toStdString(), nullptr, false);
    if (!body.is_array()) throw platform::AppError(QStringLiteral("Kết quả tìm ảnh không hợp lệ"));
    QList<DishImageResult> results;
    for (const Json &item : body) {
        // Entries that are no objects are dropped. An object lacking a text name or image is kept,
        // with that field left as it was constructed.
        if (!item.is_object()) continue;
        DishImageResult r;
        if (item.contains("name") && item["name"].is_string()) r.name = QString::fromStdString(item["name"]);
        if (item.contains("image") && item["image"].is_string()) r.image = QString::fromStdString(item["image"]);
        results.append(std::move(r));
    }
    co_return results;
}

QCoro::Task<QByteArray> runDownload(std::optional<QString> url, int timeoutMs) {
    // imageUrl gives nothing for an unusable address; the error is raised here, inside the task,
    // so the caller meets it when awaiting like any other download failure.
    if (!url) throw platform::AppError(QStringLiteral("Địa chỉ ảnh không hợp lệ"));
    const HttpBytes got = co_await fetchBytes(QUrl(*url, QUrl::StrictMode), timeoutMs);
    // The status is tested before the content, so an error page counts as a failed download and
    // not as a bad image.
    if (got.status != 200) throw platform::AppError(QStringLiteral("Không tải được ảnh"));
    checkImageBytes(got.bytes);
    co_return got.bytes;
}

} // namespace

DishImageSearch::DishImageSearch() : m_baseUrl(platform::BuildSettings::dishImageUrl()) {}

// Trailing slashes are removed because search and imageUrl add their own: a base ending in "//"
// would otherwise give three in a row.
void DishImageSearch::setBaseUrl(QString url) {
    url = url.trimmed();
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    m_baseUrl = url;
}

QCoro::Task<QList<DishImageResult>> DishImageSearch::search(QString name) const {
    return runSearch(m_baseUrl, std::move(name), searchTimeoutMs);
}

std::optional<QString> DishImageSearch::imageUrl(const QString &image) const {
    // A full address may point to any host and is returned unchanged once isWebAddress accepts it;
    // the base address plays no part.
    if (image.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        image.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        if (!isWebAddress(QUrl(image, QUrl::StrictMode))) return std::nullopt;
        return image;
    }
    if (m_baseUrl.isEmpty() || image.isEmpty()) return std::nullopt;
    const QUrl base(m_baseUrl);
    // A slash is added only when the path lacks one: "img/a.jpg" and "/img/a.jpg" both join as
    // "/img/a.jpg" after the base.
    const QString joined = m_baseUrl + (image.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + image;
    const QUrl url(joined, QUrl::StrictMode);
    // A relative path must stay on the configured service, so the joined address is parsed again
    // and its scheme, host and port compared with the base. port(-1) gives -1 on both sides when
    // no port is written.
    if (!isWebAddress(url) || url.scheme() != base.scheme() || url.host() != base.host() ||
        url.port(-1) != base.port(-1) || !url.userInfo().isEmpty())
        return std::nullopt;
    return joined;
}

QCoro::Task<QByteArray> DishImageSearch::download(QString image) const {
    return runDownload(imageUrl(image), downloadTimeoutMs);
}

} // namespace app
