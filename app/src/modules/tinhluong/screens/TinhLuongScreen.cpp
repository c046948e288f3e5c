/*
 * Shows a store's payroll periods: a header with the newest period's figures, action buttons, a
 * dispute banner, the period cards and, on a wide screen, a side panel. Two providers, the period
 * list and the open-dispute count, supply the data; their watches call renderFigures() and
 * renderList(), which read the providers again. Refreshing means invalidating those providers and
 * letting the watches redraw. A realtime channel for the current store collects the ids of changed
 * rows, and after a quiet pause applyFeed() invalidates the matching providers and refreshes.
 */
#include "modules/tinhluong/screens/TinhLuongScreen.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "modules/tinhluong/providers/TinhLuongProviders.h"
#include "modules/tinhluong/rules/PayrollMoney.h"
#include "modules/tinhluong/rules/PayrollScreenText.h"
#include "modules/tinhluong/screens/CreatePeriodSheet.h"
#include "modules/tinhluong/screens/PayrollReportScreen.h"
#include "modules/tinhluong/screens/PeriodDetailScreen.h"
#include "modules/tinhluong/screens/StaffSalaryConfigScreen.h"
#include "modules/tinhluong/widgets/PayrollPageParts.h"
#include "modules/tinhluong/widgets/PayrollWidgets.h"
#include "core/providers/CurrentStoreProvider.h"
#include "platform/backend/RealtimeChannel.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/PullToRefresh.h"
#include "platform/ui/Snack.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ScrollAnchor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>
#include <utility>

namespace app::tinhluong {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

// Text for the navy header; an opacity below 1 gives the dimmer white of the period name.
QLabel *whiteText(const QString &text, int px, int weight, QWidget *parent, double opacity = 1.0) {
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                         .arg(AppColors::css(AppColors::white, opacity))
                         .arg(px)
                         .arg(weight));
    return l;
}

// The open-dispute count; 0 while it loads or after a failed read.
int openDisputes() {
    // Read afresh on each call, so the banner's click reports the count of that moment. The banner
    // and the side panel's dispute row both hide at 0, so an unknown count shows nothing.
    const AsyncValue<int> v = ProviderContainer::instance().read(openDisputesCountProvider);
    return v.hasValue() && !v.hasError() ? v.value() : 0;
}

// The period list once read (none while loading or after a failure).
const QList<PayrollPeriodModel> *loadedPeriods(const AsyncValue<QList<PayrollPeriodModel>> &v) {
    // The pointer leads into v, so the caller must keep that AsyncValue in a variable for as long
    // as it uses the result. Null means "not read", which callers must keep apart from a list that
    // was read and is empty.
    return v.hasValue() && !v.hasError() ? &v.value() : nullptr;
}

// Counts exact matches of "paid"; a period with another status counts towards the total alone. Two
// paid periods out of three give 2.
int paidCount(const QList<PayrollPeriodModel> &periods) {
    return int(std::count_if(periods.begin(), periods.end(),
                             [](const PayrollPeriodModel &p) { return p.status == QLatin1String("paid"); }));
}

// Builds one card and hands the callback to it. The period is not kept by the card, so the
// callback must carry whatever it needs.
QWidget *periodCard(const PayrollPeriodModel &p, std::function<void()> onTap, QWidget *parent) {
    auto *card = new TapCard(parent);
    card->setObjectName(QStringLiteral("periodCard"));
    // The cards share one object name; this property tells which period a card stands for.
    card->setProperty("periodId", p.id);
    card->onTap = std::move(onTap);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(6);
    auto *top = new QHBoxLayout;
    const Badge badge = periodBadge(p.status);
    auto *chip = payrollChip(badge.label, badge.color, card);
    chip->setObjectName(QStringLiteral("periodStatus"));
    top->addWidget(chip);
    top->addStretch(1);
    auto *more = payrollMuted(QStringLiteral("Xem chi tiết"), 12, card);
    top->addWidget(more);
    col->addLayout(top);
    auto *name = payrollHeading(p.name, 16, card);
    name->setObjectName(QStringLiteral("periodName"));
    col->addWidget(name);
    col->addWidget(payrollMuted(p.fromDate + QStringLiteral(" → ") + p.toDate, 13, card));
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(payrollMuted(QStringLiteral("Tổng lương"), 13, card));
    totalRow->addStretch(1);
    auto *total = new QLabel(_fmtMoney(p.totalAmount), card);
    total->setObjectName(QStringLiteral("periodTotal"));
    total->setStyleSheet(
        QStringLiteral("color: %1; font-size: 16px; font-weight: 800;").arg(AppColors::css(AppColors::payroll::net)));
    totalRow->addWidget(total);
    col->addLayout(totalRow);
    return card;
}

} // namespace

