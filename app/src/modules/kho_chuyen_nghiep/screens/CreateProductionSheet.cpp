/*
 * Builds the sheet that creates a production order from a recipe, a number of portions and a note.
 * A change of recipe or portions ends in portionsEdited, which redraws the estimate and the button
 * and starts a stock check in the background. Shortages only inform; they do not block the order.
 * m_checkSeq decides which check may still show its answer, and m_submitting keeps a second save
 * from starting. A save runs from submit through runSubmit to settle or fail, which both tell
 * m_orderId the outcome before the button is freed.
 */
#include "modules/kho_chuyen_nghiep/screens/CreateProductionSheet.h"

#include "core/repositories/RepositoryHelpers.h"
#include "core/utils/DecimalText.h"
#include "core/widgets/SaveNotice.h"
#include "core/theme/AppIcons.h"
#include "core/theme/KhoTheme.h"
#include "core/utils/CompactMoney.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/providers/KhoProProviders.h"
#include "modules/kho_chuyen_nghiep/rules/ProductionTexts.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"
#include "platform/errors/AppError.h"
#include "platform/state/State.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/SheetBody.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

using namespace khopro;
using platform::state::ProviderContainer;

namespace {

// Returns the box and hands its layout back through `col` for the caller to fill. The style is
// bound to the object name because a plain QFrame selector would also reach child labels, as
// QLabel is a QFrame, and draw the border around each of them. The name must therefore be usable
// as a style sheet id.
QFrame *tintBox(QRgb background, QRgb border, const QString &name, QWidget *parent, QVBoxLayout **col) {
    auto *box = new QFrame(parent);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                           .arg(name, AppColors::css(background), AppColors::css(border)));
    *col = new QVBoxLayout(box);
    (*col)->setContentsMargins(12, 10, 12, 10);
    (*col)->setSpacing(4);
    return box;
}

} // namespace

