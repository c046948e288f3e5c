/*
 * Builds an editable card for one ingredient line of a recipe, and the dialog that explains
 * preparation waste. The line object is shared with the card's owner and holds the values. A user
 * edit goes into the line first, then refresh() redraws the errors, colours and chips from it, and
 * last m_onChanged tells the owner. The inputs listen to activated and textEdited, which Qt emits
 * for user input and not for changes made by code, so filling the widgets never writes back into
 * the line. The dialog is built from fixed texts and reads nothing from the line.
 */
#include "modules/kho_chuyen_nghiep/widgets/IngLineCard.h"

#include "core/theme/AppEmoji.h"
#include "core/utils/NameText.h"
#include "core/theme/AppIcons.h"
#include "core/theme/KhoTheme.h"
#include "core/theme/ShadowStyle.h"
#include "core/utils/CompactMoney.h"
#include "core/utils/DecimalText.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/rules/RecipeLists.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "shared/widgets/ReflowBox.h"
#include "shared/widgets/SheetBody.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace app::khopro {

namespace {

QLabel *caption(const QString &text, QWidget *parent) { return textLabel(text, 11, 600, palette::subtle, parent); }

// A field with its caption above and its error line below.
QVBoxLayout *captioned(const QString &text, QWidget *field, QLabel *error, QWidget *parent) {
    // The layout has no parent here; it gets one when the caller adds it to another layout. Field
    // and error label should already be children of `parent`, since this function creates only the
    // caption. An empty text gives no caption and a null `error` gives no error line.
    auto *col = new QVBoxLayout;
    col->setSpacing(3);
    if (!text.isEmpty()) col->addWidget(caption(text, parent));
    col->addWidget(field);
    if (error) col->addWidget(error);
    return col;
}

} // namespace

