/*
 * Shows a bottom sheet that adds a product or edits a stored one, with its picture, prices,
 * category, unit, station and topping links. The choices live in members; a tap changes those
 * members and the render methods rebuild the chips, picture and link area from them. Slow work
 * runs in static coroutines that hold the sheet through a QPointer and check it after waiting,
 * because the sheet can be closed meanwhile. Saving uploads a new picture first, then writes the
 * product, then removes the picture it replaced. An uploaded address belongs to the sheet until
 * the write succeeds, and the product id stays the same across retries.
 */
#include "modules/kho/screens/ProductEditorSheet.h"

#include "core/providers/AppProviders.h"
#include "core/repositories/KeptSave.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/ImageBytes.h"
#include "core/utils/NameText.h"
#include "core/widgets/SaveNotice.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho/rules/InventoryRules.h"
#include "modules/kho/rules/ProductForm.h"
#include "modules/kho/screens/DishImagePicker.h"
#include "platform/errors/AppError.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Snack.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/FlowLayout.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/FieldError.h"
#include "shared/widgets/Restyle.h"

#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

using cashbook::styledLabel;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

// This text is both the chip's label and the category value that tapChip() stores and compares, so
// changing it changes the value handed to the product form as well as what is shown.
const QString kToppingChip = QStringLiteral("Topping");
const QString kAddChip = QStringLiteral("Thêm");

// The rule names both button classes because stations are QToolButtons while categories, units and
// links are QPushButtons. It also reaches tool buttons placed inside a chip, which then need a
// style of their own.
QString chipStyle(bool selected) {
    return selected ? QStringLiteral("QPushButton, QToolButton { background: %1; color: white; border: 1px solid %1;"
                                     " border-radius: 16px; padding: 6px 12px; font-weight: 700; font-size: 13px; }")
                          .arg(AppColors::css(AppColors::orange))
                    : QStringLiteral("QPushButton, QToolButton { background: %1; color: %2; border: 1px solid %3;"
                                     " border-radius: 16px; padding: 6px 12px; font-weight: 600; font-size: 13px; }")
                          .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::ink),
                               AppColors::css(AppColors::line));
}

QLabel *sectionTitle(const QString &text, QWidget *parent) {
    return styledLabel(text, 13, QFont::Bold, AppColors::css(AppColors::labelBrown), parent);
}

// Removes a stored picture without holding the sheet (it may be gone by then).
QCoro::Task<> removePicture(QString url) {
    // Both this service and the by-value address live in the coroutine frame until the deletion
    // ends. The callers do not wait for the task, and the sheet that held the address may be
    // destroyed meanwhile.
    ProductImageService images;
    co_await images.deleteByUrl(url);
}

// The code is what a tap stores; shownFor lists the stored codes that light the chip. A product
// stored with "nong" lights "Bếp Nóng" and keeps "nong" until that chip is tapped, which writes
// "bep_nong".
struct Station {
    const char *label, *code, *icon;
    QStringList shownFor;
};

// The order matters: buildChips() creates one button per entry and renderChips() pairs buttons
// with entries by index.
const QList<Station> &stations() {
    static const QList<Station> s = {
        {"Bếp Nóng", "bep_nong", "flame", {QStringLiteral("bep_nong"), QStringLiteral("nong")}},
        {"Bếp Bar", "bep_bar", "local_cafe", {QStringLiteral("bep_bar"), QStringLiteral("bar")}},
        {"Thu Ngân", "thu_ngan", "payments", {QStringLiteral("thu_ngan")}},
    };
    return s;
}

} // namespace

