/*
 * Builds the bottom sheet that books a quantity of one stock item into the store and runs its
 * save. An edit of the quantity or the cost goes to render(), which parses both fields again and
 * derives the errors, the total and the button from them, so no parsed value is kept that could go
 * stale. confirm() packs the input into a QuickReceipt and starts the static coroutine receive(),
 * which returns through settle() or fail() if the sheet still exists. m_movementId ties the
 * attempts together: confirm() takes it, and both return paths settle it before the button is
 * enabled again. open() turns the value the sheet closes with into a bool.
 */
#include "modules/kho/screens/ReceiveStockSheet.h"

#include "core/repositories/RepositoryHelpers.h"
#include "core/widgets/SaveNotice.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/KhoTheme.h"
#include "core/utils/DecimalText.h"
#include "core/utils/TypedNumber.h"
#include "modules/finance/FinanceText.h"
#include "modules/kho/providers/KhoProviders.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Snack.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ElidedComboBox.h"
#include "shared/widgets/SheetBody.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {


// The colour lives in the label's style sheet, so a caller that wants a background too must append
// to styleSheet(); setting a new sheet would drop the colour.
QLabel *label(const QString &text, int px, int weight, QRgb color, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::css(color)));
    return l;
}

// Starts empty and hidden; render() writes the text and decides whether it shows. Word wrap lets
// the message break inside its half of the row.
QLabel *fieldError(QWidget *parent) {
    auto *l = label(QString(), 12, QFont::Normal, AppColors::red, parent);
    l->setWordWrap(true);
    l->hide();
    return l;
}

} // namespace

