/*
 * Draws the cash book page and runs its actions. A tap on a period, fund or type pill only changes
 * the shared provider; the watches made at the end of the constructor answer with the matching
 * render method, which reads its cell again. The record list grows in batches while scrolling and
 * reuses its cards by record id. The head with the figures and tabs moves between a fixed place
 * and the scrolled page as the height allows, decided in placeHead and done later in moveHead.
 * Adding, deleting and exporting are coroutines that hold the screen through a QPointer, since it
 * may close while they wait.
 */
#include "modules/finance/screens/FinanceScreen.h"

#include "modules/finance/models/FinanceRecordModel.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/finance/FinanceText.h"
#include "modules/finance/providers/FinanceClock.h"
#include "modules/finance/providers/FinanceProviders.h"
#include "modules/finance/screens/AddTransactionSheet.h"
#include "modules/finance/widgets/FinanceRightPanel.h"
#include "shared/widgets/CurrentPageSize.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/finance/widgets/TransactionCard.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/LowPage.h"
#include "shared/widgets/ScrollAnchor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

using cashbook::ChoicePill;
using cashbook::styledLabel;
using cashbook::TransactionCard;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;
using platform::ui::anim::Transition;

namespace {


// `child` in the middle of the box's height (and of its width unless it takes the whole).
QWidget *centred(QWidget *child, QWidget *parent, bool wholeWidth = false) {
    // The two equal stretches share the spare height. The layout makes child a child of box,
    // whatever parent it was created with.
    auto *box = new QWidget(parent);
    auto *l = new QVBoxLayout(box);
    l->addStretch(1);
    // With an alignment the child is held to its own preferred width; without one it gets the
    // whole width of the box.
    if (wholeWidth)
        l->addWidget(child);
    else
        l->addWidget(child, 0, Qt::AlignCenter);
    l->addStretch(1);
    return box;
}

} // namespace

FinanceScreen::FinanceScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("financeScreen"));
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#financeScreen { background: %1; }").arg(AppColors::css(AppColors::cream)));
    m_root = new QHBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    // The left column holds the head and the list; updateLayout adds the side panel to the right
    // of it in m_root.
    auto *main = new QWidget(this);
    m_mainColumn = new QVBoxLayout(main);
    m_mainColumn->setContentsMargins(0, 0, 0, 0);
    m_mainColumn->setSpacing(0);
    // The three rows share one widget so that moveHead can move them together.
    m_head = new QWidget(main);
    m_head->setObjectName(QStringLiteral("financeHead"));
    auto *head = new QVBoxLayout(m_head);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(0);
    head->addWidget(buildHeader());
    head->addWidget(buildFundTabs());
    head->addWidget(buildFilterBar());
    // The head's height decides whether it may stay fixed and how much room a list state gets, so
    // its resizes are followed.
    m_head->installEventFilter(this);
    m_mainColumn->addWidget(m_head);
    m_mainColumn->addWidget(buildList(), 1);
    m_root->addWidget(main, 1);

    auto &c = ProviderContainer::instance();
    // The watches come after all the build calls, because the render methods use the pills, tiles
    // and list made there.
    c.watch(this, periodProvider, [this](const auto &) { renderPeriod(); });
    c.watch(this, financeStatsProvider, [this](const auto &) { renderStats(); });
    c.watch(this, selectedFundProvider, [this](const auto &) { renderFund(); });
    c.watch(this, financeFilterProvider, [this](const auto &) { renderFilter(); });
    c.watch(this, filteredRecordsProvider, [this](const auto &) { renderList(); });
}

// ---------------------------------------------------------------------------------------------- the header

