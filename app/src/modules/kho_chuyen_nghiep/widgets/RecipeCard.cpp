/*
 * Builds a recipe's card from the top down: the heading with its menu, a line with the ingredient
 * count and the cost, the selling figures, and a strip for a recipe linked to a POS product. Two
 * separate conditions steer it: the price decides on the figures and the food-cost bar, the link
 * decides on the badge and the strip, so either pair can show without the other. Taps and menu
 * choices go out through the stored actions.
 */
#include "modules/kho_chuyen_nghiep/widgets/RecipeCard.h"

#include "core/theme/AppIcons.h"
#include "core/theme/KhoTheme.h"
#include "core/theme/ShadowStyle.h"
#include "core/utils/CompactMoney.h"
#include "core/utils/DecimalText.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/rules/MarginRules.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"
#include "platform/ui/Tap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::khopro {

namespace {

// The alignment goes to both labels so that caption and value line up on the same edge. `name`
// goes to the value label, so a lookup by object name finds the figure and not its caption.
QWidget *figure(const QString &label, const QString &value, QRgb color, QWidget *parent, const QString &name,
                Qt::Alignment align = Qt::AlignLeft) {
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    QLabel *l = textLabel(label, 11, 500, palette::grey, box);
    QLabel *v = textLabel(value, 14, 800, color, box, name);
    l->setAlignment(align);
    v->setAlignment(align);
    col->addWidget(l);
    col->addWidget(v);
    return box;
}

} // namespace

