/*
 * Builds the page of one payroll record: the payslip card, the pay breakdown, the extra items, an
 * attendance summary and the disputes. Two sources feed it: renderRecord() draws from the page's
 * own copy in m_record, while renderItems() draws from the watched items provider. Adding or
 * deleting an item yields a whole new record, which recordChanged() takes over, redraws and passes
 * on to the rest of the app by invalidating providers. isLocked() decides in both render methods
 * and before each edit whether items may still change, and m_deleting keeps an item from being
 * deleted twice at once.
 */
#include "modules/tinhluong/screens/RecordDetailScreen.h"

#include "core/models/RoleNames.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "modules/tinhluong/providers/TinhLuongProviders.h"
#include "modules/tinhluong/rules/PayrollMoney.h"
#include "modules/tinhluong/rules/PayrollScreenText.h"
#include "modules/tinhluong/rules/SalaryModes.h"
#include "modules/tinhluong/screens/AddItemSheet.h"
#include "modules/tinhluong/screens/ExportPdfSheet.h"
#include "modules/tinhluong/screens/ShiftDetailSheet.h"
#include "modules/tinhluong/widgets/DisputeSection.h"
#include "modules/tinhluong/widgets/PayrollPageParts.h"
#include "modules/tinhluong/widgets/PayrollWidgets.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app::tinhluong {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

// A signed amount row: "+" for 0 or more, "-" below, then the money of the absolute value. Without a colour of
// its own it is red when negative, ink otherwise.
QWidget *detailRow(const QString &label, qint64 value, QWidget *parent, QColor color = QColor(), bool bold = false,
                   int px = 14, const QString &name = QString()) {
    // The sign is put in front as text, so the amount is made positive first to avoid a second
    // minus. A value of -50000 gives "-" followed by the money text of 50000; 0 gives "+".
    const QString text =
        (value >= 0 ? QStringLiteral("+") : QStringLiteral("-")) + _fmtMoney(value < 0 ? -value : value);
    // An invalid QColor, the default argument, stands for "no colour given".
    if (!color.isValid()) color = AppColors::color(value < 0 ? AppColors::red : AppColors::ink);
    return amountRow(label, text, color, parent, bold, px, name);
}

QColor additionColor() { return AppColors::color(AppColors::payroll::addition); }
QColor deductionColor() { return AppColors::color(AppColors::payroll::deduction); }

} // namespace

// Takes copies of record and period. The three layouts that get redrawn sit in widgets of their
// own, so clearing one leaves the section headers and the dispute section in place.
RecordDetailScreen::RecordDetailScreen(PayrollRecordModel record, PayrollPeriodModel period, QWidget *parent)
    : QWidget(parent), m_record(std::move(record)), m_period(std::move(period)) {
    setObjectName(QStringLiteral("recordDetailScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#recordDetailScreen { background: %1; }").arg(AppColors::css(AppColors::payroll::page)));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *bar = new PayrollPageBar(QStringLiteral("recordBack"), this);
    bar->setTitles(m_record.staffName);
    QPushButton *pdf =
        bar->addAction(QStringLiteral("pdf"), QStringLiteral("recordExportPdf"), QStringLiteral("Xuất PDF"));
    connect(pdf, &QPushButton::clicked, this, &RecordDetailScreen::_showExportSheet);
    // Kept in a member, unlike the PDF button, because renderRecord() hides it once the record is
    // locked; export stays available.
    m_add = bar->addAction(QStringLiteral("note_add"), QStringLiteral("recordAddItem"), QStringLiteral("Thêm khoản"));
    connect(m_add, &QPushButton::clicked, this, &RecordDetailScreen::_showAddItemSheet);
    root->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(16, 14, 16, 20);
    body->setSpacing(8);
    // Holder for the card and the breakdown. renderRecord() empties and refills its layout, while
    // the holder keeps its place at the top of the body.
    auto *top = new QWidget(content);
    m_top = new QVBoxLayout(top);
    m_top->setContentsMargins(0, 0, 0, 0);
    m_top->setSpacing(8);
    body->addWidget(top);
    body->addWidget(sectionHeader(QStringLiteral("Khoản phát sinh thêm"), content));
    auto *items = new QWidget(content);
    m_items = new QVBoxLayout(items);
    m_items->setContentsMargins(0, 0, 0, 0);
    m_items->setSpacing(6);
    body->addWidget(items);
    body->addWidget(sectionHeader(QStringLiteral("Tóm tắt chấm công"), content));
    auto *attendance = new QWidget(content);
    m_attendance = new QVBoxLayout(attendance);
    m_attendance->setContentsMargins(0, 0, 0, 0);
    body->addWidget(attendance);
    // Copied to a local so that the callback below captures the id and not the page.
    const QString recordId = m_record.id;
    body->addWidget(new DisputeSection(
        recordId,
        [recordId] {
            // Two counts depend on the disputes: the overall number of open ones, and this
            // record's own, which the cards on the period page watch for their badge.
            auto &c = ProviderContainer::instance();
            c.invalidate(openDisputesCountProvider);
            c.invalidate(_disputeCountProvider(recordId));
        },
        content));
    body->addStretch(1);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);

    // Has to come after m_add, m_top and m_attendance have been created, as it uses them without
    // checks. The items have no direct call here; the watch below drives them.
    renderRecord();
    ProviderContainer::instance().watch(this, payrollItemsProvider(m_record.id),
                                        [this](const AsyncValue<QList<PayrollItemModel>> &) { renderItems(); });
}

