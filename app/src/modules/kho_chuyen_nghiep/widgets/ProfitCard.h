#pragma once
// The detail's profit card of one serving (cost C, price P > 0): price, cost and gross profit (values scaled down
// to fit), the food-cost ratio with the detail-scale band, the two-part bar cost : margin and its legend.
#include <QFrame>

class QLabel;

namespace app::khopro {

class SplitBar;

class ProfitCard : public QFrame {
    Q_OBJECT
public:
    ProfitCard(double cost, double price, QWidget *parent = nullptr);
    SplitBar *bar() const { return m_bar; }

private:
    SplitBar *m_bar = nullptr;
};

// A label fitting its text into its width by lowering the font size (down to 9 px).
class FitLabel : public QWidget {
    Q_OBJECT
public:
    FitLabel(const QString &text, int px, QRgb color, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {10, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    int m_px;
    QRgb m_color;
};

} // namespace app::khopro
