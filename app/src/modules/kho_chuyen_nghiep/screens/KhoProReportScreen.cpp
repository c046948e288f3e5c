/*
 * Turns a period into three reports in two steps: a query coroutine awaits its rows, then answers
 * a closure that builds the widgets, so a late answer can be dropped before it touches the page.
 * The screen owns the period, and its changes end in periodChanged(), which restyles the chips and
 * loads the panes. A pane numbers its loads and lets just the newest one replace what it shows.
 * The date picker and the queries may finish after their widget is gone, so those coroutines hold
 * it by QPointer and test it after the wait. Tabs, stacked pages and panes share one index order.
 */
#include "modules/kho_chuyen_nghiep/screens/KhoProReportScreen.h"

#include "core/theme/AppIcons.h"
#include "core/utils/CompactMoney.h"
#include "core/utils/DecimalText.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/providers/KhoProProviders.h"
#include "modules/kho_chuyen_nghiep/rules/KhoProClock.h"
#include "modules/kho_chuyen_nghiep/rules/ProductionTexts.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"
#include "platform/errors/AppError.h"
#include "platform/ui/Pickers.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/Restyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace app {

using namespace khopro;
using platform::state::ProviderContainer;
using Drawer = std::function<void(QVBoxLayout *)>;

namespace {

// Seconds in 24 hours, the unit for addSecs(). Periods therefore step by elapsed time and not by
// calendar day: across a daylight saving change the start falls on another clock time.
constexpr qint64 kDay = 24 * 3600;


// Fills just the readers that are empty, so a caller may replace one and keep the repository for
// the other two. The lambdas capture nothing and ask khoProRepository() at each call, so building
// the screen doesn't touch the repository.
ReportQueries withDefaults(ReportQueries q) {
    if (!q.foodCost)
        q.foodCost = [](QDateTime from, QDateTime to) -> QCoro::Task<QList<FoodCostDay>> {
            co_return co_await khoProRepository()->getFoodCostByDate(from, to);
        };
    if (!q.consumption)
        q.consumption = [](QDateTime from, QDateTime to) -> QCoro::Task<QList<IngredientConsumption>> {
            co_return co_await khoProRepository()->getIngredientConsumption(from, to);
        };
    if (!q.orders)
        q.orders = [](QDateTime from, QDateTime to) -> QCoro::Task<QList<ProductionOrderModel>> {
            co_return co_await khoProRepository()->fetchProductionOrders(std::nullopt, from, to);
        };
    return q;
}

// Appends a card to `col` and hands its content row back through `row`. The card's parent is taken
// from col->parentWidget(), so `col` must already belong to a widget's layout; ReportPane nests
// its column in the content widget's layout before anything is drawn.
QFrame *rowCard(QVBoxLayout *col, QHBoxLayout **row) {
    QVBoxLayout *inner = nullptr;
    QFrame *card = whiteCard(col->parentWidget(), &inner);
    *row = new QHBoxLayout;
    (*row)->setSpacing(10);
    inner->addLayout(*row);
    col->addWidget(card);
    return card;
}

void emptyReport(QVBoxLayout *col, const QString &text) {
    QWidget *parent = col->parentWidget();
    auto *icon = new QLabel(parent);
    icon->setAlignment(Qt::AlignCenter);
    // The pixmap is made for the parent's pixel ratio, which keeps the icon sharp on scaled
    // displays.
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("bar_chart"), AppColors::translucent(palette::grey, 140), 56,
                                     parent->devicePixelRatioF()));
    col->addSpacing(24);
    col->addWidget(icon);
    QLabel *l = textLabel(text, 14, 500, palette::grey, parent, QStringLiteral("reportEmpty"));
    l->setAlignment(Qt::AlignCenter);
    col->addWidget(l);
}

QWidget *statItem(const QString &label, const QString &value, QRgb color, QWidget *parent) {
    auto *w = new QWidget(parent);
    auto *c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(2);
    c->addWidget(textLabel(label, 12, 500, palette::subtle, w));
    c->addWidget(textLabel(value, 18, 800, color, w));
    return w;
}

