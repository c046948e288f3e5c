#pragma once
// The hub's "Công thức" tab: the store's recipes (recipesProvider, newest first) with their cost and, for a
// linked recipe with a price (sellPriceMapProvider), the price, profit and food cost; searched by name
// (lower-cased, accents count) and filtered by one of eight category chips (exact match). A card opens the detail;
// its ⋮ menu edits (after a fresh read; the card's copy when that fails) or deletes (after a question). The
// floating "Tạo công thức" opens the empty form.
#include "modules/kho_chuyen_nghiep/models/RecipeModel.h"
#include "modules/kho_chuyen_nghiep/screens/KhoProTabPage.h"

#include <QList>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class QLineEdit;
class QPushButton;

namespace app {

class LazyCardList;
namespace khopro {
class LoadStack;
}

class RecipeListScreen : public KhoProTabPage {
    Q_OBJECT
public:
    explicit RecipeListScreen(QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QPushButton *chipButton(int index) const { return m_chips.value(index); }
    QPushButton *fab() const { return m_fab; }
    // "loading", "error" or "list".
    QString state() const;
    QString errorText() const;
    bool emptyShown() const;
    const QList<RecipeModel> &shown() const { return m_shown; }
    LazyCardList *list() const { return m_list; }

    // The form for a new recipe (none) or for `recipe`; the list is read again when it saved.
    void openForm(std::optional<RecipeModel> recipe = std::nullopt);
    // Asks, then deletes `recipe`; a failure is shown in red.
    void deleteRecipe(const RecipeModel &recipe);
    void openDetail(const RecipeModel &recipe);

private:
    static QCoro::Task<> runOpenForm(QPointer<RecipeListScreen> self, std::optional<RecipeModel> recipe);
    static QCoro::Task<> runDelete(QPointer<RecipeListScreen> self, RecipeModel recipe);
    void selectChip(int index);
    void render();
    double priceOf(const RecipeModel &recipe) const;

    khopro::LoadStack *m_stack;
    QLineEdit *m_search;
    QList<QPushButton *> m_chips;
    std::optional<QString> m_category;
    QWidget *m_empty;
    LazyCardList *m_list;
    QPushButton *m_fab;
    QList<RecipeModel> m_shown;
};

} // namespace app