// Builds the widgets from top to bottom and calls render() last. The widget pointers have no
// initial value in the header, so nothing may call render() or renderSuppliers() before the
// widgets they touch exist.
ReceiveStockSheet::ReceiveStockSheet(StockItem item, QWidget *parent) : QFrame(parent), m_item(std::move(item)) {
    setObjectName(QStringLiteral("receiveStockSheet"));
    setStyleSheet(QStringLiteral("#receiveStockSheet { background: %1; border-top-left-radius: 20px;"
                                 " border-top-right-radius: 20px; }")
                      .arg(AppColors::css(AppColors::white)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 8, 20, 16);
    col->setSpacing(12);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);

    // Header: title, product, close.
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(QStringLiteral("Nhập hàng"), 18, QFont::ExtraBold, AppColors::deepNavy, this));
    auto *name = label(m_item.name, 13, QFont::Normal, KhoTheme::hintGrey, this);
    name->setObjectName(QStringLiteral("productName"));
    titles->addWidget(name);
    header->addLayout(titles, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeSheet"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::color(AppColors::mutedGrey)));
    close->setAutoRaise(true);
    // Closes without a value, which open() reports as false.
    connect(close, &QToolButton::clicked, this, [this] { platform::ui::closeSheet(this); });
    platform::ui::setClosesSheet(close);
    header->addWidget(close, 0, Qt::AlignTop);
    col->addLayout(header);

    // The rows, as tall as they are up to the room the window leaves; there they scroll, "Nhập" in view under them.
    QVBoxLayout *form = addFittingBody(col, this, 12);
    // The form layout belongs to this inner widget, so the rows below take it as parent; the
    // notice and the button take the sheet itself and stay outside the part that scrolls.
    QWidget *body = form->parentWidget();

    // Kept as a member because settle() rewrites the figure when an answer brings a newer stock
    // quantity.
    auto *info = m_stockInfo = label(QStringLiteral("Tồn hiện tại: ") + quantityText(m_item.stockQty) + QLatin1Char(' ') +
                           m_item.unit,
                       14, QFont::DemiBold, KhoTheme::violet, body);
    info->setObjectName(QStringLiteral("stockInfo"));
    info->setContentsMargins(14, 12, 14, 12);
    info->setStyleSheet(info->styleSheet() +
                        QStringLiteral(" background: %1; border-radius: 12px;").arg(AppColors::css(KhoTheme::fill)));
    form->addWidget(info);

    auto *fields = new QHBoxLayout;
    fields->setSpacing(12);
    // Makes one captioned input with its error label and hands the label back through `error`. The
    // starting text goes in through the constructor, before textChanged is connected, so filling
    // the first field cannot run render() while the second field, the total and the button are
    // still unset pointers.
    const auto field = [&](const QString &caption, const QString &objectName, const QString &text, QLabel *&error) {
        auto *box = new QVBoxLayout;
        box->setSpacing(6);
        box->addWidget(label(caption, 13, QFont::Bold, AppColors::labelBrown, body));
        auto *edit = new QLineEdit(text, body);
        edit->setObjectName(objectName);
        KhoTheme::inputDecoration(QStringLiteral("0")).applyTo(edit);
        connect(edit, &QLineEdit::textChanged, this, [this] { render(); });
        box->addWidget(edit);
        error = fieldError(body);
        box->addWidget(error);
        // Takes up spare height, so when only one of the two columns shows an error the inputs
        // stay level at the top.
        box->addStretch(1);
        fields->addLayout(box, 1);
        return edit;
    };
    m_quantity = field(QStringLiteral("Số lượng (") + m_item.unit + QLatin1Char(')'), QStringLiteral("quantityField"),
                       QStringLiteral("1"), m_quantityError);
    m_quantityError->setObjectName(QStringLiteral("quantityError"));
    // The known cost price is offered as a whole number, the form that unitCost() parses: 12000.4
    // is prefilled as 12000. A price of 0 or less leaves the field blank, which unitCost() reads
    // as 0.
    m_unitCost = field(QStringLiteral("Đơn giá nhập (đ)"), QStringLiteral("unitCostField"),
                       m_item.costPrice > 0 ? roundedDecimalText(m_item.costPrice, 0) : QString(), m_costError);
    m_costError->setObjectName(QStringLiteral("unitCostError"));
    form->addLayout(fields);

    m_total = label(QString(), 15, QFont::Bold, AppColors::kho::totalText, body);
    m_total->setObjectName(QStringLiteral("totalBox"));
    m_total->setContentsMargins(14, 12, 14, 12);
    m_total->setStyleSheet(
        m_total->styleSheet() +
        QStringLiteral(" background: %1; border-radius: 12px;").arg(AppColors::css(AppColors::kho::totalFill)));
    form->addWidget(m_total);

    m_supplierLabel = label(QStringLiteral("Nhà cung cấp"), 13, QFont::Bold, AppColors::labelBrown, body);
    m_supplierLabel->setObjectName(QStringLiteral("supplierLabel"));
    form->addWidget(m_supplierLabel);
    m_supplier = new ElidedComboBox(body); // a long supplier name elides
    m_supplier->setObjectName(QStringLiteral("supplierPicker"));
    m_supplier->setPlaceholderText(QStringLiteral("Chọn NCC (tuỳ chọn)"));
    // activated fires for a choice by the user and not for changes made in code, so refilling the
    // list in renderSuppliers() leaves m_supplierId alone. "Không chọn" carries an empty id and
    // resets the choice to none.
    connect(m_supplier, &QComboBox::activated, this, [this](int index) {
        const QString id = m_supplier->itemData(index).toString();
        m_supplierId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    });
    form->addWidget(m_supplier);

    m_note = new QPlainTextEdit(body);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setPlaceholderText(QStringLiteral("Ghi chú"));
    m_note->setTabChangesFocus(true);
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 2 + 28);
    m_note->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 12px;"
                       " padding: 6px; } QPlainTextEdit:focus { border: 2px solid %3; }")
            .arg(AppColors::css(KhoTheme::fill), AppColors::css(KhoTheme::border), AppColors::css(KhoTheme::violet)));
    form->addWidget(m_note);
    form->addStretch(1);

    m_notice = widgets::makeSaveNotice(this);
    col->addWidget(m_notice);

    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setMinimumHeight(52);
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 14px;"
                                            " font-weight: 800; font-size: 16px; }"
                                            " QPushButton:disabled { background: %2; color: white; }")
                                 .arg(AppColors::css(KhoTheme::violet), AppColors::css(KhoTheme::violet, 0.35)));
    // The ring sits in a layout inside the button, between two stretches, so it is centred where
    // the text was; render() blanks the text and icon while it shows.
    auto *inner = new QHBoxLayout(m_confirm);
    inner->setContentsMargins(0, 0, 0, 0);
    m_spinner = new BusyRing(Qt::white, 22, m_confirm);
    m_spinner->hide();
    inner->addStretch(1);
    inner->addWidget(m_spinner, 0, Qt::AlignCenter);
    inner->addStretch(1);
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    col->addWidget(m_confirm);

    // Later changes of the supplier list arrive here too, while the sheet is open. The callback
    // ignores its argument because renderSuppliers() reads the provider itself.
    ProviderContainer::instance().watch(this, suppliersProvider,
                                        [this](const AsyncValue<QList<SupplierModel>> &) { renderSuppliers(); });
    render();
}

