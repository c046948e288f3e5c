#pragma once
// A picture from a web address, cropped to fill a rounded square; a placeholder drawn by the caller's
// function while it loads and when there is no address or the picture cannot be loaded. Pictures (and
// failures) are cached for the run by address, so rebuilt rows do not load them again.
//
//   auto *photo = new NetworkImage(44, 8, [](QPainter &p, const QRectF &r) { drawPlaceholder(p, r); });
//   photo->setUrl(shift.photoUrl.value_or(QString()));
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace app {

class NetworkImage : public QWidget {
    Q_OBJECT
public:
    using Placeholder = std::function<void(QPainter &, const QRectF &)>;

    NetworkImage(int size, int radius, Placeholder placeholder, QWidget *parent = nullptr);

    void setUrl(const QString &url);
    QString url() const { return m_url; }
    // Whether the picture itself is shown (not the placeholder).
    bool hasPicture() const { return !m_image.isNull(); }

    QSize sizeHint() const override { return {m_size, m_size}; }

    // Tests: forgets every cached picture.
    static void clearCache();

    // The run's cache for any view that draws a picture from an address itself: the picture already loaded (a
    // null image when the address gave none), or none while it was never asked for or is still loading.
    static std::optional<QImage> cached(const QString &url);
    // Loads `url` (http or https) once for the run and calls `done` with the picture (null on failure) while
    // `context` lives; a cached address answers at once.
    static void fetch(const QString &url, QObject *context, std::function<void(const QImage &)> done);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void loaded(const QString &url, const QImage &image);

    int m_size;
    int m_radius;
    Placeholder m_placeholder;
    QString m_url;
    QImage m_image;
};

} // namespace app
