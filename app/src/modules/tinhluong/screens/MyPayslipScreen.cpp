/*
 * Draws the member's payslips as cards, the dispute state of unpaid ones, and the full payslip on
 * a bottom sheet. The screen, the cards of unpaid records and the detail sheet watch providers in
 * the shared ProviderContainer; on a change their render methods read the current value, clear
 * their own layout and build it again. A refresh is therefore an invalidation, and the redraw
 * follows from the watch. Card and detail sheet read disputes under the same record id, so
 * invalidating that one key serves both. The constructors create the layout a callback fills
 * before they start to watch.
 */
#include "modules/tinhluong/screens/MyPayslipScreen.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "modules/tinhluong/providers/TinhLuongProviders.h"
#include "modules/tinhluong/rules/DisputeText.h"
#include "modules/tinhluong/rules/PayrollMoney.h"
#include "modules/tinhluong/rules/PayrollScreenText.h"
#include "modules/tinhluong/widgets/DisputeSheet.h"
#include "modules/tinhluong/widgets/PayrollPageParts.h"
#include "modules/tinhluong/widgets/PayrollWidgets.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/PullToRefresh.h"
#include "platform/ui/Tap.h"
#include "shared/widgets/BusyRing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace app::tinhluong {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

// The record's disputes once read; none while loading or after a failed read.
const QList<Json> *readDisputes(const AsyncValue<QList<Json>> &v) {
    // A value may sit beside an error after a repeated read, so both are tested and a failed read
    // counts as "not known". The pointer leads into v itself and is valid only as long as the
    // caller keeps v.
    return v.hasValue() && !v.hasError() ? &v.value() : nullptr;
}

// Takes the amount as stored, without a sign, and puts the "+" into the text. Callers leave out
// zero amounts themselves, except for the basic pay.
QWidget *plusRow(const QString &label, qint64 amount, QWidget *parent) {
    return amountRow(label, QStringLiteral("+") + _fmtMoney(amount), AppColors::color(AppColors::payroll::addition),
                     parent);
}

// Deductions are stored as positive amounts, so the sign is turned here and the formatter writes
// the minus: a late deduction of 50000 is formatted as -50000. Passing an already negative amount
// would show it as an addition.
QWidget *minusRow(const QString &label, qint64 amount, QWidget *parent) {
    return amountRow(label, _fmtMoney(-amount), AppColors::color(AppColors::payroll::deduction), parent);
}

} // namespace

// ------------------------------------------------------------------------------------------------- screen

MyPayslipScreen::MyPayslipScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("myPayslipScreen"));
    // A QWidget subclass does not paint a style sheet background without this attribute. The
    // "#myPayslipScreen" selector keeps the colour from spreading to the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#myPayslipScreen { background: %1; }").arg(AppColors::css(AppColors::payroll::page)));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_header = new QFrame(this);
    m_header->setObjectName(QStringLiteral("myPayslipHeader"));
    m_header->setStyleSheet(
        QStringLiteral("#myPayslipHeader { background: %1; }").arg(AppColors::css(AppColors::navy)));
    // A fixed height, because the scroll handler below sets it again on every offset: 120 at
    // offset 0, 80 at offset 40, and 56 from offset 64 on, where the lower bound takes over.
    m_header->setFixedHeight(kHeaderExpanded);
    auto *headerRow = new QHBoxLayout(m_header);
    // At the collapsed height of 56 the margins of 8 and 12 leave 36 px, just the minimum height
    // of the refresh button. Changing a margin or kHeaderCollapsed means checking this sum again.
    headerRow->setContentsMargins(20, 8, 8, 12);
    auto *title = new QLabel(QStringLiteral("Phiếu Lương Của Tôi"), m_header);
    title->setObjectName(QStringLiteral("myPayslipTitle"));
    title->setStyleSheet(
        QStringLiteral("color: %1; font-size: 20px; font-weight: 800;").arg(AppColors::css(AppColors::white)));
    // Aligned to the bottom, so the title stays on the button's line while the header shrinks from
    // above.
    headerRow->addWidget(title, 1, Qt::AlignBottom);
    auto *refresh = new QPushButton(m_header);
    refresh->setObjectName(QStringLiteral("myPayslipRefresh"));
    refresh->setToolTip(QStringLiteral("Làm mới"));
    refresh->setIcon(AppIcons::icon(QStringLiteral("refresh"), AppColors::color(AppColors::white)));
    refresh->setFlat(true);
    refresh->setCursor(Qt::PointingHandCursor);
    refresh->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 36px; }"));
    refresh->setFixedWidth(44);
    connect(refresh, &QPushButton::clicked, this, &MyPayslipScreen::refresh);
    headerRow->addWidget(refresh, 0, Qt::AlignBottom);
    root->addWidget(m_header);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("myPayslipScroll"));
    // Lets the content grow to the viewport. Without it the content would keep its own size and
    // the stretches in render() would have no free height to share out, so the ring and messages
    // would stick to the top.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(m_scroll);
    // render() empties and refills this layout; the content widget and the scroll area around it
    // stay for the screen's whole life.
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(16, 14, 16, 16);
    m_list->setSpacing(12);
    m_scroll->setWidget(content);
    root->addWidget(m_scroll, 1);
    // The header collapses as the list scrolls.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int offset) { m_header->setFixedHeight(std::max(kHeaderCollapsed, kHeaderExpanded - offset)); });
    // reload() is static and the lambda captures nothing, so a pull still waiting when the screen
    // goes away touches no member of it.
    new platform::ui::PullToRefresh(m_scroll, [] { return reload(); });

    // The value handed to the callback is ignored, since render() reads the provider itself and so
    // draws the state current at that moment.
    ProviderContainer::instance().watch(this, myPayslipsProvider,
                                        [this](const AsyncValue<QList<MyPayslipEntry>> &) { render(); });
}

