/*
 * Builds a scrolling dashboard of four count cards, today's production orders, items to restock
 * and the first few recipes, with taps that open the matching pages. The constructor lays out the
 * fixed parts once and then watches four providers; a change redraws the count cards and, except
 * for the statistics, the one section fed by that provider. The render methods read the provider
 * again and rebuild their rows from nothing, so tiles hold no state of their own. The count labels
 * live in m_kpiValues in the order of kKpiKeys, and both the drawing and the text getters rely on
 * that order. The getters at the end read back what the widgets show.
 */
#include "modules/kho_chuyen_nghiep/screens/KhoProDashboardScreen.h"

#include "core/theme/AppIcons.h"
#include "core/theme/KhoTheme.h"
#include "core/theme/ShadowStyle.h"
#include "core/utils/CompactMoney.h"
#include "core/utils/DecimalText.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/providers/KhoProProviders.h"
#include "modules/kho_chuyen_nghiep/rules/ProductionTexts.h"
#include "modules/kho_chuyen_nghiep/screens/IngredientListScreen.h"
#include "modules/kho_chuyen_nghiep/screens/ProductionOrderScreen.h"
#include "modules/kho_chuyen_nghiep/screens/RecipeDetailScreen.h"
#include "modules/kho_chuyen_nghiep/screens/RecipeFormScreen.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"
#include "modules/kho_chuyen_nghiep/widgets/LoadStack.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Tap.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/Restyle.h"
#include "shared/widgets/ScrollAnchor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app {

using namespace khopro;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;
using platform::ui::Navigator;

namespace {

// The order is shared with the cards in buildHeroBanner and with the fixed indexes 0 to 3 in
// renderKpis, so a key can't be moved alone. Each key also forms an object name: "low" gives
// "kpi_low", which renderKpis uses as a style selector.
const QStringList kKpiKeys{QStringLiteral("recipes"), QStringLiteral("today"), QStringLiteral("ingredients"),
                           QStringLiteral("low")};

// Status colour and badge of an order tile.
QPair<QRgb, QString> tileLook(const QString &status) {
    if (status == QLatin1String("done")) return {palette::green, QStringLiteral("Xong ✓")};
    if (status == QLatin1String("pending")) return {palette::amber, QStringLiteral("Chờ")};
    if (status == QLatin1String("cancelled")) return {palette::grey, QStringLiteral("Đã hủy")};
    // Any status not named above, even an unknown one, lands here and is shown as in progress.
    return {palette::purple, QStringLiteral("Đang làm")};
}

// A tile that reports a tap.
class TapFrame : public QFrame {
public:
    // The handler is looked up at tap time, so onTap may be set after construction; while it is
    // empty a tap does nothing. It is copied before the call so that the running callable survives
    // if the tap causes this tile, and onTap with it, to be destroyed.
    explicit TapFrame(QWidget *parent) : QFrame(parent) {
        platform::ui::Tap::on(this, [this] {
            if (const auto tap = onTap) tap();
        });
    }
    std::function<void()> onTap;
};

// Makes the white rounded frame shared by order, restock, recipe and empty tiles, and hands its
// row layout back through row for the caller to fill. The name is both the object name and the
// style selector, which keeps the border off the labels inside the frame.
TapFrame *tileFrame(QWidget *parent, QHBoxLayout **row, const QString &name) {
    auto *f = new TapFrame(parent);
    f->setObjectName(name);
    f->setAttribute(Qt::WA_StyledBackground);
    f->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                         .arg(name, AppColors::css(AppColors::white), AppColors::css(palette::cardLine)));
    *row = new QHBoxLayout(f);
    (*row)->setContentsMargins(12, 10, 12, 10);
    (*row)->setSpacing(10);
    return f;
}

