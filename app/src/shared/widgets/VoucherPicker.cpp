/*
 * Shows a bottom sheet that loads vouchers and lets the user apply one. open() builds the picker,
 * whose constructor puts up a busy ring and starts loadInto(); when the loader's coroutine ends,
 * showCoupons() replaces the ring with a row for each usable voucher, or with a short notice. A
 * click on a row's button hands that coupon to m_apply and closes the sheet. Discounts are only
 * described here, not computed.
 */
#include "shared/widgets/VoucherPicker.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppTheme.h"
#include "core/utils/MoneyText.h"
#include "platform/ui/BottomSheet.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ClearLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace app {

namespace {

// The coroutine can outlive the constructor that starts it, so it takes its arguments by value:
// they stay in its frame, with whatever `load` captured, until the wait is over. The picker may be
// gone by then; the QPointer is null in that case and the result is dropped.
QCoro::Task<> loadInto(QPointer<VoucherPicker> picker, VoucherPicker::Loader load) {
    QCoro::Task<QList<CouponModel>> pending = load();
    const QList<CouponModel> coupons = co_await pending;
    if (picker) picker->showCoupons(coupons);
}

// Cuts the fraction instead of rounding: 12999.9 is formatted as 12999.
QString money(double amount) { return fmtVnd(std::trunc(amount)); }

} // namespace

VoucherPicker::VoucherPicker(Loader load, double itemsTotal, Apply apply, QWidget *parent)
    : QFrame(parent), m_itemsTotal(itemsTotal), m_apply(std::move(apply)) {
    setObjectName(QStringLiteral("voucherPicker"));
    m_col = new QVBoxLayout(this);
    m_col->setContentsMargins(20, 8, 20, 20);
    m_col->setSpacing(10);
    m_col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    auto *ring = new BusyRing(AppColors::color(AppColors::pos::accent), 28, this);
    m_col->addWidget(ring, 0, Qt::AlignHCenter);
    setMinimumHeight(160);
    // Comes last because a QCoro task starts running at once: a loader that finishes without
    // suspending gets to showCoupons() inside this call, which needs m_col and replaces the ring.
    loadInto(QPointer<VoucherPicker>(this), std::move(load));
}

void VoucherPicker::open(QWidget *context, Loader load, double itemsTotal, Apply apply) {
    platform::ui::showBottomSheet(context, new VoucherPicker(std::move(load), itemsTotal, std::move(apply)),
                                  {.scrollControlled = true});
}

QList<CouponModel> VoucherPicker::usable(const QList<CouponModel> &coupons, const QDateTime &now) {
    QList<CouponModel> out;
    // A coupon without a valid start date counts as started, and one whose start equals `now` is
    // already usable.
    for (const CouponModel &c : coupons)
        if (c.isLive(now) && (!c.startDate.isValid() || c.startDate <= now)) out << c;
    return out;
}

void VoucherPicker::showCoupons(const QList<CouponModel> &coupons) {
    m_loading = false;
    clearLayout(m_col);
    m_col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    const QList<CouponModel> list = usable(coupons, QDateTime::currentDateTimeUtc());
    // An empty answer and one holding only unusable vouchers end in the same notice.
    if (list.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Không có voucher khả dụng lúc này"), this);
        none->setObjectName(QStringLiteral("noVoucher"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(
            QStringLiteral("color: %1; font-size: 14px; padding: 24px;").arg(AppColors::css(AppColors::mutedGrey)));
        m_col->addWidget(none);
        return;
    }
    auto *title = new QLabel(QStringLiteral("Chọn Voucher giảm giá"), this);
    title->setStyleSheet(
        QStringLiteral("color: %1; font-size: 18px; font-weight: 800;").arg(AppColors::css(AppColors::deepNavy)));
    m_col->addWidget(title);
    for (const CouponModel &c : list) {
        auto *row = new QFrame(this);
        row->setObjectName(QStringLiteral("voucherRow"));
        row->setAccessibleName(c.code);
        // The #voucherRow selector keeps the border off the labels inside, which a bare
        // declaration would reach too.
        row->setStyleSheet(QStringLiteral("#voucherRow { border: 1px solid %1; border-radius: 12px; }")
                               .arg(AppColors::css(AppColors::line)));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 12, 10);
        auto *texts = new QVBoxLayout;
        auto *code = new QLabel(c.code, row);
        code->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: 800;")
                                .arg(AppColors::css(AppColors::pos::accent)));
        texts->addWidget(code);
        // A subtotal equal to the minimum is enough: 200000 against 200000 enables the button.
        const bool reached = m_itemsTotal >= c.minOrderAmount;
        // A percentage loses its fraction in the text, so 12.5 reads "Giảm 12%", while the coupon
        // given to m_apply keeps its full value. For the other kind c.value is an amount of money.
        const QString what =
            c.isPercent() ? QStringLiteral("Giảm ") + QString::number(static_cast<long long>(std::trunc(c.value))) +
                                QStringLiteral("% (Đơn tối thiểu ") + money(c.minOrderAmount) + QStringLiteral(")")
                          : QStringLiteral("Giảm ") + money(c.value) + QStringLiteral(" (Đơn tối thiểu ") +
                                money(c.minOrderAmount) + QStringLiteral(")");
        auto *detail = new QLabel(what, row);
        detail->setObjectName(QStringLiteral("voucherDetail"));
        detail->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;")
                                  .arg(AppColors::css(reached ? AppColors::mutedGrey : AppColors::red)));
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        auto *apply = new QPushButton(QStringLiteral("Áp dụng"), row);
        apply->setObjectName(QStringLiteral("applyVoucher"));
        apply->setEnabled(reached);
        // Captures the coupon by value, since `list` is gone when the click comes. m_apply is a
        // member of this picker, so it runs before the sheet that shows the picker is closed.
        connect(apply, &QPushButton::clicked, this, [this, c] {
            if (m_apply) m_apply(c);
            platform::ui::closeSheet(this);
        });
        line->addWidget(apply);
        m_col->addWidget(row);
    }
}

} // namespace app

#include "moc_VoucherPicker.cpp"
