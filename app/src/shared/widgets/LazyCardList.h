#pragma once
// A scrolling column of cards built only as they come into view (one screen ahead), each coming in once with a
// fade and a slide after a delay of its position times a step. New data updates the cards already built in place
// (no second entry), drops the extra ones and builds the rest as the list scrolls. An optional header scrolls
// above the first card (a search field, filter chips); an optional footer stands after the last card once every
// card is built.
//
//   auto *list = new LazyCardList({.stepMs = 40, .durationMs = 200, .from = {0.05, 0}});
//   list->setItems(items.size(), [&](int i) { return new Card(items[i]); },
//                  [&](QWidget *w, int i) { static_cast<Card *>(w)->setItem(items[i]); return true; });
#include <QPointF>
#include <QScrollArea>
#include <functional>

class QVBoxLayout;

namespace app {

struct LazyEntry {
    int stepMs = 40;             // delay per position (no upper bound)
    int durationMs = 200;
    QPointF from{0.05, 0};       // start offset as a share of the card's size
};

class LazyCardList : public QScrollArea {
    Q_OBJECT
public:
    using Build = std::function<QWidget *(int index)>;
    // Puts the data of `index` into a built card; false: the card is built again.
    using Update = std::function<bool(QWidget *card, int index)>;

    explicit LazyCardList(LazyEntry entry = {}, QWidget *parent = nullptr);

    void setItems(int count, Build build, Update update = {});
    // Owned from now on; none removes it.
    void setFooter(QWidget *footer);
    // Owned from now on, above the cards; set once.
    void setHeader(QWidget *header);
    void setMargins(int left, int top, int right, int bottom, int spacing);
    // Room under the last element.
    void setBottomRoom(int px);

    int count() const { return m_count; }
    int builtCount() const { return int(m_cards.size()); }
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
    QList<QWidget *> m_cards; // the Transition boxes, in order
    QWidget *m_footer = nullptr;
    QWidget *m_header = nullptr;
    int m_count = 0;
    Build m_build;
    Update m_update;
    bool m_building = false;
};

} // namespace app
