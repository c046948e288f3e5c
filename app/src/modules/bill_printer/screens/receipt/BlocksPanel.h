#pragma once
// The receipt designer's block panel for the template it is given: the paper bar ("Khổ giấy": 58mm, 80mm, A4
// and the description of the chosen size), one card per block in order, and "Thêm block". A card is moved by
// its drag handle (pressed, moved over the gap, released: reorder(old index, gap)); an unlocked card opens its
// settings sheet when tapped or by its settings button and is removed after the delete question. Every change
// goes to billTemplateProvider; nothing is stored.
#include "modules/bill_printer/models/BillBlockTemplate.h"

#include <QPointer>
#include <QScrollArea>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace app::bill_printer {

class BlocksPanel : public QScrollArea {
    Q_OBJECT
public:
    explicit BlocksPanel(BillBlockTemplate templ, QWidget *parent = nullptr);

    void setTemplate(BillBlockTemplate templ);
    const BillBlockTemplate &templ() const { return m_templ; }

    // The gap a block dropped at `y` (in the card list's coordinates) lands in: 0 before the first card, the
    // number of cards after the last.
    int gapAt(int y) const;
    QWidget *cardList() const { return m_list; }

    // The line icon of a block type ("storefront", "image" …).
    static QString typeIcon(BillBlockType type);
    // The text under the paper chips for a paper size (the "80mm" text for an unknown size).
    static QString paperDescription(const QString &paperSize);

private:
    void render();
    void renderPaperBar();
    QWidget *blockCard(const BillBlock &block, int index);
    void startDrag(int index, QPoint global);
    void moveDrag(QPoint global);
    void endDrag(QPoint global);

    static QCoro::Task<> confirmDelete(QPointer<BlocksPanel> self, BillBlock block);
    static QCoro::Task<> showBlockPicker(QPointer<BlocksPanel> self);

    BillBlockTemplate m_templ;
    QVBoxLayout *m_paperBar;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QList<QWidget *> m_cards;
    QFrame *m_dropLine;
    int m_dragging = -1;
};

} // namespace app::bill_printer
