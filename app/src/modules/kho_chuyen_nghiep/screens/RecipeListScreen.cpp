/*
 * Shows the recipes as cards in a lazy list, narrowed by a search text and a category chip, and
 * runs their open, edit, create and delete actions. A change of the text, the chip, the recipe
 * list or the price map ends in render(), which reads the providers, filters the recipes and hands
 * the list their ids with two callbacks: one builds a card, the other tells whether a card is
 * still current. The form and the deletion run as coroutines that hold the page weakly while they
 * wait. After a successful write they invalidate recipesProvider, and the watch on it leads back
 * to render().
 */
#include "modules/kho_chuyen_nghiep/screens/RecipeListScreen.h"

#include "core/theme/AppIcons.h"
#include "core/theme/KhoTheme.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/providers/KhoProProviders.h"
#include "modules/kho_chuyen_nghiep/rules/RecipeLists.h"
#include "modules/kho_chuyen_nghiep/screens/RecipeDetailScreen.h"
#include "modules/kho_chuyen_nghiep/screens/RecipeFormScreen.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"
#include "modules/kho_chuyen_nghiep/widgets/LoadStack.h"
#include "modules/kho_chuyen_nghiep/widgets/RecipeCard.h"
#include "platform/errors/AppError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/FloatingActionDock.h"
#include "shared/widgets/LazyCardList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app {

using namespace khopro;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;
using platform::ui::Navigator;

RecipeListScreen::RecipeListScreen(QWidget *parent) : KhoProTabPage(parent) {
    setObjectName(QStringLiteral("recipeListScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_list = new LazyCardList({.stepMs = 50, .durationMs = 250, .from = {0, 0.05}});
    m_stack = new LoadStack(m_list, QStringLiteral("recipeListError"), this);
    root->addWidget(m_stack);
    m_list->setMargins(16, 12, 16, 16, 12);
    // The search field, the chips and the empty hint form the list's header, so they remain in
    // place when the filter leaves no cards.
    auto *head = new QWidget;
    auto *hc = new QVBoxLayout(head);
    hc->setContentsMargins(0, 0, 0, 0);
    hc->setSpacing(10);
    m_search = new QLineEdit(head);
    m_search->setObjectName(QStringLiteral("recipeSearch"));
    KhoTheme::inputDecoration(QStringLiteral("Tìm công thức..."),
                              {.prefix = AppIcons::icon(QStringLiteral("search"), AppColors::color(palette::grey))})
        .applyTo(m_search);
    connect(m_search, &QLineEdit::textChanged, this, [this] { render(); });
    hc->addWidget(m_search);

    auto *chipRow = new QWidget;
    auto *cr = new QHBoxLayout(chipRow);
    cr->setContentsMargins(0, 0, 0, 0);
    cr->setSpacing(8);
    // The position of a chip is its meaning: selectChip() takes index 0 as no filter, so the first
    // entry of categoryChips() has to be the one for all recipes.
    for (int i = 0; i < categoryChips().size(); ++i) {
        auto *b = platform::ui::writtenButton(categoryChips()[i], chipRow);
        b->setObjectName(QStringLiteral("categoryChip%1").arg(i));
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, [this, i] { selectChip(i); });
        cr->addWidget(b);
        m_chips << b;
    }
    cr->addStretch(1);
    hc->addWidget(chipScroller(chipRow, head));

    m_empty = new QWidget(head);
    m_empty->setObjectName(QStringLiteral("recipeEmpty"));
    auto *ec = new QVBoxLayout(m_empty);
    ec->setContentsMargins(0, 40, 0, 0);
    ec->setSpacing(10);
    auto *book = new QLabel(m_empty);
    book->setAlignment(Qt::AlignCenter);
    book->setPixmap(AppIcons::pixmap(QStringLiteral("menu_book"), AppColors::translucent(palette::grey, 140), 64,
                                     devicePixelRatioF()));
    ec->addWidget(book);
    QLabel *emptyText = textLabel(QStringLiteral("Chưa có công thức nào"), 15, 600, palette::grey, m_empty);
    emptyText->setAlignment(Qt::AlignCenter);
    ec->addWidget(emptyText);
    auto *first = new QPushButton(QStringLiteral("Tạo công thức đầu tiên"), m_empty);
    first->setObjectName(QStringLiteral("recipeCreateFirst"));
    first->setCursor(Qt::PointingHandCursor);
    first->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                        " padding: 0 18px; min-height: 42px; font-weight: 700; }")
                             .arg(AppColors::css(palette::purple), AppColors::css(AppColors::white)));
    connect(first, &QPushButton::clicked, this, [this] { openForm(); });
    ec->addWidget(first, 0, Qt::AlignHCenter);
    hc->addWidget(m_empty);
    m_list->setHeader(head);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &KhoProTabPage::scrolled);

    m_fab = new QPushButton(AppIcons::icon(QStringLiteral("add"), AppColors::color(AppColors::white)),
                            QStringLiteral("Tạo công thức"), this);
    m_fab->setObjectName(QStringLiteral("recipeFab"));
    m_fab->setCursor(Qt::PointingHandCursor);
    m_fab->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 24px;"
                                        " padding: 0 20px; min-height: 48px; font-size: 14px; font-weight: 700; }")
                             .arg(AppColors::css(palette::purple), AppColors::css(AppColors::white)));
    connect(m_fab, &QPushButton::clicked, this, [this] { openForm(); });
    FloatingActionDock::attach(m_fab, this);

    // Styles the chips and draws for the first time. It has to follow the search field, the stack
    // and the empty hint, all of which render() uses.
    selectChip(0);
    auto &c = ProviderContainer::instance();
    c.watch(this, recipesProvider, [this](const auto &) { render(); });
    c.watch(this, sellPriceMapProvider, [this](const auto &) { render(); });
    render();
}

