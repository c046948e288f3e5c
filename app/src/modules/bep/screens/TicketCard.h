#pragma once
// `_TicketCard`: one ticket on the kitchen board: the urgency stripe, zone and table, round and open dishes, the
// status badge ("TRỄ 30P!", "MỚI", "LÀM"), the wait timer, the lines with check marks and chips, and the buttons
// of its status. Buttons pass an action word to the board; the check mark, the note and the print go to the
// handlers the board gives. A new state of the same ticket is drawn into the same card: an unchanged ticket keeps
// its widgets, a change of the overdue mark or of the wait's colour restyles only what shows them.
#include "core/models/KitchenTicketModel.h"

#include <QFrame>
#include <QTimer>
#include <functional>

class QLabel;
class QPushButton;

namespace app::bep {

struct CardHandlers {
    std::function<void(const TicketWithItems &, const QString &action)> onAction;
    std::function<void(const KitchenTicketItemModel &, const QString &ticketId, bool done)> onToggle;
    std::function<void(const KitchenTicketItemModel &)> onEditNote;
    std::function<void(const TicketWithItems &)> onPrint;
    std::function<qint64()> nowMs;
};

// The card's accent and the timer's colour (they differ for a ticket in progress).
QRgb accentFor(const QString &status, qint64 elapsedMs);
QRgb timerColorFor(const QString &status, qint64 elapsedMs);
// "TRỄ 30P!", "MỚI", "LÀM", or empty for a done ticket.
QString statusBadgeText(const QString &status, bool overdue);

class TicketCard : public QFrame {
    Q_OBJECT
public:
    TicketCard(TicketWithItems shown, QString status, bool overdue, CardHandlers handlers, bool compact = false,
               QWidget *parent = nullptr);

    // The ticket as shown now; its lines and buttons are made again only when the ticket or its status changed.
    void setTicket(const TicketWithItems &shown, const QString &status, bool overdue);
    // The overdue badge and the colours of the wait (the minute's check).
    void setOverdue(bool overdue);
    // A card in a narrow column: smaller type on its buttons, the quantity under the check mark.
    void setCompact(bool compact);
    bool compact() const { return m_compact; }

    static int &tickMs(); // how often the wait timer redraws: 5 s

    const TicketWithItems &ticket() const { return m_shown; }
    QString status() const { return m_status; }
    QString badgeText() const;
    QString waitText() const;
    QStringList buttonTexts() const;
    QStringList chipTexts() const;
    QPushButton *button(const QString &text) const;
    QList<QPushButton *> checkMarks() const;
    QList<QPushButton *> noteButtons() const;
    QRgb accent() const { return m_accent; }

private:
    void build();
    void applyColours();
    QWidget *buildHeader();
    QWidget *buildLine(const KitchenTicketItemModel &item);
    QWidget *buildButtons();
    void refreshTimer();
    // The children named so that belong to the card as drawn now (not to a part it is dropping).
    template <typename T>
    QList<T *> current(const QString &name = QString()) const;

    TicketWithItems m_shown;
    QString m_status;
    bool m_overdue;
    bool m_compact;
    CardHandlers m_handlers;
    QRgb m_accent = 0;
    QWidget *m_header = nullptr;
    QList<QLabel *> m_quantities;
    QLabel *m_badge = nullptr;
    QLabel *m_timer = nullptr;
    QTimer m_tick;
};

} // namespace app::bep
