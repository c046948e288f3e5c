/*
 * Builds the form for a new product and hands what was typed to the save action given by the
 * opener. The constructor lays out the fields and chips; chip taps change the chosen category or
 * unit, and the chips are then redrawn from those two values. Saving runs in a fixed order:
 * validate, lock the sheet, then start a coroutine that awaits the action. The coroutine unlocks
 * the sheet only on failure, so closing it after a success is left to the action.
 */
#include "modules/pos/screens/QuickAddProductSheet.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/CompactMoney.h"
#include "core/utils/TypedNumber.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/pos/widgets/PosControls.h"
#include "platform/ui/BottomSheet.h"
#include "shared/widgets/FlowLayout.h"
#include "shared/widgets/SheetBody.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::pos {

namespace {

// A free function taking its arguments by value: the coroutine keeps its own copies of the action
// and the product across the await, so neither depends on the sheet staying alive. The QPointer
// turns null if the sheet is destroyed meanwhile.
QCoro::Task<> runSave(QPointer<QuickAddProductSheet> sheet, QuickAddProductSheet::SaveAction action, QuickProduct p) {
    // Stays false when the action throws, so an exception counts as a failed save and the button
    // comes back.
    bool saved = false;
    try {
        saved = co_await action(p);
    } catch (...) {
    }
    // After a success the sheet stays locked, so a second tap cannot add the product again before
    // the sheet goes away.
    if (sheet && !saved) sheet->setSaving(false);
}

QLabel *label(const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px; font-weight: 700;").arg(AppColors::css(AppColors::labelBrown)));
    return l;
}

} // namespace

// These labels are also the values: the tapped text becomes `m_category`, is compared with the
// pill's text in `renderChips` and is handed to the save action. Changing a label changes what
// gets saved.
const QStringList &QuickAddProductSheet::categories() {
    static const QStringList list{QStringLiteral("Đồ ăn"), QStringLiteral("Đồ uống"), QStringLiteral("Tráng miệng"),
                                  QStringLiteral("Combo"), QStringLiteral("Khác")};
    return list;
}

// The list has to contain the default of `m_unit`, or no unit chip would be selected when the
// sheet opens.
const QStringList &QuickAddProductSheet::units() {
    static const QStringList list{QStringLiteral("phần"), QStringLiteral("ly"),  QStringLiteral("tô"),
                                  QStringLiteral("cái"),  QStringLiteral("hộp"), QStringLiteral("kg"),
                                  QStringLiteral("g")};
    return list;
}

QuickAddProductSheet::QuickAddProductSheet(QString initialName, SaveAction save, QWidget *parent)
    : QFrame(parent), m_action(std::move(save)) {
    setObjectName(QStringLiteral("quickAddProductSheet"));
    const QColor accent = AppColors::color(AppColors::pos::accent);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 8, 20, 20);
    col->setSpacing(12);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);

    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("add"), accent, 24));
    head->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Thêm sản phẩm mới"), this);
    title->setStyleSheet(
        QStringLiteral("color: %1; font-size: 18px; font-weight: 800;").arg(AppColors::css(AppColors::deepNavy)));
    head->addWidget(title, 1);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("pricePreview"));
    m_preview->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 10px;"
                                            " font-size: 13px; font-weight: 800;")
                                 .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::pos::accent)));
    m_preview->hide();
    head->addWidget(m_preview);
    col->addLayout(head);
    // The fields scroll under the title where the window is low; the button stays in view.
    QVBoxLayout *outer = col;
    // From here `col` is the layout of the scrolling body, while `outer` keeps the sheet's own
    // column for the button added at the end.
    col = addFittingBody(outer, this, 12);

    m_name = new FormField(
        QStringLiteral("Tên sản phẩm *"), QStringLiteral("edit"), accent,
        [](const QString &t) { return t.trimmed().isEmpty() ? QStringLiteral("Vui lòng nhập tên") : QString(); }, this);
    m_name->edit()->setText(initialName);
    col->addWidget(m_name);

    auto *prices = new QHBoxLayout;
    prices->setSpacing(12);
    // Text that does not parse and a parsed 0 give the same message; only a positive amount
    // passes. The validator trims exactly as `_save` does, so both read the same number.
    m_price = new FormField(
        QStringLiteral("Giá bán (đ)"), QStringLiteral("payments"), accent,
        [](const QString &t) {
            const std::optional<qint64> v = parseTypedMoney(t.trimmed());
            return v && *v > 0 ? QString() : QStringLiteral("Nhập giá > 0");
        },
        this);
    m_price->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    // Follows each change of the text, without waiting for validation. When the price stops being
    // positive the badge is hidden but keeps its last text.
    connect(m_price->edit(), &QLineEdit::textChanged, this, [this](const QString &t) {
        const std::optional<qint64> v = parseTypedMoney(t.trimmed());
        m_preview->setVisible(v && *v > 0);
        if (v && *v > 0) m_preview->setText(_fmt(double(*v)));
    });
    prices->addWidget(m_price, 1);
    // The cost is optional: a blank field passes and so does 0, while text that cannot be read as
    // money is refused.
    m_cost = new FormField(
        QStringLiteral("Giá vốn (đ)"), QStringLiteral("payments"), accent,
        [](const QString &t) {
            return t.trimmed().isEmpty() || parseTypedMoney(t.trimmed()) ? QString()
                                                                         : QStringLiteral("Giá vốn không hợp lệ");
        },
        this);
    m_cost->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    prices->addWidget(m_cost, 1);
    col->addLayout(prices);

    col->addWidget(label(QStringLiteral("Danh mục"), this));
    auto *cats = new QWidget(this);
    auto *catFlow = new FlowLayout(cats, 8, 8);
    for (const QString &c : categories()) {
        auto *pill = chip(c, accent, cats);
        pill->setObjectName(QStringLiteral("categoryChip"));
        pill->onTap = [this, c] { chooseCategory(c); };
        catFlow->addWidget(pill);
        m_categoryChips << pill;
    }
    col->addWidget(cats);
    col->addWidget(label(QStringLiteral("Đơn vị"), this));
    auto *unitsBox = new QWidget(this);
    auto *unitFlow = new FlowLayout(unitsBox, 8, 8);
    for (const QString &u : units()) {
        auto *pill = chip(u, AppColors::color(AppColors::deepNavy), unitsBox);
        pill->setObjectName(QStringLiteral("unitChip"));
        pill->onTap = [this, u] { chooseUnit(u); };
        unitFlow->addWidget(pill);
        m_unitChips << pill;
    }
    col->addWidget(unitsBox);

    // Back to the sheet's own column, so that the button is placed below the scrolling body and
    // not inside it.
    col = outer;
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("saveProduct"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
                                         " min-height: 50px; font-size: 16px; font-weight: 800; }")
                              .arg(AppColors::css(AppColors::pos::accent), AppColors::css(AppColors::white)));
    connect(m_save, &QPushButton::clicked, this, &QuickAddProductSheet::_save);
    col->addWidget(m_save);
    // Both calls need the widgets above: this one gives the button its first text and icon, the
    // next one marks the default unit.
    setSaving(false);
    renderChips();
}