QWidget *FinanceScreen::buildHeader() {
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("financeHeader"));
    header->setStyleSheet(QStringLiteral("#financeHeader { background: %1; border-bottom-left-radius: 24px;"
                                         " border-bottom-right-radius: 24px; }")
                              .arg(AppColors::css(AppColors::navy)));
    // Kept as a member because setCompact changes its margins and spacing.
    auto *col = m_headerColumn = new QVBoxLayout(header);
    col->setContentsMargins(20, 16, 20, 18);
    col->setSpacing(12);

    auto *top = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        styledLabel(QStringLiteral("Thu Chi"), 22, QFont::ExtraBold, AppColors::css(AppColors::white), header));
    QLabel *subtitle = styledLabel(QStringLiteral("Doanh thu POS · Chi phí vận hành"), 12, QFont::Normal,
                                   AppColors::css(AppColors::white, 0.6), header);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    top->addLayout(titles, 1);
    auto &c = ProviderContainer::instance();
    // The order matters twice: the index picks the notifier call below, and renderPeriod pairs the
    // same index with the long labels.
    const QStringList periods = {QStringLiteral("Hôm nay"), QStringLiteral("Tuần"), QStringLiteral("Tháng")};
    for (int i = 0; i < periods.size(); ++i) {
        ChoicePill *button = cashbook::periodButton(periods[i], header);
        button->setObjectName(QStringLiteral("period_") + QString::number(i));
        button->onTap = [i, &c] {
            auto &period = c.notifier(periodProvider);
            if (i == 0) period.setToday();
            if (i == 1) period.setThisWeek();
            if (i == 2) period.setThisMonth();
        };
        m_periodButtons << button;
        top->addWidget(button);
    }
    col->addLayout(top);

    // The skeleton, the error and the figures share this place in the column; renderStats shows
    // exactly one of them.
    m_skeleton = cashbook::headerSkeleton(header);
    col->addWidget(m_skeleton);
    m_statsError = styledLabel(QString(), 13, QFont::Medium, AppColors::css(AppColors::expenseOnNavy), header);
    m_statsError->setObjectName(QStringLiteral("statsError"));
    m_statsError->setWordWrap(true);
    col->addWidget(m_statsError);

    m_figures = new QWidget(header);
    // The width of this box decides whether the totals fit beside the profit, so arrangeFigures
    // runs at each of its resizes.
    m_figures->installEventFilter(this);
    // A plain QBoxLayout, since its direction is switched at run time between stacked and side by
    // side.
    auto *fig = m_figuresBox = new QBoxLayout(QBoxLayout::TopToBottom, m_figures);
    fig->setContentsMargins(0, 0, 0, 0);
    fig->setSpacing(6);
    m_profitBlock = new QWidget(m_figures);
    auto *profitCol = new QVBoxLayout(m_profitBlock);
    profitCol->setContentsMargins(0, 0, 0, 0);
    profitCol->setSpacing(6);
    profitCol->addWidget(styledLabel(QStringLiteral("LỢI NHUẬN"), 11, QFont::Bold,
                                     AppColors::css(AppColors::white, 0.6), m_profitBlock));
    auto *profitRow = new QHBoxLayout;
    profitRow->setSpacing(10);
    m_profit = styledLabel(QString(), 28, QFont::ExtraBold, QString(), m_profitBlock);
    m_profit->setObjectName(QStringLiteral("profitText"));
    m_growth = new cashbook::GrowthBadge(m_profitBlock);
    profitRow->addWidget(m_profit);
    profitRow->addWidget(m_growth, 0, Qt::AlignVCenter);
    profitRow->addStretch(1);
    profitCol->addLayout(profitRow);
    m_margin = styledLabel(QString(), 12, QFont::Medium, AppColors::css(AppColors::white, 0.7), m_profitBlock);
    m_margin->setObjectName(QStringLiteral("marginText"));
    profitCol->addWidget(m_margin);
    fig->addWidget(m_profitBlock);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    m_incomeTile = new cashbook::StatTile(QStringLiteral("Tổng thu"), QStringLiteral("trending_up"),
                                          AppColors::color(AppColors::incomeOnNavy), m_figures);
    m_expenseTile = new cashbook::StatTile(QStringLiteral("Tổng chi"), QStringLiteral("trending_down"),
                                           AppColors::color(AppColors::expenseOnNavy), m_figures);
    m_incomeTile->setObjectName(QStringLiteral("incomeTile"));
    m_expenseTile->setObjectName(QStringLiteral("expenseTile"));
    tiles->addWidget(m_incomeTile, 1);
    tiles->addWidget(m_expenseTile, 1);
    // The profit block is item 0, this gap item 1 and the row of tiles item 2. arrangeFigures
    // gives the stretch to item 2 by number, so an item inserted before it would receive the
    // stretch instead.
    m_figuresGap = new QSpacerItem(0, 6, QSizePolicy::Minimum, QSizePolicy::Fixed);
    fig->addItem(m_figuresGap);
    fig->addLayout(tiles);
    col->addWidget(m_figures);

    // Kept outside m_figures so that recording stays possible when the figures failed to load.
    m_actions = new QWidget(header);
    auto *actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 4, 0, 0);
    actions->setSpacing(12);
    auto *addIncome = new cashbook::ActionBtn(
        QStringLiteral("+ Ghi thu"), AppColors::color(AppColors::green), AppColors::color(AppColors::incomeShadow),
        [this] { openAddSheet(kIncome); }, m_actions);
    auto *addExpense = new cashbook::ActionBtn(
        QStringLiteral("− Ghi chi"), AppColors::color(AppColors::red), AppColors::color(AppColors::expenseShadow),
        [this] { openAddSheet(kExpense); }, m_actions);
    addIncome->setObjectName(QStringLiteral("addIncome"));
    addExpense->setObjectName(QStringLiteral("addExpense"));
    actions->addWidget(addIncome, 1);
    actions->addWidget(addExpense, 1);
    col->addWidget(m_actions);
    return header;
}