// Returns at once without waiting for the new read; the watch brings its outcome to render(). The
// header button and "Thử lại" both come here.
void MyPayslipScreen::refresh() { ProviderContainer::instance().invalidate(myPayslipsProvider); }

// The waiting form of refresh(), for the pull gesture: the task ends when the new read has ended,
// whether it succeeded or failed.
QCoro::Task<> MyPayslipScreen::reload() {
    auto &c = ProviderContainer::instance();
    // Must come before the future is taken, otherwise the wait could be for the result already
    // held and not for a new read.
    c.invalidate(myPayslipsProvider);
    try {
        // The result is not used here. The await marks the end of the read, and the catch lets a
        // failed read end the pull normally, because render() draws the error from the provider's
        // state.
        co_await c.future(myPayslipsProvider);
    } catch (...) {
        // shown by the list
    }
}

// Picks one of three pictures, tested in this order: a ring while nothing has been read yet, a
// message for a failed read or an empty list, and otherwise the cards. The order matters, since
// value() may be asked for only once loading and error are ruled out.
void MyPayslipScreen::render() {
    const AsyncValue<QList<MyPayslipEntry>> value = ProviderContainer::instance().read(myPayslipsProvider);
    // Comes before the first branch, so every outcome starts from an empty list and old cards,
    // rings or messages cannot pile up.
    clearLayout(m_list);
    // Loading alone is not enough: when a refresh still holds the earlier value, the ring is
    // skipped and the cards stay in view.
    if (value.isLoading() && !value.hasValue()) {
        auto *ring = new BusyRing(AppColors::color(AppColors::orange), 32, this);
        ring->setObjectName(QStringLiteral("myPayslipLoading"));
        m_list->addStretch(1);
        m_list->addWidget(ring, 0, Qt::AlignCenter);
        m_list->addStretch(1);
        return;
    }
    // A label keeps the full width of the list and centres its text inside it, while a button is
    // centred as an item at its natural size. Aligning a label as an item would shrink it to its
    // size hint instead.
    const auto centred = [this](QWidget *w) {
        if (auto *l = qobject_cast<QLabel *>(w)) l->setAlignment(Qt::AlignCenter);
        m_list->addWidget(w, 0, qobject_cast<QPushButton *>(w) ? Qt::AlignCenter : Qt::Alignment());
    };
    // The error is tested first, so value() is not reached after a failed read. An error also wins
    // over an earlier list that is still held.
    if (value.hasError() || value.value().isEmpty()) {
        const bool failed = value.hasError();
        // One part of stretch above and two below put the message at a third of the free height:
        // with 300 px free, 100 lie above it and 200 below.
        m_list->addStretch(1);
        auto *title = payrollHeading(
            failed ? QStringLiteral("Lỗi tải dữ liệu") : QStringLiteral("Chưa có phiếu lương nào"), 17, this);
        title->setObjectName(failed ? QStringLiteral("myPayslipError") : QStringLiteral("myPayslipEmpty"));
        centred(title);
        auto *detail = payrollMuted(
            failed ? value.errorText() : QStringLiteral("Kéo xuống để làm mới, hoặc liên hệ chủ quán"), 14, this);
        detail->setObjectName(QStringLiteral("myPayslipDetail"));
        centred(detail);
        // Offered for an empty list as well as for an error, because a payslip may have been
        // created since the last read.
        auto *retry = new QPushButton(QStringLiteral("Thử lại"), this);
        retry->setObjectName(QStringLiteral("myPayslipRetry"));
        connect(retry, &QPushButton::clicked, this, &MyPayslipScreen::refresh);
        centred(retry);
        m_list->addStretch(2);
        return;
    }
    // The screen is passed twice, as the target of the card's taps and as its parent. The card
    // takes its own copy of the entry, so it does not depend on the local value.
    for (const MyPayslipEntry &e : value.value()) m_list->addWidget(new MyPayslipCard(e, this, this));
    // Takes up the height left below a short list, so the cards stay at the top and are not pulled
    // apart.
    m_list->addStretch(1);
}

