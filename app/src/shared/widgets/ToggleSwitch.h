#pragma once
// An on/off switch: a rounded track with a sliding thumb, in the colour it is given while on.
//
//   auto *sw = new ToggleSwitch(AppColors::color(AppColors::navy));
//   sw->setChecked(true);
//   connect(sw, &QAbstractButton::toggled, this, [](bool on) { ... });
//
// The thumb always ends where the checked state is: a change of state (a click, setChecked, also with the signals
// blocked) slides it there from where it is drawn, only while the switch is on view; a state given before, or a
// slide left behind by a newer state, never moves it.
#include <QAbstractButton>
#include <QColor>
#include <QPointer>

class QPropertyAnimation;

namespace app {

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(qreal position READ position WRITE setPosition)
public:
    explicit ToggleSwitch(QColor onColor, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {46, 26}; }
    // 0 (off) … 1 (on): where the thumb is drawn.
    qreal position() const;
    void setPosition(qreal position);
    // Whether the thumb is still sliding.
    bool isSliding() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void checkStateSet() override;

private:
    void follow();

    QColor m_onColor;
    qreal m_position = 0;
    QPointer<QPropertyAnimation> m_slide;
};

} // namespace app
