/*
 * Lets staff top up one customer's wallet from a bottom sheet. The amount field is the single
 * source of truth: a tapped chip only writes its package's minimum into it, and each change of
 * text or term runs render(), which works out package, bonus and totals afresh through the
 * functions of TopUpRules. submit() freezes those values into a WalletTopUp, marks the sheet as
 * saving and starts the coroutine confirm(). The coroutine can outlive the sheet, so it holds the
 * sheet by QPointer and checks it after the wait, before reporting a failure, a success or a
 * different stored top-up.
 */
#include "modules/loyalty/screens/TopUpSheet.h"

#include "shared/widgets/PaintedText.h"

#include "core/repositories/RepositoryHelpers.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "core/widgets/SaveNotice.h"
#include "core/utils/DecimalText.h"
#include "modules/finance/FinanceApi.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/loyalty/LoyaltyText.h"
#include "modules/loyalty/providers/LoyaltyProviders.h"
#include "modules/loyalty/wallet/TopUpRules.h"
#include "modules/loyalty/widgets/LoyaltyWidgets.h"
#include "modules/loyalty/widgets/SheetFlow.h"
#include "platform/ui/BottomSheet.h"
#include "shared/widgets/ChipStrip.h"
#include "shared/widgets/SheetBody.h"
#include "shared/widgets/TapArea.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace app::loyalty {

using cashbook::styledLabel;
using platform::state::ProviderContainer;
namespace L = AppColors::loyalty;

namespace {

// A package chip: its name and "+N%" beneath; filled green when its package applies.
class PackageChip : public TapArea {
public:
    // The width is measured with the same 13 px bold font that paintEvent() uses for the name, so
    // a change of font there must be made here too. A name 40 px wide counts as 60 and gives a
    // chip of 88; one of 100 px gives 128.
    PackageChip(const TopupPackageModel &p, QWidget *parent) : TapArea(parent), m_package(p) {
        setObjectName(QStringLiteral("packageChip"));
        setAccessibleName(p.name);
        setFixedHeight(54);
        const QFontMetrics fm(cashbook::pixelFont(font(), 13, QFont::Bold));
        setFixedWidth(std::max(fm.horizontalAdvance(p.name), 60) + 28);
    }
    const TopupPackageModel &package() const { return m_package; }
    // A plain flag that paintEvent() reads: setting it does not repaint, so render() calls
    // update() after each change.
    bool selected = false;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor green = AppColors::color(L::walletGreen);
        p.setPen(selected ? QPen(green, 1.5) : QPen(AppColors::color(L::chipBorder), 1.5));
        p.setBrush(selected ? green : AppColors::color(AppColors::white));
        // The outline is 1.5 px wide and reaches 0.75 px beyond its path; the inset of 1 px keeps
        // it from being cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        const QColor ink = selected ? AppColors::color(AppColors::white) : AppColors::color(AppColors::ink);
        p.setPen(ink);
        p.setFont(cashbook::pixelFont(font(), 13, QFont::Bold));
        PaintedText::draw(p, this, QRect(0, 8, width(), 20), Qt::AlignCenter, m_package.name);
        // The percentage is green on the white chip, but must turn white with the name once the
        // fill itself is green.
        p.setPen(selected ? ink : green);
        p.setFont(cashbook::pixelFont(font(), 12, QFont::ExtraBold));
        // Only the text is rounded to a whole percentage; bonusFor() calculates with the full
        // bonusPct.
        PaintedText::draw(p, this, QRect(0, 28, width(), 18), Qt::AlignCenter, QStringLiteral("+") + roundedDecimalText(m_package.bonusPct, 0) + QStringLiteral("%"));
    }

private:
    TopupPackageModel m_package;
};

// The caller creates the value label and keeps its pointer to change the text later; here it is
// moved under the new line, which then owns it.
QWidget *summaryLine(const QString &label, QLabel *value, QWidget *parent) {
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(styledLabel(label, 13, QFont::Medium, AppColors::css(AppColors::labelBrown), line));
    row->addStretch(1);
    value->setParent(line);
    row->addWidget(value);
    return line;
}

} // namespace

