#pragma once
// One group of the kitchen board (waiting, in progress or done) as a scrolling column of ticket cards. A new list
// of the group keeps the card of every ticket still in it (drawn again only when the ticket changed), adds and
// drops only the cards of tickets that came or went, and keeps the ticket in view (under the pointer, else at the
// top) where it was. The empty text shows when the group has no ticket.
#include "modules/bep/screens/TicketCard.h"
#include "shared/widgets/KeyedRows.h"

#include <QScrollArea>
#include <QSet>

class QLabel;

namespace app::bep {

class TicketList : public QScrollArea {
    Q_OBJECT
public:
    TicketList(const QString &empty, CardHandlers handlers, QWidget *parent = nullptr);

    void setTickets(const QList<TicketWithItems> &group, const QString &station, const QSet<QString> &overdue);
    // Only the overdue badges and the wait colours.
    void setOverdue(const QSet<QString> &overdue);
    QList<TicketCard *> cards() const;
    // Below this width of the column the cards are compact.
    static constexpr int kCompactBelow = 185;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CardHandlers m_handlers;
    QLabel *m_empty;
    KeyedRows m_rows;
    bool m_compact = false;
};

} // namespace app::bep