// Builds the whole widget tree before the watches are set, because renderFigures() and
// renderList() write to labels and layouts without null checks. A new widget used by either of
// them has to be created above the first watch.
TinhLuongScreen::TinhLuongScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tinhLuongScreen"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the page colour would be missing.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#tinhLuongScreen { background: %1; }").arg(AppColors::css(AppColors::payroll::page)));
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *main = new QWidget(this);
    auto *col = new QVBoxLayout(main);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(buildHeader());

    m_scroll = new QScrollArea(main);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setObjectName(QStringLiteral("periodScroll"));
    auto *content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("periodContent"));
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(16, 14, 16, 16);
    body->setSpacing(12);
    body->addWidget(buildActions());

    m_banner = new QPushButton(content);
    m_banner->setObjectName(QStringLiteral("disputeBanner"));
    m_banner->setCursor(Qt::PointingHandCursor);
    m_banner->setStyleSheet(
        QStringLiteral("QPushButton#disputeBanner { background: %1; border: 1px solid %2;"
                       " border-radius: 12px; min-height: 56px; text-align: left; }")
            .arg(AppColors::css(AppColors::payroll::openCard), AppColors::css(AppColors::payroll::open, 0.35)));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(12, 8, 12, 8);
    auto *alarm = new QLabel(m_banner);
    alarm->setPixmap(AppIcons::pixmap(QStringLiteral("warning"), AppColors::color(AppColors::payroll::open), 22));
    bannerRow->addWidget(alarm);
    auto *bannerTexts = new QVBoxLayout;
    bannerTexts->setSpacing(0);
    m_bannerText = new QLabel(m_banner);
    m_bannerText->setObjectName(QStringLiteral("disputeBannerText"));
    m_bannerText->setStyleSheet(
        QStringLiteral("color: %1; font-size: 14px; font-weight: 700;").arg(AppColors::css(AppColors::payroll::open)));
    bannerTexts->addWidget(m_bannerText);
    bannerTexts->addWidget(payrollMuted(QStringLiteral("Nhấn để xem hướng dẫn xử lý"), 12, m_banner));
    bannerRow->addLayout(bannerTexts, 1);
    // The banner opens no page; it shows a message that tells the user where to answer, with the
    // count read at the moment of the click.
    connect(m_banner, &QPushButton::clicked, this, [this] {
        platform::ui::Snack::error(
            this,
            QStringLiteral("⚠️ Có %1 khiếu nại. Mở phiếu lương để trả lời.").arg(openDisputes()));
    });
    // Stays hidden until renderFigures() finds at least one open dispute.
    m_banner->hide();
    body->addWidget(m_banner);

    auto *headingRow = new QHBoxLayout;
    headingRow->addWidget(payrollHeading(QStringLiteral("Danh Sách Kỳ Lương"), 17, content));
    headingRow->addStretch(1);
    m_countText = payrollMuted(QString(), 13, content);
    m_countText->setObjectName(QStringLiteral("periodCount"));
    headingRow->addWidget(m_countText);
    body->addLayout(headingRow);

    auto *listBox = new QWidget(content);
    // The cards have a box and layout of their own, so that clearing m_list in renderList() leaves
    // the buttons, banner and heading of the outer layout alone.
    m_list = new QVBoxLayout(listBox);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(10);
    body->addWidget(listBox);
    body->addStretch(1);
    m_scroll->setWidget(content);
    col->addWidget(m_scroll, 1);
    root->addWidget(main, 1);

    m_side = buildSidePanel();
    root->addWidget(m_side);
    // Hidden until a resize event lets placeSidePanel() compare the real width with the minimum.
    m_side->hide();

    // The lambda captures nothing, which works because reloadAll() is a static member; a reload
    // still running therefore holds no pointer to this screen.
    new platform::ui::PullToRefresh(m_scroll, [] { return reloadAll(); });

    auto &c = ProviderContainer::instance();
    // The period list feeds both the figures and the cards, whereas the dispute count below
    // appears in the figures alone, so a change of that count does not rebuild the cards.
    c.watch(this, payrollPeriodsProvider, [this](const AsyncValue<QList<PayrollPeriodModel>> &) {
        renderFigures();
        renderList();
    });
    c.watch(this, openDisputesCountProvider, [this](const AsyncValue<int> &) { renderFigures(); });

    // Single shot: one pause after a burst of changes leads to one call of applyFeed(), not to a
    // repeating reload.
    m_feedQuiet.setSingleShot(true);
    connect(&m_feedQuiet, &QTimer::timeout, this, &TinhLuongScreen::applyFeed);
    c.watch(this, currentStoreIdProvider, [this](const std::optional<QString> &store) { followStore(store); });
    // Subscribes for the store already chosen instead of waiting for the next change of store.
    // Should the watch report the same store too, followStore() returns early.
    followStore(c.read(currentStoreIdProvider));
}

