/*
 * Shows one recipe: a header with its cost, the ingredient table, a note when it is linked to a
 * POS product and a profit card when there is a sell price. The constructor builds it all once
 * from the copy in m_recipe, and later changes to the recipe elsewhere do not reach it. One value
 * comes late: buildHeader() leaves "..." in m_servings, and readServings(), started last, awaits
 * the repository and writes the possible servings or an error into that label.
 */
#include "modules/kho_chuyen_nghiep/screens/RecipeDetailScreen.h"

#include "core/theme/AppIcons.h"
#include "core/theme/KhoTheme.h"
#include "core/theme/ShadowStyle.h"
#include "core/utils/CompactMoney.h"
#include "core/utils/DecimalText.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/providers/KhoProProviders.h"
#include "modules/kho_chuyen_nghiep/rules/MarginRules.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"
#include "modules/kho_chuyen_nghiep/widgets/ProfitCard.h"
#include "platform/errors/AppError.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

using namespace khopro;
using platform::state::ProviderContainer;

namespace {

// Stacks a caption over a value label made by the caller, who can so keep a pointer to it and
// change the value later, as is done with m_servings. Adding the label to the layout makes the
// tile its parent.
QFrame *tile(const QString &label, QLabel *value, QWidget *parent) {
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("detailTile"));
    box->setStyleSheet(QStringLiteral("#detailTile { background: %1; border-radius: 12px; }")
                           .arg(AppColors::css(AppColors::white, 0.1)));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(4);
    col->addWidget(textLabel(label, 11, 500, AppColors::white, box));
    col->addWidget(value);
    return box;
}

// A new style sheet replaces the old one entirely, so size and weight are repeated here to match
// the 18 px, 800 weight label that buildHeader() made; only the colour is meant to differ.
void setServings(QLabel *label, const QString &text, QRgb color) {
    label->setText(text);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 800; background: transparent;")
                             .arg(AppColors::css(color)));
}

} // namespace

// The recipe is moved into m_recipe, so the body must read the member and not the parameter, which
// is left moved from.
RecipeDetailScreen::RecipeDetailScreen(RecipeModel recipe, double sellPrice, QWidget *parent)
    : QWidget(parent), m_recipe(std::move(recipe)), m_price(sellPrice) {
    setObjectName(QStringLiteral("recipeDetailScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#recipeDetailScreen { background: %1; }").arg(AppColors::css(palette::page)));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new KhoProAppBar(m_recipe.name, this));
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport and there is no horizontal scroll bar, so long
    // texts inside have to wrap to stay readable.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("detailContent"));
    content->setStyleSheet(QStringLiteral("#detailContent { background: %1; }").arg(AppColors::css(palette::page)));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(10);
    col->addWidget(buildHeader(content));
    col->addWidget(sectionTitle(QStringLiteral("egg"), QStringLiteral("Định lượng nguyên liệu"), content));
    col->addWidget(buildTable(content));
    // An absent id and an empty one both count as not linked, and the note is left out.
    if (m_recipe.posProductId && !m_recipe.posProductId->isEmpty()) {
        auto *note = new QFrame(content);
        note->setObjectName(QStringLiteral("detailLinked"));
        note->setStyleSheet(QStringLiteral("#detailLinked { background: %1; border-radius: 12px; }")
                                .arg(AppColors::css(palette::greenTint)));
        auto *nr = new QHBoxLayout(note);
        nr->setContentsMargins(12, 10, 12, 10);
        auto *link = new QLabel(note);
        link->setPixmap(AppIcons::pixmap(QStringLiteral("link"), AppColors::color(palette::green), 16, devicePixelRatioF()));
        nr->addWidget(link);
        QLabel *text = textLabel(QStringLiteral("Khi POS bán món này → tự động trừ nguyên liệu theo định lượng"), 12, 600,
                                 palette::green, note, QStringLiteral("detailLinkedText"));
        text->setWordWrap(true);
        nr->addWidget(text, 1);
        col->addWidget(note);
    }
    // A price of 0 or less means there is no margin to work out, so both the title and the card
    // are left out.
    if (m_price > 0) {
        col->addWidget(sectionTitle(QStringLiteral("bar_chart"), QStringLiteral("Phân tích lợi nhuận"), content,
                                    QStringLiteral("detailProfitTitle")));
        col->addWidget(new ProfitCard(m_recipe.costPerServing(), m_price, content));
    }
    // Leaves 80 px free below the last card; the stretch takes up the rest in a high window, so
    // the cards keep their height and stay at the top.
    col->addSpacing(80);
    col->addStretch(1);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);
    // Must come after buildHeader(), which creates the label it fills. The constructor does not
    // wait for the answer: the page is ready at once and the coroutine finishes on its own.
    readServings(this);
}