// Builds an icon, a stretching title and an action button on one line. A caller that must change
// the title later passes titleLabel to receive the label; the restock section does so to put its
// item count there.
QWidget *sectionHeader(const QString &icon, QRgb accent, const QString &title, const QString &action,
                       std::function<void()> run, QWidget *parent, QLabel **titleLabel = nullptr) {
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(8);
    auto *i = new QLabel(w);
    i->setPixmap(AppIcons::pixmap(icon, AppColors::color(accent), 20, w->devicePixelRatioF()));
    row->addWidget(i);
    QLabel *t = textLabel(title, 16, 800, palette::text, w);
    if (titleLabel) *titleLabel = t;
    row->addWidget(t, 1);
    auto *b = platform::ui::writtenButton(action, w);
    b->setObjectName(QStringLiteral("sectionAction"));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; font-weight: 700;"
                                    " min-height: 28px; }")
                         .arg(AppColors::css(accent)));
    // The header is the context object, so the connection and its copy of run go away with the
    // header.
    QObject::connect(b, &QPushButton::clicked, w, [run] { run(); });
    row->addWidget(b);
    return w;
}

// A tile that stands in for an empty list and runs the given action when tapped. Its name matters
// beyond styling: todayEmptyShown() and recipesEmptyShown() detect the card by looking that name
// up.
QWidget *emptyCard(const QString &icon, QRgb accent, const QString &text, std::function<void()> run, QWidget *parent,
                   const QString &name) {
    QHBoxLayout *row = nullptr;
    TapFrame *f = tileFrame(parent, &row, name);
    f->setCursor(Qt::PointingHandCursor);
    auto *i = new QLabel(f);
    i->setPixmap(AppIcons::pixmap(icon, AppColors::color(accent), 24, f->devicePixelRatioF()));
    row->addWidget(i);
    row->addWidget(textLabel(text, 14, 600, accent, f), 1);
    f->onTap = run;
    return f;
}

} // namespace

