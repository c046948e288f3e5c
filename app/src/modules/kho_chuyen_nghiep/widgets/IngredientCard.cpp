/*
 * Shows one stock item as a read-only card. The constructor derives status, colours and texts from
 * the item once and nothing updates them afterwards, so a changed stock needs a new card. The
 * getters read back what the card displays.
 */
#include "modules/kho_chuyen_nghiep/widgets/IngredientCard.h"

#include "core/theme/AppIcons.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/rules/RecipeLists.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app::khopro {

// The item is copied, so the card does not depend on the caller's list staying alive.
IngredientCard::IngredientCard(const StockItem &item, QWidget *parent) : QFrame(parent), m_item(item) {
    setObjectName(QStringLiteral("ingredientCard"));
    const IngredientStatus status = ingredientStatus(item.stockQty, item.minStock);
    const QRgb statusRgb = statusColor(status);
    // The namespace is written out because the class has a getter of the same name, which would
    // hide the free function here. The same holds for stockText() and statusText() below.
    m_marked = khopro::borderMarked(item.stockQty, item.minStock);
    const QColor border = m_marked ? AppColors::translucent(statusRgb, 110) : AppColors::color(palette::cardLine);
    // Limited by the id selector to the card, so the icon and labels inside get no border of their
    // own.
    setStyleSheet(QStringLiteral("#ingredientCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(AppColors::css(AppColors::white), AppColors::css(border)));
    // The one type told apart. An item of any other type is shown with the ingredient icon, colour
    // and badge.
    const bool semi = item.productType == QLatin1String("semi_finished");
    const QRgb kind = semi ? palette::blue : palette::purple;

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                            .arg(AppColors::css(AppColors::translucent(kind, 28))));
    icon->setPixmap(AppIcons::pixmap(semi ? QStringLiteral("blender") : QStringLiteral("egg"), AppColors::color(kind),
                                     22, devicePixelRatioF()));
    row->addWidget(icon);

    auto *col = new QVBoxLayout;
    col->setSpacing(4);
    col->addWidget(nameLabel(item.name, 15, 700, palette::text, this, QStringLiteral("ingredientName")));
    auto *meta = new QHBoxLayout;
    meta->setSpacing(8);
    meta->addWidget(chip(semi ? QStringLiteral("Bán thành phẩm") : QStringLiteral("Nguyên liệu"), kind, this,
                         QStringLiteral("ingredientKind")));
    m_stock = textLabel(khopro::stockText(item.stockQty, item.unit), 12, 500, palette::subtle, this,
                        QStringLiteral("ingredientStock"));
    meta->addWidget(m_stock);
    meta->addStretch(1);
    col->addLayout(meta);
    row->addLayout(col, 1);
    // Uses the same status colour as a marked border, so chip and border cannot disagree.
    m_status = chip(khopro::statusText(status), statusRgb, this, QStringLiteral("ingredientStatus"));
    row->addWidget(m_status);
}

QString IngredientCard::statusText() const { return m_status->text(); }
QString IngredientCard::stockText() const { return m_stock->text(); }

} // namespace app::khopro

#include "moc_IngredientCard.cpp"
