/*
 * Builds the selling page: a top bar, search, category chips and a grid of product cards, beside a
 * cart panel on wide windows or above a floating cart bar on narrow ones. Two watched providers
 * drive it: a product list is stored and drawn by renderProducts, and a cart change is drawn by
 * renderCart. Taps on cards write to the cart and leave the counts and totals to that cart watch.
 * The search text and the chosen category are page state, read again at each product drawing.
 * Crossing the tablet width goes through applyLayout, which redraws the cart and refits the grid.
 */
#include "modules/pos/screens/PosScreen.h"

#include "shared/widgets/PaintedText.h"

#include "core/utils/Responsive.h"

#include "modules/pos/kitchen/PosKitchenSend.h"
#include "shared/widgets/Restyle.h"

#include "core/permissions/PermissionGuard.h"
#include "core/providers/AppProviders.h"
#include "core/providers/SharedCells.h"
#include "core/repositories/KeptSave.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "core/theme/CartAnimationHelper.h"
#include "core/utils/Diacritics.h"
#include "core/utils/MoneyText.h"
#include "core/utils/NameText.h"
#include "modules/pos/PosText.h"
#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/screens/CartPanel.h"
#include "modules/pos/screens/CheckoutSheet.h"
#include "modules/pos/screens/PosAddItemsSheet.h"
#include "modules/pos/screens/QuickAddProductSheet.h"
#include "modules/pos/screens/RecentOrdersSheet.h"
#include "modules/pos/widgets/PosControls.h"
#include "modules/pos/widgets/ProductCard.h"
#include "modules/pos/widgets/ProductGrid.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Snack.h"
#include "platform/ui/Tap.h"
#include "platform/ui/Navigator.h"
#include "shared/widgets/ChipStrip.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/ClockTicker.h"
#include "shared/widgets/ScrollAnchor.h"
#include "shared/widgets/ElidedLabel.h"
#include "shared/widgets/ReflowBox.h"
#include "shared/widgets/TapArea.h"
#include "shared/widgets/WrapButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <cmath>