// Marks the button from the label of the period itself, so a change made elsewhere, such as on
// another screen, is shown here too.
void FinanceScreen::renderPeriod() {
    const QString label = ProviderContainer::instance().read(periodProvider).label;
    const QStringList labels = {QStringLiteral("Hôm nay"), QStringLiteral("Tuần này"), QStringLiteral("Tháng này")};
    for (int i = 0; i < m_periodButtons.size(); ++i) {
        ChoicePill *b = m_periodButtons[i];
        // The button's short text and the period's long label may differ: "Tuần này" matches the
        // second button through labels[1], though the button reads "Tuần". A label that matches
        // neither form leaves all the buttons unselected.
        b->setSelected(label == b->text() || label == labels[i]);
    }
}

// A value wins over loading and over an error: figures already known stay on screen while new ones
// are worked out, and the error text appears only when there are none.
void FinanceScreen::renderStats() {
    const AsyncValue<FinanceStats> stats = ProviderContainer::instance().read(financeStatsProvider);
    const FinanceStats *s = stats.valueOrNull();
    const bool failed = !s && stats.hasError();
    m_skeleton->setVisible(!s && !failed);
    m_statsError->setVisible(failed);
    m_figures->setVisible(s != nullptr);
    m_actions->setVisible(s != nullptr || failed);
    if (failed) m_statsError->setText(QStringLiteral("Lỗi: ") + stats.errorText());
    // Without figures the tiles and texts keep their old contents, hidden along with m_figures.
    if (!s) return;
    m_profit->setText(profitText(s->profit));
    // A profit of exactly 0 takes the income colour.
    m_profit->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(AppColors::css(s->profit >= 0 ? AppColors::incomeOnNavy : AppColors::expenseOnNavy)));
    m_margin->setText(marginText(*s));
    // There may be no growth to state; the badge is then hidden rather than shown as 0.
    const std::optional<double> growth = incomeGrowth(*s);
    m_growth->setVisible(growth.has_value());
    if (growth) m_growth->setGrowth(*growth);
    m_incomeTile->setAmount(s->income);
    m_expenseTile->setAmount(s->expense);
}

// ---------------------------------------------------------------------------------------------- funds and types

QWidget *FinanceScreen::buildFundTabs() {
    auto *row = m_fundRow = new QWidget(this);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(16, 14, 16, 4);
    l->setSpacing(8);
    const QList<QPair<QString, QString>> funds = {{QStringLiteral("all"), QStringLiteral("Tất cả")},
                                                  {QStringLiteral("cash"), QStringLiteral("Tiền mặt")},
                                                  {QStringLiteral("bank"), QStringLiteral("Tiền gửi")}};
    for (const auto &[fund, label] : funds) {
        ChoicePill *tab = cashbook::fundTabButton(label, row);
        tab->setObjectName(QStringLiteral("fundTab_") + fund);
        // The fund's key travels with the tab as a property, which renderFund compares with the
        // selected fund; the visible label plays no part.
        tab->setProperty("fund", fund);
        const QString value = fund;
        // The pill only sets the choice. Its own look changes when the watch on
        // selectedFundProvider calls renderFund.
        tab->onTap = [value] {
            auto &n = ProviderContainer::instance().notifier(selectedFundProvider);
            if (value == QStringLiteral("cash"))
                n.setCash();
            else if (value == QStringLiteral("bank"))
                n.setBank();
            else
                n.setAll();
        };
        m_fundTabs << tab;
        l->addWidget(tab, 1);
    }
    return row;
}

void FinanceScreen::renderFund() {
    const QString fund = ProviderContainer::instance().read(selectedFundProvider);
    for (ChoicePill *tab : m_fundTabs) tab->setSelected(tab->property("fund").toString() == fund);
}