RecipeCard::RecipeCard(const RecipeModel &recipe, double sellPrice, RecipeCardActions actions, QWidget *parent)
    : QFrame(parent), m_recipe(recipe), m_sellPrice(sellPrice), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("recipeCard"));
    setCursor(Qt::PointingHandCursor);
    platform::ui::Tap::on(this, [this] {
        // The action is copied to a local before the call, so the function being run stays alive
        // even if it leads to the card's deletion. An empty action makes the tap do nothing.
        if (const auto open = m_actions.open) open();
    });
    setStyleSheet(QStringLiteral("#recipeCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(AppColors::css(AppColors::white), AppColors::css(palette::cardLine)));
    ShadowStyle::apply(this, KhoTheme::cardShadow());
    const double c = recipe.costPerServing();
    const double p = sellPrice;
    // An id that is present but empty counts as not linked, the same as a missing one.
    const bool linked = recipe.posProductId && !recipe.posProductId->isEmpty();
    // The badge's text shows only on a linked recipe, but its colour also paints the food-cost
    // figure and bar, so it is worked out in either case.
    const MarginBadge badge = cardBadge(c, p);

    auto *outer = new QVBoxLayout(this);
    // No margins here, so that the linked strip can reach the card's edges; `body` carries the
    // inner margins instead.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *body = new QWidget(this);
    auto *col = new QVBoxLayout(body);
    // The right margin of 8 against 14 on the left puts the menu button nearer the edge. The info
    // row adds 6 after the cost, and 8 + 6 = 14 evens the two sides out there.
    col->setContentsMargins(14, 12, 8, 12);
    col->setSpacing(10);
    outer->addWidget(body);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *icon = new QLabel(body);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(AppColors::css(palette::purpleTint)));
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("menu_book"), AppColors::color(palette::purple), 22,
                                     devicePixelRatioF()));
    head->addWidget(icon);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel *name = nameLabel(recipe.name, 15, 800, palette::text, body, QStringLiteral("recipeName"));
    name->setWordWrap(true);
    names->addWidget(name);
    if (recipe.category && !recipe.category->isEmpty())
        names->addWidget(textLabel(*recipe.category, 12, 500, palette::subtle, body, QStringLiteral("recipeCategory")));
    head->addLayout(names, 1);
    if (linked) head->addWidget(chip(badge.text, badge.color, body, QStringLiteral("recipeBadge")), 0, Qt::AlignTop);
    m_menu = new QPushButton(body);
    m_menu->setObjectName(QStringLiteral("recipeMenu"));
    m_menu->setToolTip(QStringLiteral("Tuỳ chọn"));
    m_menu->setIcon(AppIcons::icon(QStringLiteral("more_vert"), AppColors::color(palette::grey)));
    m_menu->setFlat(true);
    m_menu->setFixedWidth(32);
    m_menu->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 32px; }"));
    connect(m_menu, &QPushButton::clicked, this, [this] {
        // The entries take their copies of the edit and remove actions at the time of the click.
        // Colour 0 is what MenuEntry has by default, so only the delete row sets one of its own.
        MoreMenu::popup(m_menu, {{QStringLiteral("menuEdit"), QStringLiteral("Chỉnh sửa"), 0, m_actions.edit},
                                 {QStringLiteral("menuDelete"), QStringLiteral("Xoá"), palette::red, m_actions.remove}});
    });
    head->addWidget(m_menu, 0, Qt::AlignTop);
    col->addLayout(head);

    auto *info = new QHBoxLayout;
    info->addWidget(textLabel(QString::number(recipe.ingredients.size()) + QStringLiteral(" nguyên liệu  ·  ") +
                                  roundedDecimalText(recipe.servingSize, 0) + QLatin1Char(' ') + recipe.servingUnit,
                              12, 500, palette::subtle, body, QStringLiteral("recipeLines")),
                    1);
    info->addWidget(figure(QStringLiteral("Giá vốn"), _fmt(c), palette::purple, body, QStringLiteral("recipeCost"),
                           Qt::AlignRight));
    info->addSpacing(6);
    col->addLayout(info);

    // A price of 0 or less leaves out the three figures and the bar, so the cost above is the only
    // amount shown. With p = 50,000 and c = 20,000 the profit is 30,000 in green; a profit of
    // exactly 0 turns red.
    if (p > 0) {
        const double profit = p - c;
        auto *figures = new QHBoxLayout;
        figures->addWidget(figure(QStringLiteral("Giá bán"), _fmt(p), palette::navy, body, QStringLiteral("recipePrice")), 1);
        figures->addWidget(figure(QStringLiteral("Lãi gộp"), _fmt(profit), profit > 0 ? palette::green : palette::red,
                                  body, QStringLiteral("recipeProfit")),
                           1);
        figures->addWidget(figure(QStringLiteral("Food cost"), cardFoodCostText(c, p), badge.color, body,
                                  QStringLiteral("recipeFoodCost")),
                           1);
        col->addLayout(figures);
        auto *bar = new ShareBar(cardFoodCostShare(c, p), badge.color, palette::greenTint, 6, body);
        bar->setObjectName(QStringLiteral("recipeFoodCostBar"));
        col->addWidget(bar);
    }
    if (linked) {
        auto *strip = new QFrame(this);
        strip->setObjectName(QStringLiteral("recipeLinkedStrip"));
        // The 16 px bottom corners repeat the card's own radius; square ones would stick out past
        // its rounded outline.
        strip->setStyleSheet(QStringLiteral("#recipeLinkedStrip { background: %1; border-bottom-left-radius: 16px;"
                                            " border-bottom-right-radius: 16px; }")
                                 .arg(AppColors::css(palette::greenTint)));
        auto *sr = new QHBoxLayout(strip);
        sr->setContentsMargins(14, 6, 14, 6);
        auto *link = new QLabel(strip);
        link->setPixmap(AppIcons::pixmap(QStringLiteral("link"), AppColors::color(palette::green), 14, devicePixelRatioF()));
        sr->addWidget(link);
        sr->addWidget(textLabel(QStringLiteral("Đã gắn menu POS — Tự trừ kho khi bán"), 12, 600, palette::green, strip), 1);
        outer->addWidget(strip);
    }
}

} // namespace app::khopro

#include "moc_RecipeCard.cpp"
