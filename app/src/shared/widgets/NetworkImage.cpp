#include "shared/widgets/NetworkImage.h"

#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>

namespace app {

namespace {

struct Waiter {
    QPointer<QObject> context;
    std::function<void(const QImage &)> done;
};

struct Cache {
    QNetworkAccessManager *network = nullptr;
    QHash<QString, QImage> images; // a null image: the address gave no picture
    QHash<QString, QList<Waiter>> waiting;
};

Cache &cache() {
    static Cache c;
    if (!c.network) c.network = new QNetworkAccessManager(qApp);
    return c;
}

constexpr qint64 kMaxBytes = 10 * 1024 * 1024;

} // namespace

NetworkImage::NetworkImage(int size, int radius, Placeholder placeholder, QWidget *parent)
    : QWidget(parent), m_size(size), m_radius(radius), m_placeholder(std::move(placeholder)) {
    setFixedSize(size, size);
}

void NetworkImage::clearCache() {
    cache().images.clear();
    cache().waiting.clear();
}

std::optional<QImage> NetworkImage::cached(const QString &url) {
    const Cache &c = cache();
    if (!c.images.contains(url)) return std::nullopt;
    return c.images.value(url);
}

void NetworkImage::fetch(const QString &url, QObject *context, std::function<void(const QImage &)> done) {
    const QUrl address(url);
    if (url.isEmpty() || !address.isValid() ||
        (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https"))) {
        done(QImage());
        return;
    }
    Cache &c = cache();
    if (c.images.contains(url)) {
        done(c.images.value(url));
        return;
    }
    const bool started = c.waiting.contains(url);
    c.waiting[url].append(Waiter{context, std::move(done)});
    if (started) return;
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(20000);
    QNetworkReply *reply = c.network->get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, url] {
        reply->deleteLater();
        QImage image;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            const QByteArray bytes = reply->read(kMaxBytes);
            image.loadFromData(bytes);
        }
        Cache &c = cache();
        c.images.insert(url, image);
        const QList<Waiter> waiters = c.waiting.take(url);
        for (const Waiter &w : waiters)
            if (w.context) w.done(image);
    });
}

void NetworkImage::setUrl(const QString &url) {
    if (url == m_url) return;
    m_url = url;
    m_image = QImage();
    update();
    fetch(url, this, [this, url](const QImage &image) { loaded(url, image); });
}

void NetworkImage::loaded(const QString &url, const QImage &image) {
    if (url != m_url) return;
    m_image = image;
    update();
}

void NetworkImage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF box(0, 0, m_size, m_size);
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    p.setClipPath(clip);
    if (m_image.isNull()) {
        if (m_placeholder) m_placeholder(p, box);
        return;
    }
    // Cropped to fill the square.
    const QSizeF source = m_image.size();
    const qreal scale = std::max(box.width() / source.width(), box.height() / source.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const QRectF from((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2, shown.width(),
                      shown.height());
    p.drawImage(box, m_image, from);
}

} // namespace app
