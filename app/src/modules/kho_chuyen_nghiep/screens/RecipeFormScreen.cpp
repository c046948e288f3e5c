/*
 * Builds the whole form once in the constructor, then keeps it in step with one shared state: the
 * chosen values, the ingredient lines and the saving flag. Edits that bear on cost or validity end
 * in refresh(), which recomputes the total, the serving-size error and the save buttons. The
 * product and stock providers feed renderProducts() and renderStock(), which fill the product
 * combo and the line cards. Submitting turns the state into a draft, writes it through the
 * repository in a coroutine and closes the route. The sections must be built before the first
 * render, since the render methods and refresh() reach into them.
 */
#include "modules/kho_chuyen_nghiep/screens/RecipeFormScreen.h"

#include "core/providers/SharedCells.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/theme/AppIcons.h"
#include "core/theme/KhoTheme.h"
#include "core/utils/CompactMoney.h"
#include "core/utils/DecimalText.h"
#include "core/utils/NameText.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/providers/KhoProProviders.h"
#include "modules/kho_chuyen_nghiep/rules/RecipeLists.h"
#include "modules/kho_chuyen_nghiep/widgets/IngLineCard.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"
#include "platform/errors/AppError.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "modules/kho_chuyen_nghiep/widgets/LoadStack.h"
#include "shared/widgets/BusyRing.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace app {

using namespace khopro;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

// A stored serving size as it is: whole numbers bare, others in their shortest exact form (1.5 → "1.5").
QString servingSizeText(double size) {
    // Infinity equals its own trunc(), so without the finite check it would pass as a whole
    // number. 2.0 takes the first branch, 1.5 the second.
    const bool whole = std::isfinite(size) && std::trunc(size) == size;
    return whole ? roundedDecimalText(size, 0) : shortestDecimalText(size);
}

// A section of the form: its title above what `column` receives.
QWidget *formSection(const QString &icon, const QString &title, QWidget *parent, QVBoxLayout **column,
                     const QString &titleName = {}) {
    auto *box = new QWidget(parent);
    auto *outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(sectionTitle(icon, title, box, titleName));
    *column = outer;
    return box;
}

} // namespace

RecipeFormScreen::RecipeFormScreen(std::optional<RecipeModel> recipe, QWidget *parent)
    : QWidget(parent), m_recipe(std::move(recipe)) {
    setObjectName(QStringLiteral("recipeFormScreen"));
    // A plain QWidget subclass paints no style sheet background without this attribute; the object
    // name in the selector keeps the colour from spreading to the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#recipeFormScreen { background: %1; }").arg(AppColors::css(palette::page)));
    m_recipeId = m_recipe ? m_recipe->id : rows::newId();
    // The members are filled before the sections are built, because buildInfo() picks the combo
    // rows from them. Only the id of the linked product is known here; m_posProductName stays
    // empty until the user picks a product, and updateLinkLine() finds the name in the product
    // list.
    if (m_recipe) {
        m_categoryValue = m_recipe->category;
        m_servingUnitValue = m_recipe->servingUnit;
        m_posProductId = m_recipe->posProductId;
        // Each line is held by shared pointer so that its card works on the same object that
        // totalCost(), canSave() and draft() read.
        for (const RecipeIngredientModel &m : std::as_const(m_recipe->ingredients))
            m_lines << std::make_shared<IngLine>(IngLine::fromModel(m));
    }

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *bar = new KhoProAppBar(m_recipe ? QStringLiteral("Sửa công thức") : QStringLiteral("Tạo công thức"), this);
    m_appBarSave = new QPushButton(QStringLiteral("LƯU"), bar);
    m_appBarSave->setObjectName(QStringLiteral("recipeFormAppBarSave"));
    m_appBarSave->setCursor(Qt::PointingHandCursor);
    m_appBarSave->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                       " font-weight: 800; font-size: 14px; min-height: 36px; padding: 0 12px; }"
                       " QPushButton:disabled { color: %2; }")
            .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::white, 0.4)));
    connect(m_appBarSave, &QPushButton::clicked, this, &RecipeFormScreen::submit);
    bar->addWidget(m_appBarSave);
    root->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("recipeFormScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("recipeFormContent"));
    content->setStyleSheet(QStringLiteral("#recipeFormContent { background: %1; }").arg(AppColors::css(palette::page)));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 8, 16, 24);
    col->setSpacing(8);
    col->addWidget(buildInfo(content));
    col->addWidget(buildLink(content));
    col->addWidget(buildLines(content));
    col->addStretch(1);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);
    root->addWidget(buildFooter());

    // The watches come after the sections because their callbacks use the combo, the stacks and
    // the card column. The direct calls below draw what the providers hold now, so the first
    // picture does not depend on a change being reported.
    auto &c = ProviderContainer::instance();
    c.watch(this, allProductsProvider, [this](const auto &) { renderProducts(); });
    c.watch(this, allStockProvider, [this](const auto &) { renderStock(); });
    renderProducts();
    renderStock();
    // renderStock() returns early while there is no stock list, so this call is what sets the line
    // count, the total and the button states until one arrives.
    refresh();
}

