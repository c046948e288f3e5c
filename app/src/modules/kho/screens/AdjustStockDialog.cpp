/*
 * Shows a small form that changes one product's stock and writes the change through the
 * repository. confirm checks the input, marks the dialog busy and starts write, a static coroutine
 * that hands its result back to settle or fail if the dialog still exists. Both of those end the
 * busy state and tell m_movementId how the attempt went, which decides the id the next attempt
 * uses. The widgets follow m_adding and m_busy through render, so a change to either flag must be
 * followed by a call to it.
 */
#include "modules/kho/screens/AdjustStockDialog.h"

#include "core/repositories/RepositoryHelpers.h"
#include "core/theme/AppColors.h"
#include "core/utils/DecimalText.h"
#include "core/widgets/SaveNotice.h"
#include "core/utils/TypedNumber.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho/rules/InventoryRules.h"
#include "platform/errors/AppError.h"
#include "shared/widgets/FieldError.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "shared/widgets/BusyRing.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace app {

using cashbook::styledLabel;
using platform::state::ProviderContainer;

AdjustStockDialog::AdjustStockDialog(StockItem item, QWidget *parent) : QFrame(parent), m_item(std::move(item)) {
    setObjectName(QStringLiteral("adjustDialog"));
    setStyleSheet(QStringLiteral("#adjustDialog { background: %1; border-radius: 20px; }")
                      .arg(AppColors::css(AppColors::white)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(22, 20, 22, 16);
    col->setSpacing(12);
    col->addWidget(styledLabel(QStringLiteral("Điều chỉnh tồn kho"), 17, QFont::ExtraBold,
                               AppColors::css(AppColors::ink), this));
    auto *name = styledLabel(m_item.name, 13, QFont::Normal, AppColors::css(AppColors::mutedGrey), this);
    name->setObjectName(QStringLiteral("adjustProduct"));
    col->addWidget(name);

    auto *dirs = new QHBoxLayout;
    dirs->setSpacing(10);
    m_out = new QPushButton(QStringLiteral("− Xuất kho"), this);
    m_out->setObjectName(QStringLiteral("takeOut"));
    m_in = new QPushButton(QStringLiteral("+ Thêm vào"), this);
    m_in->setObjectName(QStringLiteral("addIn"));
    connect(m_out, &QPushButton::clicked, this, [this] { setAdding(false); });
    connect(m_in, &QPushButton::clicked, this, [this] { setAdding(true); });
    dirs->addWidget(m_out, 1);
    dirs->addWidget(m_in, 1);
    col->addLayout(dirs);

    m_quantity = new QLineEdit(this);
    m_quantity->setObjectName(QStringLiteral("adjustQuantity"));
    m_quantity->setPlaceholderText(QStringLiteral("Số lượng (") + m_item.unit + QLatin1Char(')'));
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited fires for the user's typing but not for setText. The label is created further
    // down, which is fine because the lambda runs only after the constructor.
    connect(m_quantity, &QLineEdit::textEdited, this, [this] { m_fieldError->hide(); });
    connect(m_quantity, &QLineEdit::returnPressed, this, [this] { confirm(); });
    col->addWidget(m_quantity);
    m_fieldError = styledLabel(QString(), 12, QFont::Normal, AppColors::css(AppColors::red), this);
    m_fieldError->setObjectName(QStringLiteral("adjustFieldError"));
    m_fieldError->hide();
    FieldError::keepRoom(m_fieldError);
    col->addWidget(m_fieldError);

    m_reason = new QComboBox(this);
    m_reason->setObjectName(QStringLiteral("adjustReason"));
    // The label is what the user sees; the key is kept as item data, and reason() returns it for
    // the write.
    for (const QString &key : kho::adjustmentReasons()) m_reason->addItem(kho::reasonLabel(key), key);
    col->addWidget(m_reason);

    m_error = styledLabel(QString(), 13, QFont::Medium, AppColors::css(AppColors::red), this);
    m_error->setObjectName(QStringLiteral("adjustError"));
    m_error->setWordWrap(true);
    m_error->hide();
    FieldError::keepRoom(m_error);
    col->addWidget(m_error);
    m_notice = widgets::makeSaveNotice(this);
    col->addWidget(m_notice);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Huỷ"), this);
    cancel->setObjectName(QStringLiteral("adjustCancel"));
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                         " font-weight: 600; padding: 8px 14px; }")
                              .arg(AppColors::css(AppColors::mutedGrey)));
    // Cancel is not disabled while a write is running, so the dialog can be closed before the
    // answer arrives; write allows for that.
    connect(cancel, &QPushButton::clicked, this, [this] { platform::ui::closeSheet(this); });
    buttons->addWidget(cancel);
    m_confirm = new QPushButton(QStringLiteral("Xác nhận"), this);
    m_confirm->setObjectName(QStringLiteral("adjustConfirm"));
    // render empties the button's text while busy, and the minimum width keeps the button from
    // shrinking around the spinner.
    m_confirm->setMinimumWidth(110);
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                            " border-radius: 10px; font-weight: 700; padding: 8px 16px;"
                                            " min-height: 24px; } QPushButton:disabled { background: %2; }")
                                 .arg(AppColors::css(AppColors::navy), AppColors::css(AppColors::navy, 0.5)));
    // A layout inside the button centres the spinner where the text normally stands.
    auto *inner = new QHBoxLayout(m_confirm);
    inner->setContentsMargins(0, 0, 0, 0);
    m_spinner = new BusyRing(Qt::white, 18, m_confirm);
    m_spinner->hide();
    inner->addWidget(m_spinner, 0, Qt::AlignCenter);
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    buttons->addWidget(m_confirm);
    col->addLayout(buttons);
    // Must come last, since render touches both direction buttons, the confirm button and the
    // spinner.
    render();
}

