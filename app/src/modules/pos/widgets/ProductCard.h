#pragma once
// `_ProductCard`: one product of the counter's grid. Its picture (or the category's gradient and emoji), the
// name (on at most two lines broken between words, cut with "…" after the second) and the price (whole: smaller,
// then wrapped between groups of digits where the card is narrow) over a dark gradient, the stock label, and in the
// top right corner the count in the cart with a minus button (or a small plus circle while the product is not in
// the cart). The corner, the emoji and the texts never cover one another: a card too small for them asks its grid
// for more height (`neededHeight`). A tap adds the product (not when it is out of stock, drawn at 45 %); a long
// press asks for the add-items sheet, out of stock or not.
#include "core/models/ProductModel.h"

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <functional>

class QLabel;

namespace app {
class NetworkImage;
}

namespace app::pos {

class ProductCard : public QFrame {
    Q_OBJECT
public:
    explicit ProductCard(ProductModel product, QWidget *parent = nullptr);
    const ProductModel &product() const { return m_product; }

    // The whole units of this product in the cart (all its lines).
    void setCount(int count);
    int count() const { return m_count; }
    bool isOutOfStock() const;
    QString stockText() const; // the badge's text, empty without a badge
    QString priceText() const;
    // The name as drawn: its lines, whole words each (the second may end cut with "…").
    QStringList nameLines() const;
    QLabel *nameLabel() const;
    QLabel *priceLabel() const;
    QWidget *corner() const { return m_corner; }
    QLabel *stockBadge() const { return m_badge; }
    // The category's icon on a card without a picture (empty when there is no room for it).
    QRect iconRect() const { return m_iconRect; }
    // The height the card needs at `width` to show its corner, the icon, the name and the price apart.
    int neededHeight(int width) const;
    // The least it takes at `width`: the corner, the name and the price apart, with no room for the icon.
    int lowestHeight(int width) const;

    std::function<void(QPoint globalTap)> onTap;
    std::function<void()> onLongPress;
    std::function<void()> onMinus;

    static constexpr int kLongPressMs = 500;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    int step() const; // 0: below 160 px, 1: below 260 px, 2: wider
    // The foot of the corner (the count, and the stock label where it goes under it) at `width`.
    int cornerFoot(int width, int cornerWidth) const;
    static int namePx(int step);
    static int pricePx(int step);

    ProductModel m_product;
    NetworkImage *m_picture;
    QWidget *m_shade;
    QLabel *m_name;
    QLabel *m_price;
    QRect m_iconRect;
    mutable QSize m_neededFor{-1, -1}; // the width and corner width `m_needed` was found for
    mutable int m_needed = 0;
    QWidget *m_corner;
    QLabel *m_badge = nullptr;
    int m_count = 0;
};

} // namespace app::pos
