/*
 * Makes ready-styled widgets for the purchasing pages: a heading row and three kinds of photo
 * button. These are free functions without shared state; each returns a new widget owned by the
 * given parent. They connect no signals and set no position, so the caller does both, for instance
 * by laying the small buttons over a photo.
 */
#include "modules/kho/widgets/PurchaseWidgets.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "platform/ui/WrittenText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace app {

// The title has stretch 1 and takes the remaining width, which keeps the sign at the left edge.
QWidget *purchaseSectionHeader(const QString &icon, const QString &title, QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(8);
    auto *sign = new QLabel(box);
    sign->setPixmap(AppIcons::pixmap(icon, AppColors::color(AppColors::kho::accent), 18));
    row->addWidget(sign);
    row->addWidget(cashbook::styledLabel(title, 15, QFont::Bold, AppColors::css(AppColors::deepNavy), box), 1);
    return box;
}

QToolButton *photoSourceButton(const QString &icon, const QString &label, QColor color, int height, QWidget *parent) {
    auto *b = new QToolButton(parent);
    platform::ui::setWritten(b, label);
    b->setIcon(AppIcons::icon(icon, color, 26));
    b->setIconSize(QSize(26, 26));
    // From 64 upwards there is room for the label under the 26 pixel icon; a lower button, say 48,
    // puts it beside the icon.
    b->setToolButtonStyle(height >= 64 ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    b->setCursor(Qt::PointingHandCursor);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setFixedHeight(height);
    // One colour gives all three parts: a faint fill, a stronger dashed border and the full colour
    // for the text.
    b->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1.5px dashed %2; border-radius: 14px;"
                                    " color: %3; font-weight: 700; font-size: 13px; }")
                         .arg(AppColors::css(color.rgb(), 0.06), AppColors::css(color.rgb(), 0.45), color.name()));
    return b;
}

// Without a text of its own, the button tells its purpose by the tooltip. The radius of 14 is half
// of the fixed 28, which makes it a circle; a new size needs a new radius.
QPushButton *photoRemoveButton(QWidget *parent) {
    auto *b = new QPushButton(parent);
    b->setObjectName(QStringLiteral("removePhoto"));
    b->setToolTip(QStringLiteral("Xoá ảnh"));
    b->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white, 16));
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(28, 28);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 14px; min-height: 28px;"
                                    " max-height: 28px; padding: 0; }")
                         .arg(AppColors::css(AppColors::kho::removeRed)));
    return b;
}

QPushButton *photoChangePill(QWidget *parent) {
    auto *b = new QPushButton(QStringLiteral("Đổi ảnh"), parent);
    b->setObjectName(QStringLiteral("changePhoto"));
    b->setIcon(AppIcons::icon(QStringLiteral("edit"), Qt::white, 14));
    b->setCursor(Qt::PointingHandCursor);
    // The minimum height of 20 plus 4 of padding above and below gives 28, so the radius of 14
    // rounds the ends fully.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 14px;"
                                    " padding: 4px 12px; font-size: 12px; font-weight: 700; min-height: 20px; }")
                         .arg(AppColors::css(AppColors::kho::photoPill, 0.75)));
    return b;
}

} // namespace app
