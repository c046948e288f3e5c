/*
 * Runs the kitchen page: it follows the live ticket feed, draws the board for the chosen station
 * and carries out the taps on its cards. A new list passes through onTickets, which rings for new
 * tickets and prunes the optimistic states, then render picks a state text or the board. A tap
 * goes through handleAction, which changes the optimistic state first, draws it, and then waits
 * for the writes. A failed write or a timer takes that state back, so the live list has the last
 * word. Wide windows show three columns and narrow ones three tabs, both filled from the same
 * lists.
 */
#include "modules/bep/screens/KitchenScreen.h"

#include "core/providers/AppProviders.h"
#include "core/repositories/AppSettingsRepository.h"
#include "core/repositories/KitchenRepository.h"
#include "core/theme/AppColors.h"
#include "core/utils/Responsive.h"
#include "modules/bep/providers/KitchenCells.h"
#include "modules/bep/rules/KitchenPrint.h"
#include "modules/bep/screens/ItemNoteSheet.h"
#include "modules/bep/screens/StatsDrawer.h"
#include "modules/bep/screens/TicketCard.h"
#include "modules/bep/screens/TicketList.h"
#include "modules/bep/screens/VoidNoticeBanner.h"
#include "modules/bep/sound/KitchenSoundService.h"
#include "modules/bill_printer/screens/BillPreviewScreen.h"
#include "platform/errors/AppError.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/Snack.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/Restyle.h"

#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace app::bep {

namespace C = AppColors::kitchenBoard;
using AppColors::css;
using platform::state::ProviderContainer;

namespace {

struct StationChip {
    QString code;
    QString label;
    QRgb colour;
};

const QList<StationChip> &stationChips() {
    static const QList<StationChip> chips{{Station::kAll, QStringLiteral("☰ Tất cả"), C::option},
                                          {Station::kHot, QStringLiteral("🔥 Bếp nóng"), C::late},
                                          {Station::kDrinks, QStringLiteral("🥤 Bếp nước"), C::drinks}};
    return chips;
}

// The board's three groups: the column title and accent (wide), the tab label and empty texts (narrow).
struct Group {
    // Texts come ready for display; the tab text holds a %1 that takes the number of tickets.
    QString title;
    QRgb accent;
    QString tab;
    QString emptyTab;
};

// The order is waiting, cooking, done. The same index is used for the lists, column heads and
// tabs, and list() repeats the order, so these must change together.
const std::array<Group, 3> &groupsShown() {
    static const std::array<Group, 3> groups{Group{QStringLiteral("⏳ Chờ xử lý"), C::waiting,
                                                   QStringLiteral("Chờ (%1)"), QStringLiteral("Không có phiếu chờ")},
                                             Group{QStringLiteral("🔥 Đang làm"), C::cooking,
                                                   QStringLiteral("Đang làm (%1)"),
                                                   QStringLiteral("Chưa có phiếu đang làm")},
                                             Group{QStringLiteral("✅ Hoàn thành"), C::done, QStringLiteral("Xong (%1)"),
                                                   QStringLiteral("Chưa có phiếu hoàn thành")}};
    return groups;
}

std::shared_ptr<KitchenRepository> repository() {
    return ProviderContainer::instance().read(kitchenRepositoryProvider);
}

// A card's check mark: the write alone; the next list shows the outcome.
QCoro::Task<> toggleQuietly(QString itemId, QString ticketId, bool done) {
    try {
        co_await repository()->toggleItemDone(itemId, ticketId, done);
    } catch (...) {
        qInfo().noquote() << "[Kitchen] toggle failed";
    }
}

QPushButton *flatButton(const QString &text, QWidget *parent) {
    auto *b = platform::ui::writtenButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { min-height: 32px; color: %1; background: transparent;"
                                    " border: none; font-size: 18px; padding: 0 8px; }")
                         .arg(css(C::text)));
    return b;
}

} // namespace

// Returned by reference, so the time source can be replaced for the whole page; it serves the
// badge, the overdue check and the cards.
std::function<qint64()> &KitchenScreen::clock() {
    static std::function<qint64()> now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return now;
}

// Lifetime in milliseconds of an optimistic state that the live list does not confirm.
int &KitchenScreen::undoMs() {
    static int ms = 15000;
    return ms;
}

// How long the waiting column and badge stay accented after a new ticket, in milliseconds.
int &KitchenScreen::highlightMs() {
    static int ms = 5000;
    return ms;
}