// Copies the stored values into the members first, then builds the widgets, and renders last. The
// steps cannot be swapped: the builders read m_product, and the render methods use widgets from
// all parts of the sheet.
ProductEditorSheet::ProductEditorSheet(std::optional<StockItem> product, QWidget *parent)
    : QFrame(parent), m_product(std::move(product)) {
    setObjectName(QStringLiteral("productEditor"));
    setStyleSheet(QStringLiteral("#productEditor { background: %1; border-top-left-radius: 20px;"
                                 " border-top-right-radius: 20px; }")
                      .arg(AppColors::css(AppColors::white)));
    // A new product gets its id when the sheet opens, not when it is saved. Repeated presses of
    // the save button then create under the same id, which is how a product stored by an earlier
    // press can be recognised instead of being added twice.
    m_productId = m_product ? m_product->id : rows::newId();
    if (m_product) {
        m_category = m_product->category.value_or(QString());
        // A fixed category stored with its accents typed otherwise is that chip.
        for (const QString &fixed : kFixedCategories + QStringList{kToppingChip})
            if (sameName(m_category, fixed)) m_category = fixed;
        m_unit = m_product->unit;
        m_toppingUnit = m_product->toppingUnit;
        m_station = m_product->stationCode;
        m_topping = m_product->isTopping;
        // m_wasTopping keeps what the store holds, while m_topping follows the chip. The links are
        // loaded by the stored kind; the link section follows the chip.
        m_wasTopping = m_product->isTopping;
        m_imageState.currentUrl = m_product->imageUrl;
        // A category that is neither fixed nor the topping one gets a chip of its own, so the
        // product's present choice can be seen and kept.
        if (!m_category.isEmpty() && !kFixedCategories.contains(m_category) && m_category != kToppingChip)
            m_customCategories << m_category;
    }

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 8, 20, 16);
    col->setSpacing(12);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    auto *header = new QHBoxLayout;
    header->addWidget(styledLabel(isEdit() ? QStringLiteral("Sửa sản phẩm") : QStringLiteral("Thêm sản phẩm mới"), 18,
                                  QFont::ExtraBold, AppColors::css(AppColors::ink), this),
                      1);
    if (m_product) {
        m_headerName = styledLabel(m_product->name, 13, QFont::Medium, AppColors::css(AppColors::mutedGrey), this);
        m_headerName->setObjectName(QStringLiteral("editorHeaderName"));
        header->addWidget(m_headerName);
    }
    col->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(clearScrollAreaStyle());
    auto *body = new QWidget(scroll);
    auto *form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 4, 0);
    form->setSpacing(14);
    // The section only reports taps; the sheet does the work and hands back a whole state through
    // renderImage(). Its callbacks capture a bare pointer, which holds because the section is a
    // child of the sheet and dies with it.
    m_image = new ProductImageSection(body);
    QPointer<ProductEditorSheet> self(this);
    m_image->onGallery = [this] { pickImage(false); };
    m_image->onCamera = [this] { pickImage(true); };
    m_image->onSearch = [this] { searchImage(); };
    m_image->onRemove = [this] { clearImage(); };
    form->addWidget(m_image);
    form->addWidget(buildFields());
    form->addWidget(buildChips());

    m_linkSection = new QWidget(body);
    auto *lc = new QVBoxLayout(m_linkSection);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->setSpacing(8);
    lc->addWidget(sectionTitle(QStringLiteral("🍜 Gắn vào món"), m_linkSection));
    m_linkState = styledLabel(QString(), 13, QFont::Normal, AppColors::css(AppColors::mutedGrey), m_linkSection);
    m_linkState->setObjectName(QStringLiteral("linkState"));
    m_linkState->setWordWrap(true);
    lc->addWidget(m_linkState);
    auto *flowHost = new QWidget(m_linkSection);
    m_linkFlow = new FlowLayout(flowHost, 8, 8);
    lc->addWidget(flowHost);
    form->addWidget(m_linkSection);
    m_linkedLine = styledLabel(QString(), 12, QFont::Medium, AppColors::css(AppColors::orange), body);
    m_linkedLine->setObjectName(QStringLiteral("linkedLine"));
    m_linkedLine->setWordWrap(true);
    form->addWidget(m_linkedLine);
    form->addStretch(1);
    scroll->setWidget(body);
    // Only the form scrolls and takes the spare height. The notice and the buttons are added to
    // the outer column, so they stay in view however long the form is.
    col->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    if (isEdit()) {
        m_delete = new QPushButton(QStringLiteral("Xoá"), this);
        m_delete->setObjectName(QStringLiteral("deleteProduct"));
        m_delete->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: %1; border: 1.5px solid %1;"
                           " border-radius: 12px; font-weight: 700; min-height: 46px; padding: 0 18px; }"
                           " QPushButton:disabled { color: %2; border-color: %2; }")
                .arg(AppColors::css(AppColors::red), AppColors::css(AppColors::red, 0.4)));
        connect(m_delete, &QPushButton::clicked, this, [this] { confirmDelete(); });
        buttons->addWidget(m_delete);
    }
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("saveProduct"));
    m_save->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                       " font-weight: 800; font-size: 15px; min-height: 46px; }"
                       " QPushButton:disabled { background: %2; }")
            .arg(AppColors::css(AppColors::orange), AppColors::css(AppColors::orange, 0.5)));
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(m_save, 1);
    m_saveNotice = widgets::makeSaveNotice(this);
    col->addWidget(m_saveNotice);
    col->addLayout(buttons);

    // These calls need the finished widget tree: renderChips() writes the price label from
    // buildFields() and ends in renderLinks(), which uses the link section and the line below it.
    setSaving(false);
    renderChips();
    renderImage();
    renderLinks();
    // Links are read only for a stored product; the id of a new one has not been written yet, so
    // there is nothing to look up.
    if (isEdit()) loadLinks();
    // A category added with an earlier product is offered again: it lives on as that product's value.
    ProviderContainer::instance().watch(this, allStockProvider, [this](const AsyncValue<QList<StockItem>> &items) {
        if (const QList<StockItem> *list = items.valueOrNull()) offerStoreCategories(*list);
    });
}

// runSave() clears m_uploadedUrl once the product has been written, so an ordinary close after
// saving leaves the product's picture alone.
ProductEditorSheet::~ProductEditorSheet() {
    // A picture uploaded for a save that never succeeded belongs to no product.
    if (m_uploadedUrl) removePicture(*m_uploadedUrl);
}

QCoro::Task<> ProductEditorSheet::open(QWidget *context, std::optional<StockItem> product) {
    auto *sheet = new ProductEditorSheet(std::move(product));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    // The sheet paints its own white frame with rounded top corners; a background behind it would
    // show in those corners.
    options.transparentBackground = true;
    options.heightFactor = 0.92;
    co_await platform::ui::showBottomSheet(context, sheet, options);
}

// ---------------------------------------------------------------------------------------------- fields

QWidget *ProductEditorSheet::buildFields() {
    // Builds the text fields and their hidden error labels, and sets the field members and
    // m_errors that save() and runSave() read later. For a new product the fields start empty.
    auto *box = new QWidget(this);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    // The key names the widgets and the error entry: "price" gives "priceField", "priceError" and
    // the m_errors key "price". labelOut is for a title that has to change later; the others pass
    // null.
    const auto field = [&](const QString &key, const QString &label, const QString &icon, QRgb color,
                           const QString &text, QLabel **labelOut) {
        auto *wrap = new QVBoxLayout;
        wrap->setSpacing(4);
        auto *title = styledLabel(label, 12, QFont::DemiBold, AppColors::css(AppColors::labelBrown), box);
        if (labelOut) *labelOut = title;
        wrap->addWidget(title);
        auto *edit = new QLineEdit(text, box);
        edit->setObjectName(key + QStringLiteral("Field"));
        edit->addAction(AppIcons::icon(icon, AppColors::color(color), 18), QLineEdit::LeadingPosition);
        edit->setStyleSheet(
            QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 12px;"
                           " padding: 8px; font-size: 14px; } QLineEdit:focus { border: 2px solid %3; }")
                .arg(AppColors::css(AppColors::cream), AppColors::css(AppColors::line), AppColors::css(color)));
        wrap->addWidget(edit);
        auto *error = styledLabel(QString(), 11, QFont::Normal, AppColors::css(AppColors::red), box);
        error->setObjectName(key + QStringLiteral("Error"));
        error->hide();
        // save() looks these labels up by the same keys and uses the result without a null check,
        // so a key renamed here must be renamed in its table too.
        m_errors.insert(key, error);
        wrap->addWidget(error);
        return std::make_pair(edit, wrap);
    };
    const auto whole = [](std::optional<double> v) { return v ? kho::wholeFieldText(*v) : QString(); };
    const std::optional<StockItem> &p = m_product;
    auto [name, nameBox] = field(QStringLiteral("name"), QStringLiteral("Tên sản phẩm *"), QStringLiteral("edit"),
                                 AppColors::navy, p ? p->name : QString(), nullptr);
    m_name = name;
    col->addLayout(nameBox);
    auto *prices = new QHBoxLayout;
    prices->setSpacing(10);
    // The title starts empty because renderChips() writes it: whether the selling price is
    // required depends on the chosen category.
    auto [price, priceBox] = field(QStringLiteral("price"), QString(), QStringLiteral("payments"), AppColors::green,
                                   whole(p ? std::optional<double>(p->sellPrice) : std::nullopt), &m_priceLabel);
    m_price = price;
    auto [cost, costBox] =
        field(QStringLiteral("cost"), QStringLiteral("Giá vốn (đ)"), QStringLiteral("payments"), AppColors::orange,
              whole(p ? std::optional<double>(p->costPrice) : std::nullopt), nullptr);
    m_cost = cost;
    prices->addLayout(priceBox, 1);
    prices->addLayout(costBox, 1);
    col->addLayout(prices);
    auto [minStock, minBox] =
        field(QStringLiteral("minStock"), QStringLiteral("Tồn tối thiểu (cảnh báo)"), QStringLiteral("warning"),
              AppColors::red, p ? kho::minStockFieldText(p->minStock) : QString(), nullptr);
    m_minStock = minStock;
    col->addLayout(minBox);
    // The hint only proposes a number keyboard; other characters can still be typed or pasted, so
    // the text has to go through checkProductForm() before it is read.
    for (QLineEdit *e : {m_price, m_cost, m_minStock}) e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return box;
}

