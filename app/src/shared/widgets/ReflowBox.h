#pragma once
// Lays its widgets out in the first of several arrangements that shows each of them whole at the width it is
// given, so what stands beside a text moves below it instead of cutting it. An arrangement is a list of rows; a row
// is a list of cells, left to right; a cell stacks its widgets (or, with none, is a stretch). A row fits when the
// widths its cells need (the widest widget of each, at its size hint; a wrapped label at its whole text) add up to
// the box's width; the last arrangement is the narrowest and serves when none fits. The box asks its layout only
// for the last arrangement's minimum width, so a parent can always narrow it to there. A cell that holds a wrapped
// label takes no horizontal alignment: aligned, the label gets its size hint's width and too few lines.
//
//   box->setArrangements({{{{name, 1}, {round}, {{badge, timer, print}, 0, Qt::AlignRight}}},  // one row
//                         {{{name, 1}, {badge}}, {{round}, {timer}, {{}, 1}, {print}}}});       // two rows
#include <QList>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace app {

class ReflowBox : public QWidget {
    Q_OBJECT
public:
    struct Cell {
        QList<QWidget *> widgets; // stacked; none: a stretch
        int stretch = 0;
        Qt::Alignment align = {};
    };
    using Row = QList<Cell>;
    using Arrangement = QList<Row>;

    explicit ReflowBox(QWidget *parent = nullptr, int hSpacing = 6, int vSpacing = 4);

    // The widgets must be children of the box. The arrangement in use is chosen again at every width.
    void setArrangements(QList<Arrangement> arrangements);
    int current() const { return m_current; }
    // What a widget needs across: a wrapped label its whole text, else its size hint (or set minimum width).
    static int need(const QWidget *widget);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    int chosen(int width) const;
    int rowNeed(const Row &row, bool minimum) const;
    void apply(int index);

    QVBoxLayout *m_rows;
    int m_hSpacing;
    int m_vSpacing;
    QList<Arrangement> m_arrangements;
    int m_current = -1;
};

} // namespace app
