/*
 * Shows either a lock or the store's vouchers, as two pages of one stack. Two provider watches
 * drive the screen: the session decides the page, and the coupon list goes through showList into
 * m_loading, m_error and m_coupons, from which the rows are built anew. A row's switch or delete
 * button calls back into the screen, which hands the write to the repository. After a successful
 * write the provider is invalidated, so the new list arrives by the same watch instead of being
 * patched in place. The coroutines hold the screen through a QPointer, because it can be destroyed
 * while they wait.
 */
#include "modules/pos/screens/DiscountManagementScreen.h"

#include "core/providers/SessionProvider.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/ShadowStyle.h"
#include "modules/pos/PosText.h"
#include "modules/pos/providers/PosProviders.h"
#include "modules/pos/screens/CouponFormSheet.h"
#include "modules/pos/widgets/PosControls.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/FloatingActionDock.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/Restyle.h"
#include "shared/widgets/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace app::pos {

using platform::state::ProviderContainer;
namespace P = AppColors::pos;

namespace {

// The values are page indexes of m_faces, so the constructor has to add the lock page first and
// the body second; swapped, a manager would see the lock.
enum AccessFace { kLock = 0, kBody = 1 };

// A write of the list (switch, delete): on success the list reloads; a failure shows "Lỗi: …".
QCoro::Task<> write(QPointer<DiscountManagementScreen> screen, QCoro::Task<> task) {
    try {
        // A failure inside the awaited task is rethrown here, so the lines after the try block run
        // only once the write has succeeded.
        co_await task;
    } catch (...) {
        // The QPointer is null if the screen was destroyed during the wait; the failure is then
        // dropped, as there is no widget left to show it on.
        if (screen)
            platform::ui::Snack::error(screen, QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception()));
        // Leaves without a reload: nothing was stored, and the rows still show the values last
        // read.
        co_return;
    }
    if (screen) screen->_loadCoupons();
}

// Both parameters are taken by value: the coroutine outlives the click that started it, and a
// reference to the card's coupon could dangle by the time the dialog is answered.
QCoro::Task<> askDelete(QPointer<DiscountManagementScreen> screen, CouponModel coupon) {
    platform::ui::ConfirmOptions options;
    options.destructive = true;
    options.cancelLabel = QStringLiteral("Hủy");
    const QString message =
        QStringLiteral("Bạn có chắc chắn muốn xóa mã \"") + coupon.code + QStringLiteral("\" không?");
    const bool yes = co_await platform::ui::confirm(screen, QStringLiteral("Xóa mã giảm giá"), message,
                                                    QStringLiteral("Xóa"), options);
    // The screen is tested again after the dialog, since it may have gone while the question was
    // open. A "no" ends here, before the repository is touched.
    if (!yes || !screen) co_return;
    // The shared pointer stays in the coroutine's frame until the delete has ended, which keeps
    // the repository alive for the whole wait.
    const std::shared_ptr<PosRepository> repo = ProviderContainer::instance().read(posRepositoryProvider);
    QCoro::Task<> task = repo->deleteCoupon(coupon.id);
    co_await write(screen, std::move(task));
}

