#pragma once
// The wizard's page dots: the current one wider and in the accent colour; width changes animate (300 ms).
#include <QWidget>

class QVariantAnimation;

namespace app {

class PageDots : public QWidget {
    Q_OBJECT
public:
    explicit PageDots(int count, QWidget *parent = nullptr);
    void setCurrent(int index);
    int current() const { return m_current; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count;
    int m_current = 0;
    QList<qreal> m_widths;
    QList<QVariantAnimation *> m_anims;
};

} // namespace app