QWidget *RecipeFormScreen::buildInfo(QWidget *parent) {
    QVBoxLayout *outer = nullptr;
    QWidget *box = formSection(QStringLiteral("restaurant"), QStringLiteral("Thông tin món"), parent, &outer);
    QVBoxLayout *col = nullptr;
    outer->addWidget(whiteCard(box, &col, QStringLiteral("recipeInfoCard")));
    m_name = new QLineEdit(m_recipe ? m_recipe->name : QString(), box);
    m_name->setObjectName(QStringLiteral("recipeName"));
    KhoTheme::inputDecoration(QStringLiteral("Tên món *")).applyTo(m_name);
    connect(m_name, &QLineEdit::textChanged, this, [this] { refresh(); });
    col->addWidget(m_name);
    m_description = khoTextArea(QStringLiteral("Mô tả (tuỳ chọn)"), 2, box, QStringLiteral("recipeDescription"));
    if (m_recipe) m_description->setPlainText(m_recipe->description.value_or(QString()));
    col->addWidget(m_description);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    const QStringList categories = choicesWith(recipeCategories(), m_categoryValue);
    m_category = khoCombo(categories, QStringLiteral("Danh mục"), box, QStringLiteral("recipeCategory"));
    // The index is looked up in the same list the combo was built from. Without a stored category
    // no row is chosen here and m_categoryValue stays empty, so the draft carries no category
    // until the user picks one.
    if (m_categoryValue) m_category->setCurrentIndex(int(indexOfName(categories, *m_categoryValue)));
    // activated fires on the user's choice only, so setting the index from code does not come back
    // here.
    connect(m_category, &QComboBox::activated, this, [this](int i) {
        m_categoryValue = m_category->itemText(i);
        refresh();
    });
    row->addWidget(m_category, 3, Qt::AlignTop);
    auto *sizeCol = new QVBoxLayout;
    sizeCol->setSpacing(3);
    m_servingSize = new QLineEdit(m_recipe ? servingSizeText(m_recipe->servingSize) : QStringLiteral("1"), box);
    m_servingSize->setObjectName(QStringLiteral("recipeServingSize"));
    KhoTheme::inputDecoration(QStringLiteral("1")).applyTo(m_servingSize);
    connect(m_servingSize, &QLineEdit::textChanged, this, [this] { refresh(); });
    sizeCol->addWidget(m_servingSize);
    m_servingSizeError = fieldError(box, QStringLiteral("recipeServingSizeError"));
    sizeCol->addWidget(m_servingSizeError);
    row->addLayout(sizeCol, 2);
    const QStringList units = choicesWith(servingUnits(), m_servingUnitValue);
    m_servingUnit = khoCombo(units, QString(), box, QStringLiteral("recipeServingUnit"));
    m_servingUnit->setCurrentIndex(int(indexOfName(units, m_servingUnitValue)));
    connect(m_servingUnit, &QComboBox::activated, this, [this](int i) {
        m_servingUnitValue = m_servingUnit->itemText(i);
        refresh();
    });
    row->addWidget(m_servingUnit, 2, Qt::AlignTop);
    col->addLayout(row);
    return box;
}