QString ProductEditorSheet::priceLabel() const { return m_priceLabel->text(); }

// An unknown key gives an empty text, as does a field without an error. isHidden() is used so that
// the answer does not depend on the sheet being on screen.
QString ProductEditorSheet::fieldError(const QString &field) const {
    const QLabel *l = m_errors.value(field);
    return l && !l->isHidden() ? l->text() : QString();
}

QString ProductEditorSheet::headerName() const { return m_headerName ? m_headerName->text() : QString(); }

// ---------------------------------------------------------------------------------------------- chips

QWidget *ProductEditorSheet::buildChips() {
    // The station chips are made once and only restyled afterwards. The category and unit rows are
    // left empty here, because renderChips() clears and refills them at each call.
    auto *box = new QWidget(this);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(sectionTitle(QStringLiteral("Bộ phận chế biến"), box));
    m_stationRow = new QWidget(box);
    auto *row = new QHBoxLayout(m_stationRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const Station &s : stations()) {
        auto *chip = new QToolButton(m_stationRow);
        // The labels contain Vietnamese letters in UTF-8 and would be garbled by fromLatin1(); the
        // codes are plain ASCII, so fromLatin1() is enough for them.
        chip->setText(QString::fromUtf8(s.label));
        chip->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        chip->setCursor(Qt::PointingHandCursor);
        const QString code = QString::fromLatin1(s.code);
        connect(chip, &QToolButton::clicked, this, [this, code] {
            m_station = code;
            renderChips();
        });
        row->addWidget(chip, 1);
    }
    col->addWidget(m_stationRow);
    col->addWidget(sectionTitle(QStringLiteral("Danh mục"), box));
    auto *categories = new QWidget(box);
    m_categoryFlow = new FlowLayout(categories, 8, 8);
    col->addWidget(categories);
    m_unitTitle = sectionTitle(QString(), box);
    col->addWidget(m_unitTitle);
    auto *units = new QWidget(box);
    m_unitFlow = new FlowLayout(units, 8, 8);
    col->addWidget(units);
    return box;
}

// Redraws the chips from the members and changes no choice itself. Code that changes the category,
// topping flag, unit or station has to call it afterwards, or the old selection stays on screen.
void ProductEditorSheet::renderChips() {
    m_priceLabel->setText(sameName(m_category, kho::kIngredientCategory)
                              ? QStringLiteral("Giá bán (đ) — không bắt buộc")
                              : QStringLiteral("Giá bán (đ) *"));
    // Stations.
    const QList<QToolButton *> stationChips = m_stationRow->findChildren<QToolButton *>();
    // Buttons and stations are matched by position. The double bound keeps the loop inside both
    // lists should their lengths ever differ.
    for (int i = 0; i < stationChips.size() && i < stations().size(); ++i) {
        const Station &s = stations()[i];
        // A station code that no entry lists lights no chip; the code stays in m_station and is
        // saved unchanged unless a chip is tapped.
        const bool on = s.shownFor.contains(m_station);
        stationChips[i]->setStyleSheet(chipStyle(on));
        stationChips[i]->setIcon(AppIcons::icon(QString::fromLatin1(s.icon),
                                                on ? QColor(Qt::white) : AppColors::color(AppColors::mutedGrey), 20));
        stationChips[i]->setChecked(on);
    }
    // Categories.
    clearLayout(m_categoryFlow);
    // The new buttons are collected to replace the previous list in m_chipButtons, so chips() and
    // selectedChip() do not read buttons that were just cleared from the row.
    QList<QPushButton *> categoryButtons;
    const auto addChip = [&](FlowLayout *flow, const QString &label, bool selected, std::function<void()> tap) {
        auto *chip = platform::ui::writtenButton(label, flow->parentWidget());
        chip->setObjectName(QStringLiteral("chip"));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(chipStyle(selected));
        // selectedChip() reads this property back; a chip that is only styled as selected would
        // not be reported.
        chip->setProperty("selected", selected);
        connect(chip, &QPushButton::clicked, this, std::move(tap));
        flow->addWidget(chip);
        return chip;
    };
    for (const QString &name : kFixedCategories)
        categoryButtons << addChip(m_categoryFlow, name, sameName(m_category, name),
                                   [this, name] { tapChip(QStringLiteral("category"), name); });
    // This chip follows the flag, not the category text. A stored topping with some other category
    // therefore lights two chips, and selectedChip() returns both names joined by a comma.
    categoryButtons << addChip(m_categoryFlow, kToppingChip, m_topping,
                               [this] { tapChip(QStringLiteral("category"), kToppingChip); });
    for (const QString &name : std::as_const(m_customCategories)) {
        const bool selected = sameName(m_category, name);
        QPushButton *chip =
            addChip(m_categoryFlow, name, selected, [this, name] { tapChip(QStringLiteral("category"), name); });
        // Keeps the bare category name for chips() and selectedChip(), and marks the chip as one
        // that can be removed.
        chip->setProperty("custom", name);
        // The 30 px on the right hold the 18 px button and its 6 px margin, which leaves 6 px
        // between the button and the label. The rule is appended after the chip style so that it
        // overrides that padding.
        chip->setStyleSheet(chipStyle(selected) + QStringLiteral(" QPushButton { padding-right: 30px; }"));
        // As a child button it takes its own click, so pressing it removes the category without
        // also tapping the chip beneath it.
        auto *remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("removeCategory"));
        remove->setIcon(AppIcons::icon(QStringLiteral("close"),
                                       selected ? QColor(Qt::white) : AppColors::color(AppColors::mutedGrey), 14));
        remove->setFixedSize(18, 18);
        // Without this sheet the chip's QToolButton rule, with its border, background and padding,
        // would apply to the small button too.
        remove->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; padding: 0; }"));
        auto *inner = new QHBoxLayout(chip);
        inner->setContentsMargins(0, 0, 6, 0);
        inner->addStretch(1);
        inner->addWidget(remove);
        connect(remove, &QToolButton::clicked, this, [this, name] { removeCustomCategory(name); });
        categoryButtons << chip;
    }
    categoryButtons << addChip(m_categoryFlow, QStringLiteral("+ ") + kAddChip, false, [this] { askCustomCategory(); });
    m_chipButtons.insert(QStringLiteral("category"), categoryButtons);
    // Units.
    m_unitTitle->setText(m_topping ? QStringLiteral("Đơn vị topping") : QStringLiteral("Đơn vị"));
    clearLayout(m_unitFlow);
    QList<QPushButton *> unitButtons;
    // Toppings have their own unit list and their own remembered unit. The match is exact: a
    // stored unit that is not in the list lights no chip, yet it is kept and saved.
    const QStringList &units = m_topping ? kToppingUnits : kUnits;
    const QString &shown = m_topping ? m_toppingUnit : m_unit;
    for (const QString &u : units)
        unitButtons << addChip(m_unitFlow, u, u == shown, [this, u] { tapChip(QStringLiteral("unit"), u); });
    m_chipButtons.insert(QStringLiteral("unit"), unitButtons);
    // The topping flag decides whether the link section or the line of linked toppings is shown,
    // so both are refreshed with the chips.
    renderLinks();
}

