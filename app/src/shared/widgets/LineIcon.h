#pragma once
// Small line icons drawn in code (no icon font or emoji font is needed), and a widget that shows one at a
// scale that can spring in.
//
//   auto *icon = new LineIcon(LineIcon::Mail, AppColors::color(AppColors::orange), 56);
//   icon->scaleIn(0.5, 600);   // elastic, from half size
#include <QColor>
#include <QIcon>
#include <QWidget>

class QPainter;
class QVariantAnimation;

namespace app {

class LineIcon : public QWidget {
    Q_OBJECT
public:
    enum Kind { Mail, MailRead, LockOpen, Lock, CheckCircle, Error, Backspace, ArrowRight, ArrowLeft, Store,
                Person, Phone, AtSign, Place, AppMark };

    LineIcon(Kind kind, QColor color, int size, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);
    // From `from` to full size with an elastic curve over `ms` (instant when motion is off).
    void scaleIn(qreal from, int ms);

    // Draws `kind` into `box`.
    static void paint(QPainter &p, Kind kind, const QRectF &box, const QColor &color);
    static QIcon icon(Kind kind, QColor color, int size = 24);

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    QColor m_color;
    int m_size;
    qreal m_scale = 1.0;
};

// The application's icon: the branded picture when the resources hold it, else an orange mark.
class AppIconView : public QWidget {
    Q_OBJECT
public:
    explicit AppIconView(int size, QWidget *parent = nullptr);
    void setSize(int size);
    void setScale(qreal scale);
    void scaleIn(qreal from, int ms);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
    qreal m_scale = 1.0;
    QPixmap m_picture;
};

} // namespace app
