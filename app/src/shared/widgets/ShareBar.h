#pragma once
// A thin rounded bar filled to `share` (0…1) in a colour over a track.
#include <QColor>
#include <QWidget>

namespace app {

class ShareBar : public QWidget {
    Q_OBJECT
public:
    ShareBar(double share, QColor fill, QColor track, int height, QWidget *parent = nullptr);
    // Theme tokens (ARGB).
    ShareBar(double share, QRgb fill, QRgb track, int height, QWidget *parent = nullptr);
    double share() const { return m_share; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_share;
    QColor m_fill;
    QColor m_track;
};

} // namespace app
