#pragma once
// A picture from a web address, cropped to fill a rounded square (size 0: whatever rectangle the widget gets);
// a placeholder drawn by the caller's function while it loads and when there is no address or the picture cannot
// be loaded. Pictures come through the one ImageLoader (core/widgets): http/https only, checked, cached for the run
// by address.
//
//   auto *photo = new NetworkImage(44, 8, [](QPainter &p, const QRectF &r) { drawPlaceholder(p, r); });
//   photo->setUrl(shift.photoUrl.value_or(QString()));
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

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
    // Whether the load has ended (with or without a picture); true without an address.
    bool isSettled() const { return m_settled; }

    QSize sizeHint() const override { return {m_size, m_size}; }

    // Tests: forgets every cached picture.
    static void clearCache();

signals:
    void settled(bool hasPicture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void loaded(const QString &url, const QImage &image);

    int m_size;
    int m_radius;
    Placeholder m_placeholder;
    QString m_url;
    QImage m_image;
    bool m_settled = true;
};

} // namespace app
