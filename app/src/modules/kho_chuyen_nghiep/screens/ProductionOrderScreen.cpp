/*
 * Shows one day's production orders as cards and runs their start, complete, cancel and create
 * actions. Two watched providers, the day's orders and the recipes, lead to render(), which
 * filters the orders into m_shown and gives their ids to the lazy list; the list's callbacks then
 * read m_shown by index. Each status action is a coroutine that marks its order in m_busy, awaits
 * the repository, clears the mark and, where something may have changed, invalidates the order
 * providers, so fresh data returns through the same watch. After an await the coroutines test
 * their QPointer before using the screen, which may have been destroyed meanwhile.
 */
#include "modules/kho_chuyen_nghiep/screens/ProductionOrderScreen.h"

#include "core/theme/AppIcons.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/providers/KhoProProviders.h"
#include "modules/kho_chuyen_nghiep/rules/KhoProClock.h"
#include "modules/kho_chuyen_nghiep/rules/ProductionTexts.h"
#include "modules/kho_chuyen_nghiep/screens/CreateProductionSheet.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"
#include "modules/kho_chuyen_nghiep/widgets/LoadStack.h"
#include "modules/kho_chuyen_nghiep/widgets/ProductionCard.h"
#include "platform/errors/AppError.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Snack.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/ClockTicker.h"
#include "shared/widgets/CurrentPageSize.h"
#include "shared/widgets/FloatingActionDock.h"
#include "shared/widgets/LazyCardList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app {

using namespace khopro;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

// A chip's caption and the order status it lets through; without a status every order passes.
struct FilterChip {
    QString label;
    std::optional<QString> status;
};

// A chip is known by its position here: the button names, the click handlers and selectFilter()
// all use that index, so index 2 means "in_progress". Changing the order changes what each index
// selects.
const QList<FilterChip> &filterChips() {
    static const QList<FilterChip> chips{{QStringLiteral("Tất cả"), std::nullopt},
                                         {QStringLiteral("Chờ"), QStringLiteral("pending")},
                                         {QStringLiteral("Đang làm"), QStringLiteral("in_progress")},
                                         {QStringLiteral("Hoàn thành"), QStringLiteral("done")},
                                         {QStringLiteral("Đã hủy"), QStringLiteral("cancelled")}};
    return chips;
}

} // namespace

