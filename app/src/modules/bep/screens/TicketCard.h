#pragma once
// `_TicketCard`: one ticket on the kitchen board: the urgency stripe, zone and table, round and open dishes, the
// status badge ("TRỄ 30P!", "MỚI", "LÀM"), the wait timer, the lines with check marks and chips, and the buttons
// of its status. Buttons pass an action word to the board; the check mark, the note and the print go to the
// handlers the board gives.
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
    TicketCard(TicketWithItems shown, QString status, bool overdue, CardHandlers handlers,
               QWidget *parent = nullptr);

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
    QWidget *buildHeader();
    QWidget *buildLine(const KitchenTicketItemModel &item);
    QWidget *buildButtons();
    void refreshTimer();

    TicketWithItems m_shown;
    QString m_status;
    bool m_overdue;
    CardHandlers m_handlers;
    QRgb m_accent = 0;
    QLabel *m_badge = nullptr;
    QLabel *m_timer = nullptr;
    QTimer m_tick;
};

} // namespace app::bep
