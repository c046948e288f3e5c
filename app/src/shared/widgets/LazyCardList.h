#pragma once
// A scrolling column of cards built only as they come into view (one screen ahead), each coming in once with a
// fade and a slide after a delay of its position times a step. Cards are kept by their item's key: new data puts
// each built item's data into its own card (no second entry; a card whose key went is dropped, a new item gets a
// card of its own, no card takes another item's data), and the item in view stays where it was (`ScrollAnchor`);
// the rest is built as the list scrolls. An optional header scrolls above the first card (a search field, filter
// chips); an optional footer stands after the last card once every card is built.
//
//   auto *list = new LazyCardList({.stepMs = 40, .durationMs = 200, .from = {0.05, 0}});
//   list->setItems(ids, [&](int i) { return new Card(items[i]); },
//                  [&](QWidget *w, int i) { static_cast<Card *>(w)->setItem(items[i]); return true; });
#include "shared/widgets/KeyedRows.h"

#include <QPointF>
#include <QScrollArea>
#include <QStringList>
#include <functional>

class QVBoxLayout;

namespace app {

struct LazyEntry {
    int stepMs = 40; // delay per position (no upper bound)
    int durationMs = 200;
    QPointF from{0.05, 0}; // start offset as a share of the card's size
};

class LazyCardList : public QScrollArea {
    Q_OBJECT
public:
    using Build = std::function<QWidget *(int index)>;
    // Puts the data of `index` into the card of its key; false (or no update): the card is built again.
    using Update = std::function<bool(QWidget *card, int index)>;

    // The room under the last element unless set otherwise: the last card scrolls clear of what floats over the
    // list's bottom (the shell's centre button).
    static constexpr int kEndRoom = 80;

    explicit LazyCardList(LazyEntry entry = {}, QWidget *parent = nullptr);

    // The items by their keys (unique), in order.
    void setItems(const QStringList &keys, Build build, Update update = {});
    // Owned from now on; none removes it.
    void setFooter(QWidget *footer);
    // Owned from now on, above the cards; set once.
    void setHeader(QWidget *header);
    void setMargins(int left, int top, int right, int bottom, int spacing);
    // Room under the last element.
    void setBottomRoom(int px);

    int count() const { return int(m_keys.size()); }
    int builtCount() const { return m_rows.count(); }
    QWidget *cardAt(int index) const;
    QWidget *footer() const { return m_footer; }
    QWidget *header() const { return m_header; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildAhead();
    void placeFooter();
    int headerRows() const { return m_header ? 1 : 0; }

    LazyEntry m_entry;
    QWidget *m_page;
    QVBoxLayout *m_column;
    KeyedRows m_rows; // the Transition boxes of the built cards
    QWidget *m_footer = nullptr;
    QWidget *m_header = nullptr;
    QStringList m_keys;
    Build m_build;
    Update m_update;
    bool m_building = false;
};

} // namespace app