CreateProductionSheet::CreateProductionSheet(QList<RecipeModel> recipes, QDateTime day,
                                             std::function<void()> onCreated, StockCheck check, QWidget *parent)
    : QFrame(parent), m_recipes(std::move(recipes)), m_date(std::move(day)), m_onCreated(std::move(onCreated)),
      m_check(std::move(check)) {
    setObjectName(QStringLiteral("createProductionSheet"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#createProductionSheet { background: %1; border-top-left-radius: 20px;"
                                 " border-top-right-radius: 20px; }")
                      .arg(AppColors::css(AppColors::white)));
    // The check used when the caller passes none. The lambda captures nothing, so the running
    // coroutine does not depend on the function object; the recipe and the repository pointer live
    // in its own frame until the answer arrives.
    if (!m_check)
        m_check = [](RecipeModel recipe, double servings) -> QCoro::Task<QList<StockWarning>> {
            const std::shared_ptr<KhoProRepository> repo = ProviderContainer::instance().read(khoProRepositoryProvider);
            co_return co_await repo->checkStock(std::move(recipe), servings);
        };
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 8, 20, 20);
    col->setSpacing(12);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(textLabel(QStringLiteral("Tạo lệnh sản xuất"), 18, 800, palette::text, this), 1);
    auto *close = new QPushButton(AppIcons::icon(QStringLiteral("close"), AppColors::color(palette::subtle)), QString(),
                                  this);
    close->setObjectName(QStringLiteral("productionSheetClose"));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 32px; }"));
    connect(close, &QPushButton::clicked, this, [this] { platform::ui::closeSheet(this); });
    platform::ui::setClosesSheet(close);
    titleRow->addWidget(close);
    col->addLayout(titleRow);
    // The fields scroll in the room the sheet's height leaves where the window is low; the button stays in view.
    QVBoxLayout *outer = col;
    // From here `col` is the scrolling body. Widgets added before this line, and those added after
    // `col` is set back to `outer`, stay outside the scrolling part.
    col = addScrollingBody(outer, this, 12);

    col->addWidget(textLabel(QStringLiteral("Công thức *"), 13, 600, palette::subtle, this));
    QStringList names;
    // The names must keep the order of m_recipes, because chosen() uses the combo's index to find
    // the recipe.
    for (const RecipeModel &r : m_recipes) names << r.name;
    m_recipe = khoCombo(names, QStringLiteral("Chọn công thức..."), this, QStringLiteral("productionRecipe"));
    // chooseRecipe uses widgets that are made further down, so the index must not change before
    // the constructor has finished.
    connect(m_recipe, &QComboBox::currentIndexChanged, this, [this](int i) { chooseRecipe(i); });
    col->addWidget(m_recipe);

    m_portions = new QLineEdit(QStringLiteral("1"), this);
    m_portions->setObjectName(QStringLiteral("productionPortions"));
    m_portions->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_suffix = new QLabel(QStringLiteral("phần"));
    m_suffix->setObjectName(QStringLiteral("productionPortionsUnit"));
    m_suffix->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; background: transparent;")
                                .arg(AppColors::css(palette::subtle)));
    KhoTheme::inputDecoration(QStringLiteral("Số phần"), {.suffix = m_suffix}).applyTo(m_portions);
    // Connected after the starting "1" is set, so building the sheet does not run portionsEdited.
    connect(m_portions, &QLineEdit::textChanged, this, [this] { portionsEdited(); });
    col->addWidget(m_portions);
    m_portionsError = fieldError(this, QStringLiteral("productionPortionsError"));
    col->addWidget(m_portionsError);

    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("productionNote"));
    KhoTheme::inputDecoration(QStringLiteral("Ghi chú (tuỳ chọn)")).applyTo(m_note);
    col->addWidget(m_note);

    QVBoxLayout *shortCol = nullptr;
    m_shortBox = tintBox(palette::amberTint, palette::amber, QStringLiteral("productionShortBox"), this, &shortCol);
    shortCol->addWidget(textLabel(QStringLiteral("⚠️ Thiếu nguyên liệu"), 13, 700, palette::amber, m_shortBox));
    m_shortLines = new QVBoxLayout;
    m_shortLines->setSpacing(2);
    shortCol->addLayout(m_shortLines);
    m_shortBox->hide();
    col->addWidget(m_shortBox);

    QVBoxLayout *estCol = nullptr;
    m_estimateBox = tintBox(palette::purpleTint, palette::cardLine, QStringLiteral("productionEstimateBox"), this, &estCol);
    auto *estRow = new QHBoxLayout;
    estRow->addWidget(textLabel(QStringLiteral("Tổng giá vốn ước tính:"), 13, 600, palette::subtle, m_estimateBox), 1);
    m_estimate = textLabel(QString(), 16, 800, palette::purple, m_estimateBox, QStringLiteral("productionEstimate"));
    estRow->addWidget(m_estimate);
    estCol->addLayout(estRow);
    m_estimateBox->hide();
    col->addWidget(m_estimateBox);
    col->addStretch(1);
    // Back to the outer layout, so the notice and the button do not scroll away with the fields.
    col = outer;
    m_notice = widgets::makeSaveNotice(this);
    col->addWidget(m_notice);

    m_submit = new QPushButton(QStringLiteral("Tạo lệnh sản xuất"), this);
    m_submit->setObjectName(QStringLiteral("productionSubmit"));
    m_submit->setCursor(Qt::PointingHandCursor);
    m_submit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
                                           " min-height: 50px; font-size: 15px; font-weight: 800; }"
                                           " QPushButton:disabled { background: %3; color: %4; }")
                                .arg(AppColors::css(palette::purple), AppColors::css(AppColors::white),
                                     AppColors::css(palette::cardLine), AppColors::css(palette::grey)));
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    // The ring sits in a layout on the button itself, centred where the text is; updateSubmit
    // empties the text while the ring shows.
    auto *ringRow = new QHBoxLayout(m_submit);
    ringRow->setContentsMargins(0, 0, 0, 0);
    m_ring = new BusyRing(AppColors::color(AppColors::white), 20, m_submit);
    m_ring->hide();
    ringRow->addWidget(m_ring, 0, Qt::AlignCenter);
    col->addWidget(m_submit);
    // No handler has run yet, so this sets the first state: the button is disabled unless a recipe
    // is already selected.
    updateSubmit();
}

// The sheet paints its own white background with rounded top corners, hence the transparent one
// asked for here.
platform::ui::SheetOptions CreateProductionSheet::sheetOptions() {
    return {.scrollControlled = true, .heightFactor = 0.8, .transparentBackground = true};
}

// Returns a copy, or none while the combo has no selection (index -1). Callers can keep the copy
// across a wait.
std::optional<RecipeModel> CreateProductionSheet::chosen() const {
    const int i = m_recipe->currentIndex();
    if (i < 0 || i >= m_recipes.size()) return std::nullopt;
    return m_recipes[i];
}

