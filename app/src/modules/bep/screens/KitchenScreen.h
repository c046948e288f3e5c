#pragma once
// `KitchenScreen`: the kitchen display (tab 8). The store's active tickets as waiting / in progress / done, for
// all stations or one; three columns from 600 px, else three tabs. A bell and a 5-s highlight for new waiting
// tickets, an alarm once per ticket waiting 30 minutes (checked every 60 s, also when muted), and ticket actions
// shown at once (optimistic) until the live list confirms them or 15 s pass; a failed write drops its
// optimistic state at once and shows "Lỗi: …". Cancelled dishes show in both layouts as "⚠️ N sửa đơn" in the
// header's own place, whose details open on demand over the board: their coming and going moves no card and none
// lies over a card unasked. A new list, an action or the minute's check changes the board in place: the columns and
// tabs stay (with their scroll and the open tab), each column keeps its unchanged cards, and the check changes only
// the overdue badges and the wait colours.
#include "core/models/VoidNoticeModel.h"
#include "modules/bep/rules/KitchenRules.h"
#include "platform/state/AsyncValue.h"

#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <array>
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
class TicketList;
class VoidNoticeBanner;
class VoidNoticeButton;
class VoidNotices;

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
    TicketList *list(const QString &group) const; // the scrolling column (or tab) of "cho", "dang_lam", "xong"
    QTabWidget *tabs() const { return m_tabs; }
    VoidNoticeBanner *voidBanner() const { return m_banner; } // the details, shown on demand
    VoidNoticeButton *voidButton() const { return m_voidButton; }
    void showVoidDetails(bool shown);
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
    void renderBar();
    void renderBoard(const QList<TicketWithItems> &list);
    // The three columns (wide) or tabs (narrow), made again only when the layout changes.
    void buildContent();
    void placeVoidDetails();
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
    VoidNotices *m_voidNotices;
    VoidNoticeButton *m_voidButton;
    VoidNoticeBanner *m_banner;
    QWidget *m_stationBar;
    QWidget *m_content = nullptr;
    QTabWidget *m_tabs = nullptr;
    std::array<TicketList *, 3> m_lists{};
    std::array<QLabel *, 3> m_heads{}; // the column titles (wide)
    bool m_contentWide = false;
    StatsDrawer *m_drawer = nullptr;
};

} // namespace app::bep