QWidget *RecipeFormScreen::buildLink(QWidget *parent) {
    QVBoxLayout *outer = nullptr;
    QWidget *box = formSection(QStringLiteral("link"), QStringLiteral("Gắn menu POS"), parent, &outer);
    QVBoxLayout *col = nullptr;
    outer->addWidget(whiteCard(box, &col, QStringLiteral("recipeLinkCard")));
    auto *loaded = new QWidget;
    auto *lc = new QVBoxLayout(loaded);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->setSpacing(8);
    lc->addWidget(textLabel(QStringLiteral("Chọn sản phẩm bán hàng tương ứng:"), 13, 500, palette::subtle, loaded));
    m_product = khoCombo({}, QStringLiteral("— Không gắn —"), loaded, QStringLiteral("recipeProduct"));
    // This has to be activated and not currentIndexChanged: renderProducts() clears and refills
    // the combo, and the first row added to an empty combo becomes current. That row has an empty
    // id, so reacting to it would drop the recipe's link each time the products are drawn again.
    connect(m_product, &QComboBox::activated, this, [this](int i) {
        const QString id = m_product->itemData(i).toString();
        if (id.isEmpty()) {
            m_posProductId.reset();
            m_posProductName.reset();
        } else {
            // The name is kept along with the id so that the row can still be labelled if a later
            // product list no longer holds this product.
            m_posProductId = id;
            m_posProductName = m_product->itemText(i);
        }
        updateLinkLine();
    });
    lc->addWidget(m_product);
    // A failed read keeps the link as it was; it is saved unchanged.
    m_linkStack = new LoadStack(loaded, QStringLiteral("recipeProductError"), box, 22);
    col->addWidget(m_linkStack);
    // The link line sits below the stack, not inside it, so it can name the linked product even
    // while the product list is loading or has failed.
    m_linkLine = textLabel(QString(), 13, 600, palette::green, box, QStringLiteral("recipeLinkLine"));
    m_linkLine->setWordWrap(true);
    col->addWidget(m_linkLine);
    return box;
}

QWidget *RecipeFormScreen::buildLines(QWidget *parent) {
    QVBoxLayout *outer = nullptr;
    QWidget *box = formSection(QStringLiteral("egg"), QString(), parent, &outer, QStringLiteral("recipeLinesTitle"));
    // refresh() writes this title together with the line count, which is why the section is made
    // with an empty one. The label is found by the name given to formSection(), so the two names
    // must stay equal.
    m_linesTitle = box->findChild<QLabel *>(QStringLiteral("recipeLinesTitle"));
    auto *loaded = new QWidget;
    auto *lc = new QVBoxLayout(loaded);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->setSpacing(10);
    // This column holds cards and nothing else, one for each line in the order of m_lines once the
    // stock has loaded. removeLine() relies on that to use one index for both.
    m_cardsColumn = new QVBoxLayout;
    m_cardsColumn->setSpacing(10);
    lc->addLayout(m_cardsColumn);
    m_addLine = new QPushButton(AppIcons::icon(QStringLiteral("add"), AppColors::color(palette::purple)),
                                QStringLiteral("Thêm nguyên liệu"), loaded);
    m_addLine->setObjectName(QStringLiteral("recipeAddLine"));
    m_addLine->setCursor(Qt::PointingHandCursor);
    m_addLine->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px dashed %2;"
                                            " border-radius: 12px; min-height: 44px; font-weight: 700; }")
                                 .arg(AppColors::css(palette::purpleTint), AppColors::css(palette::purple)));
    connect(m_addLine, &QPushButton::clicked, this, &RecipeFormScreen::addLine);
    lc->addWidget(m_addLine);
    m_linesStack = new LoadStack(loaded, QStringLiteral("recipeStockError"), box, 22, QStringLiteral("Lỗi kho: "));
    outer->addWidget(m_linesStack);
    return box;
}