// The station names come from the table, the other groups from the buttons on screen. The category
// group therefore also contains the topping chip and, at its end, "+ Thêm".
QStringList ProductEditorSheet::chips(const QString &group) const {
    QStringList out;
    if (group == QLatin1String("station")) {
        for (const Station &s : stations()) out << QString::fromUtf8(s.label);
        return out;
    }
    for (const QPushButton *b : m_chipButtons.value(group))
        out << (b->property("custom").isValid() ? b->property("custom").toString() : b->text());
    return out;
}

// A station is found through the stored code, so older spellings in shownFor count. For the other
// groups the answer is empty when no chip is selected.
QString ProductEditorSheet::selectedChip(const QString &group) const {
    if (group == QLatin1String("station")) {
        for (const Station &s : stations())
            if (s.shownFor.contains(m_station)) return QString::fromUtf8(s.label);
        return QString();
    }
    QStringList selected;
    for (const QPushButton *b : m_chipButtons.value(group))
        if (b->property("selected").toBool())
            selected << (b->property("custom").isValid() ? b->property("custom").toString() : b->text());
    return selected.join(QLatin1Char(','));
}

// Changes the members first and redraws once at the end. A station label that matches no entry
// changes nothing; a label in the category group that is neither fixed nor the topping chip is
// treated as a custom category.
void ProductEditorSheet::tapChip(const QString &group, const QString &label) {
    if (group == QLatin1String("station")) {
        for (const Station &s : stations())
            if (QString::fromUtf8(s.label) == label) m_station = QString::fromLatin1(s.code);
    } else if (group == QLatin1String("unit")) {
        // A topping's unit is stored in both members, because runSave() sends both. An ordinary
        // product's unit leaves the topping unit as it was.
        if (m_topping) {
            m_toppingUnit = label;
            m_unit = label;
        } else {
            m_unit = label;
        }
    } else if (label == kToppingChip) {
        // The topping chip is a switch. Turning it on replaces the category with "Topping";
        // turning it off clears the category only if it is still that one.
        m_topping = !m_topping;
        if (!m_topping && m_category == kToppingChip) m_category.clear();
        if (m_topping) {
            m_category = kToppingChip;
            // A product opened as an ordinary one has had its toppings read, not the list of main
            // products, so that list is fetched when the chip is first turned on. It is not
            // fetched again once it has entries, nor while another load is running.
            if (isEdit() && m_mainProducts.isEmpty() && !m_linksLoading)
                runLoadMainProducts(QPointer<ProductEditorSheet>(this), m_productId);
        }
    } else if (kFixedCategories.contains(label) && !m_customCategories.contains(label)) {
        // A second tap on the chosen category clears it. Choosing a fixed category also ends the
        // topping state, since the two exclude each other here.
        if (m_category == label) {
            m_category.clear();
        } else {
            m_category = label;
            m_topping = false;
        }
    } else {
        // A custom category is switched on or off in the same way, but leaves the topping flag
        // alone.
        m_category = sameName(m_category, label) ? QString() : label;
    }
    renderChips();
}

// The name is looked for among the fixed categories, then as the topping chip, then among the
// custom ones, and is added only if none of them matches. A blank name changes nothing.
void ProductEditorSheet::addCustomCategory(const QString &name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return;
    // A category the sheet already shows, however its accents were typed, is chosen rather than added again.
    const qsizetype fixed = indexOfName(kFixedCategories, trimmed);
    if (fixed >= 0) {
        m_category = kFixedCategories.at(fixed);
        m_topping = false;
        renderChips();
        return;
    }
    if (sameName(trimmed, kToppingChip)) {
        // tapChip() toggles, so it is called only while the flag is off; calling it for a product
        // that is already a topping would switch that off.
        if (!m_topping) tapChip(QStringLiteral("category"), kToppingChip);
        return;
    }
    // Typing a name again cancels its earlier removal in this sheet.
    m_droppedCategories.remove(nameKey(trimmed));
    // A name already on the list, however its accents were typed, is that chip.
    const qsizetype known = indexOfName(m_customCategories, trimmed);
    if (known < 0) m_customCategories << trimmed;
    m_category = known < 0 ? trimmed : m_customCategories.at(known);
    renderChips();
}

