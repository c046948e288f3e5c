#pragma once
// A row of chips that scrolls sideways when they do not fit. Its height is the chips' height, plus the scroll bar's
// while that shows, so the bar never covers them; chips added or removed later resize it.
//
//   auto *strip = new ChipStrip(parent);
//   strip->row()->addWidget(chip);
#include <QScrollArea>

class QHBoxLayout;

namespace app {

class ChipStrip : public QScrollArea {
    Q_OBJECT
public:
    explicit ChipStrip(QWidget *parent = nullptr);
    QHBoxLayout *row() const { return m_row; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHBoxLayout *m_row;
};

} // namespace app