KhoProDashboardScreen::KhoProDashboardScreen(QWidget *parent) : KhoProTabPage(parent) {
    setObjectName(QStringLiteral("khoProDashboard"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(clearScrollAreaStyle(AppColors::css(palette::page)));
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &KhoProTabPage::scrolled);
    root->addWidget(scroll);
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(16, 16, 16, 24);
    col->setSpacing(10);
    scroll->setWidget(body);

    // Must come before the first renderKpis(), which fills the labels created here.
    buildHeroBanner(col);

    col->addWidget(sectionHeader(QStringLiteral("factory"), palette::purple, QStringLiteral("Lệnh sản xuất hôm nay"),
                                 QStringLiteral("+ Thêm"), [this] { openProduction(); }, body));
    // The order tiles get a box of their own so the load stack can take it as its content.
    // renderToday() gets back to the box through the layout's parentWidget().
    auto *todayBox = new QWidget;
    m_todayList = new QVBoxLayout(todayBox);
    m_todayList->setContentsMargins(0, 0, 0, 0);
    m_todayList->setSpacing(8);
    m_todayStack = new LoadStack(todayBox, QStringLiteral("dashTodayError"), body);
    col->addWidget(m_todayStack);

    // Header, error line and rows share one container, so renderRestock() can hide the whole
    // section at once when nothing needs restocking.
    m_restock = new QWidget(body);
    m_restock->setObjectName(QStringLiteral("dashRestock"));
    auto *rc = new QVBoxLayout(m_restock);
    rc->setContentsMargins(0, 0, 0, 0);
    rc->setSpacing(8);
    rc->addWidget(sectionHeader(QStringLiteral("warning"), palette::red, QString(), QStringLiteral("Xem kho"),
                                [this] { openIngredients(); }, m_restock, &m_restockTitle));
    m_restockError = textLabel(QString(), 13, 500, palette::red, m_restock, QStringLiteral("dashRestockError"));
    m_restockError->setWordWrap(true);
    rc->addWidget(m_restockError);
    m_restockList = new QVBoxLayout;
    m_restockList->setSpacing(8);
    rc->addLayout(m_restockList);
    col->addWidget(m_restock);

    col->addWidget(sectionHeader(QStringLiteral("menu_book"), palette::purple, QStringLiteral("Công thức gần đây"),
                                 QStringLiteral("+ Tạo mới"), [this] { openRecipeForm(); }, body));
    // Parented to the body on purpose: renderRecipes() takes this label's parent as the parent of
    // the recipe tiles.
    m_recipesError = textLabel(QString(), 13, 500, palette::red, body, QStringLiteral("dashRecipesError"));
    m_recipesError->setWordWrap(true);
    col->addWidget(m_recipesError);
    m_recipeList = new QVBoxLayout;
    m_recipeList->setSpacing(8);
    col->addLayout(m_recipeList);
    col->addStretch(1);

    auto &c = ProviderContainer::instance();
    // Each redraw keeps what is in view in its place.
    const auto keeping = [this](void (KhoProDashboardScreen::*list)()) {
        // Makes a watcher callback from a section's render method. The anchor must be created
        // before any redraw and live until the callback ends, so that it spans both the count
        // cards and the section. A null method means that only the count cards are redrawn.
        return [this, list](const auto &) {
            ScrollAnchor keep(m_scroll);
            renderKpis();
            if (list) (this->*list)();
        };
    };
    c.watch(this, recipesProvider, keeping(&KhoProDashboardScreen::renderRecipes));
    c.watch(this, todayProductionOrdersProvider, keeping(&KhoProDashboardScreen::renderToday));
    c.watch(this, allStockProvider, keeping(&KhoProDashboardScreen::renderRestock));
    // The statistics feed just the low stock card, so there is no section to rebuild with them.
    c.watch(this, khoStatsProvider, keeping(nullptr));
    // The first drawing uses whatever the providers hold now, and comes after all the widgets the
    // render methods touch have been created.
    renderKpis();
    renderToday();
    renderRestock();
    renderRecipes();
}

// Lays the four cards out two to a row and appends each value label to m_kpiValues, so the
// position in cards becomes the index used by renderKpis() and kpiText().
void KhoProDashboardScreen::buildHeroBanner(QVBoxLayout *col) {
    struct Card {
        QString label;
        QString icon;
        QRgb from;
        QRgb to;
    };
    const QList<Card> cards{{QStringLiteral("Công thức"), QStringLiteral("menu_book"), palette::purple, palette::navyLight},
                            {QStringLiteral("SX hôm nay"), QStringLiteral("factory"), palette::navy, palette::purple},
                            {QStringLiteral("Nguyên liệu"), QStringLiteral("inventory"), palette::blue, palette::navyLight},
                            {QStringLiteral("Sắp hết kho"), QStringLiteral("warning"), palette::green, palette::green}};
    auto *grid = new QWidget;
    auto *gc = new QVBoxLayout(grid);
    gc->setContentsMargins(0, 0, 0, 0);
    gc->setSpacing(10);
    QHBoxLayout *row = nullptr;
    for (int i = 0; i < cards.size(); ++i) {
        // An even index opens a new row: cards 0 and 1 share the first, 2 and 3 the second.
        if (i % 2 == 0) {
            row = new QHBoxLayout;
            row->setSpacing(10);
            row->addStrut(96); // cards at least this tall, and as tall as their texts need
            gc->addLayout(row);
        }
        const Card &c = cards[i];
        auto *f = new QFrame(grid);
        const QString name = QStringLiteral("kpi_") + kKpiKeys[i];
        f->setObjectName(name);
        f->setAttribute(Qt::WA_StyledBackground);
        f->setStyleSheet(QStringLiteral("#%1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %2,"
                                        " stop:1 %3); border-radius: 16px; }")
                             .arg(name, AppColors::css(c.from), AppColors::css(c.to)));
        auto *fc = new QVBoxLayout(f);
        fc->setContentsMargins(14, 12, 14, 12);
        fc->setSpacing(2);
        auto *top = new QHBoxLayout;
        top->addWidget(textLabel(c.label, 12, 600, AppColors::white, f), 1);
        auto *icon = new QLabel(f);
        icon->setPixmap(AppIcons::pixmap(c.icon, AppColors::color(AppColors::white), 18, devicePixelRatioF()));
        top->addWidget(icon);
        fc->addLayout(top);
        // The value label is a direct child of the card frame, and renderKpis() depends on that to
        // reach the low stock card through parentWidget(). The "0" is the same text that countText
        // gives while loading.
        QLabel *value = textLabel(QStringLiteral("0"), 26, 800, AppColors::white, f, name + QStringLiteral("_value"));
        fc->addWidget(value);
        m_kpiValues << value;
        // Only the card for today's orders has a second line, which holds the number of pending
        // orders.
        if (i == 1) {
            m_todaySub = textLabel(QStringLiteral("0 chờ"), 12, 500, AppColors::white, f, QStringLiteral("kpi_today_sub"));
            fc->addWidget(m_todaySub);
        }
        fc->addStretch(1);
        row->addWidget(f, 1);
        // The last argument is 60, 100, 140 and 180 for the four cards, so their fades are
        // staggered.
        platform::ui::anim::fade(f, 0.0, 1.0, 300, QEasingCurve::OutCubic, 60 + 40 * i);
    }
    col->addWidget(grid);
}

namespace {

// A cell's count: the value once loaded, "—" after a failure, 0 while it loads.
template <typename T, typename F>
QString countText(const AsyncValue<T> &v, F count) {
    // A value, if there is one, wins over an error or a reload, so a count that is already known
    // stays on screen when a refresh fails. The dash needs an error with no value and no load
    // running.
    if (const T *value = v.valueOrNull()) return QString::number(count(*value));
    if (v.hasError() && !v.isLoading()) return QStringLiteral("—");
    return QStringLiteral("0");
}

} // namespace

void KhoProDashboardScreen::renderKpis() {
    // The code below uses fixed indexes up to 3 and m_todaySub, all of which are created by
    // buildHeroBanner().
    if (m_kpiValues.size() < 4) return;
    auto &c = ProviderContainer::instance();
    const AsyncValue<QList<RecipeModel>> recipes = c.read(recipesProvider);
    m_kpiValues[0]->setText(countText(recipes, [](const QList<RecipeModel> &l) { return int(l.size()); }));
    const AsyncValue<QList<ProductionOrderModel>> today = c.read(todayProductionOrdersProvider);
    m_kpiValues[1]->setText(countText(today, [](const QList<ProductionOrderModel> &l) { return int(l.size()); }));
    // Counted through the same helper as the total, so after a failure the second line also shows
    // the dash instead of a misleading zero.
    const QString pending = countText(today, [](const QList<ProductionOrderModel> &l) {
        return int(std::count_if(l.begin(), l.end(), [](const ProductionOrderModel &o) { return o.isPending(); }));
    });
    m_todaySub->setText(pending + QStringLiteral(" chờ"));
    const AsyncValue<QList<StockItem>> stock = c.read(allStockProvider);
    m_kpiValues[2]->setText(countText(stock, [](const QList<StockItem> &l) { return ingredientCount(l); }));
    const AsyncValue<KhoStats> stats = c.read(khoStatsProvider);
    const QString low = countText(stats, [](const KhoStats &s) { return s.lowStockItems; });
    m_kpiValues[3]->setText(low);
    // The colour follows the displayed text: "0" is green, also while the statistics are still
    // loading, whereas any other count and the dash after a failure turn the card red.
    m_lowGreen = low == QLatin1String("0");
    QWidget *lowCard = m_kpiValues[3]->parentWidget();
    const QRgb lowColor = m_lowGreen ? palette::green : palette::red;
    // This replaces the card's whole style sheet, so the corner radius has to be repeated here and
    // kept equal to the one in buildHeroBanner().
    lowCard->setStyleSheet(QStringLiteral("#kpi_low { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1,"
                                          " stop:1 %2); border-radius: 16px; }")
                               .arg(AppColors::css(lowColor), AppColors::css(lowColor, 0.8)));
}

void KhoProDashboardScreen::renderToday() {
    const AsyncValue<QList<ProductionOrderModel>> value =
        ProviderContainer::instance().read(todayProductionOrdersProvider);
    // Without a list to draw, the method stops before clearing, and the stack's own state is what
    // todayState() and todayErrorText() report.
    const QList<ProductionOrderModel> *orders = m_todayStack->take(value);
    if (!orders) return;
    QWidget *box = m_todayList->parentWidget();
    // Old tiles, or the empty card, go first; otherwise each provider change would add another set
    // below them.
    clearLayout(m_todayList);
    if (orders->isEmpty()) {
        m_todayList->addWidget(emptyCard(QStringLiteral("add_circle"), palette::purple,
                                         QStringLiteral("Tạo lệnh sản xuất hôm nay"), [this] { openProduction(); }, box,
                                         QStringLiteral("dashTodayEmpty")));
        return;
    }
    int i = 0;
    for (const ProductionOrderModel &o : *orders) {
        const auto [color, badge] = tileLook(o.status);
        QHBoxLayout *row = nullptr;
        TapFrame *f = tileFrame(box, &row, QStringLiteral("dashOrderTile"));
        f->setCursor(Qt::PointingHandCursor);
        auto *bar = new QFrame(f);
        bar->setFixedSize(4, 36);
        bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(AppColors::css(color)));
        row->addWidget(bar);
        auto *icon = new QLabel(f);
        icon->setPixmap(AppIcons::pixmap(QStringLiteral("factory"), AppColors::color(color), 20, devicePixelRatioF()));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(nameLabel(o.recipeName, 14, 700, palette::text, f));
        texts->addWidget(textLabel(wholeText(o.quantity) + QStringLiteral(" phần"), 12, 500, palette::subtle, f));
        row->addLayout(texts, 1);
        row->addWidget(chip(badge, color, f, QStringLiteral("dashOrderBadge")));
        // Every order tile opens the same production page; the tapped order is not passed along.
        f->onTap = [this] { openProduction(); };
        m_todayList->addWidget(f);
        // The postfix increment staggers the tiles: the first gets 0, the second 40, the third 80.
        platform::ui::anim::fade(f, 0.0, 1.0, 250, QEasingCurve::OutCubic, 40 * i++);
    }
}