// True once the record is paid or its period is approved or paid. An unpaid record in a draft or
// in a period pending review can therefore still be edited.
bool RecordDetailScreen::isLocked() const {
    return m_record.isPaid() || m_period.status == QLatin1String("approved") ||
           m_period.status == QLatin1String("paid");
}

// Draws everything that comes from m_record: card, breakdown and attendance summary. It runs at
// construction and again from recordChanged(), so it first clears what an earlier run left behind.
// The items are not touched here.
void RecordDetailScreen::renderRecord() {
    const PayrollRecordModel &r = m_record;
    // Set on each run, since a new record can bring a different payment status and with it a
    // different lock state.
    m_add->setVisible(!isLocked());
    clearLayout(m_top);
    clearLayout(m_attendance);

    // The card.
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("payslipCard"));
    card->setStyleSheet(QStringLiteral("QFrame#payslipCard { background: %1; border-radius: 16px; }")
                            .arg(AppColors::css(AppColors::navy)));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(18, 16, 18, 16);
    col->setSpacing(6);
    // Makes a white label on the navy card; the opacity sets captions apart from main figures. It
    // captures the card pointer by value and is used within this method alone.
    const auto onNavy = [card](const QString &text, int px, int weight, double opacity = 1.0) {
        auto *l = new QLabel(text, card);
        l->setWordWrap(true);
        l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                             .arg(AppColors::css(AppColors::white, opacity))
                             .arg(px)
                             .arg(weight));
        return l;
    };
    col->addWidget(onNavy(QStringLiteral("Phiếu Lương — ") + m_period.name, 13, 500, 0.75));
    QLabel *name = onNavy(r.staffName, 22, 800);
    name->setObjectName(QStringLiteral("payslipName"));
    col->addWidget(name);
    // The role is optional, and both a missing and an empty one leave the line out.
    if (r.role && !r.role->isEmpty()) col->addWidget(onNavy(roleDisplayName(*r.role), 13, 500, 0.75));
    auto *figures = new QHBoxLayout;
    // Stacks a caption over its value and adds the pair with stretch 1, so the three figures share
    // the width by the same factor.
    const auto figure = [&](const QString &caption, QWidget *value) {
        auto *box = new QVBoxLayout;
        box->setSpacing(2);
        box->addWidget(onNavy(caption, 12, 500, 0.7), 0, Qt::AlignHCenter);
        box->addWidget(value, 0, Qt::AlignHCenter);
        figures->addLayout(box, 1);
    };
    QLabel *hours = onNavy(hoursText(r.totalHours), 16, 800);
    hours->setObjectName(QStringLiteral("payslipHours"));
    figure(QStringLiteral("Tổng giờ"), hours);
    const Badge pay = paymentBadge(r.paymentStatus);
    auto *status = new QLabel(pay.label, card);
    status->setObjectName(QStringLiteral("payslipStatus"));
    // The status colour is used for the text on a white pill, because the card behind it is
    // already dark.
    status->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 9px; padding: 2px 8px;"
                                         " font-size: 12px; font-weight: 700; }")
                              .arg(AppColors::css(AppColors::white), AppColors::css(pay.color)));
    figure(QStringLiteral("Trạng thái"), status);
    QLabel *mode = onNavy(shortModeLabel(r.salaryMode), 16, 800);
    mode->setObjectName(QStringLiteral("payslipMode"));
    figure(QStringLiteral("Chế độ"), mode);
    col->addLayout(figures);
    // The object name doubles as the style selector: it limits background and radius to this
    // frame, so the labels inside do not inherit them.
    auto *band = new QFrame(card);
    band->setObjectName(QStringLiteral("payslipNetBand"));
    band->setStyleSheet(QStringLiteral("QFrame#payslipNetBand { background: %1; border-radius: 10px; }")
                            .arg(AppColors::css(AppColors::white, 0.12)));
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(12, 8, 12, 8);
    auto *netCaption = new QLabel(QStringLiteral("Thực lĩnh"), band);
    netCaption->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(AppColors::css(AppColors::white)));
    bandRow->addWidget(netCaption);
    bandRow->addStretch(1);
    auto *net = new QLabel(_fmtMoney(r.netPay), band);
    net->setObjectName(QStringLiteral("payslipNet"));
    net->setStyleSheet(
        QStringLiteral("color: %1; font-size: 22px; font-weight: 800;").arg(AppColors::css(AppColors::payroll::net)));
    bandRow->addWidget(net);
    col->addWidget(band);
    m_top->addWidget(card);

    // The breakdown.
    m_top->addWidget(sectionHeader(QStringLiteral("Chi tiết khoản lương"), this));
    auto *breakdown = new QWidget(this);
    breakdown->setObjectName(QStringLiteral("payBreakdown"));
    auto *rows = new QVBoxLayout(breakdown);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Base pay has no condition and shows even at 0, where it reads "+" and the money text of 0.
    // The bonus and deduction rows below appear when their amount is above 0.
    rows->addWidget(detailRow(QStringLiteral("Lương cơ bản (") + payslipModeLabel(r.salaryMode) + QLatin1Char(')'),
                              r.regularPay, breakdown, additionColor()));
    if (r.overtimePay > 0)
        rows->addWidget(detailRow(QStringLiteral("Tăng ca (") + hoursText(r.overtimeHours) + QLatin1Char(')'),
                                  r.overtimePay, breakdown, additionColor()));
    if (r.bonusRevenue > 0)
        rows->addWidget(detailRow(QStringLiteral("Thưởng doanh thu"), r.bonusRevenue, breakdown, additionColor()));
    if (r.bonusManual > 0)
        rows->addWidget(detailRow(QStringLiteral("Thưởng thủ công"), r.bonusManual, breakdown, additionColor()));
    // Deductions are held as positive amounts and negated for display. A deductionLate of 50000
    // passes the check and reaches detailRow() as -50000, which prints it with "-"; at 0 there is
    // no row.
    if (r.deductionLate > 0)
        rows->addWidget(detailRow(QStringLiteral("Trừ đi muộn (%1 lần)").arg(r.lateCount), -r.deductionLate, breakdown,
                                  deductionColor()));
    // The day count goes through shownAbsentDays() with the salary mode, as it does in the
    // attendance summary further down, so both places show the same number.
    if (r.deductionAbsent > 0)
        rows->addWidget(detailRow(QStringLiteral("Trừ nghỉ (%1 ngày)").arg(shownAbsentDays(r.salaryMode, r.absentDays)),
                                  -r.deductionAbsent, breakdown, deductionColor()));
    if (r.deductionManual > 0)
        rows->addWidget(detailRow(QStringLiteral("Khấu trừ khác"), -r.deductionManual, breakdown, deductionColor()));
    auto *rule = new QFrame(breakdown);
    AppTheme::setRole(rule, AppTheme::Role::Divider);
    rows->addWidget(rule);
    // Gross and net are read from the record and not added up from the rows above. Gross passes no
    // colour, so detailRow() chooses ink, or red for a negative amount.
    rows->addWidget(detailRow(QStringLiteral("Tổng cộng (gross)"), r.grossPay, breakdown, QColor(), true, 15,
                              QStringLiteral("grossRow")));
    // Net has a colour of its own and keeps it even when the amount is negative; then the "-"
    // alone tells.
    rows->addWidget(detailRow(QStringLiteral("Thực lĩnh (net)"), r.netPay, breakdown,
                              AppColors::color(AppColors::payroll::net), true, 19, QStringLiteral("netRow")));
    m_top->addWidget(breakdown);

    // The attendance summary: one tap target.
    auto *grid = new TapCard(this);
    grid->setObjectName(QStringLiteral("shiftSummaryGrid"));
    QPointer<RecordDetailScreen> self(this);
    // The handler belongs to the card and holds the page by QPointer, so a tap does nothing if the
    // page is already gone.
    grid->onTap = [self] {
        if (self) self->_showShiftDetail();
    };
    auto *gridCol = new QVBoxLayout(grid);
    gridCol->setContentsMargins(12, 10, 12, 10);
    auto *hint = new QHBoxLayout;
    auto *hintIcon = new QLabel(grid);
    hintIcon->setPixmap(AppIcons::pixmap(QStringLiteral("calendar"), AppColors::color(AppColors::mutedGrey), 16));
    hint->addWidget(hintIcon);
    hint->addWidget(payrollMuted(QStringLiteral("Nhấn để xem chi tiết ca làm việc"), 12, grid), 1);
    gridCol->addLayout(hint);
    auto *cells = new QHBoxLayout;
    cells->addWidget(
        figureCell(hoursText(r.totalHours), QStringLiteral("Tổng giờ làm"), grid, QStringLiteral("statHours")));
    cells->addWidget(
        figureCell(hoursText(r.overtimeHours), QStringLiteral("Tăng ca"), grid, QStringLiteral("statOvertime")));
    cells->addWidget(figureCell(QString::number(shownAbsentDays(r.salaryMode, r.absentDays)) + QStringLiteral(" ngày"),
                                QStringLiteral("Nghỉ"), grid, QStringLiteral("statAbsent")));
    cells->addWidget(figureCell(QString::number(r.lateCount) + QStringLiteral(" lần"), QStringLiteral("Đi muộn"), grid,
                                QStringLiteral("statLate")));
    gridCol->addLayout(cells);
    m_attendance->addWidget(grid);
}