// Runs with the stock list and only adds chips, so a category typed here but not saved yet stays.
// With products in "Hải sản", " Hải sản " and a blank category, trimming and name matching leave a
// single new chip.
void ProductEditorSheet::offerStoreCategories(const QList<StockItem> &items) {
    QStringList found;
    for (const StockItem &item : items) {
        const QString category = item.category.value_or(QString()).trimmed();
        if (category.isEmpty() || containsName(kFixedCategories, category) || sameName(category, kToppingChip))
            continue;
        if (!containsName(found, category)) found << category;
    }
    // Sorting makes the order of new chips independent of the order of the stock list. They go
    // after the custom chips that are already there.
    std::sort(found.begin(), found.end(),
              [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    bool added = false;
    for (const QString &category : std::as_const(found)) {
        // A category removed in this sheet is skipped; otherwise the next stock reading would
        // bring its chip straight back while products still carry it.
        if (containsName(m_customCategories, category) || m_droppedCategories.contains(nameKey(category))) continue;
        m_customCategories << category;
        added = true;
    }
    if (added) renderChips();
}

// Remembers the name before redrawing, so that offerStoreCategories() leaves it out. This changes
// the choices of this sheet only; products stored with the category are not touched.
void ProductEditorSheet::removeCustomCategory(const QString &name) {
    m_droppedCategories.insert(nameKey(name));
    m_customCategories.removeAll(name);
    if (sameName(m_category, name)) m_category.clear();
    renderChips();
}

void ProductEditorSheet::askCustomCategory() { runAskCategory(QPointer<ProductEditorSheet>(this)); }

// The sheet can be closed while the dialog waits for an answer, which is why the coroutine holds a
// QPointer and checks it before adding the name.
QCoro::Task<> ProductEditorSheet::runAskCategory(QPointer<ProductEditorSheet> self) {
    auto *dialog = new platform::ui::AlertDialog(QStringLiteral("Thêm danh mục mới"));
    dialog->setObjectName(QStringLiteral("newCategoryDialog"));
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *input = new QLineEdit(body);
    input->setObjectName(QStringLiteral("newCategoryField"));
    input->setPlaceholderText(QStringLiteral("Ví dụ: Hải sản, Bia ruợu..."));
    col->addWidget(input);
    // A blank name does not close the dialog: it says what is missing, in a place kept for it (nothing moves under
    // the pointer as it comes).
    FieldError *missing = FieldError::under(input, col, QStringLiteral("newCategoryError"));
    // The message is set while the label is still hidden so that the space reserved for it already
    // has the right height.
    missing->setText(QStringLiteral("Vui lòng nhập tên danh mục"));
    QSizePolicy keep = missing->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    missing->setSizePolicy(keep);
    dialog->setContent(body);
    // Cancelling answers with an empty value, so no name comes out of it and the categories stay
    // as they are.
    dialog->addAction(QStringLiteral("Hủy"), std::any());
    QPushButton *add = dialog->addButton(QStringLiteral("Thêm"), platform::ui::AlertDialog::Primary);
    add->setObjectName(QStringLiteral("newCategoryAdd"));
    // The button has its own handler because it must be able to refuse: a blank name shows the
    // message and keeps the dialog open, and only a trimmed, non-empty one closes it.
    QObject::connect(add, &QPushButton::clicked, dialog, [dialog, input, missing] {
        const QString name = input->text().trimmed();
        if (name.isEmpty()) {
            missing->show(QStringLiteral("Vui lòng nhập tên danh mục"));
            input->setFocus();
            return;
        }
        platform::ui::closeSheet(dialog, std::any(name));
    });
    // Enter presses the button rather than closing the dialog itself, so the check for a blank
    // name applies to it too.
    QObject::connect(input, &QLineEdit::returnPressed, add, &QPushButton::click);
    input->setFocus(); // typing goes into the field as soon as the dialog shows
    const std::any answer = co_await platform::ui::showDialog(self, dialog);
    const std::optional<QString> name = platform::ui::resultAs<QString>(answer);
    if (self && name) self->addCustomCategory(*name);
}

// ---------------------------------------------------------------------------------------------- picture

void ProductEditorSheet::renderImage() { m_image->setState(m_imageState); }

void ProductEditorSheet::pickImage(bool camera) { runPick(QPointer<ProductEditorSheet>(this), camera); }

// Reads and checks the chosen file before it touches the picture state. A file that cannot be read
// or is refused leaves the earlier picture in place and only sets the error text.
QCoro::Task<> ProductEditorSheet::runPick(QPointer<ProductEditorSheet> self, bool camera) {
    ProductImageService images;
    try {
        std::optional<QString> file;
        if (camera)
            file = co_await images.pickFromCamera();
        else
            file = co_await images.pickFromGallery();
        // No file means that nothing was chosen; the present picture and any message stay.
        if (!self || !file) co_return;
        QFile f(*file);
        if (!f.open(QIODevice::ReadOnly)) throw platform::AppError(QStringLiteral("Không đọc được tệp ảnh"));
        // The size is checked before reading, so an oversized file is refused without being loaded
        // into memory.
        if (f.size() > kMaxImageBytes) throw platform::AppError(imageTooLargeText());
        const QByteArray bytes = f.readAll();
        checkImageBytes(bytes);
        self->m_imageState.newPicture = bytes;
        self->m_pickedFile = *file;
        // Any address from an earlier upload belongs to the previous picture. With it cleared,
        // runSave() uploads the new one instead of reusing that address.
        self->m_uploadedUrl.reset();
        self->m_imageState.error.clear();
    } catch (...) {
        if (!self) co_return;
        self->m_imageState.error = platform::errorText(std::current_exception());
    }
    self->renderImage();
}

// Drops the new picture and the stored address, so the next save writes the product without one.
// The stored picture itself is deleted only after that save succeeds; closing the sheet instead
// keeps it. A picture uploaded by this sheet goes at once.
void ProductEditorSheet::clearImage() {
    m_imageState.newPicture.reset();
    m_imageState.currentUrl.reset();
    m_pickedFile.reset();
    if (m_uploadedUrl) removePicture(*m_uploadedUrl);
    m_uploadedUrl.reset();
    renderImage();
}

void ProductEditorSheet::searchImage() {
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        m_imageState.error = QStringLiteral("Nhập tên sản phẩm trước");
        renderImage();
        return;
    }
    // Set here so that the section shows the search before the first wait. runSearch() has to
    // clear it again on each path where the sheet still exists, including no results and failure.
    m_imageState.searching = true;
    m_imageState.error.clear();
    renderImage();
    runSearch(QPointer<ProductEditorSheet>(this), name);
}

QCoro::Task<> ProductEditorSheet::runSearch(QPointer<ProductEditorSheet> self, QString name) {
    // The copy lives in the coroutine frame, so a request under way survives the closing of the
    // sheet. The picker receives a pointer to it, which stays valid while the coroutine waits for
    // the choice.
    const DishImageSearch search = self->m_search;
    try {
        const QList<DishImageResult> results = co_await search.search(name);
        if (!self) co_return;
        if (results.isEmpty()) {
            self->m_imageState.error = QStringLiteral("Không tìm thấy ảnh phù hợp trong thư viện");
            self->m_imageState.searching = false;
            self->renderImage();
            co_return;
        }
        // The search is over before the picker opens, so the section is not left busy if the
        // picker is dismissed without a choice.
        self->m_imageState.searching = false;
        self->renderImage();
        const std::optional<DishImageResult> chosen = co_await DishImagePicker::open(self, results, &search);
        if (!self || !chosen) co_return;
        const QByteArray bytes = co_await search.download(chosen->image);
        if (!self) co_return;
        self->m_imageState.newPicture = bytes;
        // runSave() prefers a file to the bytes. A file left from an earlier pick would be
        // uploaded in place of the picture downloaded here.
        self->m_pickedFile.reset();
        self->m_uploadedUrl.reset();
    } catch (...) {
        if (!self) co_return;
        self->m_imageState.error = platform::errorText(std::current_exception()).remove(QStringLiteral("Exception: "));
    }
    self->m_imageState.searching = false;
    self->renderImage();
}

// ---------------------------------------------------------------------------------------------- saving

void ProductEditorSheet::setSaving(bool saving) {
    // m_saving covers both saving and hiding the product: save() and confirmDelete() check it, so
    // neither starts while the other is writing.
    m_saving = saving;
    m_save->setEnabled(!saving);
    // The delete button is made only when the sheet opens on a stored product. It stays null when
    // the sheet turns into an edit after runSave() finds a product stored earlier.
    if (m_delete) m_delete->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("Đang lưu...")
                           : (isEdit() ? QStringLiteral("Lưu thay đổi") : QStringLiteral("Thêm sản phẩm")));
}