QWidget *RecipeFormScreen::buildFooter() {
    auto *footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("recipeFormFooter"));
    footer->setStyleSheet(QStringLiteral("#recipeFormFooter { background: %1; border-top: 1px solid %2; }")
                              .arg(AppColors::css(AppColors::white), AppColors::css(palette::cardLine)));
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    auto *costCol = new QVBoxLayout;
    costCol->setSpacing(2);
    costCol->addWidget(textLabel(QStringLiteral("Giá vốn/phần"), 11, 500, palette::subtle, footer));
    m_total = textLabel(_fmt(0), 18, 800, palette::purple, footer, QStringLiteral("recipeTotal"));
    costCol->addWidget(m_total);
    row->addLayout(costCol);
    m_save = new QPushButton(m_recipe ? QStringLiteral("Cập nhật công thức") : QStringLiteral("Lưu công thức"), footer);
    m_save->setObjectName(QStringLiteral("recipeFormSave"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
                                         " min-height: 48px; font-size: 15px; font-weight: 800; }"
                                         " QPushButton:disabled { background: %3; color: %4; }")
                              .arg(AppColors::css(palette::purple), AppColors::css(AppColors::white),
                                   AppColors::css(palette::cardLine), AppColors::css(palette::grey)));
    connect(m_save, &QPushButton::clicked, this, &RecipeFormScreen::submit);
    // The button gets a layout of its own so that the ring can sit in its centre; refresh() blanks
    // the button's text while the ring is shown.
    auto *spinRow = new QHBoxLayout(m_save);
    spinRow->setContentsMargins(0, 0, 0, 0);
    m_saveSpinner = new BusyRing(AppColors::color(AppColors::white), 20, m_save);
    m_saveSpinner->hide();
    spinRow->addWidget(m_saveSpinner, 0, Qt::AlignCenter);
    row->addWidget(m_save, 1);
    return footer;
}

// Refills the product combo and restores its selection from m_posProductId, which stays the source
// of truth. When take() yields no list, the rows are left alone and only the link line is brought
// up to date.
void RecipeFormScreen::renderProducts() {
    const AsyncValue<QList<ProductModel>> value = ProviderContainer::instance().read(allProductsProvider);
    const QList<ProductModel> *products = m_linkStack->take(value);
    if (!products) {
        updateLinkLine();
        return;
    }
    m_product->clear();
    m_product->addItem(QStringLiteral("— Không gắn —"), QString());
    for (const ProductModel &p : *products) m_product->addItem(p.name, p.id);
    // A linked product that is not in the list gets a row of its own, labelled with the picked
    // name or else the id. With products p1 and p2 and a link to p9, the rows are 0 for no link, 1
    // and 2 for the products and 3 for p9, and findData() below selects 3. Without the extra row
    // it would return -1 and the combo would look unlinked.
    if (m_posProductId && !m_posProductId->isEmpty() && m_product->findData(*m_posProductId) < 0)
        m_product->addItem(m_posProductName.value_or(*m_posProductId), *m_posProductId);
    m_product->setCurrentIndex(m_posProductId && !m_posProductId->isEmpty() ? m_product->findData(*m_posProductId) : 0);
    updateLinkLine();
}

// The name picked on this page comes first, then the one in the loaded product list, then the bare
// id, so a linked recipe never shows an empty name. An edited recipe starts without a picked name
// and normally takes the second path.
void RecipeFormScreen::updateLinkLine() {
    if (!m_posProductId || m_posProductId->isEmpty()) {
        m_linkLine->hide();
        return;
    }
    QString name = m_posProductName.value_or(QString());
    if (name.isEmpty()) {
        // The list may not be there yet. The line then shows the id, and renderProducts() calls
        // this again when the products arrive.
        const AsyncValue<QList<ProductModel>> value = ProviderContainer::instance().read(allProductsProvider);
        if (const QList<ProductModel> *products = value.valueOrNull())
            for (const ProductModel &p : *products)
                if (p.id == *m_posProductId) {
                    name = p.name;
                    break;
                }
    }
    if (name.isEmpty()) name = *m_posProductId;
    m_linkLine->setText(QStringLiteral("✓ Khi bán \"") + name + QStringLiteral("\" → tự động trừ kho"));
    m_linkLine->show();
}

