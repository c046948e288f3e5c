/*
 * Builds the entry form of one manual cash-book record and carries its save through. Taps and
 * typing change m_type, m_fund, m_category or the text fields, and renderCategories and
 * renderSubmit then redraw the chips and the button from that state. setType is the shared path of
 * both type tabs and of the constructor, which ends with it once every widget exists. submit
 * gathers the record and hands it to the static coroutine save, which holds the sheet through a
 * QPointer because the sheet may be closed before the repository answers. m_busy blocks a second
 * submit meanwhile, and m_kept carries the record id between attempts.
 */
#include "modules/finance/screens/AddTransactionSheet.h"

#include "modules/finance/models/FinanceRecordModel.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/widgets/SaveNotice.h"
#include "core/utils/TypedNumber.h"
#include "modules/finance/FinanceApi.h"
#include "modules/finance/FinanceText.h"
#include "modules/finance/providers/FinanceProviders.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/FlowLayout.h"
#include "shared/widgets/SheetBody.h"
#include "shared/widgets/ThousandsSeparatorInputFormatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {


QLabel *caption(const QString &text, QWidget *parent) {
    return cashbook::styledLabel(text, 13, QFont::Bold, AppColors::css(AppColors::labelBrown), parent);
}

} // namespace

// ---- the amount field

AmountInput::AmountInput(QWidget *parent) : QWidget(parent) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(caption(QStringLiteral("Số tiền"), this));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_sign = cashbook::styledLabel(QStringLiteral("₫"), 26, QFont::Bold, QString(), this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("amountField"));
    m_field->setPlaceholderText(QStringLiteral("0"));
    m_field->setFont(cashbook::pixelFont(m_field->font(), 32, QFont::ExtraBold));
    m_field->setFrame(false);
    // Groups the digits while typing, so the field's text holds "," and has to be read through
    // amount() rather than converted directly.
    ThousandsSeparatorInputFormatter::install(m_field);
    // textChanged fires for changes made by code as well as by the user, so a regrouped or cleared
    // text reaches the sheet too.
    connect(m_field, &QLineEdit::textChanged, this, &AmountInput::changed);
    row->addWidget(m_sign);
    row->addWidget(m_field, 1);
    col->addLayout(row);
    m_line = new QFrame(this);
    m_line->setFixedHeight(2);
    col->addWidget(m_line);
}

// Tints the sign, digits, placeholder and underline from one colour: the placeholder at 30% and
// the line at 40% opacity. The constructor sets no colour, so the owner must call this before the
// field is shown.
void AmountInput::setColor(const QColor &color) {
    QColor hint = color;
    hint.setAlphaF(0.3);
    QColor line = color;
    line.setAlphaF(0.4);
    m_sign->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(color)));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: transparent; border: none;"
                                          " font-size: 32px; font-weight: 800; padding: 0; }")
                               .arg(AppColors::css(color)));
    // The style sheet names only the colour of typed text; the paler placeholder goes through the
    // palette, set after the style sheet has been applied.
    QPalette p = m_field->palette();
    p.setColor(QPalette::PlaceholderText, hint);
    m_field->setPalette(p);
    m_line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(line)));
}

// ---- the sheet

QColor AddTransactionSheet::typeColor(const QString &type) {
    return AppColors::color(type == kIncome ? AppColors::green : AppColors::red);
}