QCoro::Task<> AdjustStockDialog::open(QWidget *context, StockItem item) {
    auto *dialog = new AdjustStockDialog(std::move(item));
    platform::ui::DialogOptions options;
    options.maxWidth = 420;
    co_await platform::ui::showDialog(context, dialog, options);
}

void AdjustStockDialog::setAdding(bool adding) {
    m_adding = adding;
    render();
}

QString AdjustStockDialog::reason() const { return m_reason->currentData().toString(); }

void AdjustStockDialog::setReason(const QString &key) {
    const int i = m_reason->findData(key);
    // findData gives -1 for an unknown key, and the current choice then stays.
    if (i >= 0) m_reason->setCurrentIndex(i);
}

// Hiding a label keeps its old text, so the hidden flag decides whether there is an error.
// isHidden is used because isVisible would also be false whenever the dialog itself is not on
// screen.
QString AdjustStockDialog::fieldError() const { return m_fieldError->isHidden() ? QString() : m_fieldError->text(); }
QString AdjustStockDialog::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

// Redraws everything that depends on m_adding and m_busy. The selected direction is filled, red
// for taking out and green for adding, and the other is drawn plain.
void AdjustStockDialog::render() {
    const auto look = [](QPushButton *b, bool selected, QRgb color) {
        b->setStyleSheet(selected ? QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                                   " border-radius: 10px; font-weight: 700; padding: 10px; }")
                                        .arg(AppColors::css(color))
                                  : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                                   " border-radius: 10px; font-weight: 600; padding: 10px; }")
                                        .arg(AppColors::css(AppColors::cream), AppColors::css(AppColors::mutedGrey),
                                             AppColors::css(AppColors::line)));
    };
    look(m_out, !m_adding, AppColors::red);
    look(m_in, m_adding, AppColors::green);
    m_confirm->setText(m_busy ? QString() : QStringLiteral("Xác nhận"));
    m_confirm->setEnabled(!m_busy);
    m_spinner->setVisible(m_busy);
}