// Checks the form and shows the messages of all fields together; an empty text hides the message
// left from the last press. Nothing is uploaded or written while a field has an error.
void ProductEditorSheet::save() {
    if (m_saving) return;
    const kho::ProductFormInput input{m_name->text(), m_price->text(), m_cost->text(), m_minStock->text(), m_category};
    const kho::ProductFormErrors errors = kho::checkProductForm(input);
    const std::pair<const char *, QString> shown[] = {
        {"name", errors.name}, {"price", errors.price}, {"cost", errors.cost}, {"minStock", errors.minStock}};
    for (const auto &[key, text] : shown) {
        QLabel *l = m_errors.value(QString::fromLatin1(key));
        l->setText(text);
        l->setVisible(!text.isEmpty());
    }
    if (!errors.ok()) return;
    // Set before the coroutine starts, so a second press during the upload or the write returns at
    // the top of save().
    setSaving(true);
    runSave(QPointer<ProductEditorSheet>(this));
}

QCoro::Task<> ProductEditorSheet::runSave(QPointer<ProductEditorSheet> self) {
    // The picture step: a new picture is uploaded once; the sheet's retries reuse its address.
    std::optional<QString> imageUrl;
    if (self->m_imageState.newPicture) {
        if (!self->m_uploadedUrl) {
            // The service, file name and bytes are copied into the coroutine frame, because the
            // sheet and its members may be destroyed during the upload.
            const ProductImageService images = self->m_images;
            const std::optional<QString> file = self->m_pickedFile;
            const QByteArray bytes = *self->m_imageState.newPicture;
            try {
                QString url;
                if (file)
                    url = co_await images.uploadFile(*file);
                else
                    url = co_await images.uploadBytes(bytes);
                if (!self) {
                    // The sheet was closed during the upload, and its destructor could not know
                    // this address yet, so the picture is removed here.
                    removePicture(url);
                    co_return;
                }
                self->m_uploadedUrl = url;
            } catch (...) {
                if (!self) co_return;
                self->m_imageState.error =
                    QStringLiteral("Upload ảnh lỗi: ") + platform::errorText(std::current_exception());
                // A failed upload ends the save before the product is written. The form and the
                // picture are kept, so the next press tries the upload again.
                self->renderImage();
                self->setSaving(false);
                co_return;
            }
        }
        imageUrl = self->m_uploadedUrl;
    } else if (self->m_imageState.currentUrl && !self->m_imageState.currentUrl->isEmpty()) {
        // A stored picture that was not changed keeps its address. With neither a new nor a stored
        // picture imageUrl stays empty.
        imageUrl = self->m_imageState.currentUrl;
    }

    const kho::ProductFormInput input{self->m_name->text(), self->m_price->text(), self->m_cost->text(),
                                      self->m_minStock->text(), self->m_category};
    kho::ProductValues values = kho::readProductForm(input);
    // A product saved without a chosen unit gets "phần".
    values.unit = self->m_unit.isEmpty() ? QStringLiteral("phần") : self->m_unit;
    values.isTopping = self->m_topping;
    values.toppingUnit = self->m_toppingUnit;
    values.stationCode = self->m_station;
    values.imageUrl = imageUrl;
    // Taken before the next wait. The earlier picture, the id and the message are still needed
    // after the write, when the sheet may no longer exist.
    const std::optional<StockItem> before = self->m_product;
    const QString id = self->m_productId;
    const std::shared_ptr<CoreProductRepository> repo = ProviderContainer::instance().read(productRepositoryProvider);
    QString message;
    std::optional<StockItem> storedEarlier;
    try {
        if (before) {
            Json fields = kho::productUpdateFields(values, *before);
            co_await repo->update(id, std::move(fields));
            message = kho::updatedMessage(values);
        } else {
            ProductCreateOptions options;
            // Passing the sheet's own id lets a repeated press reach the same product instead of
            // adding a second one.
            options.id = id;
            options.imageUrl = values.imageUrl;
            options.isTopping = values.isTopping;
            options.minStock = values.minStock;
            options.productType = kho::productTypeForAdd(values.category.value_or(QString()));
            options.stationCode = values.stationCode;
            if (values.isTopping) options.toppingUnit = values.toppingUnit;
            co_await repo->create(values.name, values.category, values.unit, values.sellPrice, values.costPrice,
                                  options);
            message = kho::addedMessage(values);
        }
    } catch (const rows::StoredDifferently &e) {
        // This handler has to stand before the general one, or a product already stored under this
        // id would be reported as a plain failure. The value is kept for the block after the try.
        storedEarlier = StockItem::fromProduct(ProductModel::fromMap(e.stored()));
    } catch (...) {
        if (!self) co_return;
        self->m_imageState.error = QStringLiteral("Lỗi lưu: ") + platform::errorText(std::current_exception());
        self->renderImage();
        // A lost answer: the product may exist under this id; the next press finds out.
        if (rows::failureOutcome(std::current_exception()) == rows::SaveOutcome::Unknown)
            widgets::showSaveNotice(self->m_saveNotice, rows::outcomeUnknownNotice());
        self->setSaving(false);
        co_return;
    }
    if (storedEarlier) {
        // An earlier press stored this product with other values: show them; the sheet now edits that product,
        // so the next press writes what the form holds.
        if (!self) co_return;
        // With a product set, the next press takes the update branch. Say a press stored a price
        // of 20,000 but its answer was lost, and the price was then changed to 25,000: the second
        // press ends here with a notice, and the third writes 25,000. The text fields are not
        // overwritten.
        self->m_product = storedEarlier;
        self->m_wasTopping = storedEarlier->isTopping;
        self->m_imageState.currentUrl = storedEarlier->imageUrl;
        widgets::showSaveNotice(self->m_saveNotice, kho::storedEarlierProductText(*storedEarlier));
        self->setSaving(false);
        co_return;
    }
    // The product holds the new address now; its earlier picture, replaced or removed, goes.
    const std::optional<QString> previous = before ? before->imageUrl : std::nullopt;
    // Done only after the write, so a failed save does not leave the product pointing at a deleted
    // picture. An unchanged address is equal and stays; a removed picture leaves imageUrl empty,
    // which differs, so the old one goes. It runs before the sheet is checked because it is due
    // even if the sheet was closed.
    if (previous && !previous->isEmpty() && previous != imageUrl) removePicture(*previous);
    if (!self) co_return;
    // The address belongs to the product from here on; left set, it would make the destructor
    // delete the product's picture.
    self->m_uploadedUrl.reset();
    widgets::hideSaveNotice(self->m_saveNotice);
    // The stock list reads again at once: the product, and a category it brought, are there for the next one.
    ProviderContainer &c = ProviderContainer::instance();
    c.invalidate(allStockProvider);
    c.invalidate(khoStatsProvider);
    // The window is taken before closing, because the sheet may be gone afterwards and the message
    // needs a widget that is still there.
    const QPointer<QWidget> host = self->window();
    platform::ui::closeSheet(self);
    if (host) platform::ui::Snack::success(host, message);
}