namespace app::pos {

using platform::state::ProviderContainer;
namespace P = AppColors::pos;

namespace {

// The values are page indexes of m_productFaces, so they must follow the order in which the
// constructor adds its pages: busy ring, failure text, list.
enum ProductFace { kLoading = 0, kFailed = 1, kList = 2 };

// The clock ticker waits this long less the remainder of the current time: 20000 ms into a minute
// gives a wait of 40000 ms, which ends as the minute changes. Exactly on the minute the wait is a
// full 60000, never 0.
constexpr qint64 kMinuteMs = 60000;

// The top bar's cart button: an icon and "N mon"; orange while the cart has lines; pulses as products land.
class CartButton : public TapArea {
public:
    explicit CartButton(QWidget *parent) : TapArea(parent) {
        setObjectName(QStringLiteral("cartButton"));
        setAccessibleName(QStringLiteral("Giỏ hàng"));
        setFixedHeight(40);
        m_pulse = new QVariantAnimation(this);
        // The animation changes only the scale used in painting; the widget keeps its size, so a
        // pulse does not move its neighbours in the top bar.
        connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_scale = v.toReal();
            update();
        });
    }
    // The width follows the text. A label 50 px wide gives a button of 94 px; paintEvent then
    // draws the text from x = 36 in a space of 94 - 40 = 54 px, which ends 4 px before the right
    // edge. The 44, 36 and 40 must be changed together.
    void setCount(int count) {
        m_count = count;
        m_text = count > 0 ? QString::number(count) + QStringLiteral(" mon") : QString();
        const QFontMetrics fm(labelFont());
        setFixedWidth(count > 0 ? 44 + fm.horizontalAdvance(m_text) : 44);
        update();
    }
    QString text() const { return m_text; }
    // Stopping and dropping the old key values first lets a second product that lands during a
    // pulse start it again from 1.0. With a duration of 250 ms the peak of 1.08 comes after 150
    // ms.
    void pulse() {
        m_pulse->stop();
        m_pulse->setKeyValues({});
        m_pulse->setStartValue(1.0);
        m_pulse->setKeyValueAt(0.6, 1.08);
        m_pulse->setEndValue(1.0);
        m_pulse->setDuration(platform::ui::Motion::duration(250));
        m_pulse->start();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moves the origin to the centre for the scaling and back again, so the button swells
        // around its middle and not away from its top left corner.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(m_scale, m_scale);
        p.translate(-width() / 2.0, -height() / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(m_count > 0 ? AppColors::color(P::accent) : AppColors::translucent(AppColors::white, 50));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        p.drawPixmap(QRect(10, 9, 22, 22),
                     AppIcons::pixmap(QStringLiteral("cart"), Qt::white, 22, devicePixelRatioF()));
        if (m_count > 0) {
            p.setPen(Qt::white);
            p.setFont(labelFont());
            PaintedText::draw(p, this, QRect(36, 0, width() - 40, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
        }
    }

private:
    // Used both to measure the text in setCount and to draw it in paintEvent; two different fonts
    // there would cut the label or leave a gap.
    QFont labelFont() const {
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(QFont::ExtraBold);
        return f;
    }
    QVariantAnimation *m_pulse;
    qreal m_scale = 1.0;
    int m_count = 0;
    QString m_text;
};

QPushButton *iconButton(const QString &icon, const QString &name, QWidget *parent) {
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setIcon(AppIcons::icon(icon, Qt::white));
    b->setIconSize({22, 22});
    b->setFixedSize(40, 40);
    b->setCursor(Qt::PointingHandCursor);
    // The 40 px stand both in setFixedSize and in the style sheet's minimum and maximum sizes, so
    // a new size has to be written in both places.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 12px; padding: 0;"
                                    " min-height: 40px; max-height: 40px; min-width: 40px; max-width: 40px; }")
                         .arg(AppColors::css(AppColors::white, 0.16)));
    return b;
}

// The context is a QPointer because the page may go away while the dialog waits for its answer.
// After the wait only the cart is touched, not the page.
QCoro::Task<> askClear(QPointer<QWidget> context) {
    platform::ui::ConfirmOptions options;
    options.destructive = true;
    const bool yes = co_await platform::ui::confirm(context, QStringLiteral("Xóa giỏ hàng?"),
                                                    QStringLiteral("Tất cả món trong giỏ sẽ bị xóa."),
                                                    QStringLiteral("Xóa"), options);
    if (yes) cart().clearCart();
}

// The sheet's one id is kept across its retries: a press whose answer was lost is not added twice.
QCoro::Task<bool> createProduct(QPointer<QWidget> sheet, QuickProduct p, std::shared_ptr<rows::KeptSaveId> kept) {
    // The parameters are taken by value, so they live in the coroutine's frame across the wait.
    // The result is false when the save failed, and the sheet then stays open for another press;
    // both other endings close the sheet and return true.
    const std::shared_ptr<CoreProductRepository> repo = ProviderContainer::instance().read(productRepositoryProvider);
    // An empty category is passed on as no category at all; renderProducts then makes no chip for
    // it and puts the dish under the "Khac" heading.
    std::optional<QString> category;
    if (!p.category.isEmpty()) category = p.category;
    const QString unit = p.unit.isEmpty() ? QStringLiteral("phần") : p.unit;
    ProductCreateOptions options;
    // Each way out of the try block below settles this id with its outcome. A new catch branch
    // must do so too, since the same holder serves the sheet's next press.
    options.id = kept->take();
    // Filled only when the id was already stored with other values; it decides below which of the
    // two closing messages is shown.
    std::optional<ProductModel> storedEarlier;
    try {
        co_await repo->create(p.name, category, unit, p.sellPrice, p.costPrice, options);
        kept->settle(rows::SaveOutcome::Written);
    } catch (const rows::StoredDifferently &e) {
        kept->settle(rows::SaveOutcome::StoredDifferent);
        storedEarlier = ProductModel::fromMap(e.stored());
    } catch (...) {
        // std::current_exception refers to the failure only inside this handler, so both the
        // outcome and the text are taken here. An unknown outcome adds a second line to the
        // message.
        const rows::SaveOutcome outcome = kept->settleFailure(std::current_exception());
        QString text = QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception());
        if (outcome == rows::SaveOutcome::Unknown) text += QLatin1Char('\n') + rows::outcomeUnknownNotice();
        if (sheet) platform::ui::Snack::error(sheet, text);
        co_return false;
    }
    if (storedEarlier) {
        // An earlier press added the dish with other values: it is on the menu as stored, never as typed now.
        const QPointer<QWidget> host = sheet ? sheet->window() : nullptr;
        // The window was taken beforehand because the notice needs a widget that outlives the
        // sheet; after this call the sheet's pointer may be null.
        if (sheet) platform::ui::closeSheet(sheet);
        platform::ui::SnackOptions notice;
        notice.background = AppColors::color(AppColors::warmOrange);
        notice.durationMs = 6000;
        if (host)
            platform::ui::Snack::show(
                host,
                rows::storedEarlierText(QStringLiteral("Món"), QStringLiteral("tên \"") + storedEarlier->name +
                                                                   QStringLiteral("\", giá bán ") +
                                                                   fmtDong(storedEarlier->sellPrice)) +
                    QStringLiteral(" Sửa trong Kho nếu cần."),
                notice);
        co_return true;
    }
    if (sheet) {
        // The message is shown before the sheet closes, while the pointer it is given is still
        // good.
        platform::ui::Snack::success(sheet,
                                     QStringLiteral("✅ Đã thêm \"") + p.name + QStringLiteral("\" vào thực đơn"));
        platform::ui::closeSheet(sheet);
    }
    co_return true;
}

} // namespace