// Builds the rows from top to bottom: product and remove button, quantity and unit, cost chip,
// waste. `line` must not be null, because its fields are read at once. Both callbacks are called
// without a test, so they must be filled: an empty std::function throws when it is called.
IngLineCard::IngLineCard(std::shared_ptr<IngLine> line, QList<StockItem> stockItems, std::function<void()> onRemove,
                         std::function<void()> onChanged, QWidget *parent)
    : QFrame(parent), m_line(std::move(line)), m_items(std::move(stockItems)), m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("ingLineCard"));
    ShadowStyle::apply(this, KhoTheme::subtleShadow());
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 12, 12);
    col->setSpacing(10);

    auto *top = new QHBoxLayout;
    // The combo starts empty because fillIngredients() has to add each entry with its product id
    // as item data. The handler below reads that id back, so two products with the same name stay
    // distinct.
    m_ingredient = khoCombo({}, QStringLiteral("Chọn nguyên liệu..."), this, QStringLiteral("lineIngredient"));
    fillIngredients();
    // The order matters: pick() changes the line, fillUnits() then shows the unit the line has
    // after it, refresh() redraws the errors and chips, and the owner is told when the card
    // already matches the line.
    connect(m_ingredient, &QComboBox::activated, this, [this](int index) {
        const QString id = m_ingredient->itemData(index).toString();
        // Stays null when the chosen id is not in m_items, which happens for the extra entry that
        // fillIngredients() adds for a product no longer in stock. Otherwise it points into
        // m_items, a list the card owns and does not change after construction. The first item
        // with the id wins.
        const StockItem *found = nullptr;
        for (const StockItem &item : std::as_const(m_items))
            if (item.id == id) {
                found = &item;
                break;
            }
        m_line->pick(id, found);
        fillUnits();
        refresh();
        m_onChanged();
    });
    top->addWidget(m_ingredient, 1);
    m_remove = new QPushButton(this);
    m_remove->setObjectName(QStringLiteral("lineRemove"));
    m_remove->setToolTip(QStringLiteral("Bỏ nguyên liệu"));
    m_remove->setIcon(AppIcons::icon(QStringLiteral("remove"), AppColors::color(AppColors::white), 16));
    m_remove->setFixedWidth(30);
    m_remove->setCursor(Qt::PointingHandCursor);
    // The radius is half of the 30 px side, which makes the button a circle. The height comes from
    // the sheet and the width from setFixedWidth, so the three numbers must change together.
    m_remove->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 15px;"
                                           " min-height: 30px; max-height: 30px; }")
                                .arg(AppColors::css(palette::red)));
    // The callback moves into the connection and lives as long as the button. It runs inside the
    // button's own clicked signal, so an owner that drops the card in it should use deleteLater()
    // and not delete the card directly.
    connect(m_remove, &QPushButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
    top->addWidget(m_remove);
    col->addLayout(top);

    auto *amount = new QHBoxLayout;
    amount->setSpacing(10);
    m_quantity = new QLineEdit(m_line->quantityText, this);
    m_quantity->setObjectName(QStringLiteral("lineQuantity"));
    KhoTheme::inputDecoration(QString()).applyTo(m_quantity);
    m_quantityError = fieldError(this, QStringLiteral("lineQuantityError"));
    // The raw text goes to the line, also when it is not a valid number; refresh() then shows the
    // error the line reports. The field's own text is not set again, so the cursor stays where the
    // user is typing.
    connect(m_quantity, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_line->setQuantityText(text);
        refresh();
        m_onChanged();
    });
    amount->addLayout(captioned(QStringLiteral("Số lượng"), m_quantity, m_quantityError, this), 1);
    m_unit = khoCombo({}, QString(), this, QStringLiteral("lineUnit"));
    fillUnits();
    connect(m_unit, &QComboBox::activated, this, [this](int index) {
        m_line->setUnit(m_unit->itemText(index));
        refresh();
        m_onChanged();
    });
    auto *unitCol = captioned(QStringLiteral("Đơn vị"), m_unit, nullptr, this);
    // The quantity column grows when its error line appears. The stretch takes up that extra
    // height here, so the unit combo stays at the top, level with the quantity field.
    unitCol->addStretch(1);
    amount->addLayout(unitCol, 1);
    col->addLayout(amount);
    // Text and colours given here are placeholders: refresh() replaces both, and hides the chip
    // while there is nothing to say. Wrapping is needed for the long note about a different unit
    // kind.
    m_cost = chip(QString(), palette::green, this, QStringLiteral("lineCost"));
    m_cost->setWordWrap(true);
    col->addWidget(m_cost, 0, Qt::AlignLeft);

    auto *waste = new QHBoxLayout;
    waste->setSpacing(8);
    waste->addWidget(textLabel(QStringLiteral("Hao phí sơ chế:"), 13, 600, palette::text, this));
    m_help = new QPushButton(QStringLiteral("?"), this);
    m_help->setObjectName(QStringLiteral("lineWasteHelp"));
    m_help->setToolTip(QStringLiteral("Hao phí sơ chế là gì?"));
    m_help->setFixedSize(24, 24);
    m_help->setCursor(Qt::PointingHandCursor);
    m_help->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                       " min-height: 24px; max-height: 24px; min-width: 24px; padding: 0; font-weight: 800; }")
            .arg(AppColors::css(palette::purpleTint), AppColors::css(palette::purple)));
    // Opens the explanation with the card as its context. The line is not touched, so neither
    // refresh() nor the owner's callback is needed.
    connect(m_help, &QPushButton::clicked, this, [this] { showWasteHelp(this); });
    waste->addWidget(m_help);
    m_waste = new QLineEdit(m_line->wasteText, this);
    m_waste->setObjectName(QStringLiteral("lineWaste"));
    m_waste->setAlignment(Qt::AlignCenter);
    m_waste->setFixedWidth(96);
    KhoTheme::inputDecoration(QStringLiteral("0"), {.suffixText = QStringLiteral("%")}).applyTo(m_waste);
    connect(m_waste, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_line->setWasteText(text);
        refresh();
        m_onChanged();
    });
    // A tap selects the whole value.
    m_waste->installEventFilter(this);
    waste->addWidget(m_waste);
    waste->addStretch(1);
    col->addLayout(waste);
    // Chip and hint share this place in the card: refresh() shows the chip when the waste is above
    // 0 and the hint otherwise, never both.
    m_wasteChip = chip(QString(), palette::amber, this, QStringLiteral("lineWasteChip"));
    m_wasteChip->setWordWrap(true);
    col->addWidget(m_wasteChip, 0, Qt::AlignLeft);
    m_wasteHint = textLabel(QStringLiteral("(0% = không hao phí)"), 12, 500, palette::grey, this,
                            QStringLiteral("lineWasteHint"));
    col->addWidget(m_wasteHint);
    m_wasteError = fieldError(this, QStringLiteral("lineWasteError"));
    col->addWidget(m_wasteError);
    // Must come last: refresh() uses the cost chip, the waste field, its chip and hint, and both
    // error labels, and the pointers have no value before they are created above.
    refresh();
}