// The widgets come first, then the first filter, then the provider watches: render() needs
// m_stack, m_list and m_emptyText to exist.
ProductionOrderScreen::ProductionOrderScreen(QWidget *parent) : KhoProTabPage(parent), m_day(KhoProClock::now()) {
    setObjectName(QStringLiteral("productionOrderScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#productionOrderScreen { background: %1; }").arg(AppColors::css(palette::page)));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *head = new QWidget(this);
    auto *hc = new QVBoxLayout(head);
    hc->setContentsMargins(0, 0, 0, 0);
    hc->setSpacing(10);
    auto *dayRow = new QHBoxLayout;
    dayRow->setSpacing(8);
    auto *calendar = new QLabel(head);
    calendar->setPixmap(
        AppIcons::pixmap(QStringLiteral("calendar"), AppColors::color(palette::purple), 20, devicePixelRatioF()));
    dayRow->addWidget(calendar);
    m_dayLabel = textLabel(QString(), 15, 700, palette::text, head, QStringLiteral("productionDay"));
    dayRow->addWidget(m_dayLabel, 1);
    m_pickDay = new QPushButton(QStringLiteral("Đổi ngày"), head);
    m_pickDay->setObjectName(QStringLiteral("productionPickDay"));
    m_pickDay->setCursor(Qt::PointingHandCursor);
    styleFilterChip(m_pickDay, false);
    // The task is not kept; the coroutine goes on by itself after the click handler returns, which
    // is why it takes a guarded pointer to the screen.
    connect(m_pickDay, &QPushButton::clicked, this, [this] { runPickDay(this); });
    dayRow->addWidget(m_pickDay);
    hc->addLayout(dayRow);
    auto *chips = new QWidget;
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    for (int i = 0; i < filterChips().size(); ++i) {
        auto *b = platform::ui::writtenButton(filterChips()[i].label, chips);
        b->setObjectName(QStringLiteral("productionFilter%1").arg(i));
        b->setCursor(Qt::PointingHandCursor);
        // The index is captured by value, because the handler runs long after the loop variable is
        // gone.
        connect(b, &QPushButton::clicked, this, [this, i] { selectFilter(i); });
        chipRow->addWidget(b);
        m_chips << b;
    }
    chipRow->addStretch(1);
    hc->addWidget(chipScroller(chips, head));

    // The day, the chips and what stands in the cards' place (loading, an error, nothing) scroll above the cards,
    // so a low window leaves the cards the tab's height.
    m_list = new LazyCardList({.stepMs = 50, .durationMs = 250, .from = {0, 0.04}});
    m_list->setMargins(16, 12, 16, 16, 12);
    auto *top = new QWidget;
    auto *tc = new QVBoxLayout(top);
    tc->setContentsMargins(0, 0, 0, 0);
    tc->setSpacing(0);
    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("productionEmpty"));
    auto *ec = new QVBoxLayout(m_empty);
    ec->setContentsMargins(0, 60, 0, 0);
    ec->setSpacing(10);
    auto *icon = new QLabel(m_empty);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("factory"), AppColors::translucent(palette::grey, 140), 64,
                                     devicePixelRatioF()));
    ec->addWidget(icon);
    m_emptyText = textLabel(QString(), 14, 500, palette::grey, m_empty, QStringLiteral("productionEmptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    ec->addWidget(m_emptyText);
    // The stack's content is the "no orders" notice, not the cards, which live in m_list. So a
    // loaded day with cards hides the whole stack, and a loaded day without any shows the notice.
    m_stack = new LoadStack(m_empty, QStringLiteral("productionError"), top);
    sizeByCurrentPage(m_stack);
    tc->addWidget(head);
    tc->addWidget(m_stack);
    m_list->setHeader(top);
    root->addWidget(m_list, 1);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &KhoProTabPage::scrolled);

    m_fab = new QPushButton(AppIcons::icon(QStringLiteral("add"), AppColors::color(AppColors::white)),
                            QStringLiteral("Tạo lệnh SX"), this);
    m_fab->setObjectName(QStringLiteral("productionFab"));
    m_fab->setCursor(Qt::PointingHandCursor);
    m_fab->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 24px;"
                                        " padding: 0 20px; min-height: 48px; font-size: 14px; font-weight: 700; }")
                             .arg(AppColors::css(palette::purple), AppColors::css(AppColors::white)));
    connect(m_fab, &QPushButton::clicked, this, [this] { openCreateSheet(); });
    FloatingActionDock::attach(m_fab, this);

    // Highlights "Tất cả" and draws for the first time, so it has to stay below the creation of
    // the stack and the list.
    selectFilter(0);
    auto &c = ProviderContainer::instance();
    // The day is set before the watch starts, so that the watch follows the orders of m_day.
    c.set(productionSelectedDateProvider, m_day);
    c.watch(this, productionOrdersByDateProvider, [this](const auto &) { render(); });
    // Cards are built with their order's recipe, so the recipes arriving or changing must redraw
    // the list even when the orders stay the same.
    c.watch(this, recipesProvider, [this](const auto &) { render(); });
    setDay(m_day);
    // Waits for the time left until the next day and then rewrites only the header; m_day, the
    // provider and the cards are not touched.
    new ClockTicker(
        this, [] { return std::optional<qint64>(ClockTicker::msToNextDay(KhoProClock::now())); },
        [this] { renderDay(); });
}

// Moves the screen to another day. The provider is set after m_day, and render() is called here as
// well because the text for an empty day is written from m_day.
void ProductionOrderScreen::setDay(const QDateTime &day) {
    m_day = day;
    renderDay();
    ProviderContainer::instance().set(productionSelectedDateProvider, day);
    render();
}