// Rebuilds the item list from the provider's current value. It is called by the watch, and by the
// delete steps to switch the buttons off and on, so it reads the value itself instead of taking it
// as a parameter.
void RecordDetailScreen::renderItems() {
    const AsyncValue<QList<PayrollItemModel>> value =
        ProviderContainer::instance().read(payrollItemsProvider(m_record.id));
    clearLayout(m_items);
    // Applies to the first load; while known items are being read again the old tiles stay
    // visible.
    if (value.isLoading() && !value.hasValue()) {
        auto *ring = new BusyRing(AppColors::color(AppColors::orange), 24, this);
        ring->setObjectName(QStringLiteral("itemsLoading"));
        m_items->addWidget(ring, 0, Qt::AlignCenter);
        return;
    }
    // Tested before value() is used below. The message takes the place of the list, even if older
    // items are still held.
    if (value.hasError()) {
        auto *error = new QLabel(QStringLiteral("Lỗi: ") + value.errorText(), this);
        error->setObjectName(QStringLiteral("itemsError"));
        error->setWordWrap(true);
        error->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::red)));
        m_items->addWidget(error);
        return;
    }
    if (value.value().isEmpty()) {
        auto *empty = payrollMuted(QStringLiteral("Chưa có khoản phát sinh"), 13, this);
        empty->setObjectName(QStringLiteral("itemsEmpty"));
        m_items->addWidget(empty);
        return;
    }
    // Asked once for the whole list, as neither the record nor the period changes during the loop.
    const bool locked = isLocked();
    QPointer<RecordDetailScreen> self(this);
    for (const PayrollItemModel &item : value.value()) {
        auto *tile = new QFrame(this);
        tile->setObjectName(QStringLiteral("itemTile"));
        tile->setProperty("itemId", item.id);
        AppTheme::setRole(tile, AppTheme::Role::Card);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 8, 8, 8);
        // The direction comes from the item's kind and not from the sign of its amount. It sets
        // the mark, the colour and the prefix of the amount, so the three agree.
        const bool adds = item.isAddition();
        const QColor color = adds ? additionColor() : deductionColor();
        auto *mark = new QLabel(adds ? QStringLiteral("+") : QStringLiteral("−"), tile);
        mark->setObjectName(QStringLiteral("itemMark"));
        // A fixed 28 by 28 square with a radius of 14, half its side, gives a full circle.
        mark->setFixedSize(28, 28);
        mark->setAlignment(Qt::AlignCenter);
        mark->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 14px; font-size: 18px;"
                                           " font-weight: 800; }")
                                .arg(AppColors::css(AppColors::translucent(color.rgb(), 36)), AppColors::css(color)));
        row->addWidget(mark);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *label = payrollHeading(item.label, 14, tile);
        label->setObjectName(QStringLiteral("itemLabelText"));
        texts->addWidget(label);
        // The note is optional; null and empty are treated alike and add no second line.
        if (item.note && !item.note->isEmpty()) texts->addWidget(payrollMuted(*item.note, 12, tile));
        row->addLayout(texts, 1);
        auto *amount = new QLabel((adds ? QStringLiteral("+") : QStringLiteral("-")) + _fmtMoney(item.amount), tile);
        amount->setObjectName(QStringLiteral("itemAmountText"));
        amount->setStyleSheet(
            QStringLiteral("color: %1; font-size: 14px; font-weight: 700;").arg(AppColors::css(color)));
        row->addWidget(amount);
        // Items flagged isAuto get no delete button, nor do those of a locked record; manual items
        // of an open record do.
        if (!item.isAuto && !locked) {
            auto *del = new QPushButton(tile);
            del->setObjectName(QStringLiteral("itemDelete"));
            del->setToolTip(QStringLiteral("Xoá"));
            del->setIcon(AppIcons::icon(QStringLiteral("delete"), AppColors::color(AppColors::mutedGrey), 20));
            del->setFlat(true);
            del->setCursor(Qt::PointingHandCursor);
            del->setStyleSheet(
                QStringLiteral("QPushButton { background: transparent; border: none; min-height: 32px; }"));
            del->setFixedWidth(36);
            // While a deletion runs, a redraw builds the button disabled, so the state survives
            // the rebuilding of the tiles.
            del->setEnabled(!m_deleting.contains(item.id));
            // The loop's reference points into the local value, which ends with this method, so
            // the click handler needs its own copy of the id.
            const QString id = item.id;
            connect(del, &QPushButton::clicked, this, [self, id] {
                if (self) self->deleteItem(id);
            });
            row->addWidget(del);
        }
        m_items->addWidget(tile);
    }
}