// Lists the products a line may use and selects the line's own. Products that are not of an
// ingredient type are skipped, except the one the line already has, so opening an old line does
// not lose its choice.
void IngLineCard::fillIngredients() {
    m_ingredient->clear();
    const QString current = m_line->ingredientId.value_or(QString());
    bool listed = false;
    for (const StockItem &item : std::as_const(m_items)) {
        // Without the test for an empty id, a line with no product yet would match a stock item
        // whose id is empty.
        const bool own = !current.isEmpty() && item.id == current;
        if (!isIngredientType(item.productType) && !own) continue;
        m_ingredient->addItem(item.name, item.id);
        listed = listed || own;
    }
    // A line whose product is no longer listed keeps showing it.
    if (!current.isEmpty() && !listed)
        m_ingredient->addItem(m_line->ingredientName.isEmpty() ? current : m_line->ingredientName, current);
    // Index -1 selects nothing, so the combo shows its hint. With an id set, findData() finds an
    // entry, because the code above has added one if the stock list had none.
    m_ingredient->setCurrentIndex(current.isEmpty() ? -1 : m_ingredient->findData(current));
}

// Rebuilds the unit choices around the line's current unit, which choicesWith() is given so that
// it can be offered too. Run it again after anything that may change the line's unit other than
// the unit combo itself.
void IngLineCard::fillUnits() {
    m_unit->clear();
    const QStringList units = choicesWith(lineUnits(), m_line->unit);
    m_unit->addItems(units);
    // Set after the entries are added, so it replaces whatever index Qt chose while the list was
    // being filled. It emits no activated signal, so the line's unit is not written again.
    m_unit->setCurrentIndex(int(indexOfName(units, m_line->unit)));
}