QWidget *FinanceScreen::buildFilterBar() {
    auto *row = m_filterRow = new QWidget(this);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(16, 10, 12, 4);
    l->setSpacing(6);
    l->addWidget(styledLabel(QStringLiteral("Giao dịch"), 16, QFont::ExtraBold, AppColors::css(AppColors::ink), row));
    l->addStretch(1);
    // One row per chip; a filter of nullopt stands for both types.
    const struct {
        const char *name;
        QString label;
        QRgb color;
        std::optional<QString> filter;
    } chips[] = {{"filter_all", QStringLiteral("Tất cả"), AppColors::navy, std::nullopt},
                 {"filter_income", QStringLiteral("↑ Thu"), AppColors::green, kIncome},
                 {"filter_expense", QStringLiteral("↓ Chi"), AppColors::red, kExpense}};
    for (const auto &chip : chips) {
        ChoicePill *pill = cashbook::filterChip(chip.label, AppColors::color(chip.color), row);
        pill->setObjectName(QString::fromLatin1(chip.name));
        // "No filter" is kept as QString(), and renderFilter turns an empty filter into the same
        // value, so "Tất cả" is matched by the one comparison.
        pill->setProperty("filter", chip.filter.value_or(QString()));
        const std::optional<QString> filter = chip.filter;
        pill->onTap = [filter] {
            auto &n = ProviderContainer::instance().notifier(financeFilterProvider);
            if (!filter)
                n.showAll();
            else if (*filter == kIncome)
                n.showIncome();
            else
                n.showExpense();
        };
        m_filterChips << pill;
        l->addWidget(pill);
    }
    m_exportButton = new QToolButton(row);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    m_exportButton->setToolTip(QStringLiteral("Xuất tệp CSV cho kế toán"));
    m_exportButton->setIcon(AppIcons::icon(QStringLiteral("download"), AppColors::color(AppColors::navy)));
    m_exportButton->setAutoRaise(true);
    connect(m_exportButton, &QToolButton::clicked, this, [this] { exportToCsv(); });
    // The ring stands next to the button in the row; setExporting shows one and hides the other.
    m_exportSpinner = new BusyRing(AppColors::color(AppColors::navy), 18, row);
    m_exportSpinner->setObjectName(QStringLiteral("exportSpinner"));
    m_exportSpinner->hide();
    l->addWidget(m_exportButton);
    l->addWidget(m_exportSpinner);
    return row;
}

void FinanceScreen::renderFilter() {
    const std::optional<QString> filter = ProviderContainer::instance().read(financeFilterProvider);
    for (ChoicePill *chip : m_filterChips)
        chip->setSelected(chip->property("filter").toString() == filter.value_or(QString()));
}

// ---------------------------------------------------------------------------------------------- the list

QWidget *FinanceScreen::buildList() {
    auto *scroll = m_listScroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("listScroll"));
    // The page takes the width of the view, so the cards reflow instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height of the view sets the room for a loading, error or empty state, so fitStates
    // follows its resizes.
    scroll->viewport()->installEventFilter(this);
    m_listPage = new QWidget(scroll);
    m_listPage->setObjectName(QStringLiteral("listContent"));
    m_pageColumn = new QVBoxLayout(m_listPage);
    m_pageColumn->setContentsMargins(0, 0, 0, 0);
    m_pageColumn->setSpacing(0);

    // Loading, an error or nothing to show stand in the records' place, in the middle of the room they leave.
    m_listStack = new QStackedWidget(m_listPage);
    m_listStack->setObjectName(QStringLiteral("financeList"));
    // The ring is made without a parent; the layout in centred gives it one.
    auto *loading = centred(new BusyRing(AppColors::color(AppColors::navy), 28), m_listStack);
    loading->setObjectName(QStringLiteral("listLoading"));
    m_listError = styledLabel(QString(), 14, QFont::Medium, AppColors::css(AppColors::red), m_listStack);
    m_listError->setObjectName(QStringLiteral("listError"));
    m_listError->setAlignment(Qt::AlignCenter);
    m_listError->setWordWrap(true);
    QWidget *empty = cashbook::emptyState(QStringLiteral("receipt"), QStringLiteral("Chưa có giao dịch nào"),
                                          QStringLiteral("Nhấn nút bên dưới để ghi thu/chi"), m_listStack);
    empty->setObjectName(QStringLiteral("listEmpty"));
    // The order of these pages is the numbering in renderList: 0 loading, 1 error, 2 empty.
    m_listStack->addWidget(loading);
    m_listStack->addWidget(m_listError);
    m_listStack->addWidget(centred(empty, m_listStack, true));
    // A state asks for its own room, not for the largest one's.
    sizeByCurrentPage(m_listStack);
    m_pageColumn->addWidget(m_listStack);

    // The records are not a page of the stack but a sibling below it, so the long list does not
    // count in the stack's size. renderList shows one of the two.
    m_records = new QWidget(m_listPage);
    m_records->setObjectName(QStringLiteral("listRecords"));
    m_items = new QVBoxLayout(m_records);
    m_items->setContentsMargins(16, 0, 16, 0);
    m_items->setSpacing(0);
    m_records->hide();
    m_pageColumn->addWidget(m_records, 1);
    scroll->setWidget(m_listPage);
    // Near the end of what is built, build the next cards.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const QScrollBar *bar = m_listScroll->verticalScrollBar();
        const auto records = ProviderContainer::instance().read(filteredRecordsProvider);
        // Waits until the view is within two page steps of the end. With a maximum of 3000 and a
        // page step of 600, scrolling below 1800 builds nothing. It also stops once the list has
        // no more records than are built.
        if (value < bar->maximum() - 2 * bar->pageStep() || !records.hasValue() || records.value().size() <= m_built)
            return;
        // The list is on screen, so renderList does not reset the number; it keeps the cards it
        // has and adds the next batch.
        m_built += kBatch;
        renderList();
    });
    return scroll;
}