// Hands out a reference to one shared value, so a caller can set another pause for all instances.
// It is read whenever a change arrives, so a new value takes effect with the next change.
int &TinhLuongScreen::feedQuietMs() {
    static int ms = 400;
    return ms;
}

namespace {

// A missing member, a null or a value that is not text gives an empty string, which the caller
// skips. That is needed because an insert has no old row and a delete no new one.
QString textMember(const Json &row, const char *key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

// Periods, payslips and disputes of the store changed on any device: the list and the figures read again, and so
// do the records of the periods whose payslips changed and the dispute counts of the payslips disputed (an open
// period page shows them).
void TinhLuongScreen::followStore(const std::optional<QString> &store) {
    // An empty name stands for "no store"; store "s1" gives "payroll_s1".
    const QString name = store && !store->isEmpty() ? QStringLiteral("payroll_") + *store : QString();
    // Nothing to do when this store's channel already exists, or when there is no store and no
    // feed name is set. Without this test a repeated report of the same store would drop the
    // channel and subscribe again.
    if (name == m_feedName && (m_feed || name.isEmpty())) return;
    // The old feed is taken down completely before a new one is tried, and the collected ids go
    // with it, as they belong to the previous store. The quiet timer is not stopped: if it still
    // fires, applyFeed() finds the sets empty apart from ids collected since, and refreshes the
    // list and the count.
    if (m_feed) m_feed->unsubscribe();
    m_feed.reset();
    m_feedName.clear();
    m_feedReady = false;
    m_feedPeriods.clear();
    m_feedRecords.clear();
    if (name.isEmpty()) return;
    try {
        using namespace platform::backend;
        auto channel = sb().channel(name);
        QPointer<TinhLuongScreen> self(this);
        // Runs once per reported row change and just takes notes; reading again is left to
        // applyFeed(). A change in payroll_periods matches neither branch and adds no id, but it
        // still starts the timer, which is enough to have the list read again.
        auto changed = [self](const PostgresChange &change) {
            if (!self) return;
            // Both versions of the row are looked at: a payslip moved from period A to period B
            // makes the records of both out of date, and a deleted row has its ids in the old
            // version.
            for (const Json *row : {&change.record, &change.oldRecord}) {
                if (change.table == QLatin1String("payroll_records")) {
                    if (const QString id = textMember(*row, "period_id"); !id.isEmpty()) self->m_feedPeriods.insert(id);
                } else if (change.table == QLatin1String("payroll_disputes")) {
                    if (const QString id = textMember(*row, "record_id"); !id.isEmpty()) self->m_feedRecords.insert(id);
                }
            }
            // Starting a running timer begins the pause again. With 400 ms, changes at 0, 300 and
            // 600 ms lead to a single applyFeed() at about 1000 ms; changes that keep coming
            // faster than the pause keep putting it off. A negative setting counts as 0.
            self->m_feedQuiet.start(std::max(0, feedQuietMs()));
        };
        // Dereferencing is valid here because a missing store gave an empty name and returned
        // above. Store "s1" gives "store_id=eq.s1", the same condition for the three tables.
        const QString filter = QStringLiteral("store_id=eq.") + *store;
        for (const char *table : {"payroll_periods", "payroll_records", "payroll_disputes"})
            channel->onPostgresChanges({.table = QString::fromLatin1(table), .filter = filter}, changed);
        channel->subscribe([self, name](ChannelStatus status, const QString &message) {
            // A status can arrive after the screen is gone or after it has moved to another store;
            // the name comparison keeps an old channel from marking the new feed as ready.
            if (!self || self->m_feedName != name) return;
            if (status == ChannelStatus::PostgresReady) self->m_feedReady = true;
            // Refused (not a payroll reader): the refresh and the pull stay; printed once.
            if (status == ChannelStatus::ChannelError) qInfo().noquote() << "[TinhLuong] payroll feed: " + message;
        });
        // Kept once the calls above have gone through without throwing. After an exception the
        // channel and the name both stay empty, so the next call for the same store passes the
        // early return and tries again.
        m_feed = channel;
        m_feedName = name;
    } catch (const std::exception &e) {
        // A failure to subscribe is logged and goes no further: the screen works on without live
        // updates, and the refresh button and the pull still read the data.
        qInfo().noquote() << "[TinhLuong] payroll feed: " + platform::errorText(e);
    }
}

// A spontaneous event comes from the window system, for instance when a minimised window is
// restored, and returns before m_shownBefore is touched. On the first real showing the exchange
// yields false and the method returns; from the second on it yields true and the method goes on to
// refresh().
void TinhLuongScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Kept by the shell while other tabs are shown: shown again, it reads again (the first showing reads anyway;
    // a failed read keeps its error and "Thử lại", a read under way goes on).
    if (event->spontaneous() || !std::exchange(m_shownBefore, true)) return;
    const AsyncValue<QList<PayrollPeriodModel>> periods = ProviderContainer::instance().read(payrollPeriodsProvider);
    if (periods.hasError() || periods.isLoading()) return;
    refresh();
}

// Creates the three labels that renderFigures() fills later. The name and total start as a dash,
// so the header never claims a zero before the list is read.
QWidget *TinhLuongScreen::buildHeader() {
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("tinhLuongHeader"));
    header->setStyleSheet(QStringLiteral("#tinhLuongHeader { background: %1; border-bottom-left-radius: 24px;"
                                         " border-bottom-right-radius: 24px; }")
                              .arg(AppColors::css(AppColors::navy)));
    auto *col = new QVBoxLayout(header);
    col->setContentsMargins(20, 14, 12, 18);
    col->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->addWidget(whiteText(QStringLiteral("Tính Lương"), 22, 800, header), 1);
    auto *refresh = new QPushButton(header);
    refresh->setObjectName(QStringLiteral("payrollRefresh"));
    refresh->setToolTip(QStringLiteral("Làm mới"));
    refresh->setIcon(AppIcons::icon(QStringLiteral("refresh"), AppColors::color(AppColors::white)));
    refresh->setFlat(true);
    refresh->setCursor(Qt::PointingHandCursor);
    refresh->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 36px; }"));
    refresh->setFixedWidth(44);
    connect(refresh, &QPushButton::clicked, this, &TinhLuongScreen::refresh);
    top->addWidget(refresh);
    col->addLayout(top);
    m_newestName = whiteText(QStringLiteral("—"), 14, 500, header, 0.75);
    m_newestName->setObjectName(QStringLiteral("newestPeriodName"));
    m_newestName->setWordWrap(true); // a long period name wraps between its words
    col->addWidget(m_newestName);
    auto *figures = new QHBoxLayout;
    m_newestTotal = whiteText(QStringLiteral("—"), 28, 800, header);
    m_newestTotal->setObjectName(QStringLiteral("newestPeriodTotal"));
    figures->addWidget(m_newestTotal);
    figures->addStretch(1);
    m_paidPill = new QLabel(header);
    m_paidPill->setObjectName(QStringLiteral("paidPill"));
    m_paidPill->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 12px;"
                                             " padding: 4px 12px; font-size: 13px; font-weight: 700; }")
                                  .arg(AppColors::css(AppColors::white, 0.16), AppColors::css(AppColors::white)));
    figures->addWidget(m_paidPill, 0, Qt::AlignVCenter);
    col->addLayout(figures);
    return header;
}