KitchenScreen::KitchenScreen(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("kitchenScreen"));
    setStyleSheet(QStringLiteral("#kitchenScreen { background: %1; } #kitchenScreen QLabel { color: %2; }")
                      .arg(css(C::page), css(C::text)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // App bar
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("kitchenBar"));
    bar->setStyleSheet(QStringLiteral("#kitchenBar { background: %1; border-bottom: 1px solid %2; }")
                           .arg(css(C::card), css(C::cardLine)));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 8, 6);
    m_statsButton = flatButton(QStringLiteral("📊"), bar);
    m_statsButton->setToolTip(QStringLiteral("Thống kê hôm nay"));
    connect(m_statsButton, &QPushButton::clicked, this, &KitchenScreen::toggleDrawer);
    barRow->addWidget(m_statsButton);
    auto *tag = new QLabel(QStringLiteral("🔥 BẾP"), bar);
    tag->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 6px; padding: 2px 6px;"
                                      " font-weight: bold;")
                           .arg(css(C::late, 0.2), css(C::late)));
    barRow->addWidget(tag);
    auto *title = new QLabel(QStringLiteral("Phiếu bếp"), bar);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    barRow->addWidget(title);
    barRow->addStretch();
    m_badge = new QLabel(bar);
    m_badge->setObjectName(QStringLiteral("waitingBadge"));
    m_badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 2px 10px;"
                                          " font-weight: bold;")
                               .arg(css(C::waiting), css(C::text)));
    auto *fade = new QGraphicsOpacityEffect(m_badge);
    fade->setOpacity(1.0);
    m_badge->setGraphicsEffect(fade);
    // One cycle fades from 1.0 to 0.35 and back in 1.2 seconds. Start and end values are equal, so
    // the endless loop has no visible jump.
    m_blink = new QPropertyAnimation(fade, "opacity", this);
    m_blink->setStartValue(1.0);
    m_blink->setKeyValueAt(0.5, 0.35);
    m_blink->setEndValue(1.0);
    m_blink->setDuration(1200);
    m_blink->setEasingCurve(QEasingCurve::InOutQuad);
    m_blink->setLoopCount(-1);
    m_badge->hide();
    barRow->addWidget(m_badge);
    // Cancelled dishes: a place of its own in the header; the details open over the board on demand.
    m_voidNotices = new VoidNotices(this);
    m_voidButton = new VoidNoticeButton(m_voidNotices, bar);
    // m_banner is created further down; the handler reads the member at the time of the click,
    // when it is set.
    connect(m_voidButton, &QPushButton::clicked, this, [this] { showVoidDetails(m_banner->isHidden()); });
    barRow->addWidget(m_voidButton);
    m_mute = flatButton(QString(), bar);
    m_mute->setObjectName(QStringLiteral("muteButton"));
    connect(m_mute, &QPushButton::clicked, this, &KitchenScreen::toggleMute);
    barRow->addWidget(m_mute);
    column->addWidget(bar);

    // Body: state text or the board; the drawer overlays it from the left.
    m_body = new QStackedWidget(this);
    m_stateText = new QLabel(m_body);
    m_stateText->setObjectName(QStringLiteral("stateText"));
    m_stateText->setAlignment(Qt::AlignCenter);
    m_stateText->setWordWrap(true);
    m_body->addWidget(m_stateText);
    m_board = new QWidget(m_body);
    m_boardLayout = new QVBoxLayout(m_board);
    m_boardLayout->setContentsMargins(6, 6, 6, 6);
    m_stationBar = new QWidget(m_board);
    auto *chips = new QHBoxLayout(m_stationBar);
    chips->setContentsMargins(0, 0, 0, 0);
    for (const StationChip &chip : stationChips()) {
        auto *b = platform::ui::writtenButton(chip.label, m_stationBar);
        // The code is stored in the object name: renderBoard cuts off the eight characters of
        // "station_" to get it back, and stationChip looks the button up by the full name.
        b->setObjectName(QStringLiteral("station_") + chip.code);
        b->setProperty("colour", uint(chip.colour));
        connect(b, &QPushButton::clicked, this, [this, code = chip.code] { setStation(code); });
        chips->addWidget(b);
    }
    chips->addStretch();
    m_boardLayout->addWidget(m_stationBar);
    m_body->addWidget(m_board);
    column->addWidget(m_body, 1);
    // The banner is a child of the page but in no layout, so it floats over the board and
    // placeVoidDetails has to position it.
    m_banner = new VoidNoticeBanner(m_voidNotices, this);
    m_banner->hide();
    connect(m_voidNotices, &VoidNotices::changed, this, [this] {
        // Once no notice is unread the details have nothing to show, so they close by themselves.
        if (m_voidNotices->unread().isEmpty()) showVoidDetails(false);
    });
    // Open, the details take the height of their new lines.
    connect(m_banner, &VoidNoticeBanner::linesChanged, this, [this] {
        if (m_banner->isVisible()) placeVoidDetails();
    });

    // Starting the timer again restarts its time, so a second new ticket prolongs the accent.
    m_highlightTimer.setSingleShot(true);
    connect(&m_highlightTimer, &QTimer::timeout, this, [this] {
        m_highlight = false;
        render();
    });
    m_overdueTimer.setInterval(60000);
    connect(&m_overdueTimer, &QTimer::timeout, this, &KitchenScreen::checkOverdueNow);
    m_overdueTimer.start();

    auto &container = ProviderContainer::instance();
    // The current choice is read before listening, so the first drawing already uses the station
    // kept from an earlier page.
    m_station = container.read(stationFilterProvider);
    container.listen(this, stationFilterProvider, [this](const QString &code) {
        m_station = code;
        render();
    });
    // Set before the first render, which needs it to choose between columns and tabs.
    m_wide = Responsive::isTablet(this);
    container.read(kitchenReadyStreamProvider); // the ready announcer runs from the first kitchen page on
    container.watch(this, kitchenTicketsProvider,
                    [this](const platform::state::AsyncValue<QList<TicketWithItems>> &value) { onTickets(value); });
    render();
}