void MyPayslipScreen::openDetail(const MyPayslipEntry &entry) { PayslipDetailSheet::open(this, entry); }

void MyPayslipScreen::openDispute(const PayrollRecordModel &record) {
    // The id is copied because the callback runs after this method has returned, when the record
    // reference may no longer hold. It captures no screen either, so it works even if the screen
    // has gone.
    const QString recordId = record.id;
    DisputeSheet::open(this, record, [recordId] {
        auto &c = ProviderContainer::instance();
        // Two keys, because the list and a record's disputes are read separately: without the
        // second one the card would go on offering the button instead of the waiting notice.
        c.invalidate(myPayslipsProvider);
        c.invalidate(payrollDisputesProvider(recordId));
    });
}

// ---------------------------------------------------------------------------------------------------- card

MyPayslipCard::MyPayslipCard(MyPayslipEntry entry, MyPayslipScreen *screen, QWidget *parent)
    : QFrame(parent), m_entry(std::move(entry)), m_screen(screen) {
    setObjectName(QStringLiteral("myPayslipCard"));
    setProperty("recordId", m_entry.record.id);
    setCursor(Qt::PointingHandCursor);
    // A card without a screen ignores the tap. The plain pointer is enough, because render() makes
    // the card a child of that screen, which therefore outlives it.
    platform::ui::Tap::on(this, [this] {
        if (m_screen) m_screen->openDetail(m_entry);
    });
    AppTheme::setRole(this, AppTheme::Role::Card);
    // Taken from m_entry and not from the parameter, which was moved from in the initializer list
    // and no longer holds the record.
    const PayrollRecordModel &r = m_entry.record;
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *period = payrollHeading(m_entry.periodName, 16, this);
    period->setObjectName(QStringLiteral("myPayslipPeriod"));
    titles->addWidget(period);
    titles->addWidget(payrollMuted(m_entry.fromDate + QStringLiteral(" → ") + m_entry.toDate, 12, this));
    head->addLayout(titles, 1);
    const Badge badge = paymentBadge(r.paymentStatus);
    auto *status = payrollChip(badge.label, badge.color, this);
    status->setObjectName(QStringLiteral("myPayslipStatus"));
    head->addWidget(status, 0, Qt::AlignTop);
    col->addLayout(head);

    auto *figures = new QHBoxLayout;
    figures->addWidget(
        figureCell(payslipHoursText(r.totalHours), QStringLiteral("Tổng giờ"), this, QStringLiteral("myHours")));
    figures->addWidget(
        figureCell(payslipHoursText(r.overtimeHours), QStringLiteral("Tăng ca"), this, QStringLiteral("myOvertime")));
    // The count depends on the salary mode as well as on the stored days. The detail sheet calls
    // the same helper with the same values, so the two figures agree; showing r.absentDays
    // directly would break that.
    figures->addWidget(figureCell(QString::number(shownAbsentDays(r.salaryMode, r.absentDays)) + QStringLiteral("ngày"),
                                  QStringLiteral("Nghỉ"), this, QStringLiteral("myAbsent")));
    figures->addWidget(figureCell(QString::number(r.lateCount) + QStringLiteral("lần"), QStringLiteral("Muộn"), this,
                                  QStringLiteral("myLate")));
    col->addLayout(figures);

    auto *netRow = new QHBoxLayout;
    netRow->addWidget(payrollMuted(QStringLiteral("Thực lĩnh"), 14, this));
    netRow->addStretch(1);
    auto *net = new QLabel(_fmtMoney(r.netPay), this);
    net->setObjectName(QStringLiteral("myNet"));
    net->setStyleSheet(
        QStringLiteral("color: %1; font-size: 18px; font-weight: 800;").arg(AppColors::css(AppColors::payroll::net)));
    netRow->addWidget(net);
    col->addLayout(netRow);

    // A paid record gets neither the area nor the watch, so m_disputeArea stays null.
    // renderDisputes() is started only by this watch and can rely on the layout being there.
    if (!r.isPaid()) {
        // A widget of its own around the layout, so that clearing the disputes leaves the figures
        // and the net pay alone.
        auto *area = new QWidget(this);
        m_disputeArea = new QVBoxLayout(area);
        m_disputeArea->setContentsMargins(0, 0, 0, 0);
        col->addWidget(area);
        ProviderContainer::instance().watch(this, payrollDisputesProvider(r.id),
                                            [this](const AsyncValue<QList<Json>> &) { renderDisputes(); });
    }
}