void KhoProDashboardScreen::renderRestock() {
    const AsyncValue<QList<StockItem>> value = ProviderContainer::instance().read(allStockProvider);
    // Rows and error are reset before the state is examined, so each way out of this method starts
    // from an empty section.
    clearLayout(m_restockList);
    m_restockError->hide();
    // The error is shown only when there is no earlier value to fall back on and no load running.
    // With an older list at hand, the rows below are drawn from it even though the last read
    // failed.
    if (value.hasError() && !value.isLoading() && !value.valueOrNull()) {
        m_restockTitle->setText(QStringLiteral("Cần nhập hàng"));
        m_restockError->setText(QStringLiteral("Lỗi: ") + value.errorText());
        m_restockError->show();
        m_restock->show();
        return;
    }
    // A first load has no value yet, which gives an empty list here and hides the section, just as
    // when no item is low.
    const QList<StockItem> *items = value.valueOrNull();
    const QList<StockItem> low = items ? restockList(*items) : QList<StockItem>{};
    m_restock->setVisible(!low.isEmpty());
    if (low.isEmpty()) return;
    m_restockTitle->setText(QStringLiteral("Cần nhập hàng (%1)").arg(low.size()));
    for (const StockItem &s : low) {
        // Zero and negative stock both count as out: they get the red colour, the cart icon and
        // the "Hết" chip. The other listed items are amber.
        const bool out = s.stockQty <= 0;
        const QRgb color = out ? palette::red : palette::amber;
        QHBoxLayout *row = nullptr;
        QFrame *f = tileFrame(m_restock, &row, QStringLiteral("dashRestockTile"));
        auto *icon = new QLabel(f);
        icon->setPixmap(AppIcons::pixmap(out ? QStringLiteral("cart") : QStringLiteral("warning"),
                                         AppColors::color(color), 20, devicePixelRatioF()));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(nameLabel(s.name, 14, 700, palette::text, f));
        // The bar shows stock as a part of the minimum: 3 in stock with a minimum of 12 gives
        // 0.25. Stock above the minimum is capped at a full bar, and an item that is out skips the
        // division and gets an empty one.
        const double share = out ? 0 : qBound(0.0, s.stockQty / s.minStock, 1.0);
        auto *bar = new ShareBar(share, color, palette::cardLine, 6, f);
        bar->setObjectName(QStringLiteral("dashRestockBar"));
        texts->addWidget(bar);
        const QString line =
            out ? QStringLiteral("Hết hàng  —  ngưỡng tối thiểu: %1 %2").arg(quantityText(s.minStock), s.unit)
                : QStringLiteral("Còn %1 %2  /  tối thiểu %3").arg(quantityText(s.stockQty), s.unit, quantityText(s.minStock));
        texts->addWidget(textLabel(line, 12, 500, palette::subtle, f, QStringLiteral("dashRestockLine")));
        row->addLayout(texts, 1);
        row->addWidget(chip(out ? QStringLiteral("Hết") : QStringLiteral("Sắp hết"), color, f));
        m_restockList->addWidget(f);
    }
}