// The text depends on today as well as on m_day, so it can become outdated while m_day stays the
// same; hence a method apart from setDay() that the ticker can call.
void ProductionOrderScreen::renderDay() { m_dayLabel->setText(headerDayText(m_day.date(), KhoProClock::today())); }

// Filters the orders already read; nothing is fetched again. An index outside the chips, such as
// 7, yields a default entry with no status: all orders are shown and no chip is highlighted.
void ProductionOrderScreen::selectFilter(int index) {
    m_filter = filterChips().value(index).status;
    for (int i = 0; i < m_chips.size(); ++i) styleFilterChip(m_chips[i], i == index);
    render();
}

// Returns a copy, so the result does not depend on the provider's list staying as it is. No value
// can mean two things: the recipes are not loaded, or none of them has the order's recipeId.
std::optional<RecipeModel> ProductionOrderScreen::recipeOf(const ProductionOrderModel &order) const {
    const AsyncValue<QList<RecipeModel>> value = ProviderContainer::instance().read(recipesProvider);
    if (const QList<RecipeModel> *recipes = value.valueOrNull())
        for (const RecipeModel &r : *recipes)
            if (r.id == order.recipeId) return r;
    return std::nullopt;
}

// Redraws from the current provider values, the filter and m_busy. It keeps no state between calls
// but m_shown, so it may be called after any change.
void ProductionOrderScreen::render() {
    if (!m_stack) return;
    const AsyncValue<QList<ProductionOrderModel>> value =
        ProviderContainer::instance().read(productionOrdersByDateProvider);
    const QList<ProductionOrderModel> *orders = m_stack->take(value);
    // No list to show: the stack stands in for the cards, and m_shown is emptied together with the
    // rows so that shown() never reports orders of an earlier read.
    if (!orders) {
        m_shown.clear();
        m_stack->show();
        m_list->setItems({}, [](int) { return new QWidget; });
        return;
    }
    m_shown.clear();
    // With the filter "done", orders that are pending, done and done leave the two done ones, in
    // the order they were read.
    for (const ProductionOrderModel &o : *orders)
        if (!m_filter || o.status == *m_filter) m_shown << o;
    m_emptyText->setText(emptyOrdersText(m_filter, m_day.date()));
    m_stack->setVisible(m_shown.isEmpty());
    // Fixed for the callbacks of this render. When the recipes arrive their watch renders again,
    // and the new callbacks carry true.
    const bool recipesLoaded = ProviderContainer::instance().read(recipesProvider).hasValue();
    QPointer<ProductionOrderScreen> self(this);
    QStringList ids;
    // The ids follow the order of m_shown, so the row index i passed to the callbacks below is
    // also the index into m_shown. Both must be filled in the same pass.
    for (const ProductionOrderModel &o : std::as_const(m_shown)) ids << o.id;
    m_list->setItems(
        ids,
        [self, recipesLoaded](int i) -> QWidget * {
            if (!recipesLoaded) return new QWidget; // rows stay empty until the recipes are in
            // A copy, because the card's callbacks run later, when m_shown may have been refilled
            // and index i may belong to another order.
            const ProductionOrderModel order = self->m_shown[i];
            return new ProductionCard(order, self->recipeOf(order), self->m_busy.contains(order.id),
                                      {.start =
                                           [self, order] {
                                               if (self) self->updateStatus(order, QStringLiteral("in_progress"));
                                           },
                                       .complete =
                                           [self, order] {
                                               if (self) self->updateStatus(order, QStringLiteral("done"));
                                           },
                                       .cancel =
                                           [self, order] {
                                               if (self) self->cancelOrder(order);
                                           }});
        },
        [self, recipesLoaded](QWidget *card, int i) {
            // A card shows what it was made with; another order, recipe or busy state makes it anew.
            const auto *shown = qobject_cast<ProductionCard *>(card);
            const ProductionOrderModel &order = self->m_shown[i];
            // A blank placeholder is not a ProductionCard, so the cast gives null and the row is
            // replaced by a real card once the recipes are loaded.
            return recipesLoaded && shown &&
                   shown->shows(order, self->recipeOf(order), self->m_busy.contains(order.id));
        });
}