// One voucher: the state strip, the details with the switch, the delete button.
QWidget *couponCard(const CouponModel &c, DiscountManagementScreen *screen, QWidget *parent) {
    // One instant, in UTC, serves both tests below, so a voucher at the edge of its period is not
    // judged at two different moments.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const bool live = c.isLive(now);
    const bool expired = c.isExpired(now);
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("couponCard"));
    card->setAccessibleName(c.code);
    card->setProperty("live", live);
    // The selector by object name keeps the background and border on the card itself; a sheet
    // without a selector would pass them on to the labels and buttons inside.
    card->setStyleSheet(
        QStringLiteral("#couponCard { background: %1; border: %2; border-radius: 14px; }")
            .arg(AppColors::css(AppColors::white),
                 live ? QStringLiteral("1px solid ") + AppColors::css(P::accent, 0.3) : QStringLiteral("none")));
    auto *row = new QHBoxLayout(card);
    // No left margin, so the coloured strip lies against the card's edge.
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(12);
    auto *strip = new QWidget(card);
    strip->setObjectName(QStringLiteral("couponStrip"));
    strip->setFixedWidth(6);
    strip->setStyleSheet(
        QStringLiteral("background: %1; border-top-left-radius: 14px; border-bottom-left-radius: 14px;")
            .arg(AppColors::css(live ? P::accent : AppColors::neutralGrey)));
    row->addWidget(strip);
    auto *col = new QVBoxLayout;
    col->setContentsMargins(0, 12, 0, 12);
    col->setSpacing(4);
    auto *top = new QHBoxLayout;
    QLabel *code = textLabel(c.code, 15, 900, AppColors::color(live ? P::accent : AppColors::deepNavy), card, true);
    code->setObjectName(QStringLiteral("couponCode"));
    code->setWordWrap(false);
    // setStyleSheet replaces the whole sheet, so the badge's rules are appended to the existing
    // one; otherwise whatever textLabel had set there would be lost.
    code->setStyleSheet(code->styleSheet() + QStringLiteral(" background: %1; border-radius: 6px; padding: 2px 8px;")
                                                 .arg(AppColors::css(live ? P::accent : AppColors::deepNavy, 0.1)));
    top->addWidget(code);
    top->addStretch(1);
    auto *toggle = new ToggleSwitch(AppColors::color(P::accent), card);
    toggle->setObjectName(QStringLiteral("couponSwitch"));
    toggle->setCheckable(true);
    toggle->setChecked(c.isActive);
    // The button has already flipped when clicked arrives, with the wanted value in "on". For an
    // active voucher, a tap gives on = false, the switch goes back to true, and false is sent to
    // be stored; the reload then builds a card that shows it. If the write fails, the switch is
    // already right. setChecked does not emit clicked, so this does not call itself. The coupon is
    // captured as a copy, independent of m_coupons.
    QObject::connect(toggle, &QAbstractButton::clicked, card, [screen, c, toggle](bool on) {
        toggle->setChecked(c.isActive); // shows the stored value until the list is read again
        screen->_toggleActive(c, on);
    });
    top->addWidget(toggle);
    col->addLayout(top);
    if (c.description && !c.description->isEmpty())
        col->addWidget(textLabel(*c.description, 13, 500, AppColors::color(AppColors::labelBrown), card, true));
    // The percentage is cut to a whole number, not rounded: 12.9 reads as 12%.
    QString discount = c.isPercent()
                           ? QStringLiteral("Giảm ") + QString::number(static_cast<long long>(std::trunc(c.value))) +
                                 QStringLiteral("%")
                           : QStringLiteral("Giảm ") + voucherMoney(c.value);
    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    auto *star = new QLabel(card);
    star->setPixmap(AppIcons::pixmap(QStringLiteral("star"), AppColors::color(AppColors::loyalty::gold), 16));
    line->addWidget(star);
    QLabel *what = textLabel(discount, 14, 700, AppColors::color(AppColors::deepNavy), card, true);
    what->setObjectName(QStringLiteral("couponDiscount"));
    what->setWordWrap(false);
    line->addWidget(what);
    // A missing cap and a cap of zero are treated alike: no cap text is added.
    if (c.maxDiscountAmount && *c.maxDiscountAmount > 0) {
        QLabel *cap = textLabel(QStringLiteral(" (Tối đa ") + voucherMoney(*c.maxDiscountAmount) + QStringLiteral(")"),
                                11, 500, AppColors::color(AppColors::mutedGrey), card, true);
        cap->setObjectName(QStringLiteral("couponCap"));
        line->addWidget(cap);
    }
    line->addStretch(1);
    col->addLayout(line);
    col->addWidget(textLabel(QStringLiteral("Đơn tối thiểu: ") + voucherMoney(c.minOrderAmount), 12, 500,
                             AppColors::color(AppColors::mutedGrey), card, true));
    // A voucher without a valid end date gets no expiry line. The date is converted to the
    // device's local time for reading, and is red once the voucher has expired.
    if (c.endDate.isValid()) {
        QLabel *end = textLabel(QStringLiteral("Hạn dùng: ") +
                                    c.endDate.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                12, 600, AppColors::color(expired ? AppColors::red : AppColors::mutedGrey), card, true);
        end->setObjectName(QStringLiteral("couponEnd"));
        col->addWidget(end);
    }
    row->addLayout(col, 1);
    auto *bin = new QPushButton(card);
    bin->setObjectName(QStringLiteral("couponDelete"));
    bin->setIcon(AppIcons::icon(QStringLiteral("delete"), AppColors::color(AppColors::red)));
    bin->setFlat(true);
    bin->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; min-height: 36px; min-width: 36px; }"));
    // The click only opens the question; the deletion itself waits for the answer in askDelete.
    QObject::connect(bin, &QPushButton::clicked, card, [screen, c] { screen->_confirmDelete(c); });
    row->addWidget(bin);
    return card;
}

} // namespace