// Reads the cell once and gives the sheet its own copies of customer and packages, so an open
// sheet does not follow later changes of either.
void openTopUp(QWidget *context, const LoyaltyCustomerModel &customer) {
    // The packages as the cell holds them now: none while it loads or after a failure.
    const auto packages = ProviderContainer::instance().read(_packagesProvider);
    const QList<TopupPackageModel> list =
        packages.isLoading() ? QList<TopupPackageModel>{} : packages.valueOr(QList<TopupPackageModel>{});
    openSheet(context, new TopUpSheet(customer, list));
}

// Builds the widgets from top to bottom, with render() as the last step because it touches nearly
// all of them. Nothing before that may trigger render(), since the pointers of widgets not yet
// built are uninitialised.
TopUpSheet::TopUpSheet(LoyaltyCustomerModel customer, QList<TopupPackageModel> packages, QWidget *parent)
    : QFrame(parent), m_customer(std::move(customer)), m_packages(std::move(packages)) {
    setObjectName(QStringLiteral("topUpSheet"));
    setFont(AppEmoji::withFallback(font()));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 8, 20, 16);
    col->setSpacing(10);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    // The title (a long name wraps) and the fields scroll where the window is low; the button stays in view.
    QVBoxLayout *outer = col;
    // From here col is the scrolling body and outer the sheet's own column; what is added to col
    // scrolls until col is set back below.
    col = addFittingBody(outer, this, 10);

    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    QLabel *tile = iconLabel(QStringLiteral("wallet"), AppColors::color(L::walletGreen), 26, this);
    tile->setFixedSize(46, 46);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 12px;").arg(AppColors::css(L::walletGreen, 0.12)));
    head->addWidget(tile);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel *title = styledLabel(QStringLiteral("Nạp tiền — ") + m_customer.name, 17, QFont::ExtraBold,
                                AppColors::css(AppColors::ink), this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setWordWrap(true); // a long name takes a second line in a narrow window
    titles->addWidget(title);
    QString balance = QStringLiteral("Số dư hiện tại: ") + _fmtMoney(m_customer.realBalance);
    if (m_customer.bonusBalance > 0)
        balance += QStringLiteral(" + ") + _fmtMoney(m_customer.bonusBalance) + QStringLiteral(" bonus");
    QLabel *balanceLabel = styledLabel(balance, 12, QFont::Normal, AppColors::css(AppColors::mutedGrey), this);
    balanceLabel->setObjectName(QStringLiteral("balanceText"));
    titles->addWidget(balanceLabel);
    head->addLayout(titles, 1);
    col->addLayout(head);

    col->addWidget(
        styledLabel(QStringLiteral("Số tiền nạp:"), 13, QFont::Bold, AppColors::css(AppColors::labelBrown), this));
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("topUpAmount"));
    m_amount->setPlaceholderText(QStringLiteral("Nhập số tiền (VD: 500000)"));
    // A hint for on-screen keyboards only: a hardware keyboard or a paste can still enter other
    // characters, so the text goes through typedTopUpAmount() and counts as 0 when it is no
    // amount.
    m_amount->setInputMethodHints(Qt::ImhDigitsOnly);
    m_amount->addAction(AppIcons::icon(QStringLiteral("payments"), AppColors::color(L::walletGreen)),
                        QLineEdit::LeadingPosition);
    // The right padding of 30 px keeps long amounts clear of the "đ" label laid over the field's
    // right end.
    m_amount->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 12px;"
                                           " padding: 10px 30px 10px 8px; font-size: 17px; font-weight: 700; }")
                                .arg(AppColors::css(AppColors::cream), AppColors::css(AppColors::line)));
    auto *suffixRow = new QHBoxLayout(m_amount);
    // Without this the layout would impose its own minimum size on the line edit, which should
    // keep the size its font and padding give it.
    suffixRow->setSizeConstraint(QLayout::SetNoConstraint);
    suffixRow->setContentsMargins(0, 0, 12, 0);
    suffixRow->addStretch(1);
    suffixRow->addWidget(
        styledLabel(QStringLiteral("đ"), 15, QFont::Bold, AppColors::css(AppColors::mutedGrey), m_amount));
    connect(m_amount, &QLineEdit::textChanged, this, [this] { render(); });
    col->addWidget(m_amount);
    // Focus waits for the next turn of the event loop, after the constructor has returned. With
    // m_amount as the context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, m_amount, qOverload<>(&QWidget::setFocus));

    m_packageRow = new QWidget(this);
    auto *pkgLine = new QHBoxLayout(m_packageRow);
    pkgLine->setContentsMargins(0, 0, 0, 0);
    pkgLine->setSpacing(6);
    m_packageIcon = new QLabel(m_packageRow);
    m_packageIcon->setFixedSize(18, 18);
    pkgLine->addWidget(m_packageIcon);
    m_packageText = styledLabel(QString(), 13, QFont::Medium, QString(), m_packageRow);
    m_packageText->setObjectName(QStringLiteral("packageLine"));
    m_packageText->setWordWrap(true);
    pkgLine->addWidget(m_packageText, 1);
    col->addWidget(m_packageRow);

    // Without packages there is neither heading nor strip, and m_chips stays empty, which render()
    // and highlightedChip() accept.
    if (!m_packages.isEmpty()) {
        col->addWidget(
            styledLabel(QStringLiteral("Gợi ý nhanh:"), 13, QFont::Bold, AppColors::css(AppColors::labelBrown), this));
        // The packages scroll sideways when they do not fit, the row as tall as its chips.
        auto *scroll = new ChipStrip(this);
        scroll->setObjectName(QStringLiteral("packageChips"));
        QWidget *strip = scroll->widget();
        QHBoxLayout *chips = scroll->row();
        chips->setSpacing(8);
        for (const TopupPackageModel &p : m_packages) {
            auto *chip = new PackageChip(p, strip);
            // Copied for the lambda, which runs long after the loop variable is gone.
            const double amount = p.minAmount;
            // Changing the text emits textChanged, so render() does the highlighting. A package
            // from 500 000 writes "500000", and as a minimum counts as reached when the amount
            // equals it, that package then applies.
            chip->onTap = [this, amount] { m_amount->setText(roundedDecimalText(amount, 0)); };
            m_chips << chip;
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        col->addWidget(scroll);
    }

    m_termRow = new QWidget(this);
    auto *termLine = new QHBoxLayout(m_termRow);
    termLine->setContentsMargins(0, 0, 0, 0);
    termLine->addWidget(styledLabel(QStringLiteral("Thời hạn bonus:"), 13, QFont::Bold,
                                    AppColors::css(AppColors::labelBrown), m_termRow));
    m_term = new QComboBox(m_termRow);
    m_term->setObjectName(QStringLiteral("termBox"));
    // Each item carries its term in months as data, which term() reads, so the texts can change
    // freely. "2 năm" carries 24, and 0 stands for no limit.
    m_term->addItem(QStringLiteral("6 tháng"), 6);
    m_term->addItem(QStringLiteral("12 tháng"), 12);
    m_term->addItem(QStringLiteral("2 năm"), 24);
    m_term->addItem(QStringLiteral("Không hạn"), 0);
    m_term->setCurrentIndex(1);
    // Connected only after the items and the default are in place: adding the first item to an
    // empty box already emits currentIndexChanged, and render() would then use m_summary and
    // m_confirm before they exist.
    connect(m_term, &QComboBox::currentIndexChanged, this, [this] { render(); });
    termLine->addWidget(m_term, 1);
    col->addWidget(m_termRow);

    m_summary = new QFrame(this);
    m_summary->setObjectName(QStringLiteral("topUpSummary"));
    // The id selector limits the background to this frame; a bare rule would pass on to the labels
    // inside it.
    m_summary->setStyleSheet(QStringLiteral("#topUpSummary { background: %1; border-radius: 14px; }")
                                 .arg(AppColors::css(L::walletGreen, 0.07)));
    auto *sum = new QVBoxLayout(m_summary);
    sum->setContentsMargins(14, 10, 14, 10);
    sum->setSpacing(6);
    m_paid = styledLabel(QString(), 14, QFont::Bold, AppColors::css(AppColors::ink), m_summary);
    m_bonus = styledLabel(QString(), 14, QFont::Bold, AppColors::css(L::tierGold), m_summary);
    m_total = styledLabel(QString(), 18, QFont::ExtraBold, AppColors::css(L::walletGreen), m_summary);
    for (QLabel *v : {m_paid, m_bonus, m_total}) v->setObjectName(QStringLiteral("summaryValue"));
    sum->addWidget(summaryLine(QStringLiteral("Khách trả:"), m_paid, m_summary));
    m_bonusLine = summaryLine(QStringLiteral("Thưởng tặng:"), m_bonus, m_summary);
    sum->addWidget(m_bonusLine);
    sum->addWidget(AppTheme::makeDivider(m_summary));
    sum->addWidget(summaryLine(QStringLiteral("Tổng dùng được:"), m_total, m_summary));
    col->addWidget(m_summary);

    // Back to the sheet's own column, so that the notice and the button sit below the scrolling
    // part.
    col = outer;
    m_notice = widgets::makeSaveNotice(this);
    col->addWidget(m_notice);

    m_confirm = new SaveButton(QString(), QString(), AppColors::color(L::walletGreen), this);
    m_confirm->setObjectName(QStringLiteral("confirmTopUp"));
    connect(m_confirm, &QPushButton::clicked, this, &TopUpSheet::submit);
    col->addWidget(m_confirm);
    // Fills the labels created empty above and hides the rows that need an amount or a bonus.
    render();
}

