#pragma once
// `KitchenScreen`: the kitchen display (tab 8). The store's active tickets as waiting / in progress / done, for
// all stations or one; three columns from 600 px, else three tabs. A bell and a 5-s highlight for new waiting
// tickets, an alarm once per ticket waiting 30 minutes (checked every 60 s, also when muted), and ticket actions
// shown at once (optimistic) until the live list confirms them or 15 s pass; a failed write drops its
// optimistic state at once and shows "Lỗi: …". The void banner shows in both layouts.
#include "core/models/VoidNoticeModel.h"
#include "modules/bep/rules/KitchenRules.h"
#include "platform/state/AsyncValue.h"

#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;
class QPropertyAnimation;

namespace app {
class KitchenRepository;
}

namespace app::bep {

class StatsDrawer;
class TicketCard;
class VoidNoticeBanner;

class KitchenScreen : public QFrame {
    Q_OBJECT
public:
    explicit KitchenScreen(QWidget *parent = nullptr);

    // ---- what tests read and drive
    static std::function<qint64()> &clock(); // epoch ms; tests inject their own
    static int &undoMs();                    // 15 s
    static int &highlightMs();               // 5 s
    bool isWide() const { return m_wide; }
    bool highlighted() const { return m_highlight; }
    const QSet<QString> &overdue() const { return m_overdue; }
    QString bodyText() const;                // the loading / error / empty view's text
    QList<TicketCard *> cards(const QString &group) const; // "cho", "dang_lam", "xong"
    TicketCard *cardOf(const QString &ticketId) const;
    QTabWidget *tabs() const { return m_tabs; }
    VoidNoticeBanner *voidBanner() const { return m_banner; }
    QLabel *waitingBadge() const { return m_badge; }
    QPushButton *muteButton() const { return m_mute; }
    QPushButton *statsButton() const { return m_statsButton; }
    QPushButton *stationChip(const QString &code) const;
    StatsDrawer *drawer() const { return m_drawer; }
    void checkOverdueNow();
    void handleAction(const TicketWithItems &shown, const QString &action);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onTickets(const platform::state::AsyncValue<QList<TicketWithItems>> &value);
    void render();
    void renderBoard(const QList<TicketWithItems> &list);
    QWidget *column(const QString &title, QRgb accent, const QList<TicketWithItems> &group, const QString &empty,
                    bool highlighted);
    QWidget *cardList(const QList<TicketWithItems> &group, const QString &empty);
    void onNewTicket();
    void toggleDrawer();
    void toggleMute();
    void setStation(const QString &code);
    void scheduleUndo(std::function<void(OptimisticStates &)> undo);
    void print(const TicketWithItems &shown);
    static QCoro::Task<> runWrites(QPointer<KitchenScreen> screen, std::vector<QCoro::Task<>> writes,
                                  std::function<void(OptimisticStates &)> undo, QString success);
    static QCoro::Task<> runPrint(QPointer<KitchenScreen> screen, TicketWithItems shown);

    platform::state::AsyncValue<QList<TicketWithItems>> m_tickets;
    QList<VoidNoticeModel> m_notices;
    bool m_voidStarted = false;
    QString m_station;
    QSet<QString> m_known;
    QSet<QString> m_alarmed;
    QSet<QString> m_overdue;
    OptimisticStates m_opt;
    bool m_highlight = false;
    bool m_wide = false;
    bool m_rendering = false;
    QTimer m_highlightTimer;
    QTimer m_overdueTimer;

    QLabel *m_badge;
    QPropertyAnimation *m_blink = nullptr;
    QPushButton *m_mute;
    QPushButton *m_statsButton;
    QStackedWidget *m_body;
    QLabel *m_stateText;
    QWidget *m_board;
    QVBoxLayout *m_boardLayout;
    VoidNoticeBanner *m_banner;
    QWidget *m_stationBar;
    QWidget *m_content = nullptr;
    QTabWidget *m_tabs = nullptr;
    StatsDrawer *m_drawer = nullptr;
    QList<TicketCard *> m_cards;
};

} // namespace app::bep