QString ProductionOrderScreen::state() const { return m_stack->state(); }
QString ProductionOrderScreen::errorText() const { return m_stack->errorText(); }
// Asks isHidden(), which is true only for a widget hidden itself, so the answer does not depend on
// the whole screen being on display.
QString ProductionOrderScreen::emptyText() const {
    return m_stack->isHidden() || m_stack->state() != QStringLiteral("list") ? QString() : m_emptyText->text();
}

// Rendering is what disables or frees the buttons: the changed busy state makes the row's old card
// fail the shows() check, and a new one is built.
void ProductionOrderScreen::setBusy(const QString &orderId, bool busy) {
    if (busy)
        m_busy.insert(orderId);
    else
        m_busy.remove(orderId);
    render();
}

// Invalidates the day's orders, which this screen watches, and also productionOrdersProvider, so
// its readers do not keep the state from before the change.
void ProductionOrderScreen::refreshOrders() {
    auto &c = ProviderContainer::instance();
    c.invalidate(productionOrdersByDateProvider);
    c.invalidate(productionOrdersProvider);
}

// Offers the days from 90 before now to 30 after it. On 31 March of a non-leap year, with no clock
// change between, that is 31 December to 30 April.
QCoro::Task<> ProductionOrderScreen::runPickDay(QPointer<ProductionOrderScreen> self) {
    const QDateTime now = KhoProClock::now();
    platform::ui::DatePickerOptions options;
    options.initialDate = self->m_day.date();
    options.firstDate = now.addSecs(-90LL * 24 * 3600).date();
    options.lastDate = now.addSecs(30LL * 24 * 3600).date();
    options.accent = AppColors::color(palette::purple);
    const std::optional<QDate> picked = co_await platform::ui::showDatePicker(self, options);
    // Closing the picker without a date leaves the day as it was.
    if (!self || !picked) co_return;
    self->setDay(QDateTime(*picked, QTime(0, 0)));
}

// A second request for an order already being worked on is dropped; other orders can run at the
// same time. The recipe is looked up here, so the whole run uses one version of it even if the
// recipes are read again meanwhile.
void ProductionOrderScreen::updateStatus(const ProductionOrderModel &order, const QString &status) {
    if (m_busy.contains(order.id)) return;
    runUpdate(this, order, recipeOf(order), status);
}

// The order, recipe and status are taken by value: the coroutine's frame must own them, as the
// caller's references may be gone after the first await.
QCoro::Task<> ProductionOrderScreen::runUpdate(QPointer<ProductionOrderScreen> self, ProductionOrderModel order,
                                               std::optional<RecipeModel> recipe, QString status) {
    self->setBusy(order.id, true);
    // Becomes false only when a completion is stopped before writing. It stays true after an
    // exception, so a failed call also leads to a fresh read, which shows what really stands on
    // the back end.
    bool wrote = true;
    try {
        const std::shared_ptr<KhoProRepository> repo = khoProRepository();
        // Only "done" with a known recipe takes the stock path; starting an order, or finishing
        // one without a recipe, just writes the status.
        if (status != QLatin1String("done") || !recipe) {
            co_await repo->updateProductionStatus(order.id, status);
        } else {
            const QList<StockWarning> warnings = co_await repo->checkStock(*recipe, order.quantity);
            // The tab has gone: nothing is completed.
            bool go = self && self->isVisible();
            // Enough stock means no question: with an empty warning list the completion goes
            // straight on.
            if (go && !warnings.isEmpty()) {
                const bool yes = co_await askShortage(self, warnings);
                // The question can stay open for long, so the screen must still exist when the
                // answer comes, besides the answer being yes.
                go = yes && self;
            }
            if (go) {
                co_await repo->completeProductionOrder(order, *recipe);
                // Called without testing self: the stock has changed even if the screen was
                // destroyed during the completion.
                stockChangedHere(); // ingredients out, the product in
            }
            wrote = go;
        }
    } catch (...) {
        if (self)
            platform::ui::Snack::error(self, QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception()));
    }
    if (!self) co_return;
    // The order is released on success, failure and refusal alike, otherwise its card would stay
    // disabled. The reread follows only if something may have been written.
    self->setBusy(order.id, false);
    if (wrote) self->refreshOrders();
}