// Parsed from the field at each call and never cached, so the figures shown and those sent come
// from the same text.
double TopUpSheet::enteredAmount() const { return typedTopUpAmount(m_amount->text()); }

// The package with the highest minimum that the amount reaches. With minimums of 200 000 and 500
// 000, an amount of 600 000 takes the second and 100 000 takes none; of two equal minimums the
// earlier in the list wins.
std::optional<TopupPackageModel> TopUpSheet::applicable() const {
    return applicablePackage(m_packages, enteredAmount());
}

// Rounded down to a whole đồng: 333 333 at 10 % is 33 333.3 and gives 33 333. Without a package it
// is 0.
double TopUpSheet::bonusAmount() const { return bonusFor(applicable(), enteredAmount()); }

// Reads the box whether or not its row is shown, so a top-up without a bonus still carries the
// selected term, 12 unless changed.
std::optional<int> TopUpSheet::term() const {
    const int months = m_term->currentData().toInt();
    return months >= 1 ? std::optional<int>(months) : std::nullopt;
}

// Derives the whole display from the amount field, the packages and m_saving and keeps no state of
// its own besides the chips' flags, so it may be called at any time once the constructor has built
// the widgets.
void TopUpSheet::render() {
    const double amount = enteredAmount();
    const std::optional<TopupPackageModel> pkg = applicable();
    const double bonus = bonusAmount();
    m_packageRow->setVisible(amount > 0);
    if (pkg) {
        m_packageIcon->setPixmap(AppIcons::pixmap(QStringLiteral("check_circle"), AppColors::color(L::walletGreen), 18,
                                                  devicePixelRatioF()));
        m_packageText->setText(QStringLiteral("Áp dụng: ") + pkg->name + QStringLiteral(" (+") +
                               roundedDecimalText(pkg->bonusPct, 0) + QStringLiteral("% bonus)"));
        m_packageText->setStyleSheet(
            QStringLiteral("color: %1; font-weight: 800;").arg(AppColors::css(L::walletGreen)));
    } else {
        m_packageIcon->setPixmap(
            AppIcons::pixmap(QStringLiteral("info"), AppColors::color(AppColors::mutedGrey), 18, devicePixelRatioF()));
        // The hint quotes the first package's minimum as the threshold, which is the lowest only
        // if the list arrives in ascending order; applicablePackage() itself needs no order.
        m_packageText->setText(m_packages.isEmpty()
                                   ? QStringLiteral("Chưa có gói nào — nạp không có bonus")
                                   : QStringLiteral("Nạp từ ") + _fmtMoney(m_packages.first().minAmount) +
                                         QStringLiteral(" mới có bonus"));
        m_packageText->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::mutedGrey)));
    }
    for (QWidget *w : m_chips) {
        // The cast holds because the constructor puts nothing but PackageChip into m_chips; the
        // header sees plain widgets, as the class is local to this source.
        auto *chip = static_cast<PackageChip *>(w);
        // Matched by id against the package that applies, not the chip last tapped, so typing 600
        // 000 by hand moves the highlight as well.
        chip->selected = pkg && chip->package().id == pkg->id;
        chip->update();
    }
    m_termRow->setVisible(bonus > 0);
    m_summary->setVisible(amount > 0);
    m_paid->setText(_fmtMoney(amount));
    m_bonusLine->setVisible(bonus > 0);
    m_bonus->setText(QStringLiteral("+") + _fmtMoney(bonus));
    m_total->setText(_fmtMoney(amount + bonus));
    m_confirm->setLabel(amount > 0 ? QStringLiteral("Xác nhận nạp ") + _fmtMoney(amount)
                                   : QStringLiteral("Chọn gói hoặc nhập số tiền"));
    // m_saving is part of the condition because typing during a save also runs render(), which
    // would otherwise enable the button again.
    m_confirm->setEnabled(amount > 0 && !m_saving);
}