// Called for new data, a changed type filter and a further batch alike. It lays the whole list out
// again but makes cards only for records that have none.
void FinanceScreen::renderList() {
    const AsyncValue<QList<FinanceRecordModel>> value = ProviderContainer::instance().read(filteredRecordsProvider);
    const QList<FinanceRecordModel> *records = value.valueOrNull();
    // 0 is loading, 1 an error, 2 an empty list, 3 records. An error that still carries an older
    // list shows that list.
    const int page = !records ? (value.hasError() ? 1 : 0) : records->isEmpty() ? 2 : 3;
    if (page == 1) m_listError->setText(QStringLiteral("Lỗi: ") + value.errorText());
    // True when the previous render showed no records. Then the list starts again at one batch and
    // its day headers fade in; otherwise m_built stays, so a refresh does not shorten a list
    // already scrolled far down.
    const bool fresh = !m_listShown;
    m_listShown = page == 3;
    if (fresh) m_built = kBatch;
    m_records->setVisible(page == 3);
    m_listStack->setVisible(page != 3);
    // Cards built earlier are only hidden with m_records and stay in m_cards, so they can be used
    // again when records return.
    if (page != 3) {
        m_listStack->setCurrentIndex(page);
        fitStates();
        // The state shown counts in the height headScrolls asks for, so this follows the switch of
        // page.
        placeHead();
        return;
    }
    placeHead();

    // Cards are kept by record id; day headers are made anew; the record in view keeps its place.
    ScrollAnchor keep(m_listScroll);
    // takeAt and the delete remove only the layout item; the card itself stays a child of
    // m_records and is added again below. The spacing and the stretch at the end go the same way.
    while (QLayoutItem *item = m_items->takeAt(0)) {
        if (QWidget *w = item->widget(); w && w->property("dayHeader").toBool()) {
            // deleteLater waits for the event loop, so the header is hidden now or it would be
            // painted over the new ones for a moment.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QHash<QString, Transition *> previous;
    // Every old card starts in previous. The loop takes out those still wanted, and what is left
    // at the end is discarded.
    previous.swap(m_cards);
    // One moment for the whole render, so headers and cards agree on what today is even when it
    // runs across midnight.
    const QDateTime now = financeNow();
    QPointer<FinanceScreen> self(this);
    QDate lastDay;
    int position = 0;
    for (const FinanceRecordModel &record : records->mid(0, m_built)) {
        // Days are those of the local clock: at UTC+7 a record of 18:00 UTC stands under the next
        // day.
        const QDate day = record.recordedAt.toLocalTime().date();
        const bool animate = position < kAnimatedItems;
        // Compares with the record just before, so each day gets a single header only because the
        // list comes sorted by time.
        if (position == 0 || day != lastDay) {
            QWidget *header = new cashbook::DateHeader(record.recordedAt, now, m_records);
            // Headers are made anew at every render; without the test for fresh they would fade in
            // again at each refresh.
            if (fresh && animate) {
                auto *box = new Transition(header, m_records);
                // The delay grows with the position to give a staggered entry: the fifth record,
                // at position 4, starts after 100 ms and ends at 300 ms.
                box->fadeSlideIn({0, 0.04}, 200, QEasingCurve::OutCubic, 25 * position);
                header = box;
            }
            // Set on the outer widget, after any wrapping, because that is the one the clearing
            // loop finds in the layout.
            header->setProperty("dayHeader", true);
            m_items->addWidget(header);
        }
        lastDay = day;
        Transition *box = previous.take(record.id);
        auto *card = box ? qobject_cast<TransactionCard *>(box->child()) : nullptr;
        // The delete callback is given to a card when it is made, and only manual records have
        // one. A card is therefore reused only while its record stays on the same side.
        if (card && card->record().isAuto == record.isAuto) {
            card->setRecord(record, now);
        } else {
            if (box) discardWidget(box);
            std::function<void()> onDelete;
            if (!record.isAuto) {
                const QString id = record.id;
                // Looks the record up by id at the time of the tap, since setRecord may have given
                // the card newer contents than it had when this callback was made.
                onDelete = [self, id] {
                    if (!self) return;
                    for (TransactionCard *c : self->cards())
                        if (c->record().id == id) return self->confirmDelete(c->record());
                };
            }
            card = new TransactionCard(record, onDelete);
            box = new Transition(card, m_records);
            // The key lets the scroll anchor recognise the same record after the list has been
            // laid out again.
            ScrollAnchor::setKey(box, record.id);
            // Only a newly made card fades in; a reused one is already in view and should not
            // move.
            if (animate) box->fadeSlideIn({0, 0.04}, 200, QEasingCurve::OutCubic, 25 * position);
        }
        m_items->addWidget(box);
        m_cards.insert(record.id, box);
        ++position;
    }
    // These belong to records that were deleted, filtered out or no longer within the built part.
    for (Transition *gone : std::as_const(previous)) discardWidget(gone);
    // Leaves space to scroll past the last card; the stretch after it keeps a short list at the
    // top.
    m_items->addSpacing(100);
    m_items->addStretch(1);
}

// Walks the layout because m_cards is a hash and has no order. Spacers have no widget, and the
// casts pass over them and over the headers.
QList<TransactionCard *> FinanceScreen::cards() const {
    QList<TransactionCard *> out;
    for (int i = 0; i < m_items->count(); ++i)
        if (auto *box = qobject_cast<Transition *>(m_items->itemAt(i)->widget()))
            if (auto *card = qobject_cast<TransactionCard *>(box->child())) out << card;
    return out;
}

QStringList FinanceScreen::dayHeaders() const {
    QStringList out;
    for (int i = 0; i < m_items->count(); ++i) {
        QWidget *w = m_items->itemAt(i)->widget();
        // A header that faded in sits inside a Transition, the others stand in the layout
        // directly; both are unwrapped to the same type here.
        if (auto *box = qobject_cast<Transition *>(w)) w = box->child();
        if (auto *header = qobject_cast<cashbook::DateHeader *>(w)) out << header->text();
    }
    return out;
}

// ---------------------------------------------------------------------------------------------- layout

void FinanceScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateLayout();
}

// The height chooses the compact spacing and the place of the head, the width chooses the side
// panel. The panel exists only while the screen is wider than kWideAbove, exactly that width not
// included.
void FinanceScreen::updateLayout() {
    setCompact(isLowPage(givenHeight(this)));
    placeHead();
    const bool wide = width() > kWideAbove;
    // Stops unless the edge was crossed, so the panel is not built again at every step of a
    // resize.
    if (wide == isWide()) return;
    if (wide) {
        m_panel = new cashbook::FinanceRightPanel(this);
        m_root->addWidget(m_panel);
    } else {
        // Hidden at once to give its width back, since the actual deletion waits for the event
        // loop.
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }
}

// Only observes: the event goes on to its widget in every case. Each measurement is repeated for
// the widgets whose size it depends on.
bool FinanceScreen::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize) {
        if (watched == m_figures) arrangeFigures();
        if (watched == m_head || (m_host && watched == m_host->viewport())) placeHead();
        if (watched == m_head || watched == m_listScroll->viewport()) fitStates();
    }
    return QWidget::eventFilter(watched, event);
}