// Index 0 clears the category. For another chip its label is the filter itself: index 2 passes the
// third text of categoryChips() to filteredRecipes().
void RecipeListScreen::selectChip(int index) {
    m_category = index > 0 ? std::optional<QString>(categoryChips().value(index)) : std::nullopt;
    for (int i = 0; i < m_chips.size(); ++i) {
        styleFilterChip(m_chips[i], i == index);
    }
    render();
}

// 0 stands for no price: the recipe has no linked product, the prices are not loaded, or the map
// lacks the product. The watch on sellPriceMapProvider draws again once prices arrive.
double RecipeListScreen::priceOf(const RecipeModel &recipe) const {
    if (!recipe.posProductId || recipe.posProductId->isEmpty()) return 0;
    const AsyncValue<QHash<QString, double>> prices = ProviderContainer::instance().read(sellPriceMapProvider);
    const QHash<QString, double> *map = prices.valueOrNull();
    return map ? map->value(*recipe.posProductId, 0) : 0;
}

// While take() yields no list, the method returns before touching m_shown, so the last filtered
// recipes and their cards are kept.
void RecipeListScreen::render() {
    if (!m_list) return;
    const AsyncValue<QList<RecipeModel>> value = ProviderContainer::instance().read(recipesProvider);
    const QList<RecipeModel> *all = m_stack->take(value);
    if (!all) return;
    // m_shown must be replaced before setItems(), because both callbacks use it by index, and the
    // ids are made from it in the same order.
    m_shown = filteredRecipes(*all, m_search->text(), m_category);
    // The test is on the filtered recipes, so the hint also appears when a search or a chip
    // matches nothing.
    m_empty->setVisible(m_shown.isEmpty());
    QStringList ids;
    for (const RecipeModel &recipe : std::as_const(m_shown)) ids << recipe.id;
    m_list->setItems(
        ids,
        [this](int i) {
            // A copy, since the card's actions may run after a later render() has replaced
            // m_shown; an index or a reference kept until then could point at another recipe.
            const RecipeModel recipe = m_shown[i];
            const double price = priceOf(recipe);
            QPointer<RecipeListScreen> self(this);
            return new RecipeCard(recipe, price,
                                  {.open = [self, recipe] { if (self) self->openDetail(recipe); },
                                   .edit = [self, recipe] { if (self) self->openForm(recipe); },
                                   .remove = [self, recipe] { if (self) self->deleteRecipe(recipe); }});
        },
        [this](QWidget *card, int i) {
            // The cast holds because the callback above makes nothing but RecipeCard. The price is
            // compared as well as the recipe: a card built with 0 before the prices loaded no
            // longer matches when priceOf() gives 45000, even though its recipe is the same.
            const auto *shown = static_cast<RecipeCard *>(card);
            return shown->recipe() == m_shown[i] && shown->sellPrice() == priceOf(m_shown[i]);
        });
}

