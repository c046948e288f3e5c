#pragma once
// An on/off switch: a rounded track with a sliding thumb, in the colour it is given while on.
//
//   auto *sw = new ToggleSwitch(AppColors::color(AppColors::navy));
//   sw->setChecked(true);
//   connect(sw, &QAbstractButton::toggled, this, [](bool on) { ... });
#include <QAbstractButton>
#include <QColor>

namespace app {

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(qreal position READ position WRITE setPosition)
public:
    explicit ToggleSwitch(QColor onColor, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {46, 26}; }
    // 0 (off) … 1 (on): where the thumb is drawn.
    qreal position() const { return m_position; }
    void setPosition(qreal position);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_onColor;
    qreal m_position = 0;
};

} // namespace app