// The height of a day's header and two cards (an automatic record's, the taller), worked out once.
int FinanceScreen::twoRowsHeight() {
    // 0 means not measured yet.
    if (m_twoRows > 0) return m_twoRows;
    const QDateTime now = financeNow();
    FinanceRecordModel record;
    record.isAuto = true;
    record.recordedAt = now;
    // The two widgets are never shown; they are made for their size hints and destroyed on return.
    // A header of 40 and a card of 72 would give 184.
    const cashbook::DateHeader header(now, now);
    const TransactionCard card(record, {});
    m_twoRows = header.sizeHint().height() + 2 * card.sizeHint().height();
    return m_twoRows;
}

// The head stands above the records while it leaves them room for two whole rows (and a state shown in their place
// room for the whole of it) in the height the window gives; else it scrolls above them. The head's height as laid
// out decides, so a head made taller by the list's scroll bar keeps scrolling (no back and forth); the page asks for
// no more height than the window gives either way, so the shell shows no scroll bar that would move its width across
// the side panel's edge.
bool FinanceScreen::headScrolls() {
    int need = twoRowsHeight();
    // isHidden looks only at whether the stack itself was hidden, so the answer is right even
    // before the window is on screen.
    if (m_listStack && !m_listStack->isHidden() && m_listStack->currentWidget())
        need = std::max(need, m_listStack->currentWidget()->sizeHint().height());
    // For example, 600 given with a head of 320 leaves 280; if 300 are needed the head scrolls,
    // and with a head of 300 it would stay fixed.
    return givenHeight(this) - m_head->height() < need;
}