// Detection and pruning look at the raw list, not at the overlaid one, since both compare with
// what the store reports. Both come before render, so one pass draws the accent and the cleaned
// states together.
void KitchenScreen::onTickets(const platform::state::AsyncValue<QList<TicketWithItems>> &value) {
    m_tickets = value;
    if (const QList<TicketWithItems> *list = value.valueOrNull()) {
        if (detectNewTickets(*list, m_known)) onNewTicket();
        m_opt.prune(*list);
        // The notices are watched from the first list that holds a ticket; the flag keeps later
        // lists from adding a second watch.
        if (!m_voidStarted && !list->isEmpty()) {
            m_voidStarted = true;
            ProviderContainer::instance().watch(this, voidNoticesProvider, [this](const auto &notices) {
                // While loading or after an error without a value, the notices are treated as
                // empty.
                m_notices = notices.valueOrNull() ? *notices.valueOrNull() : QList<VoidNoticeModel>{};
                m_voidNotices->setNotices(m_notices);
            });
        }
    }
    render();
}

void KitchenScreen::onNewTicket() {
    KitchenSoundService::playBell();
    m_highlight = true;
    m_highlightTimer.start(highlightMs());
}

// Runs once a minute. The alarm sounds when a ticket becomes overdue for the first time, while the
// marking on the cards is refreshed on each run.
void KitchenScreen::checkOverdueNow() {
    const auto value = ProviderContainer::instance().read(kitchenTicketsProvider);
    const QList<TicketWithItems> list = value.valueOrNull() ? *value.valueOrNull() : QList<TicketWithItems>{};
    const OverdueResult result = checkOverdue(list, clock()(), m_alarmed);
    if (result.alarm) KitchenSoundService::playAlarm();
    m_overdue = result.overdue;
    for (TicketList *list : m_lists)
        if (list) list->setOverdue(m_overdue);
    // The badge counts since local midnight, so it is refreshed here even when no new list
    // arrives.
    renderBar();
}

void KitchenScreen::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    const bool wide = Responsive::isTablet(this);
    // The board is rebuilt when the window crosses the tablet limit, not on each change of size.
    if (wide != m_wide) {
        m_wide = wide;
        render();
    }
    // The drawer lies outside the layouts and must follow the body by hand.
    if (m_drawer) m_drawer->setGeometry(0, m_body->y(), m_drawer->width(), m_body->height());
    if (m_banner->isVisible()) placeVoidDetails();
}

