#pragma once
// The new production order sheet: a recipe, portions (the shared quantity parser, above 0) and a note; the
// shortages of the latest recipe and portions, the cost estimate; one "pending" order for the tab's day. The
// order id is kept while an attempt's outcome is unknown (the band "saveNotice" says so, whatever is edited next),
// so an order whose answer was lost is written once. When that id already holds another order the sheet stays
// open, says what was stored and refreshes the tab; creating again writes a new order.
//
//   auto *sheet = new CreateProductionSheet(recipes, day, [] { /* refresh the order cells */ });
//   co_await showBottomSheet(this, sheet, CreateProductionSheet::sheetOptions());
#include "core/repositories/KeptSave.h"
#include "modules/kho_chuyen_nghiep/models/RecipeModel.h"
#include "platform/ui/BottomSheet.h"

#include <QDateTime>
#include <QFrame>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace app {

class BusyRing;

class CreateProductionSheet : public QFrame {
    Q_OBJECT
public:
    // The shortage check (the repository's checkStock unless a test gives its own).
    using StockCheck = std::function<QCoro::Task<QList<StockWarning>>(RecipeModel, double)>;

    CreateProductionSheet(QList<RecipeModel> recipes, QDateTime day, std::function<void()> onCreated,
                          StockCheck check = {}, QWidget *parent = nullptr);
    static platform::ui::SheetOptions sheetOptions();

    QComboBox *recipeField() const { return m_recipe; }
    QLineEdit *portionsField() const { return m_portions; }
    QLineEdit *noteField() const { return m_note; }
    QPushButton *submitButton() const { return m_submit; }
    QLabel *portionsError() const { return m_portionsError; }
    QStringList shortageLines() const;
    QString estimateText() const;
    QString orderId() const { return m_orderId.id(); }

private:
    std::optional<RecipeModel> chosen() const;
    void chooseRecipe(int index);
    void portionsEdited();
    void renderShortages();
    void renderEstimate();
    void updateSubmit();
    void submit();
    static QCoro::Task<> runCheck(QPointer<CreateProductionSheet> self, RecipeModel recipe, double servings, int seq);
    static QCoro::Task<> runSubmit(QPointer<CreateProductionSheet> self);
    void settle(const rows::SaveResult<ProductionOrderModel> &result, const RecipeModel &recipe);
    void fail(std::exception_ptr error);

    QList<RecipeModel> m_recipes;
    QDateTime m_date;
    std::function<void()> m_onCreated;
    StockCheck m_check;
    rows::KeptSaveId m_orderId;
    int m_checkSeq = 0;
    bool m_submitting = false;
    QList<StockWarning> m_shortages;

    QComboBox *m_recipe = nullptr;
    QLineEdit *m_portions = nullptr;
    QLabel *m_suffix = nullptr;
    QLabel *m_portionsError = nullptr;
    QLineEdit *m_note = nullptr;
    QFrame *m_shortBox = nullptr;
    QVBoxLayout *m_shortLines = nullptr;
    QFrame *m_estimateBox = nullptr;
    QLabel *m_estimate = nullptr;
    QLabel *m_notice = nullptr;
    QPushButton *m_submit = nullptr;
    BusyRing *m_ring = nullptr;
};

} // namespace app
