#pragma once
// An invoice photo on the purchasing pages, from a file on the device or from a web address (through the one
// ImageLoader). `Whole` shows it entire, scaled down to the width when wider; `Crop` fills a fixed height. While an
// address loads it is 120 high with a progress ring; a picture that cannot be read shows a broken-picture sign
// 80 high. Small buttons may sit on its corners.
//
//   auto *photo = new PhotoView(PhotoView::Fit::Whole, 0, this);
//   photo->setUrl(note.invoiceImageUrl.value_or(QString()));
//   photo->addCorner(removeButton, Qt::TopRightCorner);
#include <QImage>
#include <QList>
#include <QPair>
#include <QWidget>

namespace app {

class PhotoView : public QWidget {
    Q_OBJECT
public:
    enum class Fit { Whole, Crop };
    enum class State { Empty, Loading, Picture, Broken };

    PhotoView(Fit fit, int cropHeight, QWidget *parent = nullptr);

    void setFile(const QString &path);
    void setUrl(const QString &url);
    QString source() const { return m_source; }
    State state() const { return m_state; }
    QSize pictureSize() const { return m_image.size(); }

    void addCorner(QWidget *child, Qt::Corner corner);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void stateChanged(State state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void show(const QImage &image);
    void place();

    Fit m_fit;
    int m_cropHeight;
    QString m_source;
    QImage m_image;
    State m_state = State::Empty;
    QWidget *m_ring;
    QList<QPair<QWidget *, Qt::Corner>> m_corners;
};

} // namespace app