QWidget *TinhLuongScreen::buildActions() {
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // One entry per button, with the member function to call on a click. A further button needs
    // just another entry, provided its method takes no arguments and returns void.
    struct Action {
        QString text, icon, name;
        void (TinhLuongScreen::*slot)();
    };
    const QList<Action> actions = {
        {QStringLiteral("Tạo kỳ"), QStringLiteral("add"), QStringLiteral("actionCreatePeriod"),
         &TinhLuongScreen::openCreateSheet},
        {QStringLiteral("Báo cáo"), QStringLiteral("bar_chart"), QStringLiteral("actionReport"),
         &TinhLuongScreen::openReport},
        {QStringLiteral("Cấu hình"), QStringLiteral("settings"), QStringLiteral("actionConfig"),
         &TinhLuongScreen::openConfig},
    };
    for (const Action &a : actions) {
        auto *b = platform::ui::writtenButton(a.text, box);
        b->setObjectName(a.name);
        b->setCursor(Qt::PointingHandCursor);
        b->setIcon(AppIcons::icon(a.icon, AppColors::color(AppColors::deepNavy), 20));
        b->setStyleSheet(
            QStringLiteral(
                "QPushButton { background: %1; color: %2; border: 1px solid %3;"
                " border-radius: 12px; min-height: 48px; padding: 0px 4px; font-size: 13px; font-weight: 700; }")
                .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::deepNavy),
                     AppColors::css(AppColors::line)));
        connect(b, &QPushButton::clicked, this, a.slot);
        // Equal stretch shares the width evenly, whatever the length of the words.
        row->addWidget(b, 1);
    }
    return box;
}

