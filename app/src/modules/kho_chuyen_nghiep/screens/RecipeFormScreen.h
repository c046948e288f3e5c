#pragma once
// The page on which a recipe is created (no recipe) or edited: name, description, category, serving size and
// unit, the linked product (whose sales deduct the recipe), and the ingredient lines; the footer shows the cost
// of one serving as it is typed. Saving ("LƯU" or the footer button) needs a name that is not blank, at least one
// line and no field marked as unreadable; it closes the page with true.
//
// A new recipe's id is made when the page opens and sent on every try, so a retried save writes one recipe.
// Untouched values are saved as read (a serving size of 1.5 stays 1.5, a loaded line keeps its yield factor);
// in edit mode a cleared description is saved cleared.
#include "modules/kho/models/StockItem.h"
#include "modules/kho_chuyen_nghiep/repository/KhoProRepository.h"
#include "modules/kho_chuyen_nghiep/rules/IngLine.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace app {

namespace khopro {
class LoadStack;
}

class RecipeFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit RecipeFormScreen(std::optional<RecipeModel> recipe = std::nullopt, QWidget *parent = nullptr);

    bool isEdit() const { return m_recipe.has_value(); }
    const QString &recipeId() const { return m_recipeId; }
    QLineEdit *nameField() const { return m_name; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QLineEdit *servingSizeField() const { return m_servingSize; }
    QComboBox *categoryCombo() const { return m_category; }
    QComboBox *servingUnitCombo() const { return m_servingUnit; }
    QComboBox *productCombo() const { return m_product; }
    QLabel *linkLine() const { return m_linkLine; }
    QPushButton *appBarSave() const { return m_appBarSave; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *addLineButton() const { return m_addLine; }
    QLabel *totalLabel() const { return m_total; }
    khopro::LoadStack *productStack() const { return m_linkStack; }
    khopro::LoadStack *stockStack() const { return m_linesStack; }
    const QList<std::shared_ptr<khopro::IngLine>> &lines() const { return m_lines; }
    QList<QWidget *> lineCards() const;
    double totalCost() const;
    bool canSave() const;
    bool saving() const { return m_saving; }

    void addLine();
    void removeLine(const std::shared_ptr<khopro::IngLine> &line);
    void submit();

private:
    static QCoro::Task<> runSubmit(QPointer<RecipeFormScreen> self);
    QWidget *buildInfo(QWidget *parent);
    QWidget *buildLink(QWidget *parent);
    QWidget *buildLines(QWidget *parent);
    QWidget *buildFooter();
    void renderProducts();
    void renderStock();
    void rebuildCards();
    void updateLinkLine();
    void refresh();
    RecipeDraft draft() const;

    std::optional<RecipeModel> m_recipe;
    QString m_recipeId;
    std::optional<QString> m_categoryValue;
    QString m_servingUnitValue = QStringLiteral("phần");
    std::optional<QString> m_posProductId;
    std::optional<QString> m_posProductName;
    QList<std::shared_ptr<khopro::IngLine>> m_lines;
    QList<StockItem> m_stockItems;
    bool m_saving = false;

    QPushButton *m_appBarSave = nullptr;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QComboBox *m_category = nullptr;
    QLineEdit *m_servingSize = nullptr;
    QLabel *m_servingSizeError = nullptr;
    QComboBox *m_servingUnit = nullptr;
    khopro::LoadStack *m_linkStack = nullptr;
    QComboBox *m_product = nullptr;
    QLabel *m_linkLine = nullptr;
    QLabel *m_linesTitle = nullptr;
    khopro::LoadStack *m_linesStack = nullptr;
    QVBoxLayout *m_cardsColumn = nullptr;
    QPushButton *m_addLine = nullptr;
    QLabel *m_total = nullptr;
    QPushButton *m_save = nullptr;
    QWidget *m_saveSpinner = nullptr;
};

} // namespace app