// Without a list the cards and m_stockItems stay as they were, so a failed or pending read does
// not throw away what the user has typed.
void RecipeFormScreen::renderStock() {
    const AsyncValue<QList<StockItem>> value = ProviderContainer::instance().read(allStockProvider);
    const QList<StockItem> *items = m_linesStack->take(value);
    if (!items) return;
    // The cards are made again only when the list changed (a refresh of the same list keeps the focus).
    if (*items == m_stockItems && !m_cardsColumn->isEmpty()) return;
    // The test above also asks for a column that is not empty, because a first stock list with no
    // items equals the initial m_stockItems. Without that condition the lines of an edited recipe
    // would get no cards in such a case.
    m_stockItems = *items;
    rebuildCards();
}

// Makes all cards anew from m_lines and m_stockItems. The typed amounts have to live in the
// IngLine objects, since the old card widgets are discarded.
void RecipeFormScreen::rebuildCards() {
    while (QLayoutItem *item = m_cardsColumn->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // takeAt() removes the card from the layout but not from its parent widget, so it
            // would stay visible until deleteLater() takes effect in the event loop.
            w->hide();
            w->deleteLater();
        }
        // After takeAt() the layout item belongs to the caller; deleting it does not delete the
        // widget.
        delete item;
    }
    for (const std::shared_ptr<IngLine> &line : std::as_const(m_lines)) {
        // The callbacks hold both the form and the line weakly. A card that is waiting for
        // deletion therefore neither keeps a removed line alive through them nor calls into a
        // destroyed form.
        QPointer<RecipeFormScreen> self(this);
        std::weak_ptr<IngLine> weak = line;
        m_cardsColumn->addWidget(new IngLineCard(
            line, m_stockItems,
            [self, weak] {
                if (self)
                    if (auto l = weak.lock()) self->removeLine(l);
            },
            [self] {
                if (self) self->refresh();
            }));
    }
    refresh();
}

QList<QWidget *> RecipeFormScreen::lineCards() const {
    QList<QWidget *> out;
    for (int i = 0; i < m_cardsColumn->count(); ++i)
        if (QWidget *w = m_cardsColumn->itemAt(i)->widget()) out << w;
    return out;
}

void RecipeFormScreen::addLine() {
    // A card needs the stock items to choose from, so no line is added while the stock is loading
    // or has failed. This method is public, so the check cannot rest on the button being out of
    // reach.
    if (m_linesStack->state() != QLatin1String("list")) return;
    m_lines << std::make_shared<IngLine>();
    rebuildCards();
}

// Removes one line and just its own card, so the other cards keep their focus. With lines A, B and
// C, removing B takes index 1 from both m_lines and the column, and C moves to index 1 in both.
void RecipeFormScreen::removeLine(const std::shared_ptr<IngLine> &line) {
    // Shared pointers compare by address, so two lines with the same ingredient are told apart. A
    // second call for a line already removed finds nothing and returns.
    const qsizetype at = m_lines.indexOf(line);
    if (at < 0) return;
    m_lines.removeAt(at);
    if (QLayoutItem *item = m_cardsColumn->takeAt(int(at))) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // The call usually comes from the card's own remove callback, so deleting the card at
            // once would destroy an object whose code is still running.
            w->deleteLater();
        }
        delete item;
    }
    refresh();
}

// Adds the line costs as they stand; the serving size does not enter into the sum, and a form
// without lines gives 0.
double RecipeFormScreen::totalCost() const {
    double total = 0;
    for (const std::shared_ptr<IngLine> &line : m_lines) total += line->lineCostDisplay();
    return total;
}

// The one rule for saving, used by refresh() to enable the buttons and by submit() as the final
// check. A running save counts as not savable, which stops a second click from starting another
// write.
bool RecipeFormScreen::canSave() const {
    if (m_saving || m_name->text().trimmed().isEmpty() || m_lines.isEmpty()) return false;
    if (parseServingSize(m_servingSize->text()).error) return false;
    for (const std::shared_ptr<IngLine> &line : m_lines)
        if (!line->isValid()) return false;
    return true;
}

