#pragma once
// Holds one module tile and plays its entrance or exit: a picture of the tile drawn scaled, shifted and faded while
// the tile itself is transparent. An added tile grows from 0.6 (elastic, 500 ms), fades in (250 ms) and rises from
// 20 % of its height (380 ms); a removed one shrinks to 0.6 (ease-in-back, 550 ms), fades out (450 ms) and sinks by
// 20 % (550 ms).
#include <QPixmap>
#include <QWidget>

namespace app::dashboard {

class TileMotion : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Enter, Exit };
    TileMotion(QWidget *tile, Kind kind, QWidget *parent = nullptr);
    QWidget *tile() const { return m_tile; }
    qreal scale() const { return m_scale; }
    qreal opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void setTileShown(bool shown);
    QWidget *m_tile;
    qreal m_scale = 1;
    qreal m_opacity = 1;
    qreal m_shift = 0;  // a fraction of the height, downwards
    QPixmap m_picture;
};

} // namespace app::dashboard