// Chooses between the waiting notice and the button. With one closed and one open dispute the
// notice appears; with closed ones alone the button offers a new complaint; with none it offers
// the first. While loading or after a failed read the card behaves as if there were none.
void MyPayslipCard::renderDisputes() {
    const AsyncValue<QList<Json>> value =
        ProviderContainer::instance().read(payrollDisputesProvider(m_entry.record.id));
    // Points into the local value above, which stays alive to the end of the method.
    const QList<Json> *rows = readDisputes(value);
    const bool any = rows && !rows->isEmpty();
    // One open row is enough, wherever it stands in the list. A null pointer stops the expression
    // before the rows are touched.
    const bool open = rows && std::any_of(rows->begin(), rows->end(),
                                          [](const Json &row) { return disputeStatus(row) == QLatin1String("open"); });
    clearLayout(m_disputeArea);
    if (open) {
        auto *notice = new QLabel(QStringLiteral("Đang chờ quản lý phản hồi"), this);
        notice->setObjectName(QStringLiteral("myDisputeWaiting"));
        notice->setStyleSheet(
            QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 8px;"
                           " font-weight: 600; }")
                .arg(AppColors::css(AppColors::payroll::infoBox), AppColors::css(AppColors::payroll::pending)));
        m_disputeArea->addWidget(notice);
        // Leaving here keeps the button off the card, which holds the rule that no further dispute
        // is started from it while one is open.
        return;
    }
    auto *button =
        new QPushButton(any ? QStringLiteral("Gửi khiếu nại mới") : QStringLiteral("Phản hồi / Khiếu nại"), this);
    button->setObjectName(QStringLiteral("myDisputeButton"));
    AppTheme::setRole(button, AppTheme::Role::OutlinedButton);
    // The click handler owns a copy of the record and a guarded pointer to the screen. It
    // therefore reads nothing from the card, which the next render() of the list replaces.
    const PayrollRecordModel record = m_entry.record;
    QPointer<MyPayslipScreen> screen(m_screen);
    connect(button, &QPushButton::clicked, this, [screen, record] {
        if (screen) screen->openDispute(record);
    });
    m_disputeArea->addWidget(button);
}

// ----------------------------------------------------------------------------------------------- reply card