void KhoProDashboardScreen::renderRecipes() {
    const AsyncValue<QList<RecipeModel>> value = ProviderContainer::instance().read(recipesProvider);
    clearLayout(m_recipeList);
    m_recipesError->hide();
    const QList<RecipeModel> *recipes = value.valueOrNull();
    // With no value the section stays empty under its header, and the error line appears only if
    // the load has failed and is not running again.
    if (!recipes) {
        if (value.hasError() && !value.isLoading()) {
            m_recipesError->setText(QStringLiteral("Lỗi: ") + value.errorText());
            m_recipesError->show();
        }
        return;
    }
    QWidget *box = m_recipesError->parentWidget();
    if (recipes->isEmpty()) {
        m_recipeList->addWidget(emptyCard(QStringLiteral("menu_book"), palette::purple,
                                          QStringLiteral("Chưa có công thức nào. Tạo ngay!"),
                                          [this] { openRecipeForm(); }, box, QStringLiteral("dashRecipesEmpty")));
        return;
    }
    // At most five tiles, taken from the front in the provider's order: of 8 recipes, indexes 0 to
    // 4 are drawn.
    for (int i = 0; i < qMin(5, int(recipes->size())); ++i) {
        // A copy, because the tap handler below keeps it: the detail page opens with the recipe as
        // drawn on the tile, whatever the provider holds by then.
        const RecipeModel r = recipes->at(i);
        QHBoxLayout *row = nullptr;
        TapFrame *f = tileFrame(box, &row, QStringLiteral("dashRecipeTile"));
        f->setCursor(Qt::PointingHandCursor);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(nameLabel(r.name, 14, 700, palette::text, f));
        texts->addWidget(textLabel(recipeTileLine(r), 12, 500, palette::subtle, f, QStringLiteral("dashRecipeLine")));
        row->addLayout(texts, 1);
        auto *cost = new QVBoxLayout;
        cost->setSpacing(0);
        QLabel *money = textLabel(_fmt(r.costPerServing()), 14, 800, palette::purple, f);
        money->setAlignment(Qt::AlignRight);
        cost->addWidget(money);
        QLabel *per = textLabel(QStringLiteral("/phần"), 11, 500, palette::subtle, f);
        per->setAlignment(Qt::AlignRight);
        cost->addWidget(per);
        row->addLayout(cost);
        // The guarded pointer becomes null when the dashboard is destroyed, and the tap then does
        // nothing. It also does nothing when no navigator is found.
        QPointer<KhoProDashboardScreen> self(this);
        f->onTap = [self, r] {
            if (Navigator *nav = self ? Navigator::of(self) : nullptr) nav->push(new RecipeDetailScreen(r, 0));
        };
        m_recipeList->addWidget(f);
        platform::ui::anim::fade(f, 0.0, 1.0, 250, QEasingCurve::OutCubic, 50 * i);
    }
}