QString RecipeListScreen::state() const { return m_stack->state(); }
QString RecipeListScreen::errorText() const { return m_stack->errorText(); }
// isHidden() looks at the hint's own flag. isVisible() would also be false whenever the page or
// one of its parents is not on screen.
bool RecipeListScreen::emptyShown() const { return !m_empty->isHidden(); }

void RecipeListScreen::openForm(std::optional<RecipeModel> recipe) { runOpenForm(this, std::move(recipe)); }
// The coroutine takes the recipe by value, because this reference may not outlive the wait for the
// user's answer.
void RecipeListScreen::deleteRecipe(const RecipeModel &recipe) { runDelete(this, recipe); }

void RecipeListScreen::openDetail(const RecipeModel &recipe) {
    Navigator *nav = Navigator::of(this);
    if (!nav) return;
    // The price is fixed at this moment; the detail page gets a number and not the provider.
    nav->push(new RecipeDetailScreen(recipe, priceOf(recipe)));
}

// Without a recipe the form opens for a new one. With a recipe the read comes first, so that edits
// start from the stored state and not from a card that may be out of date.
QCoro::Task<> RecipeListScreen::runOpenForm(QPointer<RecipeListScreen> self, std::optional<RecipeModel> recipe) {
    try {
        if (recipe) {
            // A fresh copy; the card's when the read finds none or fails.
            try {
                const std::shared_ptr<KhoProRepository> repo =
                    ProviderContainer::instance().read(khoProRepositoryProvider);
                const QString id = recipe->id;
                const std::optional<RecipeModel> fresh = co_await repo->fetchRecipeById(id);
                if (fresh) recipe = *fresh;
            } catch (const std::exception &e) {
                // A failed read is logged and not shown, because the form can still open with the
                // card's copy.
                qInfo().noquote() << "[KhoCN] fetchRecipeById:" << e.what();
            }
        }
        // The read may have outlasted the page, and the navigator is looked up through it.
        if (!self) co_return;
        Navigator *nav = Navigator::of(self);
        if (!nav) co_return;
        auto *form = new RecipeFormScreen(recipe);
        // Resumes when the form's route is closed. The form closes itself with true after a save;
        // a result that is missing or of another type counts as false, so leaving without saving
        // does not reload the list.
        const std::any result = co_await nav->push(form);
        if (platform::ui::resultAs<bool>(result).value_or(false))
            ProviderContainer::instance().invalidate(recipesProvider);
    } catch (const std::exception &e) {
        // The task is started and dropped by openForm(), so no caller could receive an exception;
        // it ends here.
        qInfo().noquote() << "[KhoCN] openForm:" << e.what();
    }
}

// Asks first and deletes only after a yes. Both the answer and the page are checked after the
// dialog, since the page can disappear while it is open.
QCoro::Task<> RecipeListScreen::runDelete(QPointer<RecipeListScreen> self, RecipeModel recipe) {
    if (!self) co_return;
    const QString message = QStringLiteral("Xoá \"") + recipe.name + QStringLiteral("\" — không thể khôi phục.");
    const QString title = QStringLiteral("Xoá công thức?");
    const QString action = QStringLiteral("Xoá");
    platform::ui::ConfirmOptions options;
    options.destructive = true;
    QWidget *context = self.data();
    const bool yes = co_await platform::ui::confirm(context, title, message, action, options);
    if (!yes || !self) co_return;
    try {
        const std::shared_ptr<KhoProRepository> repo = ProviderContainer::instance().read(khoProRepositoryProvider);
        co_await repo->deleteRecipe(recipe.id);
        // Does not touch the page, so the recipes are reloaded for other users of the provider
        // even if this page was closed during the deletion. The error message below needs the page
        // and is skipped without it.
        ProviderContainer::instance().invalidate(recipesProvider);
    } catch (const std::exception &e) {
        if (self) platform::ui::Snack::error(self, QStringLiteral("Lỗi: ") + platform::errorText(e));
    }
}

} // namespace app

#include "moc_RecipeListScreen.cpp"