DisputeReplyCard::DisputeReplyCard(const Json &row, QWidget *parent) : QFrame(parent) {
    // The name is also the selector of the style sheet below, so the two must change together.
    setObjectName(QStringLiteral("disputeReplyCard"));
    // Read once and used three times: for the border colour, for the state chip, and at the end to
    // decide whether a missing reply is mentioned.
    const QString status = disputeStatus(row);
    const Badge state = disputeStateBadge(status);
    // The selector names this frame because QLabel is itself a QFrame: a bare "QFrame" rule would
    // draw the border around the labels inside the card too.
    setStyleSheet(QStringLiteral("QFrame#disputeReplyCard { background: %1; border: 1px solid %2;"
                                 " border-radius: 12px; }")
                      .arg(AppColors::css(AppColors::white), AppColors::css(state.color)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(6);
    auto *top = new QHBoxLayout;
    const QString field = disputeField(row);
    auto *topic = payrollChip(disputeFieldLabel(field), disputeFieldColor(field), this);
    topic->setObjectName(QStringLiteral("replyTopic"));
    top->addWidget(topic);
    auto *chip = payrollChip(state.label, state.color, this);
    chip->setObjectName(QStringLiteral("replyState"));
    top->addWidget(chip);
    top->addStretch(1);
    top->addWidget(payrollMuted(disputeDate(disputeText(row, "created_at")), 12, this));
    col->addLayout(top);
    auto *message = new QLabel(disputeText(row, "message"), this);
    message->setObjectName(QStringLiteral("replyMessage"));
    message->setWordWrap(true);
    col->addWidget(message);
    // A reply is shown whatever the state is. Without one, an open dispute says that the manager
    // has not answered yet, and a dispute in another state adds no line.
    const QString reply = disputeText(row, "reply");
    if (!reply.isEmpty()) {
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("managerReplyBox"));
        box->setStyleSheet(QStringLiteral("QFrame#managerReplyBox { background: %1; border-radius: 8px; }")
                               .arg(AppColors::css(AppColors::payroll::replyBox)));
        auto *boxCol = new QVBoxLayout(box);
        boxCol->setContentsMargins(10, 8, 10, 8);
        boxCol->setSpacing(2);
        auto *heading = payrollHeading(QStringLiteral("Phản hồi của quản lý"), 13, box);
        boxCol->addWidget(heading);
        auto *text = new QLabel(reply, box);
        text->setObjectName(QStringLiteral("managerReply"));
        text->setWordWrap(true);
        boxCol->addWidget(text);
        col->addWidget(box);
    } else if (status == QLatin1String("open")) {
        auto *none = payrollMuted(QStringLiteral("Quản lý chưa phản hồi"), 12, this);
        none->setObjectName(QStringLiteral("noReplyYet"));
        col->addWidget(none);
    }
}

// ------------------------------------------------------------------------------------------- detail sheet

PayslipDetailSheet *PayslipDetailSheet::open(QWidget *context, MyPayslipEntry entry) {
    // Created without a parent and handed to showBottomSheet. Nothing waits for the sheet to
    // close, so the pointer is returned while it is still being shown.
    auto *sheet = new PayslipDetailSheet(std::move(entry));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    // Shares of the available height: out of 800 px the sheet starts at 680 and can be dragged
    // between 400 and 760.
    options.heightFactor = 0.85;
    options.minHeightFactor = 0.5;
    options.maxHeightFactor = 0.95;
    platform::ui::showBottomSheet(context, sheet, options);
    return sheet;
}

PayslipDetailSheet::PayslipDetailSheet(MyPayslipEntry entry, QWidget *parent)
    : QWidget(parent), m_entry(std::move(entry)) {
    setObjectName(QStringLiteral("payslipDetailSheet"));
    // Refers to the member, which lives as long as the sheet; the parameter has already been moved
    // from.
    const PayrollRecordModel &r = m_entry.record;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Stands outside the scroll area, so the handle stays in reach while the details scroll.
    outer->addWidget(platform::ui::makeDragHandle(this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(20, 0, 20, 20);
    col->setSpacing(6);
    col->addWidget(payrollHeading(m_entry.periodName, 18, content));
    col->addWidget(payrollMuted(m_entry.fromDate + QStringLiteral(" → ") + m_entry.toDate, 13, content));
    auto *netBox = new QFrame(content);
    netBox->setObjectName(QStringLiteral("detailNetBox"));
    netBox->setStyleSheet(QStringLiteral("QFrame#detailNetBox { background: %1; border-radius: 12px; }")
                              .arg(AppColors::css(AppColors::navy)));
    auto *netRow = new QHBoxLayout(netBox);
    netRow->setContentsMargins(14, 10, 14, 10);
    auto *netCaption = new QLabel(QStringLiteral("Thực lĩnh"), netBox);
    netCaption->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::white)));
    netRow->addWidget(netCaption);
    netRow->addStretch(1);
    auto *net = new QLabel(_fmtMoney(r.netPay), netBox);
    net->setObjectName(QStringLiteral("detailNet"));
    net->setStyleSheet(
        QStringLiteral("color: %1; font-size: 22px; font-weight: 800;").arg(AppColors::css(AppColors::payroll::net)));
    netRow->addWidget(net);
    col->addWidget(netBox);

    col->addWidget(sectionHeader(QStringLiteral("Chi tiết khoản lương"), content));
    // Shown even when it is zero, so the section has at least one row. The rows after it appear
    // only for amounts above zero.
    col->addWidget(plusRow(QStringLiteral("Lương cơ bản"), r.regularPay, content));
    if (r.overtimePay > 0) col->addWidget(plusRow(QStringLiteral("Tăng ca"), r.overtimePay, content));
    if (r.bonusRevenue > 0) col->addWidget(plusRow(QStringLiteral("Thưởng doanh thu"), r.bonusRevenue, content));
    if (r.bonusManual > 0) col->addWidget(plusRow(QStringLiteral("Thưởng thủ công"), r.bonusManual, content));
    if (r.allowanceTotal > 0) col->addWidget(plusRow(QStringLiteral("Phụ cấp"), r.allowanceTotal, content));
    if (r.deductionLate > 0) col->addWidget(minusRow(QStringLiteral("Trừ đi muộn"), r.deductionLate, content));
    if (r.deductionAbsent > 0) col->addWidget(minusRow(QStringLiteral("Trừ nghỉ"), r.deductionAbsent, content));
    if (r.deductionManual > 0) col->addWidget(minusRow(QStringLiteral("Khấu trừ khác"), r.deductionManual, content));

    const QColor ink = AppColors::color(AppColors::ink);
    col->addWidget(sectionHeader(QStringLiteral("Chấm công"), content));
    // Attendance is listed in full, zeros included, unlike the pay rows above: "0 lần" tells the
    // member that no late arrival was counted.
    col->addWidget(amountRow(QStringLiteral("Tổng giờ làm"), payslipHoursText(r.totalHours), ink, content));
    col->addWidget(amountRow(QStringLiteral("Tăng ca"), payslipHoursText(r.overtimeHours), ink, content));
    col->addWidget(amountRow(QStringLiteral("Nghỉ không phép"),
                             QString::number(shownAbsentDays(r.salaryMode, r.absentDays)) + QStringLiteral(" ngày"),
                             ink, content, false, 14, QStringLiteral("detailAbsent")));
    col->addWidget(
        amountRow(QStringLiteral("Đi muộn"), QString::number(r.lateCount) + QStringLiteral(" lần"), ink, content));
    // The note is optional and may also be present but empty; either way no box is drawn.
    if (r.note && !r.note->isEmpty()) col->addWidget(noteBox(*r.note, content));

    auto *rule = new QFrame(content);
    AppTheme::setRole(rule, AppTheme::Role::Divider);
    col->addSpacing(6);
    col->addWidget(rule);
    col->addWidget(payrollHeading(QStringLiteral("Phản hồi của tôi"), 15, content));
    // The disputes get their own container, because renderDisputes() clears its whole layout and
    // would otherwise take the payslip rows with it.
    auto *disputes = new QWidget(content);
    m_disputes = new QVBoxLayout(disputes);
    m_disputes->setContentsMargins(0, 0, 0, 0);
    m_disputes->setSpacing(8);
    col->addWidget(disputes);
    col->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // Watched for paid records too, unlike on the card: no new complaint can be sent from here,
    // but earlier ones and their replies stay readable.
    ProviderContainer::instance().watch(this, payrollDisputesProvider(r.id),
                                        [this](const AsyncValue<QList<Json>> &) { renderDisputes(); });
}