// Brings all that depends on the line's values up to date: frame colours, error lines, cost chip
// and waste chip. It leaves the texts of the two fields and the choices of the two combos alone,
// and does not call m_onChanged, so handlers can call it freely without a loop.
void IngLineCard::refresh() {
    const bool wasted = m_line->wastePct > 0;
    const QRgb stripe = wasted ? palette::amber : KhoTheme::violet;
    const QColor border = wasted ? AppColors::translucent(palette::amber, 160) : AppColors::color(palette::cardLine);
    // The id selector keeps the border and background on the card itself. Without it, the labels
    // and other children inside would take the same frame.
    setStyleSheet(QStringLiteral("#ingLineCard { background: %1; border: 1px solid %2; border-left: 4px solid %3;"
                                 " border-radius: 12px; }")
                      .arg(AppColors::css(AppColors::white), AppColors::css(border), AppColors::css(stripe)));
    setFieldError(m_quantityError, m_line->quantityError);
    setFieldError(m_wasteError, m_line->wasteError);
    const double cost = m_line->lineCostDisplay();
    // Tested before the cost, because the note must show whatever number lineCostDisplay()
    // returned for a unit that cannot be compared with the stock's unit.
    if (m_line->otherUnitKind()) {
        m_cost->setText(QStringLiteral("Đơn vị khác loại với kho (") + m_line->stockUnit() +
                        QStringLiteral(") — không tính giá"));
        // setStyleSheet() replaces the sheet that chip() gave the label, so padding, radius and
        // font are written out again. A change to the look of chip() has to be repeated here and
        // in the green case below.
        m_cost->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;"
                                             " font-size: 11px; font-weight: 700;")
                                  .arg(AppColors::css(palette::amber), AppColors::css(palette::amberTint)));
        m_cost->show();
    } else if (cost > 0) {
        m_cost->setText(QStringLiteral("= ") + _fmt(cost));
        m_cost->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;"
                                             " font-size: 11px; font-weight: 700;")
                                  .arg(AppColors::css(palette::green), AppColors::css(palette::greenTint)));
        // Needed because an earlier refresh may have hidden the chip; setting a text does not show
        // a hidden label. A product without a price that gets one later depends on this.
        m_cost->show();
    } else {
        m_cost->clear();
        m_cost->hide();
    }
    // The whole sheet is built again on each call: the base look, plus an amber rule when there is
    // waste. Coming after the base rules, the amber one wins for the same property, and it
    // disappears by itself when the value goes back to 0.
    m_waste->setStyleSheet(
        KhoTheme::inputDecoration(QStringLiteral("0")).styleSheet() +
        (wasted ? QStringLiteral("\nQLineEdit { color: %1; font-weight: 700; }").arg(AppColors::css(palette::amber))
                : QString()));
    m_wasteChip->setVisible(wasted);
    m_wasteHint->setVisible(!wasted);
    // States the amount to take from stock, which is more than the recipe's net amount. If
    // grossQuantity() gives 250 and the unit is g, the chip reads "Lấy 250 g từ kho". At no waste
    // the old text stays in the hidden label, and wasteChipText() does not report it.
    if (wasted)
        m_wasteChip->setText(QStringLiteral("Lấy ") + roundedDecimalText(m_line->grossQuantity(), 0) +
                             QLatin1Char(' ') + m_line->unit + QStringLiteral(" từ kho"));
}

bool IngLineCard::eventFilter(QObject *watched, QEvent *event) {
    // On a click the focus arrives before the mouse press, and the press would place the cursor
    // and clear a selection made now. The zero timer selects after the press has been handled.
    // With m_waste as its context, the call is dropped if the field is deleted first.
    if (watched == m_waste && event->type() == QEvent::FocusIn) QTimer::singleShot(0, m_waste, &QLineEdit::selectAll);
    return QFrame::eventFilter(watched, event);
}

// isHidden() tells whether the label itself was hidden. isVisible() would also be false while the
// card or its page is not on screen, and the text would then wrongly come back empty.
QString IngLineCard::costText() const { return m_cost->isHidden() ? QString() : m_cost->text(); }
QString IngLineCard::wasteChipText() const { return m_wasteChip->isHidden() ? QString() : m_wasteChip->text(); }

// ---- the explanation dialog