// The flag must be set before render(), which reads it for the button's state.
void TopUpSheet::setSaving(bool saving) {
    m_saving = saving;
    m_confirm->setSaving(saving);
    render();
}

// Public, so it repeats the button's own conditions: a call without an amount or during a running
// save does nothing.
void TopUpSheet::submit() {
    const double amount = enteredAmount();
    if (!(amount > 0) || m_saving) return;
    // Must come before confirm(): a QCoro task starts running at once, and if it finished without
    // waiting, its setSaving(false) would be undone by a later setSaving(true).
    setSaving(true);
    confirm(QPointer<TopUpSheet>(this),
            WalletTopUp{m_kept.take(), m_customer.id, m_customer.name, amount, bonusAmount(), term()});
}

// Static and with its arguments by value, so that they live in the coroutine's frame and nothing
// hangs on a this pointer that may be gone when the answer arrives.
QCoro::Task<> TopUpSheet::confirm(QPointer<TopUpSheet> sheet, WalletTopUp topUp) {
    // The shared pointer stays in the frame and keeps the repository alive until the call has
    // ended.
    const std::shared_ptr<LoyaltyRepository> repo = ProviderContainer::instance().read(loyaltyRepositoryProvider);
    WalletBalances answer;
    try {
        answer = co_await repo->topUpWallet(topUp);
    } catch (...) {
        // With the sheet closed there is no notice to fill and no button to release.
        if (!sheet) co_return;
        widgets::showSaveFailure(sheet, sheet->m_notice, sheet->m_kept, std::current_exception());
        sheet->setSaving(false);
        co_return;
    }
    // Comes before the check of the sheet: the top-up is stored even if the sheet was closed
    // meanwhile, and the finance figures must be reloaded either way.
    invalidateFinanceCells();
    if (!sheet) co_return;
    sheet->m_kept.settle(answer.outcome);
    sheet->setSaving(false);
    if (answer.outcome != rows::SaveOutcome::StoredDifferent) {
        // Amount and name come from topUp, not from the field, which stays editable while the save
        // runs.
        platform::ui::Snack::success(sheet, QStringLiteral("✅ Đã nạp ") + _fmtMoney(topUp.amount) +
                                                QStringLiteral(" cho ") + topUp.customerName);
        platform::ui::closeSheet(sheet);
        co_return;
    }
    // Fallback wording for an answer that does not tell what was stored; otherwise the stored
    // amount replaces it, with its bonus in brackets if above 0.
    QString values = QStringLiteral("nội dung khác");
    if (answer.stored) {
        values = QStringLiteral("số tiền ") + _fmtMoney(answer.stored->amount);
        if (answer.stored->bonus > 0)
            values += QStringLiteral(" (thưởng ") + _fmtMoney(answer.stored->bonus) + QLatin1Char(')');
    }
    widgets::showStoredNotice(sheet->m_notice, sheet,
                               rows::storedEarlierText(QStringLiteral("Lần nạp"), values) +
                                   QStringLiteral(" Số dư ví đã cập nhật; xác nhận lần nữa sẽ nạp thêm một lần mới."));
}

// isVisibleTo() asks whether the row is hidden within the sheet, so the answer is right even while
// the sheet itself is not on screen; isVisible() would then be false throughout.
QString TopUpSheet::packageLine() const { return m_packageRow->isVisibleTo(this) ? m_packageText->text() : QString(); }
bool TopUpSheet::isTermShown() const { return m_termRow->isVisibleTo(this); }
bool TopUpSheet::isSummaryShown() const { return m_summary->isVisibleTo(this); }

// Paid, bonus, total in this order; without a bonus the middle value is left out, so the list has
// two entries instead of three.
QStringList TopUpSheet::summaryValues() const {
    QStringList out{m_paid->text()};
    if (m_bonusLine->isVisibleTo(this)) out << m_bonus->text();
    out << m_total->text();
    return out;
}

// Reports the flags as the last render() left them.
QString TopUpSheet::highlightedChip() const {
    for (QWidget *w : m_chips)
        if (static_cast<PackageChip *>(w)->selected) return static_cast<PackageChip *>(w)->package().name;
    return {};
}

} // namespace app::loyalty

#include "moc_TopUpSheet.cpp"