// ---------------------------------------------------------------------------------------------- hiding

void ProductEditorSheet::confirmDelete() {
    // runDelete() reads the product without checking it, so a sheet that is adding a new one must
    // stop here.
    if (!m_product || m_saving) return;
    runDelete(QPointer<ProductEditorSheet>(this));
}

QCoro::Task<> ProductEditorSheet::runDelete(QPointer<ProductEditorSheet> self) {
    // The name is copied because both the question and the final message use it, and the sheet may
    // not outlive the waits between them.
    const QString name = self->m_product->name;
    platform::ui::ConfirmOptions options;
    options.destructive = true;
    options.cancelLabel = QStringLiteral("Huỷ");
    const bool yes = co_await platform::ui::confirm(
        self, QStringLiteral("Xoá sản phẩm?"),
        QLatin1Char('"') + name + QStringLiteral("\" sẽ bị ẩn khỏi danh sách. Lịch sử tồn kho vẫn được lưu."),
        QStringLiteral("Xoá"), options);
    if (!yes || !self) co_return;
    const QString id = self->m_productId;
    // The buttons are disabled only after the answer is yes, so a cancelled question leaves the
    // sheet ready to use. A failed request enables them again and shows its error in the picture
    // section.
    self->setSaving(true);
    const std::shared_ptr<CoreProductRepository> repo = ProviderContainer::instance().read(productRepositoryProvider);
    try {
        co_await repo->softDelete(id);
    } catch (...) {
        if (!self) co_return;
        self->m_imageState.error = QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception());
        self->renderImage();
        self->setSaving(false);
        co_return;
    }
    if (!self) co_return;
    const QPointer<QWidget> host = self->window();
    platform::ui::closeSheet(self);
    if (host) platform::ui::Snack::success(host, kho::hiddenMessage(name));
}

// ---------------------------------------------------------------------------------------------- topping links

void ProductEditorSheet::loadLinks() {
    // Chooses by the stored kind, not by the chip: a stored topping needs the main products it can
    // be attached to, another product needs the toppings attached to it.
    if (m_wasTopping)
        runLoadMainProducts(QPointer<ProductEditorSheet>(this), m_productId);
    else
        runLoadToppings(QPointer<ProductEditorSheet>(this), m_productId);
}