// Lists one line per short ingredient and gives true only for "Vẫn hoàn thành". An answer that
// holds no bool counts as no, so nothing is completed without a clear yes.
QCoro::Task<bool> ProductionOrderScreen::askShortage(QPointer<ProductionOrderScreen> self,
                                                     QList<StockWarning> warnings) {
    auto *dialog = new platform::ui::AlertDialog(QStringLiteral("⚠️ Thiếu nguyên liệu"));
    dialog->setObjectName(QStringLiteral("productionShortageDialog"));
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(textLabel(QStringLiteral("Kho không đủ nguyên liệu:"), 14, 500, palette::text, content));
    for (const StockWarning &w : warnings) {
        QLabel *line = textLabel(shortageNeedLine(w), 13, 600, palette::red, content, QStringLiteral("shortageLine"));
        line->setWordWrap(true);
        col->addWidget(line);
    }
    col->addWidget(textLabel(QStringLiteral("Vẫn muốn hoàn thành?"), 14, 500, palette::text, content));
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("Huỷ"), false);
    dialog->addAction(QStringLiteral("Vẫn hoàn thành"), true, platform::ui::AlertDialog::Primary,
                      AppColors::color(palette::amber));
    const std::any answer = co_await platform::ui::showDialog(self, dialog);
    co_return platform::ui::resultAs<bool>(answer).value_or(false);
}

// Shares m_busy with updateStatus(), so a cancel cannot start while the same order is being
// started or completed, nor the other way round.
void ProductionOrderScreen::cancelOrder(const ProductionOrderModel &order) {
    if (m_busy.contains(order.id)) return;
    runCancel(this, order);
}

// The order is marked busy before the question is asked, so its card stays disabled while the
// dialog is open. Every way out with the screen alive must clear the mark.
QCoro::Task<> ProductionOrderScreen::runCancel(QPointer<ProductionOrderScreen> self, ProductionOrderModel order) {
    self->setBusy(order.id, true);
    const QString title = QStringLiteral("Hủy lệnh sản xuất?");
    const QString message =
        QStringLiteral("Lệnh \"%1\" sẽ được đánh dấu Đã hủy.\nKho không bị thay đổi.").arg(order.recipeName);
    const bool yes = co_await platform::ui::confirm(self, title, message, QStringLiteral("Hủy lệnh"),
                                                    {.destructive = true, .cancelLabel = QStringLiteral("Không")});
    if (!self) co_return;
    // Refused: nothing was written, so the order is released without reading the list again.
    if (!yes) {
        self->setBusy(order.id, false);
        co_return;
    }
    try {
        co_await khoProRepository()->cancelProductionOrder(order.id);
        if (self)
            platform::ui::Snack::show(self, QStringLiteral("Đã hủy lệnh \"%1\"").arg(order.recipeName),
                                      {.background = AppColors::color(palette::grey)});
    } catch (...) {
        if (self)
            platform::ui::Snack::error(self, QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception()));
    }
    if (!self) co_return;
    // Reached after success and after an error alike; in both cases the list is read again to show
    // the order's actual status.
    self->setBusy(order.id, false);
    self->refreshOrders();
}

void ProductionOrderScreen::openCreateSheet() {
    const AsyncValue<QList<RecipeModel>> value = ProviderContainer::instance().read(recipesProvider);
    const QList<RecipeModel> *recipes = value.valueOrNull();
    if (!recipes) return; // loading or failed: the button does nothing
    // The sheet's callback may run after this screen is gone, so it holds a guarded pointer
    // instead of this.
    QPointer<ProductionOrderScreen> self(this);
    auto *sheet = new CreateProductionSheet(*recipes, m_day, [self] {
        if (self) self->refreshOrders();
    });
    platform::ui::showBottomSheet(this, sheet, CreateProductionSheet::sheetOptions());
}

} // namespace app

#include "moc_ProductionOrderScreen.cpp"
