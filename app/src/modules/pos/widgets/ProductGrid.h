#pragma once
// The counter's product grid: cards in columns that follow the grid's own width (≥ 900: 4 columns 1.1 times as
// wide as high, ≥ 600: 3 at 1.3, else 2 at 0.88; 10 px apart), with optional group headings between them (an
// orange bar, the category and "N mon"). It lays its children out itself and is as tall as they need; cells too
// small for a card's parts (a narrow grid) grow taller, all of them alike. In a low view (`setRoom`) the cells are
// lower than their width gives, so that a heading and a row of whole cards show at once: a card's picture gives up
// its height, never its name or price.
#include "core/models/ProductModel.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace app::pos {

class ProductCard;

class ProductGrid : public QWidget {
    Q_OBJECT
public:
    explicit ProductGrid(QWidget *parent = nullptr);

    // Puts a heading in front of the next cards.
    void addHeading(const QString &category, int count);
    void addCard(ProductCard *card);
    // Removes every heading and card.
    void clear();
    // Removes every heading and card, and hands the cards over (the caller adds them again or discards them).
    QList<ProductCard *> takeCards();
    // Places the headings and cards (after adding them).
    void relayout();
    // The height the grid is seen in (0: any); the cells are no taller than a heading and a row of them need there.
    void setRoom(int height);
    int room() const { return m_room; }

    int columns() const;
    double aspectRatio() const;
    QList<ProductCard *> cards() const { return m_cards; }
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

    static constexpr int kSpacing = 10;
    static constexpr int kHeadingHeight = 36;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Item {
        QWidget *widget;
        bool heading;
    };
    int place(int width, bool apply) const;

    QList<Item> m_items;
    QList<ProductCard *> m_cards;
    int m_room = 0;
};

} // namespace app::pos