void FinanceScreen::placeHead() {
    // The head's events are followed before buildList has made m_pageColumn, and until then there
    // is nowhere to move the head.
    if (!m_head || !m_pageColumn) return;
    // The host's view changes without this page's size where the page asks for more height than it gives.
    if (QScrollArea *host = pageHostOf(this); host && host != m_host) {
        // Remembered so that the filter is installed once for a host and eventFilter can recognise
        // its view.
        m_host = host;
        host->viewport()->installEventFilter(this);
    }
    // Nothing to do when the head already stands where it belongs; a move already queued decides
    // again by itself when it runs.
    if (headScrolls() == m_asOne || m_placeQueued) return;
    // Moved once the layout pass that resized it is over (a layout's items do not change while it lays them out).
    m_placeQueued = true;
    // Queued with this object as its context, so the call is dropped if the screen is destroyed
    // first.
    QMetaObject::invokeMethod(this, [this] { moveHead(); }, Qt::QueuedConnection);
}

void FinanceScreen::moveHead() {
    m_placeQueued = false;
    // Measured again, since further resizes may have come between the request and now, and the
    // move may no longer be needed.
    const bool asOne = headScrolls();
    if (asOne == m_asOne) return;
    m_asOne = asOne;
    if (asOne) {
        // Taken out of the old layout before it enters the new one; inserting it at 0 makes it a
        // child of that layout's widget and puts it above the list or the records.
        m_mainColumn->removeWidget(m_head);
        m_pageColumn->insertWidget(0, m_head);
    } else {
        m_pageColumn->removeWidget(m_head);
        m_mainColumn->insertWidget(0, m_head);
    }
    // Qt hides a widget when its parent changes, so the head has to be shown again.
    m_head->show();
    // The room for a state depends on m_asOne, which has just changed.
    fitStates();
}

// A state fills the room the head leaves in the list's view, so it stands in the middle of it.
void FinanceScreen::fitStates() {
    if (!m_listStack) return;
    // While records are shown the room is 0, so the hidden stack claims no height. In a view of
    // 500 a state gets 500 under a fixed head, and 180 when a head of 320 scrolls in the same
    // page.
    int room = 0;
    if (m_listStack->isVisibleTo(m_listPage))
        room = std::max(0, m_listScroll->viewport()->height() - (m_asOne ? m_head->height() : 0));
    if (m_listStack->minimumHeight() != room) m_listStack->setMinimumHeight(room);
}

void FinanceScreen::setCompact(bool compact) {
    if (compact == m_compact) return;
    m_compact = compact;
    // The roomier values here and below repeat those set in buildHeader, buildFundTabs and
    // buildFilterBar, so a change to one place must be made in the other.
    m_headerColumn->setContentsMargins(20, compact ? 8 : 16, 20, compact ? 10 : 18);
    m_profitBlock->layout()->setSpacing(compact ? 3 : 6);
    m_fundRow->layout()->setContentsMargins(16, compact ? 8 : 14, 16, 4);
    m_filterRow->layout()->setContentsMargins(16, compact ? 6 : 10, 12, 4);
    m_headerColumn->setSpacing(compact ? 8 : 12);
    // Comes after m_compact is set, because the arrangement of the totals depends on it.
    arrangeFigures();
}