// Tests `isHidden` and not `isVisible`, because a child of a sheet that is not on screen yet is
// never visible, even when its badge has been switched on.
QString QuickAddProductSheet::previewText() const { return !m_preview->isHidden() ? m_preview->text() : QString(); }

// Tapping the selected category clears it: "Combo" tapped twice leaves an empty string, which
// means no category.
void QuickAddProductSheet::chooseCategory(const QString &category) {
    m_category = m_category == category ? QString() : category;
    renderChips();
}

// Unlike the category, the unit cannot be cleared; tapping the selected one again keeps it.
void QuickAddProductSheet::chooseUnit(const QString &unit) {
    m_unit = unit;
    renderChips();
}

// An empty `m_category` equals none of the labels, so every category chip is then drawn
// unselected.
void QuickAddProductSheet::renderChips() {
    for (cashbook::ChoicePill *pill : m_categoryChips) pill->setSelected(pill->text() == m_category);
    for (cashbook::ChoicePill *pill : m_unitChips) pill->setSelected(pill->text() == m_unit);
}

void QuickAddProductSheet::setSaving(bool saving) {
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("Đang thêm...") : QStringLiteral("Thêm vào thực đơn"));
    m_save->setIcon(saving ? QIcon() : AppIcons::icon(QStringLiteral("add"), Qt::white));
}

void QuickAddProductSheet::_save() {
    // The disabled button already stops clicks; this check covers direct calls, since `_save` is
    // public.
    if (m_saving) return;
    // The three results are taken separately so that each field shows its own message. Chained
    // with &&, the first failure would skip the fields after it.
    const bool nameOk = m_name->validate();
    const bool priceOk = m_price->validate();
    const bool costOk = m_cost->validate();
    if (!nameOk || !priceOk || !costOk) return;
    // Must come before `runSave`: a QCoro task starts running at once, so an action that fails
    // without suspending unlocks the sheet inside that call, and locking afterwards would leave it
    // stuck.
    setSaving(true);
    QuickProduct p;
    p.name = m_name->text().trimmed();
    p.sellPrice = double(parseTypedMoney(m_price->text().trimmed()).value_or(0));
    // Validation lets an unparsed cost through only when the field is blank, and that is sent as
    // 0.
    p.costPrice = double(parseTypedMoney(m_cost->text().trimmed()).value_or(0));
    p.category = m_category.trimmed();
    p.unit = m_unit.trimmed();
    runSave(QPointer<QuickAddProductSheet>(this), m_action, p);
}

} // namespace app::pos

#include "moc_QuickAddProductSheet.cpp"