DiscountManagementScreen::DiscountManagementScreen(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("discountManagementScreen"));
    setStyleSheet(
        QStringLiteral("#discountManagementScreen { background: %1; }").arg(AppColors::css(AppColors::cream)));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_faces = new QStackedWidget(this);
    outer->addWidget(m_faces);

    auto *lock = new QWidget(m_faces);
    auto *lcol = new QVBoxLayout(lock);
    // The stretch of 1 here and of 2 below the texts puts the message above the middle: of 300
    // spare pixels, 100 go above and 200 below.
    lcol->addStretch(1);
    auto *icon = new QLabel(lock);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("lock"), AppColors::color(AppColors::mutedGrey), 64));
    lcol->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *title = textLabel(QStringLiteral("Quyền truy cập bị từ chối"), 18, 800,
                              AppColors::color(AppColors::deepNavy), lock, true);
    title->setAlignment(Qt::AlignCenter);
    lcol->addWidget(title);
    QLabel *why = textLabel(QStringLiteral("Chỉ Chủ quán hoặc Quản lý mới có quyền thiết lập voucher."), 14, 500,
                            AppColors::color(AppColors::mutedGrey), lock, true);
    why->setAlignment(Qt::AlignCenter);
    lcol->addWidget(why);
    lcol->addStretch(2);
    m_faces->addWidget(lock);

    auto *body = new QWidget(m_faces);
    auto *bcol = new QVBoxLayout(body);
    bcol->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(body);
    // Lets the inner widget follow the viewport's width, so the cards fill the row and their texts
    // wrap to it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(clearScrollAreaStyle());
    auto *inner = new QWidget(scroll);
    // The layout is installed on the inner widget, which is why m_list->parentWidget() later gives
    // the right parent for new rows.
    m_list = new QVBoxLayout(inner);
    m_list->setContentsMargins(16, 16, 16, 16); // the floating button adds its room below
    m_list->setSpacing(10);
    scroll->setWidget(inner);
    bcol->addWidget(scroll);
    // The button belongs to the body, not to the scrolled inner widget: it stays put while the
    // list scrolls, and disappears with the body when the lock is shown.
    m_add = new QPushButton(QStringLiteral("Thêm mã mới"), body);
    m_add->setObjectName(QStringLiteral("addCoupon"));
    m_add->setIcon(AppIcons::icon(QStringLiteral("add"), Qt::white));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
                                        " padding: 12px 18px; min-height: 24px; font-size: 15px; font-weight: 700; }")
                             .arg(AppColors::css(P::accent), AppColors::css(AppColors::white)));
    ShadowStyle::applyElevation(m_add, 6);
    connect(m_add, &QPushButton::clicked, this, &DiscountManagementScreen::_showCouponForm);
    FloatingActionDock::attach(m_add, body);
    m_faces->addWidget(body);

    // The watches come last because their callbacks use m_faces, m_list and m_add, which have no
    // value until the code above has set them.
    ProviderContainer::instance().watch(this, sessionProvider,
                                        [this](const std::optional<SessionData> &s) { renderAccess(isManager(s)); });
    // The store's list as every device leaves it (a store switch reads the new store's).
    ProviderContainer::instance().watch(
        this, storeCouponsProvider,
        [this](const platform::state::AsyncValue<QList<CouponModel>> &list) { showList(list); });
}

// Read from the stack itself, so there is no separate flag that could disagree with the page on
// view.
bool DiscountManagementScreen::isLocked() const { return m_faces->currentIndex() == kLock; }

void DiscountManagementScreen::renderAccess(bool manager) { m_faces->setCurrentIndex(manager ? kBody : kLock); }

// Does not fetch anything itself: it puts up the busy ring and marks the provider stale, and the
// result comes back through showList. The invalidation is last, so that a state reported during
// that call is not overwritten by the loading state set here.
void DiscountManagementScreen::_loadCoupons() {
    m_loading = true;
    m_error.clear();
    _buildCouponsList();
    ProviderContainer::instance().invalidate(storeCouponsProvider);
}

void DiscountManagementScreen::showList(const platform::state::AsyncValue<QList<CouponModel>> &list) {
    // Loading is tested first, so a list that is being read shows the ring even if it still
    // carries a value. A state with neither value nor error counts as loading too.
    if (list.isLoading() || (!list.hasValue() && !list.hasError())) {
        m_loading = true;
    } else if (const QList<CouponModel> *coupons = list.valueOrNull()) {
        m_coupons = *coupons;
        m_loading = false;
        m_error.clear();
    } else {
        // m_coupons keeps the last list read, but _buildCouponsList tests m_error before it, so
        // the failure is what the user sees.
        m_loading = false;
        // The prefix also keeps m_error from being empty when errorText yields nothing; an empty
        // m_error means "no failure" to _buildCouponsList.
        m_error = QStringLiteral("Lỗi: ") + platform::errorText(list.error()); // never an empty list
    }
    _buildCouponsList();
}