// Lays out the panel and keeps pointers to its value labels; the texts come from renderFigures(),
// and the panel's visibility from placeSidePanel().
QWidget *TinhLuongScreen::buildSidePanel() {
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("payrollSidePanel"));
    panel->setFixedWidth(280);
    panel->setStyleSheet(QStringLiteral("#payrollSidePanel { background: %1; border-left: 1px solid %2; }")
                             .arg(AppColors::css(AppColors::sidePanel), AppColors::css(AppColors::line)));
    auto *col = new QVBoxLayout(panel);
    col->setContentsMargins(18, 20, 18, 20);
    col->setSpacing(10);
    col->addWidget(payrollHeading(QStringLiteral("Tính Lương"), 18, panel));
    // Returns the row's box together with its value label. The first three rows need the label
    // alone, while the dispute row keeps both so that it can be hidden as a whole, caption
    // included.
    const auto row = [panel, col](const QString &label, const QString &name) {
        auto *box = new QWidget(panel);
        auto *r = new QHBoxLayout(box);
        r->setContentsMargins(0, 0, 0, 0);
        r->addWidget(payrollMuted(label, 13, box), 1);
        auto *value = payrollHeading(QString(), 14, box);
        value->setObjectName(name);
        value->setWordWrap(false);
        r->addWidget(value);
        col->addWidget(box);
        return std::pair<QWidget *, QLabel *>(box, value);
    };
    m_sideLatest = row(QStringLiteral("Lương mới nhất"), QStringLiteral("sideLatest")).second;
    m_sidePeriods = row(QStringLiteral("Tổng kỳ"), QStringLiteral("sidePeriods")).second;
    m_sidePaid = row(QStringLiteral("Đã trả"), QStringLiteral("sidePaid")).second;
    std::tie(m_sideDisputeRow, m_sideDisputes) = row(QStringLiteral("Khiếu nại"), QStringLiteral("sideDisputes"));
    col->addStretch(1);
    return panel;
}