// The index argument is not used; chosen() reads the combo. The old shortages are cleared at once
// because they belong to another recipe, and portionsEdited then redraws the rest and starts the
// new check.
void CreateProductionSheet::chooseRecipe(int) {
    m_shortages.clear();
    ++m_checkSeq; // an answer for the recipe before is not shown
    const std::optional<RecipeModel> recipe = chosen();
    m_suffix->setText(recipe ? recipe->servingUnit : QStringLiteral("phần"));
    renderShortages();
    portionsEdited();
}

void CreateProductionSheet::portionsEdited() {
    const Portions p = readPortions(m_portions->text());
    setFieldError(m_portionsError, p.value ? std::nullopt : std::optional<QString>(p.error));
    renderEstimate();
    updateSubmit();
    // Raised before the early return below, so an edit that leaves no valid number also voids a
    // check still on its way.
    const int seq = ++m_checkSeq;
    const std::optional<RecipeModel> recipe = chosen();
    if (!recipe || !p.value) return;
    // Nobody waits for this task, so runCheck must handle its own errors. The recipe and the
    // number are passed by value because the task outlives this call.
    runCheck(this, *recipe, *p.value, seq);
}

// Runs one stock check and shows its answer if it is still wanted. `self` is a QPointer because
// the sheet can be closed during the wait; it must be tested again after each co_await before any
// member is used.
QCoro::Task<> CreateProductionSheet::runCheck(QPointer<CreateProductionSheet> self, RecipeModel recipe, double servings,
                                              int seq) {
    try {
        // A local copy keeps the function alive while its task runs, even if the sheet and its
        // m_check are destroyed meanwhile.
        const StockCheck check = self->m_check;
        const QList<StockWarning> found = co_await check(std::move(recipe), servings);
        // If check 2 is still running when an edit raises the counter to 3, the answer of check 2
        // is dropped, whichever of the two arrives first.
        if (!self || seq != self->m_checkSeq) co_return; // a later recipe or portion number took over
        self->m_shortages = found;
        self->renderShortages();
    } catch (...) {
        // A failed check keeps what the box showed.
        qInfo().noquote() << "[KhoCN] checkStock:" << platform::errorText(std::current_exception());
    }
}

void CreateProductionSheet::renderShortages() {
    // The old labels must go first, or each answer would add its lines below those of the one
    // before.
    clearLayout(m_shortLines);
    for (const StockWarning &w : m_shortages)
        m_shortLines->addWidget(textLabel(shortageGapLine(w), 13, 500, palette::amber, m_shortBox));
    m_shortBox->setVisible(!m_shortages.isEmpty());
}

void CreateProductionSheet::renderEstimate() {
    const std::optional<RecipeModel> recipe = chosen();
    m_estimateBox->setVisible(recipe.has_value());
    if (!recipe) return;
    const Portions p = readPortions(m_portions->text());
    // A cost of 25000 per serving × 2 portions is formatted from 50000. With an unreadable number
    // the box stays and shows a dash, so no outdated total is left standing.
    m_estimate->setText(p.value ? _fmt(recipe->costPerServing() * *p.value) : QStringLiteral("—"));
}

// Derives the button's whole state from the recipe, the portions and m_submitting, so it must be
// called after a change to any of them. While saving, the ring replaces the text.
void CreateProductionSheet::updateSubmit() {
    m_submit->setEnabled(chosen().has_value() && readPortions(m_portions->text()).value && !m_submitting);
    m_submit->setText(m_submitting ? QString() : QStringLiteral("Tạo lệnh sản xuất"));
    m_ring->setVisible(m_submitting);
}

QStringList CreateProductionSheet::shortageLines() const {
    QStringList lines;
    // isHidden reports the box's own flag, while isVisible would also be false whenever the sheet
    // itself is not on screen.
    if (m_shortBox->isHidden()) return lines;
    for (const StockWarning &w : m_shortages) lines << shortageGapLine(w);
    return lines;
}

QString CreateProductionSheet::estimateText() const { return m_estimateBox->isHidden() ? QString() : m_estimate->text(); }