// Wraps a reader as a pane query. The drawer holds the finished summary by value, because the rows
// and the coroutine frame are gone by the time the pane calls it.
ReportPane::Query foodCostQuery(std::function<QCoro::Task<QList<FoodCostDay>>(QDateTime, QDateTime)> read) {
    // The closure is itself a coroutine and reads its capture `read` from the closure object, not
    // from the frame. Whoever calls it must keep the closure alive until the task ends;
    // ReportPane::run() does so with a local copy.
    return [read](QDateTime from, QDateTime to) -> QCoro::Task<Drawer> {
        // Cost and consumption read by the log bounds, while ordersQuery() takes the order bounds
        // of the same period. The two pairs aren't interchangeable.
        const ReportBounds b = reportBounds(from, to);
        const QList<FoodCostDay> days = co_await read(b.logsFrom, b.logsTo);
        const FoodCostSummary s = foodCostSummary(days);
        co_return [s](QVBoxLayout *col) {
            QHBoxLayout *row = nullptr;
            QFrame *card = rowCard(col, &row);
            row->addWidget(statItem(QStringLiteral("Tổng giá vốn"), s.total, palette::purple, card), 1);
            row->addWidget(statItem(QStringLiteral("TB/ngày"), s.perDay, palette::navy, card), 1);
            col->addWidget(textLabel(QStringLiteral("Chi phí theo ngày"), 15, 800, palette::text, col->parentWidget()));
            // The totals card is already in place here, so an empty period shows its totals
            // followed by the note. The other two reports show the note alone.
            if (s.days.isEmpty()) {
                emptyReport(col, QStringLiteral("Chưa có dữ liệu sản xuất trong kỳ này"));
                return;
            }
            for (const FoodCostDay &d : s.days) {
                QHBoxLayout *r = nullptr;
                QFrame *c = rowCard(col, &r);
                r->addWidget(textLabel(d.day, 14, 600, palette::text, c), 1);
                r->addWidget(textLabel(_fmt(d.totalCost), 14, 800, palette::purple, c));
            }
        };
    };
}

ReportPane::Query consumptionQuery(
    std::function<QCoro::Task<QList<IngredientConsumption>>(QDateTime, QDateTime)> read) {
    return [read](QDateTime from, QDateTime to) -> QCoro::Task<Drawer> {
        const ReportBounds b = reportBounds(from, to);
        const QList<IngredientConsumption> used = co_await read(b.logsFrom, b.logsTo);
        co_return [used](QVBoxLayout *col) {
            if (used.isEmpty()) {
                emptyReport(col, QStringLiteral("Chưa có tiêu thụ trong kỳ này"));
                return;
            }
            // The rank is the position in the reader's answer: nothing is sorted here, so the
            // first row gets 1 whatever its cost.
            for (int i = 0; i < used.size(); ++i) {
                const IngredientConsumption &u = used[i];
                QHBoxLayout *r = nullptr;
                QFrame *c = rowCard(col, &r);
                r->addWidget(chip(QString::number(i + 1), palette::purple, c));
                auto *texts = new QVBoxLayout;
                texts->setSpacing(2);
                texts->addWidget(nameLabel(u.ingredientName.isEmpty() ? QStringLiteral("—") : u.ingredientName,
                                                 14, 700, palette::text, c));
                texts->addWidget(
                    textLabel(quantityText(u.totalQty) + QLatin1Char(' ') + u.unit, 12, 500, palette::subtle, c));
                r->addLayout(texts, 1);
                r->addWidget(textLabel(_fmt(u.totalCost), 14, 800, palette::purple, c));
            }
        };
    };
}

