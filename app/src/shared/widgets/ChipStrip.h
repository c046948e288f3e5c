#pragma once
// A row of chips that scrolls sideways when they do not fit: by its scroll bar, a plain wheel or a drag
// (`platform::ui::SidewaysScroll`). Its height is the chips' height, plus the scroll bar's while that shows, so the
// bar never covers them; chips added or removed later resize it.
//
//   auto *strip = new ChipStrip(parent);
//   strip->row()->addWidget(chip);
//   auto *strip = new ChipStrip(row, parent);   // a row made beforehand
#include <QScrollArea>

class QHBoxLayout;

namespace app {

class ChipStrip : public QScrollArea {
    Q_OBJECT
public:
    explicit ChipStrip(QWidget *parent = nullptr);
    // Holds `row` (its own layout: `row()` is that layout when it is a QHBoxLayout, else null).
    ChipStrip(QWidget *row, QWidget *parent);
    QHBoxLayout *row() const { return m_row; }
    // At least this tall (the bar's room comes on top of the chips' height when that is more): unlike a minimum
    // height, which a layout would hold it to, so the bar could take the chips' room.
    void setLeastHeight(int height);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hold(QWidget *row);

    QHBoxLayout *m_row = nullptr;
    int m_least = 0;
};

} // namespace app
