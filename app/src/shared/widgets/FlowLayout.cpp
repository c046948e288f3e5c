/*
 * Places items line by line, with place() serving both to measure and to position.
 * heightForWidth() runs it without applying and setGeometry() runs it with applying, so the height
 * promised and the lines drawn follow the same wrapping. The layout owns its items and deletes
 * those still in it when it is destroyed.
 */
#include "shared/widgets/FlowLayout.h"

#include <QWidget>
#include <algorithm>

namespace app {

FlowLayout::FlowLayout(QWidget *parent, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpacing(hSpacing), m_vSpacing(vSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem *item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *FlowLayout::takeAt(int index) {
    // The null past the end is also what stops the destructor's loop.
    if (index < 0 || index >= m_items.size()) return nullptr;
    return m_items.takeAt(index);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    // The widest and the tallest item count, not a sum, because items can wrap down to one per
    // line.
    for (const QLayoutItem *item : m_items) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    place(rect, true);
}

int FlowLayout::place(const QRect &rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        // A hidden widget takes neither room nor a gap.
        if (item->widget() && item->widget()->isHidden()) continue;
        // An item wider than a whole line takes the line (down to its own minimum).
        QSize hint = item->sizeHint();
        // In a 200 px line a hint of 300 becomes 200, but with a minimum of 250 it stays 250 and
        // runs past the edge.
        hint.setWidth(std::max(std::min(hint.width(), area.width()), item->minimumSize().width()));
        if (item->hasHeightForWidth()) hint.setHeight(item->heightForWidth(hint.width())); // a wrapped label's lines
        // The first item of a line never wraps, or it would leave an empty line above it.
        // QRect::right() is one less than the edge, hence the + 1: at x 54 in a line of 100, a 46
        // px item still fits.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + m_vSpacing;
            lineHeight = 0;
        }
        if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_hSpacing;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

} // namespace app