// The order of building matters. m_left comes first as the parent of both bars; the top bar sets
// the cart button and the clear guard that renderCart uses; and the grid and floating bar must
// exist before the event filters, the watches and applyLayout can reach them.
PosScreen::PosScreen(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("posScreen"));
    setFont(AppEmoji::withFallback(font()));
    setStyleSheet(QStringLiteral("#posScreen { background: %1; }").arg(AppColors::css(P::page)));
    m_root = new QHBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);

    m_left = new QWidget(this);
    auto *col = new QVBoxLayout(m_left);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(buildTopBar());
    col->addWidget(buildSearchBar());

    m_productArea = new QWidget(m_left);
    auto *area = new QVBoxLayout(m_productArea);
    area->setContentsMargins(12, 4, 12, 0);
    area->setSpacing(8);
    // The category chips scroll sideways when they do not fit. They stand above the list's faces, so a search
    // without a match, a read or a failure never takes their row; "Tất cả" holds it before the first list.
    auto *chipScroll = new ChipStrip(m_productArea);
    chipScroll->setProperty("scrollsSideways", true); // the store's own categories
    m_chipStrip = chipScroll;
    m_chips = chipScroll->widget();
    m_chipRow = chipScroll->row();
    m_chipRow->setContentsMargins(0, 2, 0, 2);
    m_chipRow->setSpacing(8);
    area->addWidget(chipScroll);
    renderChips({QStringLiteral("Tất cả")});
    m_productFaces = new QStackedWidget(m_productArea);
    auto *loading = new QWidget(m_productFaces);
    auto *lcol = new QVBoxLayout(loading);
    lcol->addWidget(new BusyRing(AppColors::color(P::accent), 32, loading), 0, Qt::AlignCenter);
    m_productFaces->addWidget(loading);
    m_failure = textLabel(QString(), 14, 600, AppColors::red, m_productFaces);
    m_failure->setObjectName(QStringLiteral("productsFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_productFaces->addWidget(m_failure);
    auto *list = new QWidget(m_productFaces);
    auto *listCol = new QVBoxLayout(list);
    listCol->setContentsMargins(0, 0, 0, 0);
    listCol->setSpacing(8);
    // A second stack inside the list face, holding the grid and the empty view. renderProducts
    // finds it again as the parent of m_gridScroll, so the scroll area has to remain a direct page
    // of it.
    auto *bodies = new QStackedWidget(list);
    m_gridScroll = new QScrollArea(bodies);
    m_gridScroll->setObjectName(QStringLiteral("gridScroll"));
    m_gridScroll->setWidgetResizable(true);
    m_gridScroll->setFrameShape(QFrame::NoFrame);
    m_gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar always there: the grid grows taller as it gets wider, so a bar that came and went with the height
    // would narrow and widen the grid without end.
    m_gridScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_gridScroll->setStyleSheet(clearScrollAreaStyle());
    auto *gridHolder = new QWidget(m_gridScroll);
    auto *holderCol = new QVBoxLayout(gridHolder);
    // The bottom margin of 12 is the resting value; placeCartBar raises it while the floating bar
    // covers the foot of the grid and sets it back to 12 afterwards.
    holderCol->setContentsMargins(0, 0, 0, 12);
    m_grid = new ProductGrid(gridHolder);
    holderCol->addWidget(m_grid);
    // Takes the spare height, so a short list stays at the top and is not stretched over the view.
    holderCol->addStretch(1);
    m_gridScroll->setWidget(gridHolder);
    bodies->addWidget(m_gridScroll);
    // The empty view scrolls where the products' side is narrow and low (its texts wrap over several lines); its
    // narrow margins leave its button room beside the scroll bar.
    m_emptyPage = new QScrollArea(bodies);
    m_emptyPage->setFrameShape(QFrame::NoFrame);
    m_emptyPage->setWidgetResizable(true);
    m_emptyPage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_emptyPage->setStyleSheet(clearScrollAreaStyle());
    m_empty = new QWidget(m_emptyPage);
    m_empty->setObjectName(QStringLiteral("posEmpty"));
    m_emptyCol = new QVBoxLayout(m_empty);
    m_emptyCol->setContentsMargins(4, 8, 4, 8);
    m_emptyPage->setWidget(m_empty);
    bodies->addWidget(m_emptyPage);
    listCol->addWidget(bodies, 1);
    m_productFaces->addWidget(list);
    area->addWidget(m_productFaces, 1);
    col->addWidget(m_productArea, 1);
    m_root->addWidget(m_left, 1);

    m_divider = new QWidget(this);
    m_divider->setFixedWidth(1);
    m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::line)));
    m_root->addWidget(m_divider);
    // False for the panel beside the products; openCartSheet passes true for the one inside a
    // sheet.
    m_cartPanel = new CartPanel(false, this);
    m_cartPanel->setFixedWidth(kCartWidth);
    m_cartPanel->onCheckout = [this] { _openCheckout(); };
    m_root->addWidget(m_cartPanel);

    // The floating bar of narrow windows.
    m_cartBar = new QFrame(m_productArea);
    // The bar is a child of the product area but is not in its layout, since it floats over the
    // cards. Its size and position are therefore set by hand in placeCartBar.
    m_cartBar->setObjectName(QStringLiteral("cartBar"));
    m_cartBar->setCursor(Qt::PointingHandCursor);
    m_cartBar->hide();
    // A tap anywhere but its total (a button of its own) opens the cart sheet.
    platform::ui::Tap::on(m_cartBar, [this] {
        if (!ProviderContainer::instance().read(cartProvider).isEmpty()) openCartSheet();
    });
    // Both filters lead to eventFilter: the area's size places the cart bar, and the viewport's
    // size gives the grid its room. They are installed only now because those handlers use the bar
    // and the grid.
    m_productArea->installEventFilter(this);
    m_gridScroll->viewport()->installEventFilter(this);

    auto &c = ProviderContainer::instance();
    // The true marks a call that comes from a new list and not from the person's search or choice,
    // which lets renderProducts reuse cards or draw nothing.
    c.watch(this, posProductsProvider, [this](const platform::state::AsyncValue<QList<ProductModel>> &v) {
        m_products = v;
        renderProducts(true);
    });
    c.watch(this, cartProvider, [this](const CartState &state) { renderCart(state); });
    // The title's time follows the clock while the page is shown (and is read again when it shows).
    new ClockTicker(
        this, [] { return std::optional<qint64>(kMinuteMs - posClock()() % kMinuteMs); }, [this] { renderClock(); });
    renderClock();
    // Comes after everything it touches is built: its first run sets the wide or narrow state and
    // draws the cart through renderCart.
    applyLayout();
}

// Gives out a reference, so another clock can be assigned; the title and the ticker both read
// through it and so stay in step. A replacement must give milliseconds since the epoch and must
// not be empty, as calling an empty std::function throws.
std::function<qint64()> &posClock() {
    static std::function<qint64()> clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return clock;
}