// Any initialType other than kIncome opens as an expense, so m_type holds one of the two known
// types from the start.
AddTransactionSheet::AddTransactionSheet(QString initialType, QWidget *parent)
    : QFrame(parent), m_type(initialType == kIncome ? kIncome : kExpense) {
    setObjectName(QStringLiteral("addTransactionSheet"));
    // Read once and not watched: a fund tab changed later does not alter the choice in an open
    // sheet.
    m_fund = fundFilter(ProviderContainer::instance().read(selectedFundProvider));

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 8, 20, 16);
    col->setSpacing(10);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);

    auto *top = new QHBoxLayout;
    auto *tabs = new QFrame(this);
    tabs->setObjectName(QStringLiteral("typeTabs"));
    tabs->setStyleSheet(
        QStringLiteral("#typeTabs { background: %1; border-radius: 14px; }").arg(AppColors::css(AppColors::sand)));
    auto *tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(4, 4, 4, 4);
    tabRow->setSpacing(4);
    m_incomeTab = cashbook::typeTab(QStringLiteral("↓ Thu"), typeColor(kIncome), tabs);
    m_expenseTab = cashbook::typeTab(QStringLiteral("↑ Chi"), typeColor(kExpense), tabs);
    m_incomeTab->setObjectName(QStringLiteral("typeTabIncome"));
    m_expenseTab->setObjectName(QStringLiteral("typeTabExpense"));
    m_incomeTab->onTap = [this] { setType(kIncome); };
    m_expenseTab->onTap = [this] { setType(kExpense); };
    tabRow->addWidget(m_incomeTab, 1);
    tabRow->addWidget(m_expenseTab, 1);
    top->addWidget(tabs, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeSheet"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::color(AppColors::mutedGrey)));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] { platform::ui::closeSheet(this); });
    platform::ui::setClosesSheet(close);
    top->addWidget(close);
    col->addLayout(top);
    // The fields scroll under the type tabs where the window is low; the button stays in view.
    QVBoxLayout *outer = col;
    // From here col is the layout of the scrolling body; it is set back to outer before the notice
    // and the button, which must stay outside the scrolled part.
    col = addFittingBody(outer, this, 10);

    m_amount = new AmountInput(this);
    // Each edit can turn the amount from zero to positive or back, so the button's label and
    // enabled state are worked out again.
    connect(m_amount, &AmountInput::changed, this, [this] { renderSubmit(); });
    col->addWidget(m_amount);

    col->addWidget(caption(QStringLiteral("Quỹ giao dịch"), this));
    auto *funds = new QHBoxLayout;
    funds->setSpacing(10);
    m_cash = cashbook::fundSelector(QStringLiteral("Tiền mặt"), this);
    m_bank = cashbook::fundSelector(QStringLiteral("Tiền gửi (NH)"), this);
    m_cash->setObjectName(QStringLiteral("fundCash"));
    m_bank->setObjectName(QStringLiteral("fundBank"));
    m_cash->onTap = [this] { setFund(QStringLiteral("cash")); };
    m_bank->onTap = [this] { setFund(QStringLiteral("bank")); };
    funds->addWidget(m_cash, 1);
    funds->addWidget(m_bank, 1);
    col->addLayout(funds);
    m_fundHint = new QLabel(QStringLiteral("Chọn quỹ trước khi ghi"), this);
    m_fundHint->setObjectName(QStringLiteral("fundHint"));
    m_fundHint->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::mutedGrey)));
    col->addWidget(m_fundHint);

    col->addWidget(caption(QStringLiteral("Danh mục"), this));
    m_categoriesLoading = new QProgressBar(this);
    // An equal minimum and maximum makes Qt draw a moving busy bar instead of a percentage.
    m_categoriesLoading->setRange(0, 0);
    m_categoriesLoading->setTextVisible(false);
    m_categoriesLoading->setFixedHeight(3);
    col->addWidget(m_categoriesLoading);
    m_categoriesError = cashbook::styledLabel(QString(), 12, QFont::Normal, AppColors::css(AppColors::red), this);
    m_categoriesError->setObjectName(QStringLiteral("categoriesError"));
    m_categoriesError->setWordWrap(true);
    col->addWidget(m_categoriesError);
    m_categories = new QWidget(this);
    m_categories->setObjectName(QStringLiteral("categoryChips"));
    // The layout installs itself on the widget given as its parent; renderCategories gets it back
    // through m_categories->layout().
    new FlowLayout(m_categories);
    col->addWidget(m_categories);

    col->addWidget(caption(QStringLiteral("Ghi chú (tuỳ chọn)"), this));
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setPlaceholderText(QStringLiteral("Nhập ghi chú..."));
    // Tab moves on to the next control instead of typing a tab character into the note.
    m_note->setTabChangesFocus(true);
    // Room for two lines of text plus 24 pixels for padding and border: a line spacing of 17 gives
    // 58.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 2 + 24);
    col->addWidget(m_note);

    col = outer;
    m_notice = widgets::makeSaveNotice(this);
    col->addWidget(m_notice);

    m_submit = new QPushButton(this);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setMinimumHeight(52);
    // The ring lies in a layout inside the button, over the place of its text; renderSubmit blanks
    // the text while the ring shows.
    auto *busyRow = new QHBoxLayout(m_submit);
    busyRow->setContentsMargins(0, 0, 0, 0);
    m_spinner = new BusyRing(Qt::white, 22, m_submit);
    m_spinner->hide();
    busyRow->addWidget(m_spinner, 0, Qt::AlignCenter);
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    col->addWidget(m_submit);

    auto &c = ProviderContainer::instance();
    // Both lists are watched although one is drawn at a time. Whichever cell changes,
    // renderCategories reads the one that belongs to m_type, so news of the other type does no
    // harm to the chips shown.
    c.watch(this, incomeCategoriesProvider, [this](const auto &) { renderCategories(); });
    c.watch(this, expenseCategoriesProvider, [this](const auto &) { renderCategories(); });
    // Kept last because it touches the tabs, the amount, the note, the chips and the button, which
    // must all exist by now.
    setType(m_type);
}

