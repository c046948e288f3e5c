/*
 * Shows its child widgets in the first of several arrangements whose rows all fit the current
 * width, or in the last one if none fits. New arrangements, a resize and a layout request each
 * pass the index from chosen() to apply(), which rebuilds the nested layouts only when it differs
 * from m_current. The order of the list is therefore the order of preference, and the last entry
 * also sets the minimum width.
 */
#include "shared/widgets/ReflowBox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace app {

namespace {

// A child not yet shown also reports isHidden(), so only one hidden by an explicit call is left
// out; otherwise nothing would be measured before the window first appears.
bool counts(const QWidget *w) { return w && !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)); }

// Takes every item out of `layout`, keeping the widgets and deleting the nested layouts.
void empty(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *inner = item->layout()) {
            empty(inner);
            // A nested layout is its own item, so this frees both; deleting `item` as well would
            // free it twice.
            delete inner;
        } else {
            delete item;
        }
    }
}

} // namespace

ReflowBox::ReflowBox(QWidget *parent, int hSpacing, int vSpacing)
    : QWidget(parent), m_rows(new QVBoxLayout(this)), m_hSpacing(hSpacing), m_vSpacing(vSpacing) {
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(vSpacing);
}

// A wrapping label's size hint describes an already wrapped shape, so its longest unwrapped line
// is measured instead.
int ReflowBox::need(const QWidget *widget) {
    if (!counts(widget)) return 0;
    if (const auto *label = qobject_cast<const QLabel *>(widget); label && label->wordWrap()) {
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        const QString text = rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
        int widest = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            widest = qMax(widest, label->fontMetrics().horizontalAdvance(line));
        const QMargins m = label->contentsMargins();
        return widest + m.left() + m.right() + 2 * label->margin() + 2; // a wrap may come a pixel early
    }
    return qMax(widget->sizeHint().width(), widget->minimumWidth());
}

// Stacked widgets count by their widest; cells with nothing visible add neither width nor spacing.
// With spacing 8, cells of 100 and 60 and a hidden third need 168 plus margins.
int ReflowBox::rowNeed(const Row &row, bool minimum) const {
    int total = 0;
    int cells = 0;
    for (const Cell &cell : row) {
        int widest = 0;
        bool any = false;
        for (const QWidget *w : cell.widgets) {
            if (!counts(w)) continue;
            any = true;
            // No more than the widget may take (a drop-down capped below its longest choice).
            widest = qMax(widest, qMin(w->maximumWidth(), minimum ? w->minimumSizeHint().width() : need(w)));
        }
        if (!any) continue;
        total += widest;
        ++cells;
    }
    const QMargins m = contentsMargins();
    return total + qMax(0, cells - 1) * m_hSpacing + m.left() + m.right();
}

// With needs of 400 and 250, width 300 gives 1, and so does 200. An empty list gives -1, which
// apply() ignores.
int ReflowBox::chosen(int width) const {
    for (int i = 0; i < m_arrangements.size(); ++i) {
        bool fits = true;
        for (const Row &row : m_arrangements[i]) fits = fits && rowNeed(row, false) <= width;
        if (fits) return i;
    }
    return int(m_arrangements.size()) - 1;
}

void ReflowBox::setArrangements(QList<Arrangement> arrangements) {
    m_arrangements = std::move(arrangements);
    // The old index refers to the replaced list; without this reset an equal index would skip the
    // rebuild.
    m_current = -1;
    apply(chosen(width()));
}

void ReflowBox::apply(int index) {
    if (index == m_current || index < 0) return;
    m_current = index;
    empty(m_rows);
    for (const Row &cells : m_arrangements[index]) {
        auto *row = new QHBoxLayout;
        row->setSpacing(m_hSpacing);
        for (const Cell &cell : cells) {
            if (cell.widgets.isEmpty()) {
                row->addStretch(qMax(1, cell.stretch));
            } else if (cell.widgets.size() == 1) {
                row->addWidget(cell.widgets.first(), cell.stretch, cell.align);
            } else {
                auto *stack = new QVBoxLayout;
                stack->setSpacing(m_vSpacing);
                for (QWidget *w : cell.widgets) stack->addWidget(w, 0, cell.align);
                row->addLayout(stack, cell.stretch);
            }
        }
        m_rows->addLayout(row);
    }
    updateGeometry();
}

// Measured on the last arrangement, not the current one, so a wide arrangement doesn't stop a
// parent layout from shrinking the box to where a narrower one is chosen.
QSize ReflowBox::minimumSizeHint() const {
    int width = 0;
    if (!m_arrangements.isEmpty())
        for (const Row &row : m_arrangements.last()) width = qMax(width, rowNeed(row, true));
    return {width, QWidget::minimumSizeHint().height()};
}

void ReflowBox::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    apply(chosen(width()));
}

bool ReflowBox::event(QEvent *event) {
    // A widget's text or visibility changed: the arrangement may no longer fit, or a wider one may now.
    if (event->type() == QEvent::LayoutRequest && !m_arrangements.isEmpty()) apply(chosen(width()));
    return QWidget::event(event);
}

} // namespace app

#include "moc_ReflowBox.cpp"