QString PosScreen::clockText() const { return m_clock->text(); }

// Hours and minutes are padded to two digits, day and month are not. The label is set only when
// its text differs, so a tick within the same minute causes no new layout.
void PosScreen::renderClock() {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(posClock()()).toLocalTime();
    const QString text =
        now.toString(QStringLiteral("HH:mm")) + QStringLiteral("  ·  ") + now.toString(QStringLiteral("d/M/yyyy"));
    if (m_clock->text() != text) m_clock->setText(text);
}

QWidget *PosScreen::buildTopBar() {
    auto *bar = new QFrame(m_left);
    bar->setObjectName(QStringLiteral("posTopBar"));
    bar->setStyleSheet(QStringLiteral("#posTopBar { background: %1; }").arg(AppColors::css(AppColors::deepNavy)));
    auto *frame = new QHBoxLayout(bar);
    frame->setContentsMargins(16, 10, 12, 10);
    // The title with its clock, then the buttons; beside the cart panel of a narrow window the buttons go below (the
    // clear button under the others where they do not fit on one row).
    auto *row = new ReflowBox(bar, 8, 6);
    frame->addWidget(row);
    QLabel *title = textLabel(QStringLiteral("Bán hàng"), 20, 900, AppColors::white, row);
    m_clock = textLabel(QString(), 12, 500, AppColors::white, row);
    m_clock->setObjectName(QStringLiteral("posClock"));
    QPushButton *add = iconButton(QStringLiteral("add"), QStringLiteral("quickAddButton"), row);
    connect(add, &QPushButton::clicked, this, [this] { openQuickAdd(QString()); });
    auto *cartButton = new CartButton(row);
    // The cart is read at the moment of the tap; with an empty cart the tap does nothing.
    cartButton->onTap = [this] {
        if (!ProviderContainer::instance().read(cartProvider).isEmpty()) openCartSheet();
    };
    m_cartButton = cartButton;
    QPushButton *clear = iconButton(QStringLiteral("delete"), QStringLiteral("clearCartButton"), row);
    clear->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A QCoro task starts running at once, so the returned task can be dropped. The dialog's
    // answer is handled inside askClear.
    connect(clear, &QPushButton::clicked, this, [this] { askClear(QPointer<QWidget>(this)); });
    // The clear button sits inside the guard, and renderCart shows or hides the guard, not the
    // button. The guard also takes the button's place in the arrangements below.
    m_clearGuard = new PermissionGuard(QStringLiteral("pos.cancel_bill"), clear, PermissionBehavior::blockWithToast,
                                       QStringLiteral("Bạn không có quyền huỷ đơn hàng"), row);
    using Cell = ReflowBox::Cell;
    const Cell titles{{title, m_clock}, 1};
    const Cell middle{{add}, 0, Qt::AlignVCenter}, cart{{cartButton}, 0, Qt::AlignVCenter},
        guard{{m_clearGuard}, 0, Qt::AlignVCenter};
    // An empty cell that takes the spare width pushes the buttons after it to the right end of
    // their row.
    const Cell stretch{{}, 1};
    // Each of the three arrangements names the same widgets, going from one row to three. A button
    // added to the bar has to be put in each of them.
    row->setArrangements({{{titles, middle, cart, guard}},
                          {{titles}, {stretch, middle, cart, guard}},
                          {{titles}, {stretch, middle, cart}, {stretch, guard}}});
    return bar;
}

QWidget *PosScreen::buildSearchBar() {
    auto *box = new QWidget(m_left);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(12, 10, 12, 4);
    col->setSpacing(8);
    m_search = new QLineEdit(box);
    m_search->setObjectName(QStringLiteral("posSearch"));
    m_search->setPlaceholderText(QStringLiteral("Tim mon, ma SKU..."));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::color(AppColors::mutedGrey), 20),
                        QLineEdit::LeadingPosition);
    // Filters the list already held in m_products; typing starts no new read.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_searchText = t;
        renderProducts();
    });
    col->addWidget(m_search);
    // The recent orders and the kitchen send on one row; where they do not fit, the kitchen's pill goes below.
    auto *row = new ReflowBox(box, 6, 6);
    row->setObjectName(QStringLiteral("posActions"));
    auto *recent = new QPushButton(QStringLiteral("Đơn gần đây"), row);
    recent->setObjectName(QStringLiteral("recentOrdersChip"));
    recent->setIcon(AppIcons::icon(QStringLiteral("history"), AppColors::color(AppColors::deepNavy), 18));
    recent->setCursor(Qt::PointingHandCursor);
    recent->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 16px;"
                       " padding: 4px 12px; min-height: 24px; font-size: 13px; font-weight: 700; }")
            .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::deepNavy),
                 AppColors::css(AppColors::line)));
    connect(recent, &QPushButton::clicked, this, &PosScreen::_openRecentOrders);
    m_kitchenSend = new PosKitchenSend(this);
    QPushButton *send = m_kitchenSend->button();
    QLabel *hint = m_kitchenSend->hint();
    // Both widgets are made by m_kitchenSend, which stays with the page; they move under the row
    // so that it can place them with its own button.
    send->setParent(row);
    hint->setParent(row);
    using Cell = ReflowBox::Cell;
    const Cell stretch{{}, 1};
    const ReflowBox::Arrangement oneRow{{Cell{{recent}}, stretch, Cell{{send}}, Cell{{hint}}}};
    const ReflowBox::Arrangement twoRows{{Cell{{recent}}, stretch, Cell{{send}}}, {stretch, Cell{{hint}}}};
    const ReflowBox::Arrangement oneEach{{Cell{{recent}}, stretch}, {stretch, Cell{{send}}}, {stretch, Cell{{hint}}}};
    row->setArrangements({oneRow, twoRows, oneEach});
    col->addWidget(row);
    return box;
}