// Besides returning the card it sets m_servings, the one label that is written again later.
QWidget *RecipeDetailScreen::buildHeader(QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("detailHeader"));
    card->setStyleSheet(
        QStringLiteral("#detailHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                       " border-radius: 18px; }")
            .arg(AppColors::css(palette::navy), AppColors::css(palette::navyLight)));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(8);
    auto *top = new QHBoxLayout;
    QLabel *name = textLabel(m_recipe.name, 18, 800, AppColors::white, card, QStringLiteral("detailName"));
    name->setWordWrap(true);
    top->addWidget(name, 1);
    // Without a category, or with an empty one, the chip reads "Món ăn", so the header has a chip
    // in either case.
    const QString category = m_recipe.category && !m_recipe.category->isEmpty() ? *m_recipe.category
                                                                                 : QStringLiteral("Món ăn");
    top->addWidget(chip(category, AppColors::white, card, QStringLiteral("detailCategory")), 0, Qt::AlignTop);
    col->addLayout(top);
    if (m_recipe.description && !m_recipe.description->isEmpty()) {
        QLabel *d = textLabel(*m_recipe.description, 13, 400, AppColors::white, card, QStringLiteral("detailDescription"));
        d->setWordWrap(true);
        col->addWidget(d);
    }
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    QLabel *cost = textLabel(_fmt(m_recipe.costPerServing()), 18, 800, AppColors::white, card, QStringLiteral("detailCost"));
    tiles->addWidget(tile(QStringLiteral("Giá vốn/phần"), cost, card), 1);
    // A placeholder until readServings() answers. It wraps because an error text, much longer than
    // a number, may take its place.
    m_servings = textLabel(QStringLiteral("..."), 18, 800, AppColors::white, card, QStringLiteral("detailServings"));
    m_servings->setWordWrap(true);
    tiles->addWidget(tile(QStringLiteral("Tồn kho đủ nấu"), m_servings, card), 1);
    col->addLayout(tiles);
    return card;
}