namespace {

// One suggested rate in the help dialog. All three parts are display text and no calculation uses
// them; an empty note means the row gets no second line.
struct WasteRow {
    QString label;
    QString range;
    QString note;
};

// Built at the first call and kept for the life of the program, so the returned reference stays
// valid.
const QList<WasteRow> &wasteRows() {
    static const QList<WasteRow> rows{
        {QStringLiteral("Rau xanh (rau muống, cải...)"), QStringLiteral("15 – 25%"), {}},
        {QStringLiteral("Cà rốt, củ cải, khoai tây"), QStringLiteral("10 – 20%"), {}},
        {QStringLiteral("Hành, tỏi, ớt"), QStringLiteral("10 – 15%"), {}},
        {QStringLiteral("Thịt heo, thịt bò"), QStringLiteral("10 – 20%"),
         QStringLiteral("Tính cho thịt nạc đã phi lê. Còn xương/mỡ nhiều: 25–30%")},
        {QStringLiteral("Gà nguyên con"), QStringLiteral("30 – 35%"),
         QStringLiteral("Sau khi bỏ đầu, chân, lòng, vặt lông")},
        {QStringLiteral("Cá nguyên con"), QStringLiteral("15 – 25%"),
         QStringLiteral("Chỉ đánh vảy + mổ ruột (kho, chiên, hấp). Nếu lọc phi lê: 50–65%")},
        {QStringLiteral("Tôm (bóc vỏ, bỏ đầu)"), QStringLiteral("35 – 45%"),
         QStringLiteral("Đầu + vỏ + chỉ lưng ≈ 35–40% (nguồn: Bộ Công Thương VN)")},
        {QStringLiteral("Xương (hầm lấy nước)"), QStringLiteral("0% (đã tính)"),
         QStringLiteral("Xương là nguyên liệu chính, không tính hao phí thêm")},
    };
    return rows;
}

QWidget *wasteRowWidget(const WasteRow &row, QWidget *parent) {
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("wasteRow"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 2, 0, 2);
    col->setSpacing(2);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    QLabel *dot = textLabel(QStringLiteral("●"), 8, 400, palette::blue, w);
    line->addWidget(dot);
    QLabel *label = textLabel(row.label, 13, 600, palette::text, w, QStringLiteral("wasteRowLabel"));
    label->setWordWrap(true);
    line->addWidget(label, 1);
    line->addWidget(chip(row.range, palette::blue, w, QStringLiteral("wasteRowRange")));
    col->addLayout(line);
    if (!row.note.isEmpty()) {
        QLabel *note =
            textLabel(QStringLiteral("↳ ") + row.note, 11, 400, palette::subtle, w, QStringLiteral("wasteRowNote"));
        // setStyleSheet() replaces the old sheet, so the one from textLabel() is read back and
        // extended. That works because it holds plain declarations without a selector, to which
        // one more can be appended.
        note->setStyleSheet(note->styleSheet() + QStringLiteral(" font-style: italic;"));
        note->setWordWrap(true);
        note->setContentsMargins(16, 0, 0, 0);
        col->addWidget(note);
    }
    return w;
}

// Returns the box and hands its layout back through `column`, which must not be null. The name
// also serves as the selector in the sheet, so the tint colours the box and not the widgets inside
// it.
QFrame *tintedBox(const QString &name, QRgb tint, QWidget *parent, QVBoxLayout **column) {
    auto *box = new QFrame(parent);
    box->setObjectName(name);
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 12px; }").arg(name, AppColors::css(tint)));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(6);
    *column = col;
    return box;
}

QWidget *iconNote(const QString &icon, const QString &text, QRgb color, QWidget *parent, const QString &name) {
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *glyph = new QLabel(w);
    // Drawn for the screen's pixel ratio, so the 18 px icon stays sharp on scaled displays.
    glyph->setPixmap(AppIcons::pixmap(icon, AppColors::color(color), 18, w->devicePixelRatioF()));
    // Aligned to the top, so the icon stays beside the first line when the text wraps.
    row->addWidget(glyph, 0, Qt::AlignTop);
    QLabel *label = textLabel(text, 12, 500, color, w, name);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return w;
}

} // namespace