// applyLayout goes first because it may switch between wide and narrow, which decides whether
// there is a bar to place. The product area can still change size later; eventFilter deals with
// that.
void PosScreen::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    applyLayout();
    placeCartBar();
}

void PosScreen::applyLayout() {
    const bool wide = Responsive::isTablet(this);
    // m_laidOut lets the first call through even when the width agrees with m_wide's starting
    // value. After that, only a change between wide and narrow does any work here.
    if (wide == m_wide && m_laidOut) return;
    m_laidOut = true;
    m_wide = wide;
    m_divider->setVisible(wide);
    m_cartPanel->setVisible(wide);
    // The floating bar depends on m_wide as well as on the cart, so it must be drawn again though
    // the cart has not changed. The grid's room below depends on m_wide for the same reason.
    renderCart(ProviderContainer::instance().read(cartProvider));
    fitGridToView();
}

// Widgets marked "discarded" have been replaced but can still be children for a while, so they are
// left out; emptyText and cartBarText do the same.
QStringList PosScreen::chipLabels() const {
    QStringList labels;
    for (auto *pill : m_chips->findChildren<cashbook::ChoicePill *>())
        if (!pill->property("discarded").toBool()) labels << pill->text();
    return labels;
}

QList<ProductCard *> PosScreen::cards() const { return m_grid->cards(); }

// The choice is stored even while no list is at hand. renderProducts then returns early, and the
// choice takes effect on the chips and the filter when a list arrives.
void PosScreen::selectCategory(const QString &category) {
    m_category = category;
    renderProducts();
}

QString PosScreen::cartButtonText() const { return static_cast<CartButton *>(m_cartButton)->text(); }

QString PosScreen::emptyText() const {
    // isHidden asks for the view's own flag, so the answer does not depend on whether the window
    // is on screen.
    if (m_emptyPage->isHidden()) return {};
    QStringList parts;
    // Climbs from the label up to m_empty, because a label inside a replaced button may carry no
    // mark itself while the button does.
    const auto discarded = [this](const QWidget *w) {
        for (; w && w != m_empty; w = w->parentWidget())
            if (w->property("discarded").toBool()) return true;
        return false;
    };
    for (QLabel *l : m_empty->findChildren<QLabel *>())
        if (!discarded(l) && !l->text().isEmpty()) parts << l->text();
    return parts.join(QStringLiteral(" | ")); // the button's label is one of the labels
}

// Joins the bar's labels, for example "3 món | 2 loại món". The total is a push button and not a
// label, so it is not part of the text.
QString PosScreen::cartBarText() const {
    QStringList parts;
    for (QLabel *l : m_cartBar->findChildren<QLabel *>())
        if (!l->property("discarded").toBool()) parts << l->text();
    return parts.join(QStringLiteral(" | "));
}

// Builds the view anew for the given search text, as its icon, texts and button all depend on it.
// It returns the scroll area and not m_empty, because the scroll area is the page that the stack
// knows.
QWidget *PosScreen::emptyState(const QString &search) {
    clearLayout(m_emptyCol);
    m_emptyCol->addStretch(1);
    auto *icon = new QLabel(m_empty);
    icon->setPixmap(AppIcons::pixmap(search.isEmpty() ? QStringLiteral("inventory") : QStringLiteral("search"),
                                     AppColors::color(AppColors::mutedGrey), 56));
    m_emptyCol->addWidget(icon, 0, Qt::AlignHCenter);
    const QString title = search.isEmpty() ? QStringLiteral("Chưa có sản phẩm nào")
                                           : QStringLiteral("Không tìm thấy \"") + search + QStringLiteral("\"");
    // The texts wrap where the products' side is narrow (the search text is the person's own, of any length).
    QLabel *t = textLabel(title, 16, 800, AppColors::deepNavy, m_empty, true);
    t->setAlignment(Qt::AlignCenter);
    m_emptyCol->addWidget(t);
    QLabel *hint = textLabel(search.isEmpty() ? QStringLiteral("Bấm nút bên dưới để thêm sản phẩm đầu tiên")
                                              : QStringLiteral("Thêm sản phẩm mới với tên này?"),
                             13, 500, AppColors::mutedGrey, m_empty, true);
    hint->setAlignment(Qt::AlignCenter);
    m_emptyCol->addWidget(hint);
    // A filled button: the theme's padding, the label white, bold and centred.
    auto *button = new app::WrapButton(search.isEmpty() ? QStringLiteral("Thêm sản phẩm mới")
                                                        : QStringLiteral("Thêm \"") + search + QStringLiteral("\""),
                                       QStringLiteral("color: white; font-size: 18px; font-weight: 700;"), m_empty,
                                       QMargins(24, 14, 24, 14));
    button->labelWidget()->setAlignment(Qt::AlignCenter);
    button->setLeadingIcon(AppIcons::icon(QStringLiteral("add"), Qt::white).pixmap(20, 20));
    button->setObjectName(QStringLiteral("emptyAdd"));
    // The search text is captured by value, so the sheet opens with the name written on this
    // button whatever is typed later.
    connect(button, &QPushButton::clicked, this, [this, search] { openQuickAdd(search); });
    m_emptyCol->addWidget(button, 0, Qt::AlignHCenter);
    // With the stretch of 1 at the top, a third of the spare height goes above the content and two
    // thirds below: 90 px are split into 30 and 60.
    m_emptyCol->addStretch(2);
    return m_emptyPage;
}

