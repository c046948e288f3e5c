/*
 * Turns one group of tickets into cards kept by ticket id. setTickets gives the row keeper the ids
 * plus two callbacks, one that makes a card and one that updates an existing card. The compact
 * flag is set by resizeEvent and reaches cards in two ways: existing ones are told at once, later
 * ones get it when they are made.
 */
#include "modules/bep/screens/TicketList.h"

#include "core/theme/AppColors.h"
#include "modules/bep/rules/KitchenRules.h"
#include "shared/widgets/Restyle.h"
#include "shared/widgets/ScrollAnchor.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app::bep {

namespace {

// Builds the page and its layout but returns only the layout, because m_rows is constructed from
// it in the initializer list. The constructor gets the page back through parentWidget().
QVBoxLayout *cardColumn(QScrollArea *scroll) {
    auto *inner = new QWidget(scroll);
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 4, 4, 24);
    layout->setSpacing(8);
    return layout;
}

} // namespace

TicketList::TicketList(const QString &empty, CardHandlers handlers, QWidget *parent)
    : QScrollArea(parent), m_handlers(std::move(handlers)), m_rows(cardColumn(this), 1) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The bar is always there, thin, so a card's width never depends on whether the column scrolls.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(clearScrollAreaStyle() +
                  QStringLiteral(" QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
                                 " QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; }"
                                 " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                                 " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                                 " { background: transparent; }")
                      .arg(AppColors::css(AppColors::kitchenBoard::text, 0.22)));
    viewport()->setAutoFillBackground(false);
    QWidget *inner = m_rows.layout()->parentWidget();
    inner->setObjectName(QStringLiteral("ticketListPage"));
    m_empty = new QLabel(empty, inner);
    m_empty->setObjectName(QStringLiteral("emptyGroup"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::kitchenBoard::dim)));
    m_rows.layout()->addWidget(m_empty);
    // The stretch after the last item takes the spare height, so a short group stays at the top
    // instead of spreading out.
    m_rows.layout()->addStretch();
    setWidget(inner);
}

void TicketList::setTickets(const QList<TicketWithItems> &group, const QString &station, const QSet<QString> &overdue) {
    ScrollAnchor keep(this);
    m_empty->setVisible(group.isEmpty());
    QStringList ids;
    for (const TicketWithItems &t : group) ids << t.ticket.id;
    // Index i means the same ticket in ids and in group, so both must keep one order. The
    // callbacks capture the arguments by reference and are valid only while this call runs.
    m_rows.setRows(
        ids,
        [&](int i) -> QWidget * {
            const TicketWithItems &t = group[i];
            return new TicketCard(t, effectiveStatus(t, station), overdue.contains(t.ticket.id), m_handlers, m_compact,
                                  widget());
        },
        [&](QWidget *row, int i) {
            const TicketWithItems &t = group[i];
            // The cast holds because the callback above makes nothing but TicketCards.
            static_cast<TicketCard *>(row)->setTicket(t, effectiveStatus(t, station), overdue.contains(t.ticket.id));
            return true;
        });
}

void TicketList::setOverdue(const QSet<QString> &overdue) {
    ScrollAnchor keep(this);
    // A card whose id is missing from the set loses its overdue mark, so the set must be complete,
    // not a list of changes.
    for (TicketCard *card : cards()) card->setOverdue(overdue.contains(card->ticket().ticket.id));
}

void TicketList::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    // Decided by the room the column gives, not by the cards' own width (which their content keeps up).
    const bool compact = viewport()->width() < kCompactBelow;
    // Cards are restyled only when the limit is crossed: going from 190 to 184 switches to
    // compact, 184 to 170 does nothing, and exactly 185 is not compact.
    if (compact == m_compact) return;
    m_compact = compact;
    for (TicketCard *card : cards()) card->setCompact(compact);
}

QList<TicketCard *> TicketList::cards() const {
    QList<TicketCard *> out;
    for (QWidget *row : m_rows.rows()) out << static_cast<TicketCard *>(row);
    return out;
}

} // namespace app::bep

#include "moc_TicketList.cpp"