// The 0 given for text without a readable number is what disables the button and makes submit
// return. "1,250,000" reads as 1250000.
qint64 AddTransactionSheet::amount() const { return parseTypedMoney(m_amount->field()->text()).value_or(0); }

// Changes the flag alone and leaves the ring, the blank label and the disabled button to
// renderSubmit, so these cannot drift apart.
void AddTransactionSheet::setBusy(bool busy) {
    m_busy = busy;
    renderSubmit();
}

void AddTransactionSheet::setType(const QString &type) {
    m_type = type;
    // A category belongs to the list of one type, so a choice made under income must not be
    // carried into an expense. The amount, the fund and the note are kept.
    m_category.reset();
    const QColor color = typeColor(m_type);
    m_incomeTab->setSelected(m_type == kIncome);
    m_expenseTab->setSelected(m_type == kExpense);
    m_amount->setColor(color);
    // The whole style sheet is written again because the border of the focused note follows the
    // type's colour.
    m_note->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 12px; padding: 6px;"
                       " background: %2; } QPlainTextEdit:focus { border: 1.5px solid %3; }")
            .arg(AppColors::css(AppColors::line), AppColors::css(AppColors::white), AppColors::css(color)));
    renderCategories();
    renderSubmit();
}

// A second tap on the same fund leaves it chosen, unlike a category chip, so once a fund is set
// the sheet does not return to having none.
void AddTransactionSheet::setFund(const QString &fund) {
    m_fund = fund;
    renderSubmit();
}

// Throws the chips away and builds them again from the cell of the current type. Runs when a
// category cell changes, when the type is set and when a chip is tapped.
void AddTransactionSheet::renderCategories() {
    const auto &cell = m_type == kIncome ? incomeCategoriesProvider : expenseCategoriesProvider;
    const AsyncValue<QList<FinanceCategoryModel>> categories = ProviderContainer::instance().read(cell);
    QLayout *flow = m_categories->layout();
    clearLayout(flow);
    // A reload that still has its earlier list keeps showing the chips without the bar; the bar is
    // for the first load.
    m_categoriesLoading->setVisible(categories.isLoading() && !categories.hasValue());
    // Without the list the record can still be saved without a category.
    m_categoriesError->setVisible(!categories.hasValue() && categories.hasError());
    // isVisibleTo asks whether the label would show once the sheet does. isVisible would be false
    // while the sheet is still being built, and the text would be left out.
    if (m_categoriesError->isVisibleTo(this))
        m_categoriesError->setText(QStringLiteral("Lỗi: ") + categories.errorText());
    const QList<FinanceCategoryModel> *list = categories.valueOrNull();
    m_categories->setVisible(list && !list->isEmpty());
    if (!list) return;
    for (const FinanceCategoryModel &category : *list) {
        auto *chip = cashbook::categoryChip(category.name, typeColor(m_type), m_categories);
        chip->setObjectName(QStringLiteral("categoryChip_") + category.id);
        // An empty m_category equals no id, so without a choice every chip is drawn unselected.
        chip->setSelected(m_category == category.id);
        // The callback outlives this loop and the list it walks, so it keeps its own copy of the
        // id.
        const QString id = category.id;
        chip->onTap = [this, id] {
            // Tapping the chosen chip clears the choice: from none, a tap on A gives A, another
            // tap on A gives none, and a tap on B instead gives B.
            m_category = m_category == id ? std::nullopt : std::optional<QString>(id);
            renderCategories();
        };
        flow->addWidget(chip);
        chip->show(); // now, so the sheet's new height counts it (a child is otherwise shown later)
    }
}