void KitchenScreen::render() {
    // Changing widgets can trigger a resize, which may call render again; the flag makes such a
    // nested call return at once.
    if (m_rendering) return;
    m_rendering = true;
    renderBar();
    const QList<TicketWithItems> *list = m_tickets.valueOrNull();
    // The error takes the page over only when there is no list to show; with an earlier list still
    // available the board stays up.
    if (!list && m_tickets.hasError()) {
        m_stateText->setText(QStringLiteral("Lỗi: ") + platform::errorText(m_tickets.error()));
        m_body->setCurrentWidget(m_stateText);
    } else if (!list) {
        m_stateText->setText(QStringLiteral("Đang tải…"));
        m_body->setCurrentWidget(m_stateText);
    } else if (list->isEmpty()) {
        m_stateText->setText(QStringLiteral("🍳\nBếp đang yên tĩnh\nChưa có phiếu bếp nào.\n"
                                            "Các phiếu mới sẽ hiện ngay khi nhân viên gửi bếp."));
        m_body->setCurrentWidget(m_stateText);
    } else {
        // The board is filled before it is made current, so its old content does not appear first.
        renderBoard(*list);
        m_body->setCurrentWidget(m_board);
    }
    m_rendering = false;
}

void KitchenScreen::renderBar() {
    const bool muted = KitchenSoundService::muted();
    m_mute->setText(muted ? QStringLiteral("🔇") : QStringLiteral("🔊"));
    m_mute->setToolTip(muted ? QStringLiteral("Bật tiếng") : QStringLiteral("Tắt tiếng"));
    const QList<TicketWithItems> *list = m_tickets.valueOrNull();
    // The count uses the live list without overlay or station filter, so the badge stands for the
    // whole kitchen: a ticket just started still counts until the list confirms it.
    const int waiting = list ? waitingTodayCount(*list, localMidnightMs(clock()())) : 0;
    m_badge->setText(QStringLiteral("🔔 %1 chờ").arg(waiting));
    m_badge->setVisible(list && waiting > 0);
    if (m_highlight && waiting > 0) {
        // A running blink is left alone, because render is called often and a restart would make
        // the fade jump.
        if (m_blink->state() != QAbstractAnimation::Running) m_blink->start();
    } else if (m_blink->state() == QAbstractAnimation::Running) {
        m_blink->stop();
        // Stopping leaves the opacity wherever the cycle was, so it is set back to full. The cast
        // relies on the effect installed in the constructor.
        static_cast<QGraphicsOpacityEffect *>(m_badge->graphicsEffect())->setOpacity(1.0);
    }
}

void KitchenScreen::renderBoard(const QList<TicketWithItems> &list) {
    for (QPushButton *b : m_stationBar->findChildren<QPushButton *>()) {
        const QString code = b->objectName().mid(8);
        const QRgb colour = QRgb(b->property("colour").toUInt());
        const bool on = code == m_station;
        restyle(b, QStringLiteral("QPushButton { min-height: 30px; border-radius: 15px; padding: 0 12px;"
                                  " color: %1; background: %2; border: %3px solid %4; %5 }")
                       .arg(css(on ? colour : C::dim), css(colour, on ? 0.2 : 0.05), on ? "2" : "1",
                            css(colour, on ? 1.0 : 0.3), on ? "font-weight: bold;" : ""));
    }
    // The overlay must come first: in a station view the group depends on the item flags. When the
    // last open drink is marked done, its flag is overlaid, the drinks view finds no open item,
    // and the card moves to the done group at once.
    const QList<TicketWithItems> shown = filterByStation(m_opt.overlay(list), m_station);
    const BoardGroups groups = groupTickets(shown, m_station);
    const std::array<const QList<TicketWithItems> *, 3> grouped{&groups.waiting, &groups.cooking, &groups.done};

    // The widgets are kept and updated in place; a rebuild happens for the first board or after a
    // change between wide and narrow.
    if (!m_content || m_contentWide != m_wide) buildContent();
    for (int g = 0; g < 3; ++g) {
        const Group &group = groupsShown()[g];
        const qsizetype count = grouped[g]->size();
        // Column heads exist in the wide layout and tabs in the narrow one, so each is checked
        // before use.
        if (m_heads[g]) {
            m_heads[g]->setText(QStringLiteral("%1  (%2)").arg(group.title).arg(count));
            const bool highlighted = g == 0 && m_highlight;
            restyle(m_heads[g], QStringLiteral("color: %1; font-weight: bold; font-size: 15px; background: %2;"
                                               " border-radius: 8px; padding: 4px 8px;")
                                    .arg(css(group.accent), css(group.accent, highlighted ? 0.35 : 0.1)));
        }
        // The tab text is set when the count has changed, which spares the tab bar needless layout
        // work.
        if (m_tabs && m_tabs->tabText(g) != group.tab.arg(count)) m_tabs->setTabText(g, group.tab.arg(count));
        m_lists[g]->setTickets(*grouped[g], m_station, m_overdue);
    }
}

