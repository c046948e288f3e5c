#pragma once
// The dish-image search of the product editor: an outside service at the build setting VELICO_DISH_IMAGE_URL
// (empty: not configured, nothing is sent). GET <base>/api/recipes/?action=search&q=<name>&limit=9 with
// "Accept: application/json" answers a JSON array of {name, image}; a chosen picture is then downloaded.
//
//   DishImageSearch search;                                  // base from the settings; tests set their own
//   QList<DishImageResult> found = co_await search.search(name);   // AppError with the text to show
//   QByteArray picture = co_await search.download(found[0].image);
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

struct DishImageResult {
    QString name;  // "" when missing
    QString image; // the "image" member as given ("" when missing)
};

class DishImageSearch {
public:
    static constexpr int kSearchTimeoutMs = 10000;
    static constexpr int kDownloadTimeoutMs = 15000;
    static constexpr int kLimit = 9;

    DishImageSearch();

    QString baseUrl() const { return m_baseUrl; }
    bool isConfigured() const { return !m_baseUrl.isEmpty(); }

    // Throws AppError: "Chưa cấu hình dịch vụ tìm ảnh món" (nothing sent), "Không kết nối được Recipo" (a status
    // other than 200), "Kết quả tìm ảnh không hợp lệ" (not a JSON array), a time-out or connection text.
    QCoro::Task<QList<DishImageResult>> search(QString name) const;
    // The picture address of a result's "image": an http(s) address as it is; a path is put after the base and
    // must stay on the base's scheme, host and port. None for anything else.
    std::optional<QString> imageUrl(const QString &image) const;
    // The checked picture bytes (JPEG/PNG/WebP, at most 5 MB). Throws AppError: "Không tải được ảnh" (a status
    // other than 200), "Địa chỉ ảnh không hợp lệ", the picture checks, a time-out or connection text.
    QCoro::Task<QByteArray> download(QString image) const;

    int searchTimeoutMs = kSearchTimeoutMs;
    int downloadTimeoutMs = kDownloadTimeoutMs;
    void setBaseUrl(QString url);

private:
    QString m_baseUrl;
};

} // namespace app
