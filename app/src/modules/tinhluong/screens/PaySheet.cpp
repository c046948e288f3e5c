/*
 * Offers three ways to pay a member and hands the chosen one back to the caller as a short method
 * code. choose() shows the sheet and waits; a button closes it with its code, which travels
 * through the sheet's std::any result and comes back as an optional string. The sheet itself
 * records no payment.
 */
#include "modules/tinhluong/screens/PaySheet.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/tinhluong/widgets/PayrollWidgets.h"
#include "platform/ui/BottomSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::tinhluong {

PaySheet::PaySheet(const QString &staffName, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("paySheet"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(20, 0, 20, 24);
    root->setSpacing(10);
    root->addWidget(platform::ui::makeDragHandle(this));
    root->addWidget(payrollHeading(QStringLiteral("Trả lương"), 18, this));
    auto *name = payrollMuted(staffName, 14, this);
    name->setObjectName(QStringLiteral("payStaffName"));
    root->addWidget(name);
    // The method is both the answer given to the caller and part of the button's object name, so
    // "cash" yields "pay_cash"; the other three are for display.
    struct Choice {
        QString method, title, subtitle, icon;
    };
    const QList<Choice> choices = {
        {QStringLiteral("cash"), QStringLiteral("Tiền mặt"), QStringLiteral("Thanh toán trực tiếp"),
         QStringLiteral("payments")},
        {QStringLiteral("transfer"), QStringLiteral("Chuyển khoản"), QStringLiteral("Internet banking / ATM"),
         QStringLiteral("storefront")},
        {QStringLiteral("momo"), QStringLiteral("MoMo"), QStringLiteral("Ví điện tử MoMo"), QStringLiteral("wallet")},
    };
    for (const Choice &c : choices) {
        auto *b = new QPushButton(this);
        b->setObjectName(QStringLiteral("pay_") + c.method);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 12px;"
                                        " min-height: 60px; text-align: left; }")
                             .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::line)));
        auto *row = new QHBoxLayout(b);
        row->setContentsMargins(14, 8, 14, 8);
        auto *icon = new QLabel(b);
        icon->setPixmap(AppIcons::pixmap(c.icon, AppColors::color(AppColors::deepNavy), 26));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(payrollHeading(c.title, 15, b));
        texts->addWidget(payrollMuted(c.subtitle, 12, b));
        row->addLayout(texts, 1);
        // A copy, because the click comes long after the loop and the local list of choices have
        // ended.
        const QString method = c.method;
        connect(b, &QPushButton::clicked, this, [this, method] { platform::ui::closeSheet(this, method); });
        root->addWidget(b);
    }
}

// The name is taken by value, since a coroutine may resume after the caller's own string is gone.
QCoro::Task<std::optional<QString>> PaySheet::choose(QWidget *context, QString staffName) {
    auto *sheet = new PaySheet(staffName);
    // As tall as its three choices, up to the window.
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    // Suspends until the sheet closes. A dismissed sheet carries no method, so the conversion
    // below answers with an empty optional and the caller must check it before paying.
    const std::any result = co_await platform::ui::showBottomSheet(context, sheet, options);
    co_return platform::ui::resultAs<QString>(result);
}

} // namespace app::tinhluong

#include "moc_PaySheet.cpp"