// Shared by the section's add button, its empty card and the order tiles. Without a navigator
// around this widget nothing is opened.
void KhoProDashboardScreen::openProduction() {
    if (Navigator *nav = Navigator::of(this))
        nav->push(pageWithBar(QStringLiteral("Lệnh sản xuất"), new ProductionOrderScreen,
                              QStringLiteral("productionPage")));
}

namespace {

// The recipe form; the recipes are read again when it saved.
QCoro::Task<> pushRecipeForm(QPointer<Navigator> nav) {
    // Waits here until the form's page returns its result. The coroutine is a free function that
    // holds no pointer to the dashboard, so the dashboard may be gone by the time it resumes.
    const std::any result = co_await nav->push(new RecipeFormScreen());
    // A missing result or one that is not a bool counts as false, so leaving the form without
    // saving causes no reload. After a save, the invalidated provider reaches the recipe section
    // through the watcher set up in the constructor.
    if (platform::ui::resultAs<bool>(result).value_or(false)) ProviderContainer::instance().invalidate(recipesProvider);
}

} // namespace

void KhoProDashboardScreen::openRecipeForm() {
    // The returned task is not kept; the coroutine runs on by itself until the form is closed.
    if (Navigator *nav = Navigator::of(this)) pushRecipeForm(nav);
}