// Rebuilds the pills only when the labels differ, but marks the selected one on each call. A tap
// on a pill comes back here through selectCategory with the same labels, so the pill is not thrown
// away in the middle of its own tap.
void PosScreen::renderChips(const QStringList &labels) {
    if (labels != m_chipLabels) {
        m_chipLabels = labels;
        m_pills.clear();
        clearLayout(m_chipRow);
        for (const QString &c : labels) {
            auto *pill =
                chip(c, c == QStringLiteral("Tất cả") ? AppColors::color(P::accent) : categoryStyle(c).color, m_chips);
            pill->setObjectName(QStringLiteral("categoryFilter"));
            pill->onTap = [this, c] { selectCategory(c); };
            m_chipRow->addWidget(pill);
            m_pills << pill;
        }
        m_chipRow->addStretch(1);
    }
    // Index i fits both lists, because the pills were made from these labels in this order.
    // sameName is the comparison the product filter uses too, so the marked chip and the cards
    // shown agree.
    for (int i = 0; i < m_pills.size(); ++i) m_pills[i]->setSelected(sameName(labels[i], m_category));
}

// Ends on one of the three faces. A list at hand goes before an error: the error is looked at only
// when there is no list. With a list it redraws the chips, filters by text and category, and then
// shows either the empty view or the cards.
void PosScreen::renderProducts(bool fromFeed) {
    const QList<ProductModel> *all = m_products.valueOrNull();
    if (!all) {
        // Forgets what was drawn, so the next list is not taken for an unchanged one and skipped.
        m_drawn.clear();
        if (m_products.hasError()) {
            m_failure->setText(QStringLiteral("Lỗi: ") + platform::errorText(m_products.error()));
            m_productFaces->setCurrentIndex(kFailed);
        } else {
            m_productFaces->setCurrentIndex(kLoading);
        }
        return;
    }
    m_productFaces->setCurrentIndex(kList);

    // Chips: "Tất cả" and the categories in the order they first occur (one chip for a name however its accents
    // were typed, as first written).
    QStringList categories;
    for (const ProductModel &p : *all) {
        const QString c = p.category.value_or(QString());
        if (!c.isEmpty()) categories << c;
    }
    // The labels come from the whole list and not from the filtered one, so a search takes no chip
    // away.
    renderChips(QStringList{QStringLiteral("Tất cả")} + distinctNames(categories));

    QList<ProductModel> shown;
    for (const ProductModel &p : *all) {
        const bool matches = m_searchText.isEmpty() || containsSearch(p.name, m_searchText) ||
                             (p.sku && containsSearch(*p.sku, m_searchText));
        const bool inChip =
            m_category == QStringLiteral("Tất cả") || sameName(p.category.value_or(QString()), m_category);
        if (matches && inChip) shown << p;
    }
    auto *bodies = static_cast<QStackedWidget *>(m_gridScroll->parentWidget());
    if (shown.isEmpty()) {
        m_grid->clear();
        // Needed because the grid has just been emptied. If the feed went from two products to
        // none and back to the same two, the comparison below would otherwise find them equal to
        // m_drawn, return, and leave the grid blank.
        m_drawn.clear();
        bodies->setCurrentWidget(emptyState(m_searchText));
        return;
    }
    bodies->setCurrentWidget(m_gridScroll);
    // A new list that changes nothing shown here (a sale of another device moved the stock of other products)
    // draws nothing; one that does keeps the cards of unchanged products and the product in view in its place.
    if (fromFeed && shown == m_drawn && m_category == m_drawnCategory) return;
    m_drawn = shown;
    // Kept beside the list because the same products look different by choice: with group headings
    // under "Tất cả", without them under a category's own chip.
    m_drawnCategory = m_category;
    // Made before the cards are taken out and alive until the method ends, after relayout. The
    // product ids set as keys on the cards let it find the product in view again.
    ScrollAnchor keep(m_gridScroll);
    QHash<QString, ProductCard *> kept;
    for (ProductCard *card : m_grid->takeCards()) {
        if (fromFeed)
            kept.insert(card->product().id, card);
        else
            discardWidget(card);
    }
    const CartState state = ProviderContainer::instance().read(cartProvider);
    // Adds the card for one product. An unchanged product gets its old card back with a fresh
    // count and no fade. A changed one gets a new card, since the old tap handler holds a copy of
    // the old product.
    const auto addCard = [&](const ProductModel &p, int delayMs, int fadeMs) {
        double count = 0;
        // A product can stand on several lines, and each quantity is cut to a whole number before
        // adding: 1.5 and 2 count as 1 + 2 = 3. renderCart counts the same way, and the two must
        // stay alike.
        for (const CartLine &l : state.lines)
            if (l.productId == p.id) count += std::trunc(l.quantity);
        // take also removes the card from the hash and gives null for an unknown id. What is left
        // in the hash at the end are cards whose product is no longer shown.
        ProductCard *card = kept.take(p.id);
        if (card && card->product() == p) {
            card->setCount(int(count));
            m_grid->addCard(card);
            return;
        }
        if (card) discardWidget(card);
        card = new ProductCard(p);
        ScrollAnchor::setKey(card, p.id);
        card->setCount(int(count));
        card->onTap = [this, p](QPoint at) { _addToCart(p, at); };
        card->onLongPress = [this] { openAddItems(); };
        card->onMinus = [id = p.id] { cart().decreaseQtyByProductId(id); };
        m_grid->addCard(card);
        if (!card->isOutOfStock()) platform::ui::anim::fade(card, 0, 1, fadeMs, QEasingCurve::OutCubic, delayMs);
    };
    if (m_category == QStringLiteral("Tất cả")) {
        // Products without a category share the heading "Khac" here, although the loop above makes
        // no chip for them.
        const auto groupOf = [](const ProductModel &p) {
            return p.category.value_or(QString()).isEmpty() ? QStringLiteral("Khac") : *p.category;
        };
        // The counter runs on across the groups, and cards that are kept count as well, so the
        // delay follows the place in the whole list: the tenth card waits 30 * 9 = 270 ms.
        int n = 0;
        for (const NamedGroup<ProductModel> &group : groupByName(shown, groupOf)) {
            m_grid->addHeading(group.name, int(group.items.size()));
            for (const ProductModel &p : group.items) addCard(p, 30 * n++, 220);
        }
    } else {
        int i = 0;
        for (const ProductModel &p : shown) addCard(p, 40 * i++, 250);
    }
    for (ProductCard *gone : std::as_const(kept)) discardWidget(gone);
    // Asked for once, after the old cards are gone and the new ones are in, not for each card.
    m_grid->relayout();
}