void showWasteHelp(QWidget *context) {
    // Its lines scroll where the window is too short for them; "Đã hiểu" stays in view under them.
    auto *dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("wasteHelp"));
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 18, 0, 18);
    outer->setSpacing(10);
    QVBoxLayout *col = addFittingBody(outer, dialog, 10);
    col->setContentsMargins(20, 0, 20, 0);
    // The widget that carries the scrolling layout. The content is created as its child, while the
    // button below belongs to `dialog` itself and so does not scroll.
    QWidget *body = col->parentWidget();

    col->addWidget(iconNote(QStringLiteral("recycling"), QStringLiteral("Hao phí sơ chế là gì?"), palette::text, body,
                            QStringLiteral("wasteHelpTitle")));
    QLabel *intro = textLabel(QStringLiteral("Khi chế biến, nguyên liệu bị hao hụt do rửa, lặt, cắt gọt, xương... Phần "
                                             "bị mất đi gọi là hao phí sơ chế."),
                              13, 400, palette::text, body, QStringLiteral("wasteHelpIntro"));
    intro->setWordWrap(true);
    col->addWidget(intro);

    QVBoxLayout *ex = nullptr;
    col->addWidget(tintedBox(QStringLiteral("wasteExample"), palette::amberTint, body, &ex));
    QLabel *exHead = textLabel(QStringLiteral("📦 Ví dụ thực tế:"), 13, 800, palette::amber, body);
    exHead->setFont(AppEmoji::withFallback(exHead->font()));
    ex->addWidget(exHead);
    // The stock's side and the recipe's side stand side by side where both fit, else one under the other.
    auto *exSides = new ReflowBox(body, 16, 8);
    // The labels are children of the reflow box, since that is the widget that arranges them.
    const auto exSide = [exSides](const QString &text, const QString &name) {
        QLabel *side = textLabel(text, 12, 500, palette::text, exSides, name);
        side->setWordWrap(true);
        return side;
    };
    // Waste is measured against the bought weight: 2 kg lost of 10 kg is 20%, so 8 / 10 = 0.8 of
    // it is usable. That 0.8 is the divisor in the recipe's example.
    QLabel *stockSide = exSide(QStringLiteral("• Nhập 10 kg rau vào kho\n• Sau khi rửa, lặt → còn 8 kg dùng được\n"
                                              "• Hao phí = 2 kg → 20%"),
                               QStringLiteral("wasteExampleStock"));
    // The net amount is divided by the usable share, not raised by 20%. Taking 250 g and losing
    // 20% (50 g) leaves the 200 g needed; 200 g plus 20% would be 240 g and leave just 192 g.
    QLabel *recipeSide = exSide(QStringLiteral("• Công thức cần 200g rau/tô\n• Nhập hao phí 20%\n"
                                               "• Hệ thống trừ kho: 200 ÷ 0.8 = 250g/tô ✓"),
                                QStringLiteral("wasteExampleRecipe"));
    using Cell = ReflowBox::Cell;
    exSides->setArrangements(
        {{{Cell{{stockSide}, 1}, Cell{{recipeSide}, 1}}}, {{Cell{{stockSide}, 1}}, {Cell{{recipeSide}, 1}}}});
    ex->addWidget(exSides);

    QVBoxLayout *rates = nullptr;
    col->addWidget(tintedBox(QStringLiteral("wasteRates"), palette::blueTint, body, &rates));
    QLabel *ratesHead = textLabel(QStringLiteral("📊 Tỷ lệ gợi ý theo nguyên liệu:"), 13, 800, palette::blue, body);
    ratesHead->setFont(AppEmoji::withFallback(ratesHead->font()));
    rates->addWidget(ratesHead);
    for (const WasteRow &row : wasteRows()) rates->addWidget(wasteRowWidget(row, body));

    col->addWidget(
        iconNote(QStringLiteral("bulb"),
                 QStringLiteral("Đây là định lượng chuẩn của ngành F&B. Chi phí hao phí sơ chế được tính vào "
                                "giá vốn và khách hàng sẽ gánh chịu phần này thông qua giá bán menu."),
                 palette::subtle, body, QStringLiteral("wasteHelpTip")));
    col->addWidget(
        iconNote(QStringLiteral("science"),
                 QStringLiteral("Bảng trên chỉ để tham khảo. Nên tự cân đo thực tế sau khi sơ chế nguyên liệu "
                                "tại bếp để ra tỷ lệ % chính xác cho quán mình."),
                 palette::amber, body, QStringLiteral("wasteHelpCaution")));
    auto *ok = new QPushButton(QStringLiteral("Đã hiểu"), dialog);
    ok->setObjectName(QStringLiteral("wasteHelpOk"));
    ok->setCursor(Qt::PointingHandCursor);
    ok->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                     " padding: 0 16px; font-weight: 700; }")
                          .arg(AppColors::css(palette::purple), AppColors::css(AppColors::white)));
    ok->setFixedHeight(48);
    // Closes this dialog's own route, and does nothing if no navigator is found for it.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] {
        if (auto *nav = platform::ui::Navigator::of(dialog)) nav->closeRoute(dialog);
    });
    auto *footer = new QHBoxLayout;
    // The same side margins as the scrolling column, so the button lines up with the text above
    // it.
    footer->setContentsMargins(20, 0, 20, 0);
    footer->addWidget(ok);
    outer->addLayout(footer);
    platform::ui::showDialog(context, dialog, {.maxWidth = 600});
}

} // namespace app::khopro

#include "moc_IngLineCard.cpp"
