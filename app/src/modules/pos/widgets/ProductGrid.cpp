/*
 * Lays out headings and product cards in a grid whose column count and cell height follow its
 * width. Headings and cards are appended in display order, and one routine, `place`, walks that
 * list both to measure the height and to set the geometry, so the two cannot drift apart. Adding
 * an item only announces a changed size; geometry is set on a resize, on `relayout` or when
 * `setRoom` gets a new value.
 */
#include "modules/pos/widgets/ProductGrid.h"

#include "core/theme/AppColors.h"
#include "modules/pos/PosText.h"
#include "modules/pos/widgets/ProductCard.h"
#include "shared/widgets/ClearLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <algorithm>

namespace app::pos {

ProductGrid::ProductGrid(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("productGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes a parent layout ask `heightForWidth`, since the height depends on how the cards wrap.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ProductGrid::addHeading(const QString &category, int count) {
    auto *heading = new QWidget(this);
    heading->setObjectName(QStringLiteral("gridHeading"));
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(8);
    auto *bar = new QWidget(heading);
    bar->setFixedSize(4, 18);
    bar->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(AppColors::css(AppColors::pos::accent)));
    row->addWidget(bar);
    auto *title = new QLabel(category, heading);
    title->setObjectName(QStringLiteral("gridHeadingTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(
        QStringLiteral("color: %1; font-size: 15px; font-weight: 800;").arg(AppColors::css(AppColors::deepNavy)));
    row->addWidget(title);
    auto *n = new QLabel(QString::number(count) + QStringLiteral(" mon"), heading);
    n->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::css(AppColors::mutedGrey)));
    row->addWidget(n);
    row->addStretch(1);
    heading->show();
    m_items.push_back({heading, true});
    updateGeometry();
}

void ProductGrid::addCard(ProductCard *card) {
    // A card already parented here is left alone, because `setParent` hides a widget even when the
    // parent stays the same.
    if (card->parentWidget() != this) card->setParent(this);
    card->show();
    m_items.push_back({card, false});
    m_cards << card;
    updateGeometry();
}

void ProductGrid::clear() {
    for (ProductCard *card : takeCards()) discardWidget(card);
}

// Headings are discarded, but the cards stay children of the grid and are still shown: the caller
// must add them again or discard them, as `clear` does.
QList<ProductCard *> ProductGrid::takeCards() {
    for (const Item &item : std::as_const(m_items))
        if (item.heading) discardWidget(item.widget);
    const QList<ProductCard *> cards = m_cards;
    m_items.clear();
    m_cards.clear();
    updateGeometry();
    return cards;
}

void ProductGrid::relayout() {
    place(width(), true);
    setMinimumHeight(place(width(), false));
}

void ProductGrid::setRoom(int height) {
    if (height == m_room) return;
    m_room = height;
    updateGeometry();
    relayout();
}

int ProductGrid::columns() const { return gridColumnsFor(width()); }

double ProductGrid::aspectRatio() const {
    const int w = width();
    return w >= 900 ? 1.1 : w >= 600 ? 1.3 : 0.88;
}

int ProductGrid::place(int width, bool apply) const {
    const int cols = gridColumnsFor(width);
    // The same thresholds as in `aspectRatio`, but for the width asked about, which may differ
    // from the current one; change both together.
    const double ratio = width >= 900 ? 1.1 : width >= 600 ? 1.3 : 0.88;
    const int cellW = std::max((width - (cols - 1) * kSpacing) / cols, 1);
    // The cells' height follows their width, unless a card needs more to show its parts apart (a narrow grid). In a
    // low view a heading and a row of cards show whole: the cells are lower, down to what a card's corner, name and
    // price need (its picture's icon smaller, or gone).
    int cellH = int(cellW / ratio);
    for (const ProductCard *card : m_cards) cellH = std::max(cellH, card->neededHeight(cellW));
    if (m_room > 0) {
        const bool headings = std::any_of(m_items.begin(), m_items.end(), [](const Item &i) { return i.heading; });
        cellH = std::min(cellH, m_room - (headings ? kHeadingHeight : 0));
        // Runs after the cap so that a card's least height wins over the room: with no headings, a
        // room of 150 and a card needing 160, cells are 160 high.
        for (const ProductCard *card : m_cards) cellH = std::max(cellH, card->lowestHeight(cellW));
    }
    int y = 0, col = 0;
    bool rowOpen = false;
    for (const Item &item : m_items) {
        if (item.heading) {
            // Closes a partly filled row: with 3 columns and 4 cards, the heading starts below the
            // second row. A full row has already moved `y` on.
            if (rowOpen) y += cellH + kSpacing;
            rowOpen = false;
            col = 0;
            // A long category name takes a second line in a narrow grid.
            const int height = std::max(kHeadingHeight, item.widget->heightForWidth(width));
            if (apply) item.widget->setGeometry(0, y, width, height);
            y += height;
            continue;
        }
        if (apply) item.widget->setGeometry(col * (cellW + kSpacing), y, cellW, cellH);
        rowOpen = true;
        if (++col == cols) {
            col = 0;
            rowOpen = false;
            y += cellH + kSpacing;
        }
    }
    if (rowOpen) y += cellH;
    return y;
}

int ProductGrid::heightForWidth(int width) const { return place(width, false); }

// The height is measured at the current width once that exceeds 400, though the hinted width stays
// 400.
QSize ProductGrid::sizeHint() const { return {400, place(std::max(width(), 400), false)}; }

void ProductGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place(event->size().width(), true);
    setMinimumHeight(place(event->size().width(), false));
}

} // namespace app::pos

#include "moc_ProductGrid.cpp"