void FinanceScreen::arrangeFigures() {
    // Compact, the totals stand beside the profit where the header has the width for both whole.
    const int gap = 16;
    // The 10 is the spacing between the two tiles. A profit block of 180 and tiles of 130 each
    // need 180 + 16 + 130 + 130 + 10 = 466, so a width of 470 puts them side by side and 460
    // stacks them.
    const int need = m_profitBlock->sizeHint().width() + gap + m_incomeTile->minimumSizeHint().width() +
                     m_expenseTile->minimumSizeHint().width() + 10;
    const bool beside = m_compact && need <= m_figures->width();
    const QBoxLayout::Direction direction = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_figuresBox->direction() != direction) m_figuresBox->setDirection(direction);
    m_figuresBox->setSpacing(beside ? gap : m_compact ? 3 : 6);
    m_figuresBox->setStretch(2, beside ? 1 : 0); // the totals take the width the profit leaves
    m_figuresGap->changeSize(0, m_compact ? 0 : 6, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // A spacer changed with changeSize takes effect only after its layout is invalidated.
    m_figuresBox->invalidate();
}

// ---------------------------------------------------------------------------------------------- actions

void FinanceScreen::openAddSheet(const QString &type) { runAddSheet(QPointer<FinanceScreen>(this), type); }

// Touches no member after the wait: the cells are shared by the whole app, so a saved record
// refreshes them even if this screen has closed.
QCoro::Task<> FinanceScreen::runAddSheet(QPointer<FinanceScreen> self, QString type) {
    if (!self) co_return;
    auto *sheet = new AddTransactionSheet(type);
    const platform::ui::SheetOptions options{.scrollControlled = true};
    const std::any result = co_await platform::ui::showBottomSheet(self, sheet, options);
    // A dismissed sheet gives no value, which does not equal true, so nothing is read again.
    if (platform::ui::resultAs<bool>(result) == true) invalidateFinanceCells();
}

void FinanceScreen::confirmDelete(const FinanceRecordModel &record) {
    runDelete(QPointer<FinanceScreen>(this), record);
}

// The record is copied into the coroutine, because the card it came from may be updated or removed
// while the question is open.
QCoro::Task<> FinanceScreen::runDelete(QPointer<FinanceScreen> self, FinanceRecordModel record) {
    if (!self) co_return;
    const QString title = QStringLiteral("Xoá giao dịch?");
    const QString message =
        record.description.value_or(QStringLiteral("Giao dịch này")) + QStringLiteral(" sẽ bị xoá vĩnh viễn.");
    const QString action = QStringLiteral("Xoá");
    const platform::ui::ConfirmOptions options{.destructive = true};
    const bool yes = co_await platform::ui::confirm(self, title, message, action, options);
    // If the screen closed while the question was open, nothing is deleted, even after a yes.
    if (!yes || !self) co_return;
    const std::shared_ptr<FinanceRepository> repo = ProviderContainer::instance().read(financeRepositoryProvider);
    try {
        co_await repo->deleteRecord(record.id);
        // Outside any test of self, since the record is gone from the store whether or not this
        // screen still exists.
        invalidateFinanceCells();
    } catch (...) {
        const QString text = QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception());
        // The message needs a living screen to appear on; without one the failure is not shown.
        if (self) platform::ui::Snack::error(self, text);
    }
}

void FinanceScreen::exportToCsv() {
    // Holds from setExporting(true) until runExport clears it, so one export runs at a time from
    // this screen.
    if (m_exporting) return;
    // Taken before the waiting starts, so the request is fixed at the tap. Without a request the
    // button stays as it was.
    std::optional<FundLedgerRequest> request = FundLedgerExport::capture(this);
    if (!request) return;
    setExporting(true);
    runExport(QPointer<FinanceScreen>(this), std::move(*request));
}

QCoro::Task<> FinanceScreen::runExport(QPointer<FinanceScreen> self, FundLedgerRequest request) {
    const QPointer<QWidget> context(self.data());
    co_await FundLedgerExport::run(context, std::move(request));
    // The export may outlast the screen; the button is restored only if there is still one.
    if (self) self->setExporting(false);
}

// Flag, button and ring change together here, so the ring shows exactly while an export is
// running.
void FinanceScreen::setExporting(bool exporting) {
    m_exporting = exporting;
    m_exportButton->setVisible(!exporting);
    m_exportButton->setEnabled(!exporting);
    m_exportSpinner->setVisible(exporting);
}

} // namespace app

#include "moc_FinanceScreen.cpp"