// Called by the watches of both providers, so either value may still be unread when it runs. The
// periods and the disputes are handled separately: a failed period list leaves dashes, yet the
// dispute banner still follows its own count.
void TinhLuongScreen::renderFigures() {
    const AsyncValue<QList<PayrollPeriodModel>> value = ProviderContainer::instance().read(payrollPeriodsProvider);
    const QList<PayrollPeriodModel> *periods = loadedPeriods(value);
    const int disputes = openDisputes();
    if (periods) {
        // The first entry is taken as the newest period, so this relies on the provider's order;
        // nothing is sorted here. The emptiness test is required because first() must not be
        // called on an empty list. A list that was read but is empty shows a dash for the name and
        // a formatted 0 for the total.
        const qint64 latest = periods->isEmpty() ? 0 : periods->first().totalAmount;
        const int paid = paidCount(*periods);
        m_newestName->setText(periods->isEmpty() ? QStringLiteral("—") : periods->first().name);
        m_newestTotal->setText(_fmtMoney(latest));
        // With three periods of which two are paid, the pill gets 2 and 3, and the count text
        // reads "3 kỳ".
        m_paidPill->setText(paidPill(paid, int(periods->size())));
        m_countText->setText(QString::number(periods->size()) + QStringLiteral(" kỳ"));
        m_sideLatest->setText(_fmtMoney(latest));
        m_sidePeriods->setText(QString::number(periods->size()));
        m_sidePaid->setText(QString::number(paid));
    } else {
        // Nothing read yet (or the read failed): no figures rather than zeros.
        m_newestName->setText(QStringLiteral("—"));
        m_newestTotal->setText(QStringLiteral("—"));
        for (QLabel *l : {m_sideLatest, m_sidePeriods, m_sidePaid}) l->setText(QStringLiteral("—"));
        m_countText->clear();
    }
    // Hidden without a list, which is why the branch above need not reset the pill's text.
    m_paidPill->setVisible(periods != nullptr);
    m_banner->setVisible(disputes > 0);
    m_bannerText->setText(QString::number(disputes) + QStringLiteral(" khiếu nại chưa xử lý"));
    m_sideDisputeRow->setVisible(disputes > 0);
    m_sideDisputes->setText(QString::number(disputes));
}

// Rebuilds the cards from the provider's current state. The tests run from loading through error
// to the empty list, each returning, so the loop at the end meets a list with at least one period.
void TinhLuongScreen::renderList() {
    const AsyncValue<QList<PayrollPeriodModel>> value = ProviderContainer::instance().read(payrollPeriodsProvider);
    // A redraw the feed brings keeps the place in the list.
    ScrollAnchor keep(m_scroll);
    // Cleared after the anchor is made, while the scroll area still holds the old cards; the other
    // way round there would be no position left to keep.
    clearLayout(m_list);
    // The spinner appears just when there is no list to show. During a later read that still holds
    // the previous list, the cards stay in place instead of flickering away.
    if (value.isLoading() && !value.hasValue()) {
        auto *ring = new BusyRing(AppColors::color(AppColors::orange), 32, this);
        ring->setObjectName(QStringLiteral("periodsLoading"));
        m_list->addWidget(ring, 0, Qt::AlignCenter);
        return;
    }
    // An error takes the place of the cards even if an earlier list is still held. renderFigures()
    // follows the same rule and turns to dashes, so header and list agree.
    if (value.hasError()) {
        auto *error = new QLabel(QStringLiteral("Lỗi: ") + value.errorText(), this);
        error->setObjectName(QStringLiteral("periodsError"));
        error->setWordWrap(true);
        error->setAlignment(Qt::AlignCenter);
        error->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(AppColors::css(AppColors::red)));
        auto *retry = new QPushButton(QStringLiteral("Thử lại"), this);
        retry->setObjectName(QStringLiteral("periodsRetry"));
        connect(retry, &QPushButton::clicked, this, &TinhLuongScreen::refresh);
        m_list->addWidget(error);
        m_list->addWidget(retry, 0, Qt::AlignCenter);
        return;
    }
    const QList<PayrollPeriodModel> &periods = value.value();
    if (periods.isEmpty()) {
        auto *title = payrollHeading(QStringLiteral("Chưa có kỳ lương nào"), 16, this);
        title->setObjectName(QStringLiteral("periodsEmpty"));
        title->setAlignment(Qt::AlignCenter);
        auto *hint = payrollMuted(QStringLiteral("Nhấn \"Tạo kỳ\" ở trên để bắt đầu"), 13, this);
        hint->setAlignment(Qt::AlignCenter);
        m_list->addSpacing(24);
        m_list->addWidget(title);
        m_list->addWidget(hint);
        return;
    }
    // The callbacks may run after the screen is destroyed, so they check a QPointer. They also
    // copy the period, since the list read here ends with this call.
    QPointer<TinhLuongScreen> self(this);
    for (const PayrollPeriodModel &p : periods)
        m_list->addWidget(periodCard(
            p,
            [self, p] {
                if (self) self->openPeriod(p);
            },
            this));
}