// Builds the table as separate rows in one column, without a grid. The columns line up because
// every row uses the same stretch factors, 3, 2 and 2: of 350 px, spacing aside, about 150, 100
// and 100.
QWidget *RecipeDetailScreen::buildTable(QWidget *parent) {
    QVBoxLayout *col = nullptr;
    QFrame *card = whiteCard(parent, &col, QStringLiteral("detailTable"));
    col->setSpacing(0);
    const auto row = [card](const QString &a, const QString &b, const QString &c, int weight, QRgb cColor,
                            const QString &name) {
        auto *w = new QWidget(card);
        if (!name.isEmpty()) w->setObjectName(name);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 8, 0, 8);
        QLabel *la = textLabel(a, 13, weight, palette::text, w);
        la->setWordWrap(true);
        QLabel *lb = textLabel(b, 13, weight, palette::subtle, w);
        lb->setAlignment(Qt::AlignCenter);
        // Ingredient rows pass weight 400 and get a bolder 600 for the cost; the heading passes
        // 700 and keeps it in all three columns.
        QLabel *lc = textLabel(c, 13, weight == 400 ? 600 : weight, cColor, w);
        lc->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        h->addWidget(la, 3);
        h->addWidget(lb, 2);
        h->addWidget(lc, 2);
        return w;
    };
    const auto hairline = [card] {
        auto *r = new QFrame(card);
        r->setFixedHeight(1);
        r->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(palette::cardLine)));
        return r;
    };
    col->addWidget(row(QStringLiteral("Nguyên liệu"), QStringLiteral("Số lượng"), QStringLiteral("Chi phí"), 700,
                       palette::subtle, QString()));
    col->addWidget(hairline());
    for (int i = 0; i < m_recipe.ingredients.size(); ++i) {
        const RecipeIngredientModel &line = m_recipe.ingredients[i];
        // A line whose ingredient name is missing or empty is still listed, with a dash for the
        // name, so its quantity and cost are not lost from view.
        const QString name = line.ingredientName && !line.ingredientName->isEmpty() ? *line.ingredientName
                                                                                   : QStringLiteral("—");
        const double cost = line.lineCost();
        // A cost of 0 or less is shown as a dash instead of an amount. The index in the object
        // name is the line's position in the recipe, from detailLine0 on.
        col->addWidget(row(name, detailQuantityText(line.quantity) + QLatin1Char(' ') + line.unit,
                           cost > 0 ? _fmt(cost) : QStringLiteral("—"), 400, palette::text,
                           QStringLiteral("detailLine%1").arg(i)));
        // Lines go between ingredients, not after the last: three ingredients get two, besides the
        // one under the heading. With no ingredients the heading is followed directly by the
        // total.
        if (i + 1 < m_recipe.ingredients.size()) col->addWidget(hairline());
    }
    // The total is the recipe's own costPerServing(), the same figure as in the header tile; it is
    // not added up from the rows above. The serving size in the label is rounded to whole numbers.
    auto *foot = new QFrame(card);
    foot->setObjectName(QStringLiteral("detailTotal"));
    foot->setStyleSheet(QStringLiteral("#detailTotal { background: %1; border-radius: 10px; }")
                            .arg(AppColors::css(palette::purpleTint)));
    auto *fr = new QHBoxLayout(foot);
    fr->setContentsMargins(10, 8, 10, 8);
    fr->addWidget(textLabel(QStringLiteral("Tổng giá vốn / ") + roundedDecimalText(m_recipe.servingSize, 0) +
                                QLatin1Char(' ') + m_recipe.servingUnit,
                            13, 700, palette::text, foot, QStringLiteral("detailTotalLabel")),
                  1);
    fr->addWidget(textLabel(_fmt(m_recipe.costPerServing()), 15, 800, palette::purple, foot,
                            QStringLiteral("detailTotalValue")));
    col->addSpacing(6);
    col->addWidget(foot);
    return card;
}

QCoro::Task<> RecipeDetailScreen::readServings(QPointer<RecipeDetailScreen> self) {
    // A copy in the coroutine's frame, so the recipe stays valid through the await even if the
    // screen is destroyed before the answer comes.
    const RecipeModel recipe = self->m_recipe;
    try {
        const std::shared_ptr<KhoProRepository> repo = ProviderContainer::instance().read(khoProRepositoryProvider);
        const double servings = co_await repo->getMaxServings(recipe);
        // The screen was closed while waiting, and the label went with it; the answer is dropped.
        if (!self) co_return;
        const MarginBadge badge = servingsBadge(servings, recipe.servingUnit);
        setServings(self->m_servings, badge.text, badge.color);
    } catch (const std::exception &e) {
        // The failure is written in red into the tile itself, in place of "...", so the tile does
        // not look as if it were still loading. The rest of the page needs no answer and stays as
        // it is.
        if (self) setServings(self->m_servings, QStringLiteral("Lỗi: ") + platform::errorText(e), palette::red);
    }
}

} // namespace app

#include "moc_RecipeDetailScreen.cpp"