// Rebuilds the area from the three state fields. The order of the tests is the rule: loading hides
// an error, an error hides the rows, and the empty state appears only after a successful read of
// no vouchers.
void DiscountManagementScreen::_buildCouponsList() {
    clearLayout(m_list);
    QWidget *inner = m_list->parentWidget();
    if (m_loading) {
        m_list->addStretch(1);
        m_list->addWidget(new BusyRing(AppColors::color(P::accent), 32, inner), 0, Qt::AlignHCenter);
        m_list->addStretch(1);
    } else if (!m_error.isEmpty()) {
        m_list->addStretch(1);
        QLabel *failure = textLabel(m_error, 14, 600, AppColors::color(AppColors::red), inner, true);
        failure->setObjectName(QStringLiteral("couponsError"));
        failure->setAlignment(Qt::AlignCenter);
        m_list->addWidget(failure);
        m_list->addStretch(2);
    } else if (m_coupons.isEmpty()) {
        _buildEmptyState();
    } else {
        for (const CouponModel &c : m_coupons) m_list->addWidget(couponCard(c, this, inner));
        // Takes up the spare height, so a few cards stay at the top instead of spreading over the
        // page.
        m_list->addStretch(1);
    }
    placeAdd();
}

// The inset is read from the dynamic property "fabBottomInset" on each call, so a host may set it
// after construction; it takes effect at the next rebuild or resize. Without the property, toInt()
// gives 0.
void DiscountManagementScreen::placeAdd() {
    FloatingActionDock *dock = FloatingActionDock::of(m_add);
    if (!dock) return;
    dock->setBottomInset(property("fabBottomInset").toInt()); // a host's own floating button below
    dock->update();
}

void DiscountManagementScreen::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    // Put off to the next turn of the event loop, when the resize now under way has been handled.
    // With this as context, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, &DiscountManagementScreen::placeAdd);
}

// Only appends to m_list, so the caller must have cleared it first.
void DiscountManagementScreen::_buildEmptyState() {
    QWidget *inner = m_list->parentWidget();
    m_list->addStretch(1);
    auto *circle = new QLabel(inner);
    circle->setFixedSize(96, 96);
    circle->setAlignment(Qt::AlignCenter);
    // A radius of 48 is half of the 96 pixel side, which makes the square label a circle.
    circle->setStyleSheet(QStringLiteral("background: %1; border-radius: 48px;").arg(AppColors::css(AppColors::white)));
    circle->setPixmap(AppIcons::pixmap(QStringLiteral("card_giftcard"), AppColors::color(P::accent), 48));
    m_list->addWidget(circle, 0, Qt::AlignHCenter);
    QLabel *title = textLabel(QStringLiteral("Chưa có mã giảm giá nào"), 18, 800, AppColors::color(AppColors::deepNavy),
                              inner, true);
    title->setObjectName(QStringLiteral("noCoupons"));
    title->setAlignment(Qt::AlignCenter);
    m_list->addWidget(title);
    QLabel *hint =
        textLabel(QStringLiteral("Tạo các chương trình khuyến mãi theo % hoặc số tiền cố định để thu hút khách hàng."),
                  14, 500, AppColors::color(AppColors::mutedGrey), inner, true);
    hint->setAlignment(Qt::AlignCenter);
    m_list->addWidget(hint);
    m_list->addStretch(2);
}

void DiscountManagementScreen::_showCouponForm() {
    auto *form = new CouponFormSheet;
    // The form's callback may fire when the screen no longer exists, hence the guarded pointer
    // instead of a captured this.
    QPointer<DiscountManagementScreen> self(this);
    form->onSaved = [self] {
        if (self) self->_loadCoupons();
    };
    platform::ui::showBottomSheet(this, form, {.scrollControlled = true});
}

void DiscountManagementScreen::_toggleActive(CouponModel coupon, bool value) {
    // Changes the method's own copy; m_coupons keeps the old value until the reload. The whole
    // coupon is then sent, its other fields as they were when the card was built.
    coupon.isActive = value;
    const std::shared_ptr<PosRepository> repo = ProviderContainer::instance().read(posRepositoryProvider);
    // The returned task can be dropped: a QCoro task starts at once and runs to its end without
    // being awaited, and write deals with the failure itself.
    write(QPointer<DiscountManagementScreen>(this), repo->upsertCoupon(coupon));
}

void DiscountManagementScreen::_confirmDelete(CouponModel coupon) {
    // Returns while the question is still open; as in _toggleActive, the coroutine carries on by
    // itself.
    askDelete(QPointer<DiscountManagementScreen>(this), std::move(coupon));
}

} // namespace app::pos

#include "moc_DiscountManagementScreen.cpp"