// Runs on a cart change and also when applyLayout switches between wide and narrow. It brings the
// top bar's button, the clear button, the cards' counts and the floating bar in line with the
// state given.
void PosScreen::renderCart(const CartState &state) {
    static_cast<CartButton *>(m_cartButton)->setCount(state.itemCount());
    m_clearGuard->setVisible(!state.isEmpty());
    QHash<QString, double> counts;
    for (const CartLine &l : state.lines) counts[l.productId] += std::trunc(l.quantity);
    for (ProductCard *card : m_grid->cards()) {
        // A product without a line gives 0, which also resets a card whose last line was just
        // removed.
        const int count = int(counts.value(card->product().id));
        if (count != card->count()) card->setCount(count);
    }

    // The floating bar (narrow windows with lines).
    const bool bar = !m_wide && !state.isEmpty();
    // The bar's contents are built anew each time. The old layout has to be deleted, because a Qt
    // widget does not accept a second layout while it still has one.
    clearLayout(m_cartBar->layout());
    delete m_cartBar->layout();
    if (bar) {
        m_cartBar->setStyleSheet(QStringLiteral("#cartBar { background: %1; border-radius: 18px; }")
                                     .arg(AppColors::css(AppColors::deepNavy)));
        auto *row = new QHBoxLayout(m_cartBar);
        row->setContentsMargins(12, 10, 10, 10);
        row->setSpacing(10);
        QLabel *count = textLabel(QString::number(state.itemCount()) + QStringLiteral(" món"), 13, 800,
                                  AppColors::white, m_cartBar);
        count->setObjectName(QStringLiteral("cartBarCount"));
        count->setStyleSheet(
            count->styleSheet() +
            QStringLiteral(" background: %1; border-radius: 10px; padding: 2px 8px;").arg(AppColors::css(P::accent)));
        row->addWidget(count, 0, Qt::AlignVCenter); // a pill, whatever the bar's height
        // The only line's name wraps whole beside the total; the bar grows to hold it (placeCartBar).
        QLabel *what =
            textLabel(state.lines.size() == 1 ? state.lines[0].productName
                                              : QString::number(state.lines.size()) + QStringLiteral(" loại món"),
                      14, 700, AppColors::white, m_cartBar, true);
        what->setObjectName(QStringLiteral("cartBarWhat"));
        row->addWidget(what, 1);
        auto *total = new QPushButton(fmtVnd(std::trunc(state.total())), m_cartBar);
        total->setObjectName(QStringLiteral("cartBarTotal"));
        total->setCursor(Qt::PointingHandCursor);
        total->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
                           " padding: 6px 14px; min-height: 28px; font-size: 15px; font-weight: 900; }")
                .arg(AppColors::css(P::accent), AppColors::css(AppColors::white)));
        connect(total, &QPushButton::clicked, this, &PosScreen::_openCheckout);
        row->addWidget(total, 0, Qt::AlignVCenter);
        // Children made for a parent that is already visible start hidden, and a layout counts no
        // room for a hidden widget. They are shown here so that placeCartBar measures the full
        // height.
        for (QWidget *child : m_cartBar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (!child->property("discarded").toBool()) child->show(); // the last bar's parts stay hidden till gone
        // Slides in only when the bar was not there before; later cart changes just swap its
        // contents. It must be shown and placed first, since placeCartBar passes over a hidden bar
        // and the slide takes its end point and its distance from the placed bar.
        if (!m_barShown) {
            m_cartBar->show();
            placeCartBar();
            m_barSlide = platform::ui::anim::slide(m_cartBar, m_cartBar->pos() + QPoint(0, m_cartBar->height()),
                                                   m_cartBar->pos(), 300);
            platform::ui::anim::fade(m_cartBar, 0, 1, 250);
        }
        m_barShown = true;
        placeCartBar();
    } else {
        // Hidden before placeCartBar is called, which then only gives the grid its small foot
        // margin back.
        m_cartBar->hide();
        m_barShown = false;
        placeCartBar();
    }
}