// Ownership of the item moves into the sheet, and the coroutine stays suspended until the sheet is
// closed.
QCoro::Task<bool> ReceiveStockSheet::open(QWidget *context, StockItem item) {
    auto *sheet = new ReceiveStockSheet(std::move(item));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.transparentBackground = true;
    const std::any result = co_await platform::ui::showBottomSheet(context, sheet, options);
    // The pointer form of any_cast gives null instead of throwing when the result is empty or
    // holds another type, so every close without a bool counts as "not received".
    const bool *received = std::any_cast<bool>(&result);
    co_return received &&*received;
}

std::optional<double> ReceiveStockSheet::quantity() const { return parseTypedQuantity(m_quantity->text()); }

// Keeps "blank" and "not a number" apart: a blank field is a valid cost of 0, while text that does
// not parse gives none, which shows the error and blocks the button. Typing "12.000" gives 12000.
std::optional<double> ReceiveStockSheet::unitCost() const {
    if (m_unitCost->text().trimmed().isEmpty()) return 0.0;
    const std::optional<qint64> cost = parseTypedMoney(m_unitCost->text());
    if (!cost) return std::nullopt;
    return double(*cost);
}

void ReceiveStockSheet::setBusy(bool busy) {
    m_busy = busy;
    render();
}

// Recomputes everything that depends on the two inputs and m_busy. It changes neither input, so it
// can run from their textChanged signal without calling itself again.
void ReceiveStockSheet::render() {
    const std::optional<double> qty = quantity();
    const std::optional<double> cost = unitCost();
    const bool qtyTyped = !m_quantity->text().trimmed().isEmpty();
    // A blank quantity is not marked as an error, it only keeps the button disabled. A quantity
    // that parses to 0 is treated the same way.
    m_quantityError->setVisible(qtyTyped && !qty);
    m_quantityError->setText(QStringLiteral("Số lượng không hợp lệ"));
    m_costError->setVisible(!cost);
    m_costError->setText(QStringLiteral("Đơn giá không hợp lệ"));

    // With 2.5 at 12000 the total is 30000 and the box shows. With a blank cost the total is 0 and
    // the box hides, although the receipt can still be confirmed.
    const double total = qty && cost ? *qty * *cost : 0;
    m_total->setVisible(total > 0);
    m_total->setText(QStringLiteral("Tổng tiền: ") + wholeMoney(total) + QStringLiteral("đ"));

    const bool hasQty = qty && *qty > 0;
    const QString text = hasQty ? QStringLiteral("Nhập ") + quantityText(*qty) + QLatin1Char(' ') + m_item.unit
                                : QStringLiteral("Nhập hàng");
    platform::ui::setWritten(m_confirm, m_busy ? QString() : QStringLiteral("   ") + text); // the store's own unit
    // The accessible name keeps the full wording while the visible text is blank during a save.
    m_confirm->setAccessibleName(text);
    m_confirm->setIcon(m_busy ? QIcon() : AppIcons::icon(QStringLiteral("check"), Qt::white, 20));
    m_spinner->setVisible(m_busy);
    m_confirm->setEnabled(hasQty && cost && !m_busy);
}

// Rebuilds the choices from the provider's current value. While there is no list, or an empty one,
// the label and the picker hide and the combo box is left empty; m_supplierId survives, so the
// choice returns once a list with that id arrives.
void ReceiveStockSheet::renderSuppliers() {
    const AsyncValue<QList<SupplierModel>> value = ProviderContainer::instance().read(suppliersProvider);
    const QList<SupplierModel> *list = value.valueOrNull();
    const bool show = list && !list->isEmpty();
    m_supplierLabel->setVisible(show);
    m_supplier->setVisible(show);
    m_supplier->clear();
    if (!show) return;
    m_supplier->addItem(QStringLiteral("Không chọn"), QString());
    // -1 means no current entry, which makes the combo box show its placeholder. A match is noted
    // before addItem, when count() is still the index the new entry will get: with "Không chọn" at
    // 0, the first supplier is 1.
    int selected = -1;
    for (const SupplierModel &s : *list) {
        if (m_supplierId == s.id) selected = m_supplier->count();
        m_supplier->addItem(s.name, s.id);
    }
    m_supplier->setCurrentIndex(selected);
}