void RecipeFormScreen::refresh() {
    // m_save is the last of the section pointers to be set, in buildFooter(), so while it is null
    // the other widgets used below may not exist yet.
    if (!m_save) return;
    m_linesTitle->setText(QStringLiteral("Định lượng nguyên liệu  (%1)").arg(m_lines.size()));
    setFieldError(m_servingSizeError, parseServingSize(m_servingSize->text()).error);
    m_total->setText(_fmt(totalCost()));
    const bool ok = canSave();
    // Visibility asks for less than saving does: a name and a line bring the button up, and it
    // stays greyed until all is valid. A named recipe with one line and an unreadable serving size
    // thus shows a disabled button.
    m_appBarSave->setVisible(!m_name->text().trimmed().isEmpty() && !m_lines.isEmpty());
    m_appBarSave->setEnabled(ok);
    m_save->setEnabled(ok);
    m_save->setText(m_saving   ? QString()
                    : m_recipe ? QStringLiteral("Cập nhật công thức")
                               : QStringLiteral("Lưu công thức"));
    m_saveSpinner->setVisible(m_saving);
}

RecipeDraft RecipeFormScreen::draft() const {
    RecipeDraft d;
    d.id = m_recipeId;
    d.name = m_name->text().trimmed();
    const QString description = m_description->toPlainText().trimmed();
    // Tells a cleared description from one that never existed. If "Cay" was stored and the field
    // is now empty, the draft carries an empty string; for a new recipe with a blank field
    // d.description is left unset.
    const bool hadDescription = m_recipe && m_recipe->description && !m_recipe->description->isEmpty();
    // A cleared description is saved cleared; an empty one that was empty stays as stored.
    if (!description.isEmpty() || hadDescription) d.description = description;
    d.category = m_categoryValue;
    // submit() has passed canSave() before a draft is made, so this text is known to parse and the
    // lines below are known to be valid.
    d.servingSize = parseServingSize(m_servingSize->text()).value;
    d.servingUnit = m_servingUnitValue;
    d.posProductId = m_posProductId;
    for (const std::shared_ptr<IngLine> &line : m_lines) d.ingredients << line->toModel();
    return d;
}

void RecipeFormScreen::submit() {
    if (!canSave()) return;
    // A QCoro task starts at once and runs to its first suspension, so m_saving is set before
    // control returns here. It goes on by itself although the returned task is dropped.
    runSubmit(this);
}

// Static and given a QPointer, because the page may be destroyed while the write is awaited. What
// the write and the message need is copied into locals beforehand, and self is tested again after
// the wait.
QCoro::Task<> RecipeFormScreen::runSubmit(QPointer<RecipeFormScreen> self) {
    self->m_saving = true;
    self->refresh();
    // Taken before the wait, so typing during the save cannot change what is written.
    const RecipeDraft draft = self->draft();
    const QString typedName = self->m_name->text();
    const std::optional<QString> editId = self->m_recipe ? std::optional<QString>(self->m_recipe->id) : std::nullopt;
    try {
        const std::shared_ptr<KhoProRepository> repo = ProviderContainer::instance().read(khoProRepositoryProvider);
        if (editId) {
            const QString id = *editId;
            co_await repo->updateRecipe(id, draft);
        } else {
            const QString id = co_await repo->createRecipe(draft);
            Q_UNUSED(id);
        }
        if (!self) co_return;
        ProviderContainer::instance().invalidate(recipesProvider);
        // The window is fetched before the route is closed, since the page may no longer be usable
        // afterwards; the success message is therefore shown on the window.
        QPointer<QWidget> window = self->window();
        auto *nav = platform::ui::Navigator::of(self);
        if (nav) nav->closeRoute(self, std::any(true));
        if (window)
            platform::ui::Snack::success(window,
                                         QStringLiteral("Đã lưu công thức \"") + typedName + QStringLiteral("\""));
        // m_saving stays true on this path, so the closing page accepts no further save.
        co_return;
    } catch (const std::exception &e) {
        if (self) platform::ui::Snack::error(self, QStringLiteral("Lỗi: ") + platform::errorText(e));
    }
    if (!self) co_return;
    // Reached after a failure only: the form stays open with its contents, and the buttons come
    // back for another try.
    self->m_saving = false;
    self->refresh();
}

} // namespace app

#include "moc_RecipeFormScreen.cpp"