// Reads all toppings and the linked ids, then keeps the toppings whose id is linked. The
// repository is copied into the frame because both requests may outlast the sheet.
QCoro::Task<> ProductEditorSheet::runLoadToppings(QPointer<ProductEditorSheet> self, QString productId) {
    self->m_linksLoading = true;
    self->m_linksError.clear();
    self->renderLinks();
    const ToppingLinkRepository links = self->m_links;
    try {
        const QList<ToppingOption> toppings = co_await links.toppings();
        const QSet<QString> linked = co_await links.toppingIdsOf(productId);
        if (!self) co_return;
        // The result follows the order of the topping list and skips linked ids that are not in
        // it: with toppings A, B, C and links C, A, X it holds A and C, and the line shows 2.
        self->m_linkedToppings.clear();
        for (const ToppingOption &t : toppings)
            if (linked.contains(t.id)) self->m_linkedToppings << t;
    } catch (...) {
        const QString text = platform::errorText(std::current_exception());
        // Logged before the sheet is checked, so the failure leaves a trace even if the sheet was
        // closed.
        qInfo().noquote() << "[EditProduct] _loadToppingData error: " + text;
        if (!self) co_return;
        self->m_linksError = text;
    }
    // Reached after success and after failure alike, so the loading text gives way either to the
    // result or to the error.
    self->m_linksLoading = false;
    self->renderLinks();
}

QCoro::Task<> ProductEditorSheet::runLoadMainProducts(QPointer<ProductEditorSheet> self, QString toppingId) {
    self->m_linksLoading = true;
    self->m_linksError.clear();
    self->renderLinks();
    const ToppingLinkRepository links = self->m_links;
    try {
        QList<MainProductOption> products = co_await links.mainProducts();
        QSet<QString> linked = co_await links.productIdsOf(toppingId);
        if (!self) co_return;
        // Both members are replaced only after both requests have succeeded; a failure of the
        // second does not pair a new product list with old links.
        self->m_mainProducts = std::move(products);
        self->m_linkedProducts = std::move(linked);
    } catch (...) {
        const QString text = platform::errorText(std::current_exception());
        qInfo().noquote() << "[EditProduct] _loadMainProductsForTopping error: " + text;
        if (!self) co_return;
        self->m_linksError = text;
    }
    self->m_linksLoading = false;
    self->renderLinks();
}

void ProductEditorSheet::toggleProductLink(const QString &productId) {
    // A link needs a topping that is already stored. The new state is the opposite of what the
    // chip shows now.
    if (!isEdit()) return;
    runToggleLink(QPointer<ProductEditorSheet>(this), productId, m_productId, !m_linkedProducts.contains(productId));
}

QCoro::Task<> ProductEditorSheet::runToggleLink(QPointer<ProductEditorSheet> self, QString productId, QString toppingId,
                                                bool link) {
    // The change is sent at once and does not wait for the save button. m_linkedProducts is
    // altered only after the request succeeds, so a failure leaves the chips as they were and
    // shows a message.
    const ToppingLinkRepository links = self->m_links;
    try {
        if (link)
            co_await links.link(productId, toppingId);
        else
            co_await links.unlink(productId, toppingId);
        if (!self) co_return;
        if (link)
            self->m_linkedProducts.insert(productId);
        else
            self->m_linkedProducts.remove(productId);
        self->renderLinks();
    } catch (...) {
        const QString text = platform::errorText(std::current_exception());
        qInfo().noquote() << "[EditProduct] _toggleProductLink error: " + text;
        if (self) platform::ui::Snack::error(self, QStringLiteral("Lỗi gắn topping: ") + text, 5000);
    }
}

void ProductEditorSheet::renderLinks() {
    // The section of a topping being edited.
    const bool section = isEdit() && m_topping;
    // Follows the chip rather than the stored kind, so the section appears as soon as "Topping" is
    // turned on, before anything is saved.
    m_linkSection->setVisible(section);
    // The chips are cleared even when the section is about to be hidden, so linkChips() does not
    // report old ones.
    clearLayout(m_linkFlow);
    if (section) {
        // Loading comes before an error and an error before an empty list; otherwise a list that
        // is still on its way, or failed to arrive, would be shown as a store without main
        // products.
        if (m_linksLoading) {
            m_linkState->setText(QStringLiteral("Đang tải..."));
            m_linkState->show();
        } else if (!m_linksError.isEmpty()) {
            m_linkState->setText(QStringLiteral("Lỗi: ") + m_linksError);
            m_linkState->show();
        } else if (m_mainProducts.isEmpty()) {
            m_linkState->setText(QStringLiteral("Chưa có món chính nào trong kho"));
            m_linkState->show();
        } else {
            m_linkState->hide();
            for (const MainProductOption &p : std::as_const(m_mainProducts)) {
                const bool on = m_linkedProducts.contains(p.id);
                auto *chip = platform::ui::writtenButton(on ? QStringLiteral("✓ ") + p.name : p.name,
                                                         m_linkFlow->parentWidget());
                chip->setObjectName(QStringLiteral("linkChip"));
                chip->setStyleSheet(chipStyle(on));
                chip->setCursor(Qt::PointingHandCursor);
                // Copied for the click handler, because p refers into m_mainProducts, which a
                // later load replaces.
                const QString id = p.id;
                connect(chip, &QPushButton::clicked, this, [this, id] { toggleProductLink(id); });
                m_linkFlow->addWidget(chip);
            }
        }
    }
    // The line of a main product being edited.
    const bool line = isEdit() && !m_wasTopping && !m_topping;
    // Hidden for a product that is, or was stored as, a topping. For a stored topping loadLinks()
    // reads main products and not toppings, so the count would say 0 without having been read.
    m_linkedLine->setVisible(line);
    if (line) {
        if (m_linksLoading)
            m_linkedLine->setText(QStringLiteral("Đang tải topping..."));
        else if (!m_linksError.isEmpty())
            m_linkedLine->setText(QStringLiteral("Lỗi: ") + m_linksError);
        else
            m_linkedLine->setText(QString::number(m_linkedToppings.size()) +
                                  QStringLiteral(" topping đang gắn — Nhấn nút Topping trên thẻ để chỉnh"));
    }
}

QString ProductEditorSheet::linkedLine() const { return m_linkedLine->isHidden() ? QString() : m_linkedLine->text(); }

// Returns the chips as shown, so a linked product's name starts with "✓ ". The cast skips entries
// that are not push buttons.
QStringList ProductEditorSheet::linkChips() const {
    QStringList out;
    for (int i = 0; i < m_linkFlow->count(); ++i)
        if (auto *b = qobject_cast<QPushButton *>(m_linkFlow->itemAt(i)->widget())) out << b->text();
    return out;
}

bool ProductEditorSheet::isLinkSectionShown() const { return !m_linkSection->isHidden(); }

} // namespace app

#include "moc_ProductEditorSheet.cpp"