void AdjustStockDialog::confirm() {
    // Return in the quantity field also calls confirm and is not stopped by the disabled button,
    // so this test is what prevents a second write during the first.
    if (m_busy) return;
    const std::optional<double> quantity = parseTypedQuantity(m_quantity->text());
    if (!quantity || *quantity <= 0) {
        // Two messages: a blank field or a number that is not above 0 asks for a larger quantity,
        // while text such as "abc" is called invalid.
        m_fieldError->setText(m_quantity->text().trimmed().isEmpty() || (quantity && *quantity <= 0)
                                  ? QStringLiteral("Nhập số lượng lớn hơn 0")
                                  : QStringLiteral("Số lượng không hợp lệ"));
        m_fieldError->show();
        return;
    }
    m_fieldError->hide();
    m_error->hide();
    // Set before write is called, because a QCoro task starts running at once and may reach settle
    // or fail, which clear the flag, before the call returns.
    m_busy = true;
    render();
    // The direction becomes the sign: 2.5 with "Xuất kho" chosen is sent as -2.5. Everything is
    // passed by value, so later edits in the form cannot change a write under way.
    write(QPointer<AdjustStockDialog>(this), m_item, reason(), m_adding ? *quantity : -*quantity,
          m_movementId.take());
}

// Static, with its data in parameters, because the coroutine can outlive the dialog. After the
// co_await nothing of the dialog may be used except through self, which turns null once the dialog
// is destroyed.
QCoro::Task<> AdjustStockDialog::write(QPointer<AdjustStockDialog> self, StockItem item, QString reason,
                                       double delta, QString movementId) {
    // The shared pointer keeps the repository alive until the call has finished.
    const std::shared_ptr<KhoRepository> repo = ProviderContainer::instance().read(khoRepositoryProvider);
    try {
        const StockWrite<StockAdjustment> answer = co_await repo->adjustStock(item.id, reason, delta, movementId);
        if (self) self->settle(answer);
    } catch (...) {
        // The exception is passed on as a pointer, so fail can use it both to settle the id and to
        // build the message.
        if (self) self->fail(std::current_exception());
    }
}

void AdjustStockDialog::settle(const StockWrite<StockAdjustment> &answer) {
    // The outcome is recorded before anything else, so the id is already settled when the dialog
    // closes or asks for another confirmation.
    m_movementId.settle(answer.outcome);
    m_busy = false;
    render();
    stockChangedHere(); // the stock moved, by this change or the one the id holds
    if (answer.succeeded()) {
        platform::ui::closeSheet(this);
        return;
    }
    // The id holds another change: say which; confirming again writes a new one.
    QString values = QStringLiteral("nội dung khác");
    // Without a stored change the general wording above remains. A stored delta of -2.5 in kg
    // reads "số lượng −2.5 kg" followed by the reason; abs removes the number's own minus, as the
    // sign is written separately.
    if (answer.stored) {
        const double delta = answer.stored->delta;
        values = QStringLiteral("số lượng ") + (delta < 0 ? QStringLiteral("−") : QStringLiteral("+")) +
                 quantityText(std::abs(delta)) + QLatin1Char(' ') + m_item.unit + QStringLiteral(" (") +
                 kho::reasonLabel(answer.stored->reason) + QLatin1Char(')');
    }
    widgets::showSaveNotice(m_notice,
                            rows::storedEarlierText(QStringLiteral("Điều chỉnh"), values) +
                                QStringLiteral(" Tồn kho đã cập nhật; xác nhận lần nữa sẽ ghi một điều chỉnh mới."));
}

void AdjustStockDialog::fail(std::exception_ptr error) {
    // Must run before noticeAfterFailure below, which reads the id's state to choose what the
    // notice shows.
    m_movementId.settleFailure(error);
    m_error->setText(QStringLiteral("Lỗi: ") + platform::errorText(error));
    m_error->show();
    // Frees the form for another try with the quantity, direction and reason still in place.
    m_busy = false;
    render();
    widgets::noticeAfterFailure(m_notice, m_movementId);
}

} // namespace app

#include "moc_AdjustStockDialog.cpp"