// The one place that decides whether the record can be saved. With no amount the button reads "Ghi
// thu" or "Ghi chi"; a positive amount is added after "•".
void AddTransactionSheet::renderSubmit() {
    m_cash->setSelected(m_fund == QStringLiteral("cash"));
    m_bank->setSelected(m_fund == QStringLiteral("bank"));
    m_fundHint->setVisible(!m_fund);
    const qint64 value = amount();
    QString label = m_type == kIncome ? QStringLiteral("Ghi thu") : QStringLiteral("Ghi chi");
    if (value > 0) label += QStringLiteral(" • ") + _fmtMoney(value) + QStringLiteral("đ");
    m_submit->setText(m_busy ? QString() : label);
    // The visible text is empty while saving, so the full label is kept here for screen readers.
    m_submit->setAccessibleName(label);
    m_spinner->setVisible(m_busy);
    // The same three conditions are tested again in submit; a new requirement has to be added to
    // both.
    m_submit->setEnabled(value > 0 && !m_busy && m_fund.has_value());
    const QColor color = typeColor(m_type);
    m_submit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 14px;"
                                           " font-weight: 800; font-size: 16px; }"
                                           " QPushButton:disabled { background: %2; color: white; }")
                                .arg(AppColors::css(color), AppColors::css(color.rgb(), 0.3)));
}

void AddTransactionSheet::submit() {
    const qint64 value = amount();
    // Guards the calls below on its own, whatever the button shows: *m_fund is read further down
    // and must hold a value.
    if (value <= 0 || m_busy || !m_fund) return;
    // Set before the coroutine starts, so another call returns at the check above until save has
    // finished.
    setBusy(true);
    const QString note = m_note->toPlainText();
    // An empty note is sent as none, while a note of spaces alone goes as typed. The amount
    // becomes a double, which is exact for whole numbers up to 2^53. The id comes from m_kept, so
    // a retry can carry the id of the attempt before it.
    ManualFinanceRecord record{m_type,     double(value),
                               m_category, note.isEmpty() ? std::nullopt : std::optional<QString>(note),
                               *m_fund,    m_kept.take()};
    save(QPointer<AddTransactionSheet>(this), std::move(record));
}

// Both parameters are taken by value because a coroutine outlives the call that started it; a
// reference to submit's local record would dangle after the first suspension.
QCoro::Task<> AddTransactionSheet::save(QPointer<AddTransactionSheet> sheet, ManualFinanceRecord record) {
    // The shared pointer keeps the repository alive until the answer comes, even if its provider
    // is rebuilt meanwhile.
    const std::shared_ptr<FinanceRepository> repo = ProviderContainer::instance().read(financeRepositoryProvider);
    try {
        const rows::SaveResult<ManualFinanceRecord> result = co_await repo->addRecord(record);
        // The sheet was destroyed during the wait, so none of its members may be touched.
        if (!sheet) co_return;
        // Settled before anything else uses the sheet, since the outcome decides which id the next
        // attempt takes.
        sheet->m_kept.settle(result.outcome);
        sheet->setBusy(false);
        if (result.succeeded()) {
            // The value true tells runAddSheet of the cash book to refresh the figures and the
            // list, so this path does not do it itself.
            platform::ui::closeSheet(sheet, std::any(true));
            co_return;
        }
        // The id holds another record: say which; the book behind shows it.
        const ManualFinanceRecord &stored = *result.stored;
        // Built from the stored record and not from the form, as the two differ here. A stored
        // cash income gives "số tiền …đ (Thu, Tiền mặt)"; a type other than income reads "Chi",
        // and a fund other than bank reads "Tiền mặt".
        const QString values = QStringLiteral("số tiền ") + wholeMoney(stored.amount) + QStringLiteral("đ (") +
                               (stored.type == kIncome ? QStringLiteral("Thu") : QStringLiteral("Chi")) +
                               QStringLiteral(", ") +
                               (stored.fundType == QStringLiteral("bank") ? QStringLiteral("Tiền gửi (NH)")
                                                                          : QStringLiteral("Tiền mặt")) +
                               QLatin1Char(')');
        widgets::showStoredNotice(sheet->m_notice, sheet,
                                   rows::storedEarlierText(QStringLiteral("Giao dịch"), values) +
                                       QStringLiteral(" Sổ quỹ đã cập nhật; bấm lưu lần nữa sẽ ghi một giao dịch mới."));
        // The sheet stays open on this path and returns no result yet, so the cells are refreshed
        // here for the list behind it.
        invalidateFinanceCells();
    } catch (...) {
        if (!sheet) co_return;
        widgets::showSaveFailure(sheet, sheet->m_notice, sheet->m_kept, std::current_exception());
        // Frees the button for another try; the fields were not touched, so the next submit reads
        // what was entered.
        sheet->setBusy(false);
    }
}

} // namespace app

#include "moc_AddTransactionSheet.cpp"