// Same two steps as the other queries, but the drawer keeps the full order list, since both the
// counters and the rows are derived from it while drawing.
ReportPane::Query ordersQuery(std::function<QCoro::Task<QList<ProductionOrderModel>>(QDateTime, QDateTime)> read) {
    return [read](QDateTime from, QDateTime to) -> QCoro::Task<Drawer> {
        const ReportBounds b = reportBounds(from, to);
        const QList<ProductionOrderModel> orders = co_await read(b.ordersFrom, b.ordersTo);
        co_return [orders](QVBoxLayout *col) {
            if (orders.isEmpty()) {
                emptyReport(col, QStringLiteral("Chưa có lệnh sản xuất trong kỳ này"));
                return;
            }
            // Goes through the whole list once per status and matches the text exactly. Five
            // orders, of which two are "done" and one each "in_progress", "pending" and
            // "cancelled", give a total of 5 and counters 2, 1, 1, 1. The total comes from the
            // list size, not from adding up the counters.
            auto count = [&](const char *status) {
                return int(std::count_if(orders.begin(), orders.end(),
                                         [&](const ProductionOrderModel &o) { return o.status == QLatin1String(status); }));
            };
            QHBoxLayout *r1 = nullptr;
            QFrame *c1 = rowCard(col, &r1);
            r1->addWidget(statItem(QStringLiteral("Tổng lệnh"), QString::number(orders.size()), palette::navy, c1), 1);
            r1->addWidget(statItem(QStringLiteral("Hoàn thành"), QString::number(count("done")), palette::green, c1), 1);
            QHBoxLayout *r2 = nullptr;
            QFrame *c2 = rowCard(col, &r2);
            r2->addWidget(statItem(QStringLiteral("Đang làm"), QString::number(count("in_progress")), palette::purple, c2), 1);
            r2->addWidget(statItem(QStringLiteral("Chờ"), QString::number(count("pending")), palette::amber, c2), 1);
            r2->addWidget(statItem(QStringLiteral("Đã hủy"), QString::number(count("cancelled")), palette::grey, c2), 1);
            for (const ProductionOrderModel &o : orders) {
                const bool cancelled = o.status == QLatin1String("cancelled");
                QHBoxLayout *r = nullptr;
                QFrame *c = rowCard(col, &r);
                auto *texts = new QVBoxLayout;
                texts->setSpacing(2);
                QLabel *name = nameLabel(o.recipeName, 14, 700, cancelled ? palette::grey : palette::text, c);
                // The strike-out goes on a copy of the label's font, so the size and weight set by
                // nameLabel() stay.
                if (cancelled) {
                    QFont f = name->font();
                    f.setStrikeOut(true);
                    name->setFont(f);
                }
                texts->addWidget(name);
                texts->addWidget(textLabel(wholeText(o.quantity) + QStringLiteral(" phần  ·  ") + o.scheduledDate, 12, 500,
                                           palette::subtle, c));
                r->addLayout(texts, 1);
                // Pending is the starting value and the chain below replaces it for the three
                // other known statuses, so a status outside those keeps the "Chờ" badge.
                QString badge = QStringLiteral("Chờ");
                QRgb color = palette::amber;
                if (o.status == QLatin1String("done")) badge = QStringLiteral("Hoàn thành"), color = palette::green;
                else if (o.status == QLatin1String("in_progress")) badge = QStringLiteral("Đang làm"), color = palette::purple;
                else if (cancelled) badge = QStringLiteral("Đã hủy"), color = palette::grey;
                r->addWidget(chip(badge, color, c));
            }
        };
    };
}

} // namespace

// ---- ReportPane