void CreateProductionSheet::submit() {
    // runSubmit reads the recipe and the portions without testing them, so this check must come
    // first. m_submitting is then set before the task starts, so a second click ends here.
    if (m_submitting || !chosen() || !readPortions(m_portions->text()).value) return;
    m_submitting = true;
    updateSubmit();
    runSubmit(this);
}

// Copies everything the order needs before the first co_await, since the fields can change and the
// sheet can be closed during the save. An empty note is sent as none; a note of spaces is sent as
// typed.
QCoro::Task<> CreateProductionSheet::runSubmit(QPointer<CreateProductionSheet> self) {
    const RecipeModel recipe = *self->chosen();
    const double portions = *readPortions(self->m_portions->text()).value;
    const QString noteText = self->m_note->text();
    const std::optional<QString> note = noteText.isEmpty() ? std::nullopt : std::optional<QString>(noteText);
    const QDateTime day = self->m_date;
    // The id taken here goes with the request; settle or fail must report what became of it before
    // the next save takes one.
    const QString orderId = self->m_orderId.take();
    try {
        const std::shared_ptr<KhoProRepository> repo = ProviderContainer::instance().read(khoProRepositoryProvider);
        const rows::SaveResult<ProductionOrderModel> result =
            co_await repo->createProductionOrder(recipe.id, recipe.name, portions, day, note, orderId);
        // The request itself does not depend on the sheet; only the reporting is skipped when the
        // sheet is gone.
        if (self) self->settle(result, recipe);
    } catch (...) {
        if (self) self->fail(std::current_exception());
    }
}

void CreateProductionSheet::settle(const rows::SaveResult<ProductionOrderModel> &result, const RecipeModel &recipe) {
    m_orderId.settle(result.outcome);
    m_submitting = false;
    updateSubmit();
    // Copied to a local because closing the sheet below may destroy it along with its members.
    const std::function<void()> onCreated = m_onCreated;
    // This branch leaves the sheet open with its input and puts up a notice, yet still calls
    // onCreated so that the owner can show the stored order.
    if (!result.succeeded()) {
        // The id holds another order: say which; the tab shows it, creating again writes a new one.
        QString values = QStringLiteral("nội dung khác");
        if (result.stored) {
            QString unit = QStringLiteral("phần");
            // The stored order may belong to another recipe than the one chosen now, so its unit
            // is looked up by its own recipe id; "phần" remains when that recipe is not in the
            // list or has no unit.
            for (const RecipeModel &r : m_recipes)
                if (r.id == result.stored->recipeId && !r.servingUnit.isEmpty()) unit = r.servingUnit;
            // A stored order for 2 "tô" of "Phở" scheduled on "2025-03-05" reads: "Phở" × 2 tô,
            // ngày 05/03/2025.
            values = QStringLiteral("\"%1\" × %2 %3, ngày %4")
                         .arg(result.stored->recipeName, quantityText(result.stored->quantity), unit,
                              QDate::fromString(result.stored->scheduledDate, Qt::ISODate)
                                  .toString(QStringLiteral("dd/MM/yyyy")));
        }
        widgets::showSaveNotice(m_notice, rows::storedEarlierText(QStringLiteral("Lệnh sản xuất"), values) +
                                              QStringLiteral(" Có thể huỷ lệnh đó trong danh sách; tạo lần nữa sẽ ghi lệnh mới."));
        if (onCreated) onCreated();
        return;
    }
    // The window is fetched while the sheet still exists, because the message has to appear on
    // something that outlasts it. Without a parent, window() would be the sheet itself, so no
    // message is shown.
    QWidget *context = parentWidget() ? window() : nullptr;
    platform::ui::closeSheet(this);
    if (onCreated) onCreated();
    // `recipe` refers to the local in runSubmit's frame, not to a member, so it is still valid
    // after the sheet has closed.
    if (context) platform::ui::Snack::success(context, QStringLiteral("Đã tạo lệnh sản xuất \"%1\"").arg(recipe.name));
}

// Leaves the sheet open with its input so the user can try again. settleFailure must run before
// noticeAfterFailure, which is given m_orderId to work from.
void CreateProductionSheet::fail(std::exception_ptr error) {
    m_orderId.settleFailure(error);
    platform::ui::Snack::error(this, QStringLiteral("Lỗi: ") + platform::errorText(error));
    m_submitting = false;
    updateSubmit();
    widgets::noticeAfterFailure(m_notice, m_orderId);
}

} // namespace app

#include "moc_CreateProductionSheet.cpp"