// The cards' room: the grid's view, less the cart bar's where it may float over the cards (whether it shows or not,
// so the first line added moves no card).
void PosScreen::fitGridToView() {
    // Narrow windows set aside the height of a one-line bar and its gap of 12 px. The floor of 1
    // keeps the room positive when the view is lower than that or has no size yet.
    const int bar = m_wide ? 0 : kCartBarHeight + 12;
    m_grid->setRoom(std::max(m_gridScroll->viewport()->height() - bar, 1));
}

// Sizes the floating bar, puts it at the foot of the product area and leaves room below the last
// cards. It can be called at any time after building: from renderCart, from resizes and from the
// event filter.
void PosScreen::placeCartBar() {
    // The grid ends below the bar while it floats over it (90 px for a bar of one line).
    const auto gridFoot = [this](int bottom) {
        QLayout *holder = m_gridScroll->widget()->layout();
        if (holder->contentsMargins().bottom() != bottom) holder->setContentsMargins(0, 0, 0, bottom);
    };
    if (m_cartBar->isHidden()) return gridFoot(12);
    const int w = std::max(m_productArea->width() - 24, 200);
    // The height is asked for at the given width because a long product name wraps over more lines
    // the narrower the bar is.
    const int h = std::max(kCartBarHeight, m_cartBar->layout()->totalHeightForWidth(w));
    m_cartBar->setFixedSize(w, h);
    // In an area 600 px high a bar of 64 px stands at y = 600 - 64 - 12 = 524. The grid's foot is
    // then 64 + 26 = 90 px, that is the bar, the 12 px under it and 14 px above it.
    const QPoint at(12, m_productArea->height() - h - 12);
    // A bar still sliding in (or about to: a slide without motion starts on the next turn of the event loop) ends
    // where the area's size puts it now.
    auto *slide = qobject_cast<QPropertyAnimation *>(m_barSlide.data());
    if (slide) slide->setEndValue(at);
    // While the slide runs it moves the bar itself, and the new end point set above is enough;
    // moving the bar here as well would make it jump.
    if (!slide || slide->state() != QAbstractAnimation::Running) m_cartBar->move(at);
    // The bar overlaps its sibling widgets in the product area, so it has to be on top of them to
    // be seen and tapped.
    m_cartBar->raise();
    gridFoot(h + 26);
}

// Only listens: the base class decides the result, so the area and the viewport still handle their
// own resize.
bool PosScreen::eventFilter(QObject *watched, QEvent *event) {
    // The bar stands at the foot of the product area: it follows the area's own size, which its layout sets after
    // the page's (a window that narrows from the wide layout gets a shorter area once the shell's bar is in).
    if (watched == m_productArea && event->type() == QEvent::Resize) placeCartBar();
    if (watched == m_gridScroll->viewport() && event->type() == QEvent::Resize) fitGridToView();
    return QFrame::eventFilter(watched, event);
}

// The tap and the target are both in global coordinates. When the cart button is not visible, the
// flight goes to a point 50 px from the window's right edge and 40 px below its top.
void PosScreen::_addToCart(const ProductModel &product, QPoint globalTap) {
    QPoint target;
    if (m_cartButton->isVisible() && m_cartButton->width() > 0)
        target = m_cartButton->mapToGlobal(m_cartButton->rect().center());
    else
        target = window()->mapToGlobal(QPoint(window()->width() - 50, 40));
    // The page may be gone by the time the flight lands, so the callback checks this pointer
    // before it uses the page.
    QPointer<PosScreen> self(this);
    CartAnimationHelper::runFlyAnimation(this, globalTap, target, AppColors::color(P::accent), [self] {
        if (self) self->landed();
    });
    // The product is added at once and does not wait for the landing, so the cart is right even if
    // the flight never ends; landing only makes the button pulse.
    cart().addProduct(product);
}

void PosScreen::landed() {
    ++m_landings;
    static_cast<CartButton *>(m_cartButton)->pulse();
}

void PosScreen::_openCheckout() { CheckoutSheet::open(this); }

void PosScreen::_openRecentOrders() { RecentOrdersSheet::open(this); }

void PosScreen::openCartSheet() {
    auto *panel = new CartPanel(true);
    // The panel is made without the page as its parent, so its handler cannot count on the page
    // still being there.
    panel->onCheckout = [self = QPointer<PosScreen>(this)] {
        if (self) self->_openCheckout();
    };
    // 60 % of the room the window's routes have (below its band for notices).
    const platform::ui::Navigator *nav = platform::ui::Navigator::inWindow(window());
    // With 800 px of room the panel is at least 480 px high, so a cart of one line still opens a
    // sheet of useful size. Without a navigator the whole window's height is the measure.
    panel->setMinimumHeight(int((nav ? nav->routeRect().height() : window()->height()) * 0.6));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.heightFactor = 0.75;
    platform::ui::showBottomSheet(this, panel, options);
}

void PosScreen::openQuickAdd(const QString &name) {
    // The callback is handed to the sheet's constructor, before there is a sheet to point to. The
    // shared holder is filled just after, and the callback reads it at the time of the press; by
    // then it gives the sheet, or null if the sheet has gone.
    auto target = std::make_shared<QPointer<QWidget>>();
    // One holder for each opened sheet: presses in the same sheet share it, while opening the
    // sheet again starts with a new one.
    auto kept = std::make_shared<rows::KeptSaveId>();
    auto *sheet = new QuickAddProductSheet(
        name, [target, kept](QuickProduct p) { return createProduct(*target, std::move(p), kept); });
    *target = sheet;
    platform::ui::showBottomSheet(this, sheet, {.scrollControlled = true});
}

void PosScreen::openAddItems() { PosAddItemsSheet::open(this); }

} // namespace app::pos

#include "moc_PosScreen.cpp"
