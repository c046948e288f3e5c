#pragma once
// A small spinning progress ring (buttons show it while their request runs).
#include <QColor>
#include <QWidget>

class QTimer;

namespace app {

class BusyRing : public QWidget {
    Q_OBJECT
public:
    explicit BusyRing(QColor color = Qt::white, int size = 22, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    int m_size;
    int m_angle = 0;
    QTimer *m_timer;
};

} // namespace app