// Reads and checks the input again rather than relying on the button's state, since the optionals
// are dereferenced below. Setting busy before the coroutine starts makes a second click return at
// the check.
void ReceiveStockSheet::confirm() {
    const std::optional<double> qty = quantity();
    const std::optional<double> cost = unitCost();
    if (!qty || *qty <= 0 || !cost || m_busy) return;
    setBusy(true);

    // The supplier of the list now on show; none when nothing is chosen, the list is not loaded or it is gone.
    std::optional<QString> supplierName;
    const AsyncValue<QList<SupplierModel>> suppliers = ProviderContainer::instance().read(suppliersProvider);
    if (const QList<SupplierModel> *list = suppliers.valueOrNull(); list && m_supplierId)
        for (const SupplierModel &s : *list)
            if (s.id == *m_supplierId) supplierName = s.name;

    const QString note = m_note->toPlainText();
    QuickReceipt receipt;
    // Taken only after the checks have passed, so a refused click does not touch the id. While an
    // earlier attempt's outcome is unknown this is the same id again.
    receipt.movementId = m_movementId.take();
    receipt.productId = m_item.id;
    receipt.productName = m_item.name;
    receipt.supplierName = supplierName;
    // An empty note is stored as none; a note of spaces alone is passed on as typed.
    receipt.note = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    receipt.quantity = *qty;
    receipt.unitCost = *cost;
    // Composed now from the values being sent, because the fields can be edited while the answer
    // is awaited.
    const QString done = QStringLiteral("✅ Đã nhập ") + quantityText(*qty) + QLatin1Char(' ') + m_item.unit +
                         QStringLiteral(" — ") + m_item.name;
    receive(QPointer<ReceiveStockSheet>(this), std::move(receipt), done);
}

// Static, with its arguments taken by value, so that nothing in the coroutine depends on the sheet
// while it waits. The QPointer turns null if the sheet is destroyed meanwhile; the write then
// still runs its course, but its outcome is not shown.
QCoro::Task<> ReceiveStockSheet::receive(QPointer<ReceiveStockSheet> sheet, QuickReceipt receipt, QString doneText) {
    const std::shared_ptr<KhoRepository> repo = ProviderContainer::instance().read(khoRepositoryProvider);
    try {
        const StockWrite<QuickReceipt> answer = co_await repo->receiveStock(receipt);
        if (sheet) sheet->settle(answer, doneText);
    } catch (...) {
        if (sheet) sheet->fail(std::current_exception());
    }
}

// Handles every answer that is not an exception: either this receipt is in the store, or its id
// already belongs to a receipt with other values. The id is settled first, so that the next
// confirmation takes the right one.
void ReceiveStockSheet::settle(const StockWrite<QuickReceipt> &answer, const QString &doneText) {
    m_movementId.settle(answer.outcome);
    setBusy(false);
    stockChangedHere(); // the stock moved, by this receipt or the one the id holds
    if (answer.succeeded()) {
        // The window is looked up before closing, while the sheet still belongs to it, and guarded
        // in case it goes away; the message has to outlive the sheet.
        const QPointer<QWidget> host = window();
        platform::ui::closeSheet(this, std::any(true));
        if (host) platform::ui::Snack::success(host, doneText);
        return;
    }
    // The id holds another receipt: say what was received; the next confirmation is a new one.
    const QString values =
        answer.stored ? QStringLiteral("số lượng ") + quantityText(answer.stored->quantity) + QLatin1Char(' ') +
                            m_item.unit + QStringLiteral(", đơn giá ") + wholeMoney(answer.stored->unitCost) +
                            QStringLiteral("đ")
                      : QStringLiteral("nội dung khác");
    const QString text = rows::storedEarlierText(QStringLiteral("Lần nhập"), values) +
                         QStringLiteral(" Tồn kho đã cập nhật; bấm Nhập lần nữa sẽ ghi một lần nhập mới.");
    // Without a quantity in the answer the figure on show stays as it was. Updating m_item as well
    // keeps item() in step with the label.
    if (answer.stockQty) {
        m_item.stockQty = *answer.stockQty;
        m_stockInfo->setText(QStringLiteral("Tồn hiện tại: ") + quantityText(m_item.stockQty) +
                             QLatin1Char(' ') + m_item.unit);
    }
    widgets::showSaveNotice(m_notice, text);
}

// The id takes in the error before noticeAfterFailure() reads it, so the band reflects the state
// after this failure. The fields are not touched, and a retry sends what they then hold.
void ReceiveStockSheet::fail(std::exception_ptr error) {
    m_movementId.settleFailure(error);
    setBusy(false);
    widgets::noticeAfterFailure(m_notice, m_movementId);
    platform::ui::Snack::error(this, QStringLiteral("Lỗi: ") + platform::errorText(error));
}

} // namespace app

#include "moc_ReceiveStockSheet.cpp"