ReportPane::ReportPane(Query query, const QString &name, QWidget *parent) : QWidget(parent), m_query(std::move(query)) {
    setObjectName(name);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    // The order of adding fixes the page numbers: 0 is the ring, 1 the drawn report, 2 the error.
    // load(), run(), state() and texts() use these numbers directly, so a page put in between
    // would break all four.
    m_stack = new QStackedWidget(this);
    root->addWidget(m_stack);
    // This page and the scroll area are made without a parent; addWidget() on the stack takes them
    // over.
    auto *ringPage = new QWidget;
    auto *rc = new QVBoxLayout(ringPage);
    rc->addWidget(new BusyRing(AppColors::color(palette::purple), 28, ringPage), 0, Qt::AlignCenter);
    m_stack->addWidget(ringPage);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(clearScrollAreaStyle());
    m_content = new QWidget;
    auto *outer = new QVBoxLayout(m_content);
    outer->setContentsMargins(16, 12, 16, 16);
    outer->setSpacing(8);
    // The reports draw into this nested column and not into `outer`. Clearing it between answers
    // then leaves the margins and the final stretch alone, and that stretch keeps short reports at
    // the top.
    m_column = new QVBoxLayout;
    m_column->setSpacing(8);
    outer->addLayout(m_column);
    outer->addStretch(1);
    scroll->setWidget(m_content);
    m_stack->addWidget(scroll);
    m_error = textLabel(QString(), 14, 500, palette::red, this, name + QStringLiteral("Error"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_stack->addWidget(m_error);
}

// Shows the ring at once and gives the query a new number, which makes answers still under way
// outdated. The returned task is dropped on purpose: the coroutine carries on by itself and
// reports through the stack. The old drawing stays in the hidden page until the new answer
// arrives.
void ReportPane::load(const QDateTime &from, const QDateTime &to) {
    m_stack->setCurrentIndex(0);
    run(this, from, to, ++m_seq);
}

// Static with a QPointer, so that nothing reaches through `this` after a wait. Up to the first
// co_await `self` is certain to exist, because load() is still running on it.
QCoro::Task<> ReportPane::run(QPointer<ReportPane> self, QDateTime from, QDateTime to, int seq) {
    try {
        // A copy in the coroutine frame, because the query's closure must outlive its own
        // suspension. If the pane were deleted meanwhile, m_query would go with it and the resumed
        // query would read a dead capture.
        const Query query = self->m_query;
        const Drawer draw = co_await query(from, to);
        // Example: the pane loads 7 days as number 1, then 30 days as number 2. If answer 1 comes
        // last, 1 differs from m_seq 2 and it is dropped, so the 30-day report stays. The pointer
        // is tested first since m_seq can't be read from a deleted pane.
        if (!self || seq != self->m_seq) co_return; // a later period took over
        // Emptied only now, after the answer has been accepted; otherwise the new rows would be
        // added below the old ones.
        clearLayout(self->m_column);
        draw(self->m_column);
        self->m_stack->setCurrentIndex(1);
    } catch (...) {
        // Reached by a failing read as well as by a throw while drawing. An outdated failure is
        // dropped by the same test as an outdated answer, so it can't cover a newer report.
        const QString text = platform::errorText(std::current_exception());
        if (!self || seq != self->m_seq) co_return;
        self->m_error->setText(QStringLiteral("Lỗi: ") + text);
        self->m_stack->setCurrentIndex(2);
    }
}

QString ReportPane::state() const {
    switch (m_stack->currentIndex()) {
    case 0:
        return QStringLiteral("loading");
    case 2:
        return QStringLiteral("error");
    default:
        return QStringLiteral("shown");
    }
}

// On the error page this is the error line alone. Otherwise it collects the labels under the
// content widget and skips those without text, such as the icon of an empty report. During a load
// it still reads the previous drawing, so check state() first.
QStringList ReportPane::texts() const {
    if (m_stack->currentIndex() == 2) return {m_error->text()};
    QStringList out;
    for (QLabel *l : m_content->findChildren<QLabel *>())
        if (!l->text().isEmpty()) out << l->text();
    return out;
}

// ---- KhoProReportScreen

KhoProReportScreen::KhoProReportScreen(QWidget *parent, ReportQueries queries) : KhoProTabPage(parent) {
    setObjectName(QStringLiteral("khoProReport"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#khoProReport { background: %1; }").arg(AppColors::css(palette::page)));
    // Must come before the panes are made: they copy these readers into their queries, and an
    // empty std::function would throw when called.
    queries = withDefaults(std::move(queries));
    // Read once, so both ends of the first period come from the same instant and lie exactly seven
    // times 24 hours apart.
    const QDateTime now = KhoProClock::now();
    m_from = now.addSecs(-7 * kDay);
    m_to = now;
    m_quickDays = 7;

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *head = new QWidget(this);
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(16, 12, 16, 8);
    row->setSpacing(6);
    auto makeChip = [&](const QString &name) {
        auto *b = new QPushButton(head);
        b->setObjectName(name);
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    m_fromChip = makeChip(QStringLiteral("reportFrom"));
    connect(m_fromChip, &QPushButton::clicked, this, [this] { runPick(this, true); });
    row->addWidget(m_fromChip);
    row->addWidget(textLabel(QStringLiteral("→"), 14, 700, palette::subtle, head));
    m_toChip = makeChip(QStringLiteral("reportTo"));
    connect(m_toChip, &QPushButton::clicked, this, [this] { runPick(this, false); });
    row->addWidget(m_toChip);
    row->addStretch(1);
    m_quick7 = makeChip(QStringLiteral("reportQuick7"));
    m_quick7->setText(QStringLiteral("7 ngày"));
    connect(m_quick7, &QPushButton::clicked, this, [this] { setQuick(7); });
    row->addWidget(m_quick7);
    m_quick30 = makeChip(QStringLiteral("reportQuick30"));
    m_quick30->setText(QStringLiteral("30 ngày"));
    connect(m_quick30, &QPushButton::clicked, this, [this] { setQuick(30); });
    row->addWidget(m_quick30);
    root->addWidget(head);

    // The tabs are added before the signal is connected. Adding the first tab makes it current and
    // emits currentChanged, which would reach the handler while m_pages is still null and m_panes
    // empty.
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("reportTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(true);
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { background: transparent; color: %1; border: none;"
                                         " border-bottom: 2px solid transparent; padding: 0 12px; height: 38px;"
                                         " font-weight: 600; } QTabBar::tab:selected { color: %2;"
                                         " border-bottom: 2px solid %2; font-weight: 800; }")
                              .arg(AppColors::css(palette::subtle), AppColors::css(palette::purple)));
    for (const QString &t : {QStringLiteral("Food Cost"), QStringLiteral("Tiêu thụ"), QStringLiteral("Sản lượng")})
        m_tabs->addTab(t);
    root->addWidget(m_tabs);
    m_pages = new QStackedWidget(this);
    // The order must match the tab labels above, because the handler below uses the tab index for
    // both the page and the pane. The panes start without a parent and go to the stack in the next
    // loop.
    m_panes << new ReportPane(foodCostQuery(queries.foodCost), QStringLiteral("reportFoodCost"))
            << new ReportPane(consumptionQuery(queries.consumption), QStringLiteral("reportConsumption"))
            << new ReportPane(ordersQuery(queries.orders), QStringLiteral("reportOrders"));
    for (ReportPane *p : m_panes) m_pages->addWidget(p);
    root->addWidget(m_pages, 1);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) {
        m_pages->setCurrentIndex(i);
        m_panes[i]->load(m_from, m_to); // each view asks again when it comes into view
    });
    // First load: fills in the chip texts, which are still empty, and starts all three queries.
    periodChanged();
}

// Ends the period at the present moment and starts it whole days earlier: at 15:00, 7 begins at
// 15:00 seven days before. Pressing the same chip again moves the period up to the current time
// and reloads.
void KhoProReportScreen::setQuick(int days) {
    const QDateTime now = KhoProClock::now();
    m_quickDays = days;
    m_from = now.addSecs(-days * kDay);
    m_to = now;
    periodChanged();
}

void KhoProReportScreen::setPicked(bool start, const QDate &day) {
    (start ? m_from : m_to) = QDateTime(day, QTime(0, 0));
    // A picked day leaves the other end as it was, so the period no longer counts as a quick one
    // and both quick chips lose their highlight.
    m_quickDays.reset();
    periodChanged();
}

// Static with a QPointer because the screen may be deleted while the picker is open. A cancelled
// picker answers no date and leaves the period and its reports alone.
QCoro::Task<> KhoProReportScreen::runPick(QPointer<KhoProReportScreen> self, bool start) {
    const QDateTime now = KhoProClock::now();
    platform::ui::DatePickerOptions options;
    // Opens on the end being changed. The choice runs from 365 days back up to today, both taken
    // from a single reading of the clock.
    options.initialDate = (start ? self->m_from : self->m_to).date();
    options.firstDate = now.addSecs(-365 * kDay).date();
    options.lastDate = now.date();
    options.accent = AppColors::color(palette::purple);
    const std::optional<QDate> picked = co_await platform::ui::showDatePicker(self, options);
    if (!self || !picked) co_return;
    self->setPicked(start, *picked);
}

// Common end of the constructor, setQuick() and setPicked(): m_from, m_to and m_quickDays must be
// set before it is called.
void KhoProReportScreen::periodChanged() {
    m_fromChip->setText(dateChipText(QStringLiteral("Từ"), m_from));
    m_toChip->setText(dateChipText(QStringLiteral("Đến"), m_to));
    for (QPushButton *b : {m_fromChip, m_toChip}) styleFilterChip(b, false);
    // An empty optional equals no number, so after a picked date both comparisons are false.
    styleFilterChip(m_quick7, m_quickDays == 7);
    styleFilterChip(m_quick30, m_quickDays == 30);
    // Hidden panes load too, so no pane keeps a report of an earlier period behind its tab.
    for (ReportPane *p : m_panes) p->load(m_from, m_to);
}

} // namespace app

#include "moc_KhoProReportScreen.cpp"