// Creates the frame for the current width with empty lists; renderBoard fills them right after.
void KitchenScreen::buildContent() {
    if (m_content) {
        m_boardLayout->removeWidget(m_content);
        m_content->hide();
        // Deletion waits for the event loop, so a handler still running in one of the old cards
        // can finish.
        m_content->deleteLater();
    }
    // These pointed into the content being deleted and must not survive it. The list pointers are
    // all replaced in the loops below.
    m_tabs = nullptr;
    m_heads = {};
    m_contentWide = m_wide;
    CardHandlers handlers;
    // The cards may call back after the page is gone, so the handlers hold a guarded pointer and
    // not the page itself.
    QPointer<KitchenScreen> self(this);
    handlers.onAction = [self](const TicketWithItems &t, const QString &action) {
        if (self) self->handleAction(t, action);
    };
    handlers.onToggle = [](const KitchenTicketItemModel &item, const QString &ticketId, bool done) {
        toggleQuietly(item.id, ticketId, done);
    };
    handlers.onEditNote = [self](const KitchenTicketItemModel &item) {
        if (self) ItemNoteSheet::open(self, item);
    };
    handlers.onPrint = [self](const TicketWithItems &t) {
        if (self) runPrint(self, t);
    };
    // The first call fetches the function and the second runs it, so a clock replaced later also
    // reaches existing cards.
    handlers.nowMs = [] { return clock()(); };
    if (m_wide) {
        m_content = new QWidget(m_board);
        auto *row = new QHBoxLayout(m_content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        for (int g = 0; g < 3; ++g) {
            const Group &group = groupsShown()[g];
            auto *box = new QFrame(m_content);
            box->setObjectName(QStringLiteral("kanbanColumn"));
            box->setStyleSheet(
                QStringLiteral("#kanbanColumn { background: %1; border-radius: 12px; }").arg(css(group.accent, 0.06)));
            auto *layout = new QVBoxLayout(box);
            layout->setContentsMargins(4, 6, 2, 4);
            m_heads[g] = new QLabel(box);
            m_heads[g]->setObjectName(QStringLiteral("columnTitle"));
            layout->addWidget(m_heads[g]);
            m_lists[g] = new TicketList(QStringLiteral("Trống"), handlers, box);
            layout->addWidget(m_lists[g], 1);
            row->addWidget(box, 1);
        }
    } else {
        m_tabs = new QTabWidget(m_board);
        m_tabs->setObjectName(QStringLiteral("kitchenTabs"));
        m_tabs->setStyleSheet(QStringLiteral("#kitchenTabs::pane { border: none; background: transparent; }"));
        for (int g = 0; g < 3; ++g) {
            const Group &group = groupsShown()[g];
            m_lists[g] = new TicketList(group.emptyTab, handlers, m_tabs);
            // The zero is a placeholder until renderBoard sets the real count.
            m_tabs->addTab(m_lists[g], group.tab.arg(0));
            m_tabs->tabBar()->setTabTextColor(g, AppColors::color(group.accent));
        }
        // In the narrow layout the tab widget itself is the content, so removing the content also
        // removes the tabs.
        m_content = m_tabs;
    }
    m_boardLayout->addWidget(m_content, 1);
}

void KitchenScreen::showVoidDetails(bool shown) {
    // A request to open without unread notices is turned into closing, so an empty panel does not
    // appear.
    if (shown && m_voidNotices->unread().isEmpty()) shown = false;
    m_banner->setVisible(shown);
    if (shown) placeVoidDetails();
}

void KitchenScreen::placeVoidDetails() {
    // Under the header, at its right end (the whole width of a narrow window).
    const int margin = 6;
    // With a body 1000 pixels wide at x 0 the wide layout gives min(420, 988) = 420 and x = 1000 -
    // 6 - 420 = 574. A narrow body of 400 gives width 388 and x = 6.
    const int width = m_wide ? std::min(420, m_body->width() - 2 * margin) : m_body->width() - 2 * margin;
    // The text wraps, so the height is asked for the width just chosen; it is then capped to the
    // body less both margins.
    const int height = m_banner->hasHeightForWidth() ? m_banner->heightForWidth(width) : m_banner->sizeHint().height();
    m_banner->setGeometry(m_body->x() + m_body->width() - margin - width, m_body->y() + margin, width,
                          std::min(height, m_body->height() - 2 * margin));
    m_banner->raise();
}

// Each branch records an optimistic change, an undo that reverses exactly that change, and the
// writes. QCoro tasks start when they are created, so the writes are already under way when
// runWrites begins to await them.
void KitchenScreen::handleAction(const TicketWithItems &shown, const QString &action) {
    const QString id = shown.ticket.id;
    const auto repo = repository();
    const bool all = m_station == Station::kAll;
    QStringList itemIds;
    // The ids are copied because the undo runs later, when the card's data may have changed.
    for (const KitchenTicketItemModel &i : shown.items) itemIds << i.id;
    const QString label = shown.ticket.tableLabel.value_or(QString());
    std::vector<QCoro::Task<>> writes;
    std::function<void(OptimisticStates &)> undo;
    QString success;
    if (action == QLatin1String("start")) {
        // Starting concerns the whole ticket, also in a station view.
        m_opt.started.insert(id);
        undo = [id](OptimisticStates &o) { o.started.remove(id); };
        writes.push_back(repo->startTicket(id));
    } else if (action == QLatin1String("done")) {
        KitchenSoundService::playDone();
        // In the view of all stations the ticket's own status is written. A station view must not
        // finish the other station's dishes, so it marks its own items one by one.
        if (all) {
            m_opt.done.insert(id);
            writes.push_back(repo->doneTicket(id));
        } else {
            for (const KitchenTicketItemModel &i : shown.items) {
                m_opt.doneItems.insert(i.id);
                // The overlay covers all shown items, while those already done need no write.
                if (!i.done) writes.push_back(repo->toggleItemDone(i.id, id, true));
            }
        }
        // One undo serves both views: removing an id that was not inserted has no effect.
        undo = [id, itemIds](OptimisticStates &o) {
            o.done.remove(id);
            for (const QString &i : itemIds) o.doneItems.remove(i);
        };
    } else if (action == QLatin1String("reopen")) {
        if (all) {
            m_opt.reopened.insert(id);
            writes.push_back(repo->reopenTicket(id));
        } else {
            for (const KitchenTicketItemModel &i : shown.items) {
                m_opt.undoneItems.insert(i.id);
                // Mirrors the done case: items already open are overlaid but not written again.
                if (i.done) writes.push_back(repo->toggleItemDone(i.id, id, false));
            }
        }
        undo = [id, itemIds](OptimisticStates &o) {
            o.reopened.remove(id);
            for (const QString &i : itemIds) o.undoneItems.remove(i);
        };
        success = QStringLiteral("↩ Đã mở lại phiếu ") + label;
    } else if (action == QLatin1String("archive")) {
        // Archiving changes no optimistic state, so the card stays until the live list drops it,
        // and there is nothing to take back.
        undo = [](OptimisticStates &) {};
        writes.push_back(repo->archiveTicket(id));
        success = QStringLiteral("🧹 Đã dọn phiếu ") + label;
    } else {
        // An unknown action leaves before a timer is set or the board is drawn.
        return;
    }
    // The timer is set and the new state drawn before any waiting, so the card moves on the tap
    // and not after the write.
    scheduleUndo(undo);
    render();
    runWrites(QPointer<KitchenScreen>(this), std::move(writes), undo, success);
}

// Takes back what the list has not confirmed within undoMs. If prune already removed the entry,
// the undo finds nothing and the board stays as it is.
void KitchenScreen::scheduleUndo(std::function<void(OptimisticStates &)> undo) {
    QPointer<KitchenScreen> self(this);
    QTimer::singleShot(undoMs(), this, [self, undo] {
        if (!self) return;
        undo(self->m_opt);
        self->render();
    });
}

// Static and guarded, since the page may be closed during a write. The tasks are moved into the
// coroutine's frame, which keeps them alive until they have been awaited.
QCoro::Task<> KitchenScreen::runWrites(QPointer<KitchenScreen> screen, std::vector<QCoro::Task<>> writes,
                                       std::function<void(OptimisticStates &)> undo, QString success) {
    QString failure;
    for (QCoro::Task<> &write : writes) {
        try {
            co_await write;
        } catch (const std::exception &e) {
            // A failure does not end the loop: the remaining writes are still awaited, and the
            // first error is the one reported.
            if (failure.isEmpty()) failure = platform::errorText(e);
        }
    }
    if (!screen) co_return;
    if (!failure.isEmpty()) {
        // One failed write takes back the optimistic state of the whole action; items that were
        // written still appear as done or open through the live list.
        undo(screen->m_opt);
        screen->render();
        platform::ui::Snack::error(screen, QStringLiteral("Lỗi: ") + failure);
        co_return;
    }
    // Actions without a success text, start and done, stay silent, and a page that is not visible
    // shows no message for another page's user.
    if (success.isEmpty() || !screen->isVisible()) co_return;
    // The leading arrow marks a reopened ticket, which gets the colour of the cooking group it
    // returns to.
    const QRgb colour = success.startsWith(QStringLiteral("↩")) ? C::cooking : C::done;
    platform::ui::Snack::show(screen, success,
                              {.durationMs = platform::ui::SnackDuration::Short, .background = AppColors::color(colour)});
}

// The ticket is passed by value, so the print shows the card as it was when tapped even if the
// list changes during the wait.
QCoro::Task<> KitchenScreen::runPrint(QPointer<KitchenScreen> screen, TicketWithItems shown) {
    QString shop;
    try {
        const auto settings = ProviderContainer::instance().read(settingsRepositoryProvider);
        shop = co_await settings->shopName();
    } catch (...) {
        // If the shop name cannot be read, no preview opens.
        co_return;
    }
    if (!screen) co_return;
    const bill_printer::BillData job = kitchenPrintJob(shown, shop);
    co_await bill_printer::showBillPreview(screen, job);
}

void KitchenScreen::toggleMute() {
    KitchenSoundService::setMuted(!KitchenSoundService::muted());
    // Read back from the service, so the message matches the state actually in force.
    const bool muted = KitchenSoundService::muted();
    render();
    platform::ui::Snack::show(this, muted ? QStringLiteral("🔇 Đã tắt tiếng chuông") : QStringLiteral("🔔 Đã bật tiếng chuông"),
                              {.durationMs = platform::ui::SnackDuration::Short});
}

// Sets the shared filter and nothing else; the listener from the constructor then updates
// m_station and draws, so a change made elsewhere takes the same path.
void KitchenScreen::setStation(const QString &code) { ProviderContainer::instance().set(stationFilterProvider, code); }

void KitchenScreen::toggleDrawer() {
    // Created at the first opening and kept afterwards, hidden between uses.
    if (!m_drawer) {
        m_drawer = new StatsDrawer(this);
        m_drawer->hide();
    }
    m_drawer->setVisible(!m_drawer->isVisible());
    // Placed on each toggle because the body may have moved or grown since, and raised so that it
    // covers the board.
    m_drawer->setGeometry(0, m_body->y(), m_drawer->width(), m_body->height());
    m_drawer->raise();
}

QString KitchenScreen::bodyText() const {
    // Empty while the board is shown, even though the label still holds its last text.
    return m_body->currentWidget() == m_stateText ? m_stateText->text() : QString();
}

QList<TicketCard *> KitchenScreen::cards(const QString &group) const {
    QList<TicketCard *> out;
    for (const TicketList *list : m_lists)
        if (list)
            for (TicketCard *c : list->cards())
                if (c->status() == group) out << c;
    return out;
}

TicketCard *KitchenScreen::cardOf(const QString &ticketId) const {
    for (const TicketList *list : m_lists)
        if (list)
            for (TicketCard *c : list->cards())
                if (c->ticket().ticket.id == ticketId) return c;
    // Null when no list holds the ticket, for example when the station filter hides it.
    return nullptr;
}

TicketList *KitchenScreen::list(const QString &group) const {
    const QStringList groups{KitchenStatus::kWaiting, KitchenStatus::kCooking, KitchenStatus::kDone};
    const qsizetype g = groups.indexOf(group);
    // An unknown status gives null; so does a known one before the first board is built.
    return g < 0 ? nullptr : m_lists[g];
}

QPushButton *KitchenScreen::stationChip(const QString &code) const {
    return m_stationBar->findChild<QPushButton *>(QStringLiteral("station_") + code);
}

} // namespace app::bep

#include "moc_KitchenScreen.cpp"
