#pragma once
// A small indeterminate progress ring (a turning arc), shown in place of a busy button's label.
#include <QColor>
#include <QWidget>

class QAbstractButton;
class QVariantAnimation;

namespace app {

class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(int diameter = 20, QColor color = Qt::white, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    int m_diameter;
    QColor m_color;
    qreal m_angle = 0;
    QVariantAnimation *m_spin;
};

// A busy button: a centred ring instead of its label (and icon), not pressable; `busy` false gives the label back.
//   setButtonBusy(saveButton, true, Qt::white);
void setButtonBusy(QAbstractButton *button, bool busy, QColor ringColor = Qt::white, int diameter = 20);
bool isButtonBusy(const QAbstractButton *button);

} // namespace app