void KhoProDashboardScreen::openIngredients() {
    if (Navigator *nav = Navigator::of(this))
        nav->push(pageWithBar(QStringLiteral("Nguyên liệu"), new IngredientListScreen, QStringLiteral("ingredientPage")));
}

QString KhoProDashboardScreen::kpiText(const QString &key) const {
    // An unknown key gives -1 from indexOf and so an empty string, not an error.
    const int i = int(kKpiKeys.indexOf(key));
    return i >= 0 && i < m_kpiValues.size() ? m_kpiValues[i]->text() : QString();
}
QString KhoProDashboardScreen::todaySubText() const { return m_todaySub->text(); }
bool KhoProDashboardScreen::lowIsGreen() const { return m_lowGreen; }
QString KhoProDashboardScreen::todayState() const { return m_todayStack->state(); }
QString KhoProDashboardScreen::todayErrorText() const { return m_todayStack->errorText(); }
bool KhoProDashboardScreen::todayEmptyShown() const {
    // The search goes through all descendants by object name, so it finds the card inside the load
    // stack's content.
    return findChild<QWidget *>(QStringLiteral("dashTodayEmpty")) != nullptr;
}
int KhoProDashboardScreen::todayTileCount() const {
    int n = 0;
    // Being a descendant is not enough: a tile that has left the layout but is not yet deleted
    // would still be found, so only tiles still placed in m_todayList are counted.
    for (QWidget *w : findChildren<QWidget *>(QStringLiteral("dashOrderTile")))
        if (m_todayList->indexOf(w) >= 0) ++n;
    return n;
}
// Tests the section's own hidden flag, not isVisible(), so the answer holds even while the
// dashboard itself is not on screen.
bool KhoProDashboardScreen::restockShown() const { return !m_restock->isHidden(); }
QString KhoProDashboardScreen::restockTitle() const { return m_restockTitle->text(); }
QStringList KhoProDashboardScreen::restockLines() const {
    QStringList lines;
    // Walks the layout and not the children, so the lines come in display order and only from rows
    // now in the section.
    for (int i = 0; i < m_restockList->count(); ++i)
        if (QWidget *w = m_restockList->itemAt(i)->widget())
            if (auto *l = w->findChild<QLabel *>(QStringLiteral("dashRestockLine"))) lines << l->text();
    return lines;
}
bool KhoProDashboardScreen::recipesEmptyShown() const {
    return findChild<QWidget *>(QStringLiteral("dashRecipesEmpty")) != nullptr;
}
QStringList KhoProDashboardScreen::recipeLines() const {
    QStringList lines;
    // The empty card sits in this layout too but has no "dashRecipeLine" label, so it adds nothing
    // and the result is then an empty list.
    for (int i = 0; i < m_recipeList->count(); ++i)
        if (QWidget *w = m_recipeList->itemAt(i)->widget())
            if (auto *l = w->findChild<QLabel *>(QStringLiteral("dashRecipeLine"))) lines << l->text();
    return lines;
}
QString KhoProDashboardScreen::recipesErrorText() const {
    // renderRecipes() hides the label without clearing it, so its text may be left from an earlier
    // failure and counts only while the label is not hidden.
    return m_recipesError->isHidden() ? QString() : m_recipesError->text();
}

} // namespace app

#include "moc_KhoProDashboardScreen.cpp"