// Draws nothing itself; the watches redraw as the providers change. The header button, the retry
// button, a repeated showing and the feed all come through here.
void TinhLuongScreen::refresh() {
    auto &c = ProviderContainer::instance();
    c.invalidate(payrollPeriodsProvider);
    c.invalidate(openDisputesCountProvider);
}

// Runs when the feed has been quiet long enough. A changed payslip in period P and a dispute on
// payslip R invalidate the records of P and the count of R, and then the list and the open-dispute
// count as well.
void TinhLuongScreen::applyFeed() {
    auto &c = ProviderContainer::instance();
    // The exchange empties the set before the loop starts, so an id noted while the providers are
    // being invalidated is kept for the next round and does not alter the set being walked.
    for (const QString &period : std::exchange(m_feedPeriods, {})) c.invalidate(payrollRecordsProvider(period));
    for (const QString &record : std::exchange(m_feedRecords, {})) c.invalidate(_disputeCountProvider(record));
    refresh();
}

// Invalidates the same two providers as refresh(), but its task ends when the period list has been
// read or has failed, so the pull gesture can wait for it. The dispute count is not awaited. The
// exception is swallowed because renderList() shows the provider's error.
QCoro::Task<> TinhLuongScreen::reloadAll() {
    auto &c = ProviderContainer::instance();
    c.invalidate(payrollPeriodsProvider);
    c.invalidate(openDisputesCountProvider);
    try {
        co_await c.future(payrollPeriodsProvider);
    } catch (...) {
        // shown by the list
    }
}

void TinhLuongScreen::openCreateSheet() { CreatePeriodSheet::open(this); }

// The returned task is dropped on purpose: a QCoro coroutine starts at once and runs on without
// its Task object.
void TinhLuongScreen::openPeriod(const PayrollPeriodModel &period) { pushPeriod(this, period); }

// Parameters are taken by value because they must outlive the caller while the coroutine is
// suspended; a reference to the caller's period could dangle. After the await the code uses the
// provider container and not self, so the screen may be gone by then.
QCoro::Task<> TinhLuongScreen::pushPeriod(QPointer<TinhLuongScreen> self, PayrollPeriodModel period) {
    auto *nav = platform::ui::Navigator::of(self);
    if (!nav) co_return;
    const platform::ui::RouteSettings settings;
    co_await nav->push(new PeriodDetailScreen(period), settings);
    // Reached once the awaited push has finished, so that a total or status changed on the detail
    // page shows in the list.
    ProviderContainer::instance().invalidate(payrollPeriodsProvider);
}

// Unlike pushPeriod(), this does not wait for the page and invalidates nothing afterwards. Without
// a navigator the click does nothing.
void TinhLuongScreen::openReport() {
    if (auto *nav = platform::ui::Navigator::of(this)) nav->push(new PayrollReportScreen);
}

void TinhLuongScreen::openConfig() {
    if (auto *nav = platform::ui::Navigator::of(this)) nav->push(new StaffSalaryConfigScreen);
}

// isVisible() also depends on the parents, so this is false while the screen itself is hidden,
// however wide it is.
bool TinhLuongScreen::sidePanelShown() const { return m_side && m_side->isVisible(); }

void TinhLuongScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeSidePanel();
}

// Compares the width of the whole screen, not of the main column, which itself shrinks by the
// panel's 280 px and would make the result depend on the panel. The minimum itself already shows
// it. m_side must exist, which the constructor ensures.
void TinhLuongScreen::placeSidePanel() { m_side->setVisible(width() >= kSidePanelMinWidth); }

} // namespace app::tinhluong

#include "moc_TinhLuongScreen.cpp"