// The shared end of adding and deleting: the record that came back replaces the old one, so pay
// figures and lock state are redrawn at once, without waiting for a new read.
void RecordDetailScreen::recordChanged(const PayrollRecordModel &record) {
    m_record = record;
    renderRecord();
    auto &c = ProviderContainer::instance();
    // The items are read again for this page, and the records for the period page, whose render()
    // sums net pay from them. The periods follow because they carry totals of their own.
    c.invalidate(payrollItemsProvider(m_record.id));
    c.invalidate(payrollRecordsProvider(m_period.id));
    c.invalidate(payrollPeriodsProvider);
}

// Hands over the record as it stands at the tap, including changes taken in by recordChanged()
// since the page opened.
void RecordDetailScreen::_showExportSheet() { ExportPdfSheet::open(this, m_record, m_period); }

void RecordDetailScreen::_showAddItemSheet() {
    // Hiding the button is not the sole barrier; the lock is checked again when the action runs.
    if (isLocked()) return;
    QPointer<RecordDetailScreen> self(this);
    AddItemSheet::open(this, m_record.id, [self](const PayrollRecordModel &record) {
        // The sheet may report after the page has closed, hence the QPointer check.
        if (self) self->recordChanged(record);
    });
}

void RecordDetailScreen::_showShiftDetail() {
    // The period's first and last day limit the shifts that are asked for, and the record's userId
    // picks the person.
    ShiftDetailSheet::open(this, m_record.userId, m_record.staffName, m_period.fromDate, m_period.toDate);
}