// Four outcomes, each ending in its own return but the last: first read under way, failed read, no
// disputes, and one reply card per row in the order the provider gives.
void PayslipDetailSheet::renderDisputes() {
    const AsyncValue<QList<Json>> value =
        ProviderContainer::instance().read(payrollDisputesProvider(m_entry.record.id));
    clearLayout(m_disputes);
    if (value.isLoading() && !value.hasValue()) {
        m_disputes->addWidget(new BusyRing(AppColors::color(AppColors::orange), 20, this), 0, Qt::AlignLeft);
        return;
    }
    // Has to precede the test for an empty list, which calls value() and needs a read that
    // succeeded.
    if (value.hasError()) {
        auto *error = new QLabel(QStringLiteral("Lỗi tải: ") + value.errorText(), this);
        error->setObjectName(QStringLiteral("detailDisputesError"));
        error->setWordWrap(true);
        error->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::red)));
        m_disputes->addWidget(error);
        return;
    }
    if (value.value().isEmpty()) {
        auto *none = payrollMuted(QStringLiteral("Chưa có khiếu nại nào"), 13, this);
        none->setObjectName(QStringLiteral("detailNoDisputes"));
        m_disputes->addWidget(none);
        return;
    }
    for (const Json &row : value.value()) m_disputes->addWidget(new DisputeReplyCard(row, this));
}

} // namespace app::tinhluong

#include "moc_MyPayslipScreen.cpp"