// Marks the item, redraws so that its button is disabled, then starts the request. The mark has to
// come before the redraw, because renderItems() reads m_deleting.
void RecordDetailScreen::deleteItem(const QString &itemId) {
    // A second call for an item already being deleted, or a call on a locked record, ends here
    // without a request.
    if (m_deleting.contains(itemId) || isLocked()) return;
    m_deleting.insert(itemId);
    renderItems();
    deleteFlow(this, itemId, m_record.id, m_period.id);
}

// Record and period ids are passed as copies because the page may close during the wait, and the
// invalidations at the end still need them.
QCoro::Task<> RecordDetailScreen::deleteFlow(QPointer<RecordDetailScreen> self, QString itemId, QString recordId,
                                             QString periodId) {
    const std::shared_ptr<TinhLuongRepository> repo = ProviderContainer::instance().read(tinhLuongRepositoryProvider);
    // Stays empty when the repository answers without a record; that case is handled after the
    // await.
    std::optional<PayrollRecordModel> record;
    try {
        record = co_await repo->deleteItem(itemId);
    } catch (...) {
        const QString text = QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception());
        if (self) {
            // The mark goes first and the redraw second, which makes the button usable again for
            // another try. The item itself is still listed, as nothing was invalidated.
            self->m_deleting.remove(itemId);
            self->renderItems();
            platform::ui::Snack::error(self, text);
        }
        co_return;
    }
    if (self) {
        self->m_deleting.remove(itemId);
        // With a record in hand, recordChanged() does both the redraw and the invalidations, so
        // the lines below are skipped.
        if (record) {
            self->recordChanged(*record);
            co_return;
        }
    }
    // Reached when the page is gone or no record came back. Items and records are then invalidated
    // directly, so that they are read again without the deleted item.
    auto &c = ProviderContainer::instance();
    c.invalidate(payrollItemsProvider(recordId));
    c.invalidate(payrollRecordsProvider(periodId));
}

} // namespace app::tinhluong

#include "moc_RecordDetailScreen.cpp"
