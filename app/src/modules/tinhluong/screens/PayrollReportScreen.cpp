/*
 * Shows managers the salary cost per pay period, and per member within a period. The frame of
 * header, tabs, chart and picker is built once; render() then fills it from the report provider,
 * or hides the tabs and puts a ring or a message in their place. m_selected is the period shared
 * by the picker, the overview cards and the staff tab, and render() makes sure it exists in the
 * report before the tabs are filled. The staff tab holds one ReportStaffList that watches its own
 * period's provider. A tap on a member fetches the record and opens it on a sheet.
 */
#include "modules/tinhluong/screens/PayrollReportScreen.h"

#include "core/models/RoleNames.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "core/utils/DecimalText.h"
#include "modules/tinhluong/providers/PayrollReportProviders.h"
#include "modules/tinhluong/providers/TinhLuongProviders.h"
#include "modules/tinhluong/rules/PayrollMoney.h"
#include "modules/tinhluong/rules/PayrollScreenText.h"
#include "modules/tinhluong/rules/ReportRules.h"
#include "modules/tinhluong/rules/SalaryModes.h"
#include "modules/tinhluong/widgets/PayrollBarChart.h"
#include "modules/tinhluong/widgets/PayrollPageParts.h"
#include "modules/tinhluong/widgets/PayrollWidgets.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/FlowLayout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

namespace app::tinhluong {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

// White text for the navy header. An opacity below 1 dims it for captions such as "Kỳ mới nhất",
// which uses 0.7.
QLabel *onNavyText(const QString &text, int px, int weight, QWidget *parent, double opacity = 1.0) {
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                         .arg(AppColors::css(AppColors::white, opacity))
                         .arg(px)
                         .arg(weight));
    return l;
}

// A pill on the navy header, with an optional arrow before its words.
QWidget *headerPill(const QString &name, const QString &text, const QColor &color, const QString &icon,
                    QWidget *parent) {
    // The name serves three purposes: the pill's object name, its style selector, and the stem for
    // its parts, so "growthPill" also yields "growthPillArrow" and "growthPillText". The selector
    // limits the background to the pill, since the labels inside are QFrames too.
    auto *pill = new QFrame(parent);
    pill->setObjectName(name);
    pill->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                            .arg(name, AppColors::css(AppColors::white, 0.14)));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(10, 4, 12, 4);
    row->setSpacing(4);
    // An empty icon name means no arrow label at all, so the words start right at the margin.
    if (!icon.isEmpty()) {
        auto *arrow = new QLabel(pill);
        arrow->setObjectName(name + QStringLiteral("Arrow"));
        arrow->setProperty("icon", icon);
        arrow->setPixmap(AppIcons::pixmap(icon, color, 14));
        row->addWidget(arrow);
    }
    auto *label = new QLabel(text, pill);
    label->setObjectName(name + QStringLiteral("Text"));
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 700;").arg(AppColors::css(color)));
    row->addWidget(label);
    return pill;
}

// Ranks start at 1. The first three get their own colours and the rest share the dark navy.
QColor rankColor(int rank) {
    using namespace AppColors::payroll;
    if (rank == 1) return AppColors::color(rankGold);
    if (rank == 2) return AppColors::color(rankSilver);
    if (rank == 3) return AppColors::color(rankBronze);
    return AppColors::color(AppColors::deepNavy);
}

// A thin bar filled to a share (0…1).
class ShareBar : public QWidget {
public:
    // Clamped once here, so paintEvent() cannot draw beyond the widget: a share of 1.2 fills the
    // bar and a negative one leaves it empty.
    ShareBar(double share, QWidget *parent) : QWidget(parent), m_share(std::clamp(share, 0.0, 1.0)) {
        setFixedHeight(5);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Without this the default pen would outline both shapes, which shows clearly on a bar 5
        // px high.
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::color(AppColors::payroll::barDraft));
        // The full-width track is painted first and the filled part over it; the other order would
        // hide the share.
        p.drawRoundedRect(rect(), 2.5, 2.5);
        p.setBrush(AppColors::color(AppColors::payroll::net));
        // The width is taken at paint time, so the bar follows a resize: at 200 px a share of 0.25
        // fills 50 px.
        p.drawRoundedRect(QRectF(0, 0, width() * m_share, height()), 2.5, 2.5);
    }

private:
    double m_share;
};

// Returns the label as a QWidget so it can go straight into a layout or into m_state. The error
// branches cast it back to QLabel to turn on word wrap, so what is built here has to remain a
// QLabel.
QWidget *centredText(const QString &text, const QString &name, QWidget *parent) {
    auto *l = payrollMuted(text, 14, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

// Builds the parts that last as long as the screen, with the figures and the tabs hidden until
// render() has a report. Watching the report comes last, when every widget that render() touches
// exists.
PayrollReportScreen::PayrollReportScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("payrollReportScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#payrollReportScreen { background: %1; }").arg(AppColors::css(AppColors::payroll::page)));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("reportHeader"));
    header->setStyleSheet(QStringLiteral("#reportHeader { background: %1; border-bottom-left-radius: 20px;"
                                         " border-bottom-right-radius: 20px; }")
                              .arg(AppColors::css(AppColors::navy)));
    auto *headerCol = new QVBoxLayout(header);
    headerCol->setContentsMargins(4, 6, 8, 14);
    headerCol->setSpacing(4);
    auto *bar = new PayrollPageBar(QStringLiteral("reportBack"), header);
    // The bar would otherwise cover the navy header and its rounded lower corners.
    bar->setStyleSheet(QStringLiteral("background: transparent;"));
    bar->setTitles(QStringLiteral("Báo Cáo Lương"));
    QPushButton *refresh =
        bar->addAction(QStringLiteral("refresh"), QStringLiteral("reportRefresh"), QStringLiteral("Làm mới"));
    connect(refresh, &QPushButton::clicked, this, &PayrollReportScreen::refresh);
    headerCol->addWidget(bar);
    // One box around the caption, the total and the pills, so renderHeader() can show or hide them
    // together while the title bar stays.
    m_figures = new QWidget(header);
    auto *figures = new QVBoxLayout(m_figures);
    figures->setContentsMargins(16, 0, 8, 0);
    figures->setSpacing(4);
    figures->addWidget(onNavyText(QStringLiteral("Kỳ mới nhất"), 12, 500, m_figures, 0.7));
    m_newest = onNavyText(QString(), 26, 800, m_figures);
    m_newest->setObjectName(QStringLiteral("reportNewest"));
    figures->addWidget(m_newest);
    auto *pillBox = new QWidget(m_figures);
    // Wraps the pills onto a new line when the window is narrow. renderHeader() finds pillBox
    // again through this layout's parentWidget().
    m_pills = new FlowLayout(pillBox, 8, 6);
    m_pills->setContentsMargins(0, 4, 0, 0);
    figures->addWidget(pillBox);
    headerCol->addWidget(m_figures);
    m_figures->hide();
    root->addWidget(header);

    auto *body = new QWidget(this);
    // Holds the tabs box for good and, beside it, the temporary widget in m_state. One of the two
    // is visible at a time, so each gets the full height.
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    root->addWidget(body, 1);

    // Tabs and their pages, built once and filled on every report.
    m_tabsBox = new QWidget(body);
    auto *tabsCol = new QVBoxLayout(m_tabsBox);
    tabsCol->setContentsMargins(0, 0, 0, 0);
    tabsCol->setSpacing(0);
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(16, 10, 16, 6);
    tabRow->setSpacing(8);
    // The position in this list is also the page index in m_stack, so the pages below must be
    // added in the same order: 0 for the overview, 1 for the staff. selectPeriod() relies on it
    // when it calls setTab(1).
    const QStringList tabNames = {QStringLiteral("Tổng Quan"), QStringLiteral("Theo Nhân Viên")};
    for (int i = 0; i < tabNames.size(); ++i) {
        auto *tab = platform::ui::writtenButton(tabNames[i], m_tabsBox);
        tab->setObjectName(QStringLiteral("reportTab_%1").arg(i));
        tab->setCursor(Qt::PointingHandCursor);
        // The index is captured by value; a reference to the loop variable would be dangling by
        // the time of the click.
        connect(tab, &QPushButton::clicked, this, [this, i] { setTab(i); });
        tabRow->addWidget(tab, 1);
        m_tabs << tab;
    }
    tabsCol->addLayout(tabRow);
    m_stack = new QStackedWidget(m_tabsBox);
    tabsCol->addWidget(m_stack, 1);

    auto *overviewScroll = new QScrollArea(m_stack);
    overviewScroll->setWidgetResizable(true);
    overviewScroll->setFrameShape(QFrame::NoFrame);
    auto *overview = new QWidget(overviewScroll);
    auto *overviewCol = new QVBoxLayout(overview);
    overviewCol->setContentsMargins(16, 6, 16, 16);
    overviewCol->setSpacing(10);
    // Filled in by payrollCard() through the pointer passed to it, so it can be used only after
    // that call.
    QVBoxLayout *chartCol = nullptr;
    QFrame *chartCard = payrollCard(overview, &chartCol, QStringLiteral("reportChartCard"));
    chartCol->addWidget(payrollHeading(QStringLiteral("Chi Lương Theo Kỳ"), 15, chartCard));
    chartCol->addWidget(payrollMuted(QStringLiteral("Lương đã duyệt — xanh đậm | Nháp — xám"), 12, chartCard));
    m_chart = new PayrollBarChart(chartCard);
    chartCol->addWidget(m_chart);
    overviewCol->addWidget(chartCard);
    overviewCol->addWidget(payrollHeading(QStringLiteral("Chi Tiết Từng Kỳ"), 16, overview));
    // A container for the period cards alone, so that clearing them on a new report leaves the
    // chart and the headings in place.
    auto *cards = new QWidget(overview);
    m_periodCards = new QVBoxLayout(cards);
    m_periodCards->setContentsMargins(0, 0, 0, 0);
    m_periodCards->setSpacing(8);
    overviewCol->addWidget(cards);
    overviewCol->addStretch(1);
    overviewScroll->setWidget(overview);
    m_stack->addWidget(overviewScroll);

    auto *staffScroll = new QScrollArea(m_stack);
    staffScroll->setWidgetResizable(true);
    staffScroll->setFrameShape(QFrame::NoFrame);
    auto *staffPage = new QWidget(staffScroll);
    auto *staffCol = new QVBoxLayout(staffPage);
    staffCol->setContentsMargins(16, 6, 16, 16);
    staffCol->setSpacing(10);
    m_picker = new QComboBox(staffPage);
    m_picker->setObjectName(QStringLiteral("reportPeriodPicker"));
    // Sizes the picker by the minimum length set below instead of by its longest entry, so a long
    // period name cannot force the page wider.
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_picker->setMinimumContentsLength(10);
    // activated is sent for a choice by the user and not for setCurrentIndex() from code.
    // renderStaffTab() and selectPeriod() can therefore set the picker without coming back here in
    // a loop.
    connect(m_picker, &QComboBox::activated, this,
            [this](int index) { selectPeriod(m_picker->itemData(index).toString(), false); });
    staffCol->addWidget(m_picker);
    auto *staffBox = new QWidget(staffPage);
    // Holds a single ReportStaffList, replaced as a whole when the selection or the report
    // changes.
    m_staff = new QVBoxLayout(staffBox);
    m_staff->setContentsMargins(0, 0, 0, 0);
    staffCol->addWidget(staffBox);
    staffCol->addStretch(1);
    staffScroll->setWidget(staffPage);
    m_stack->addWidget(staffScroll);
    m_body->addWidget(m_tabsBox, 1);
    m_tabsBox->hide();
    // Runs after both buttons and both pages exist, since it selects a page and styles the
    // buttons; the screen opens on the overview.
    setTab(0);

    ProviderContainer::instance().watch(this, _reportProv, [this](const AsyncValue<PayrollReportData> &) { render(); });
}

// The stack is the one place that knows the current tab; no second copy has to be kept in step.
int PayrollReportScreen::currentTab() const { return m_stack->currentIndex(); }

void PayrollReportScreen::setTab(int index) {
    m_stack->setCurrentIndex(index);
    // Restyles all the buttons and not just the new one, because the button left behind must lose
    // its dark look in the same pass.
    for (int i = 0; i < m_tabs.size(); ++i) {
        const bool on = i == index;
        m_tabs[i]->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 18px;"
                           " min-height: 36px; padding: 0px 8px; font-size: 14px; font-weight: 700; }")
                .arg(AppColors::css(on ? AppColors::deepNavy : AppColors::white),
                     AppColors::css(on ? AppColors::white : AppColors::deepNavy), AppColors::css(AppColors::line)));
    }
}

// Invalidates the report and returns; the watch set in the constructor then calls render(). The
// header button and "Thử lại" both use it.
void PayrollReportScreen::refresh() { ProviderContainer::instance().invalidate(_reportProv); }

// Looks in the report last shown and gives an empty string for an unknown id. The result serves as
// a fallback name, so callers must cope with an empty one.
QString PayrollReportScreen::periodName(const QString &periodId) const {
    for (const ReportPeriod &p : m_report.periods)
        if (p.id == periodId) return p.name;
    return QString();
}

// First removes the widget left by the previous state, then handles error and first load, an empty
// report, and at last the full report. Only the last case shows the tabs.
void PayrollReportScreen::render() {
    const AsyncValue<PayrollReportData> value = ProviderContainer::instance().read(_reportProv);
    if (m_state) {
        // Hidden at once so it does not share the space with its successor, and deleted later
        // because the retry button inside it may be the very sender whose click led here;
        // destroying it during its own signal would crash.
        m_state->hide();
        m_state->deleteLater();
        m_state = nullptr;
    }
    // An error replaces the report even if an earlier value is still held, while a refresh that
    // holds a value keeps the tabs in view without a ring.
    if (value.hasError() || (value.isLoading() && !value.hasValue())) {
        // A null report hides the header figures, so no total from an earlier read stays above an
        // error or a ring.
        renderHeader(nullptr);
        m_tabsBox->hide();
        auto *box = new QWidget(this);
        auto *col = new QVBoxLayout(box);
        col->addStretch(1);
        if (value.hasError()) {
            auto *error = centredText(QStringLiteral("Lỗi: ") + value.errorText(), QStringLiteral("reportError"), box);
            static_cast<QLabel *>(error)->setWordWrap(true);
            col->addWidget(error);
            auto *retry = new QPushButton(QStringLiteral("Thử lại"), box);
            retry->setObjectName(QStringLiteral("reportRetry"));
            connect(retry, &QPushButton::clicked, this, &PayrollReportScreen::refresh);
            col->addWidget(retry, 0, Qt::AlignCenter);
        } else {
            auto *ring = new BusyRing(AppColors::color(AppColors::orange), 32, box);
            ring->setObjectName(QStringLiteral("reportLoading"));
            col->addWidget(ring, 0, Qt::AlignCenter);
        }
        col->addStretch(2);
        // The hidden tabs box takes no room, so the new box fills the body and its stretches place
        // the content at a third of the free height.
        m_body->addWidget(box, 1);
        // Remembered so that the next render() can take it away again. Adding a state widget
        // without setting m_state would leave it on the screen for good.
        m_state = box;
        return;
    }
    // Kept as a member, not just a local, because periodName() looks it up later when a member's
    // card is tapped.
    m_report = value.value();
    renderHeader(&m_report);
    // Tested before first() is called for the selection below, which needs at least one period.
    // The header has already been drawn and copes with an empty list.
    if (m_report.periods.isEmpty()) {
        m_tabsBox->hide();
        auto *empty = centredText(QStringLiteral("Chưa có kỳ lương nào"), QStringLiteral("reportEmpty"), this);
        m_body->addWidget(empty, 1);
        // Here the label itself is the state widget, without a box around it; render() removes it
        // in the same way.
        m_state = empty;
        return;
    }
    // The selected period: the newest at first, and again when it is no longer among the loaded ones.
    if (std::none_of(m_report.periods.begin(), m_report.periods.end(),
                     [this](const ReportPeriod &p) { return p.id == m_selected; }))
        m_selected = m_report.periods.first().id;
    // From here on m_selected names a loaded period, which renderStaffTab() needs to find its row
    // in the picker and to choose the list.
    m_tabsBox->show();
    renderOverview(m_report);
    renderStaffTab(m_report);
}

// With a null report it only hides the figures and leaves their old contents; with a report it
// shows them and builds the pills anew.
void PayrollReportScreen::renderHeader(const PayrollReportData *report) {
    m_figures->setVisible(report != nullptr);
    if (!report) return;
    const qint64 newest = report->newest();
    m_newest->setText(_fmtM(newest));
    clearLayout(m_pills);
    // The box that holds the layout is not touched by clearing it, so it can be the parent of the
    // new pills.
    QWidget *pillParent = m_pills->parentWidget();
    const int count = int(report->periods.size());
    // The amounts are whole numbers and are converted to double first, so the percentage keeps its
    // fraction.
    const double growth = growthPercent(double(newest), double(report->previousTotal));
    // With fewer than two periods there is nothing to compare with, so the pill is plain white
    // without an arrow. growthText() receives the count as well and can word this case
    // differently.
    if (count < 2) {
        m_pills->addWidget(headerPill(QStringLiteral("growthPill"), growthText(count, growth),
                                      AppColors::color(AppColors::white), QString(), pillParent));
    } else {
        // No change counts as up: a growth of exactly 0 gets the up arrow and the income colour.
        const bool up = growth >= 0;
        m_pills->addWidget(headerPill(QStringLiteral("growthPill"), growthText(count, growth),
                                      AppColors::color(up ? AppColors::incomeOnNavy : AppColors::expenseOnNavy),
                                      up ? QStringLiteral("arrow_up") : QStringLiteral("arrow_down"), pillParent));
    }
    m_pills->addWidget(headerPill(QStringLiteral("paidPill"),
                                  QStringLiteral("Đã trả ") + _fmtShort(double(report->paid())),
                                  AppColors::color(AppColors::white), QString(), pillParent));
    // The share is optional, and when no value comes back the pill is left out instead of showing
    // a made-up figure. The assignment inside the condition makes the value available in this
    // branch alone.
    if (const std::optional<double> share = revenueSharePercent(double(newest), double(report->revenue)))
        m_pills->addWidget(headerPill(QStringLiteral("revenuePill"),
                                      roundedDecimalText(*share, 1) + QStringLiteral("% DT"),
                                      AppColors::color(AppColors::white), QString(), pillParent));
}

// Gives the chart the full list of periods and builds one card for each of them in the report's
// order.
void PayrollReportScreen::renderOverview(const PayrollReportData &report) {
    m_chart->setPeriods(report.periods);
    clearLayout(m_periodCards);
    // The cards keep their tap handlers for later, so these hold a guarded pointer that turns null
    // if the screen is destroyed.
    QPointer<PayrollReportScreen> self(this);
    for (const ReportPeriod &p : report.periods) {
        auto *card = new TapCard(this);
        card->setObjectName(QStringLiteral("reportPeriodCard"));
        card->setProperty("periodId", p.id);
        // Copied from the loop's reference, which is tied to the report and would not outlast a
        // refresh that replaces m_report.
        const QString id = p.id;
        // Passes true, so the tap selects the period and also switches to the staff tab, as the
        // words "Nhấn để xem" on the card promise.
        card->onTap = [self, id] {
            if (self) self->selectPeriod(id, true);
        };
        const Badge badge = periodBadge(p.status);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 10, 12, 10);
        auto *mark = new QLabel(card);
        // Only the status "paid" gets the check mark; the others share the receipt. The colour
        // comes from the badge in both cases, so icon and chip match.
        mark->setPixmap(AppIcons::pixmap(p.status == QLatin1String("paid") ? QStringLiteral("check_circle")
                                                                           : QStringLiteral("receipt"),
                                         badge.color, 24));
        row->addWidget(mark);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(payrollHeading(p.name, 15, card));
        auto *line = payrollMuted(QString::number(p.staffCount) + QStringLiteral(" nhân viên · Nhấn để xem"), 12, card);
        line->setObjectName(QStringLiteral("reportPeriodLine"));
        texts->addWidget(line);
        row->addLayout(texts, 1);
        auto *right = new QVBoxLayout;
        right->setSpacing(2);
        auto *total = payrollHeading(_fmtM(p.total), 15, card);
        total->setObjectName(QStringLiteral("reportPeriodTotal"));
        total->setAlignment(Qt::AlignRight);
        right->addWidget(total);
        auto *chip = payrollChip(badge.label, badge.color, card);
        chip->setObjectName(QStringLiteral("reportPeriodStatus"));
        right->addWidget(chip, 0, Qt::AlignRight);
        row->addLayout(right);
        m_periodCards->addWidget(card);
    }
}

// Rebuilds the picker and the staff list from a fresh report. The selection itself is settled
// earlier, in render().
void PayrollReportScreen::renderStaffTab(const PayrollReportData &report) {
    // Emptied first, because a refresh would otherwise add the periods a second time.
    m_picker->clear();
    for (const ReportPeriod &p : report.periods) m_picker->addItem(p.name, p.id);
    // Searched by the id stored with each entry and not by the name, which need not be unique.
    m_picker->setCurrentIndex(m_picker->findData(m_selected));
    clearLayout(m_staff);
    m_staff->addWidget(new ReportStaffList(m_selected, this, this));
}

// Shared by the picker, which passes false because the staff tab is already open, and the overview
// cards, which pass true to move there.
void PayrollReportScreen::selectPeriod(const QString &periodId, bool showStaff) {
    // The picker hands over an empty string when the index has no data; the current selection is
    // then kept.
    if (periodId.isEmpty()) return;
    m_selected = periodId;
    // Needed when the call comes from a card, so that the picker shows the same period as the list
    // below it. For a choice made in the picker it changes nothing.
    m_picker->setCurrentIndex(m_picker->findData(periodId));
    // A list is tied to the period it was built with, so a new period means a new list and not an
    // update of the old one.
    clearLayout(m_staff);
    m_staff->addWidget(new ReportStaffList(m_selected, this, this));
    if (showStaff) setTab(1);
}

void PayrollReportScreen::_openPayslip(const ReportStaff &staff) {
    // Without a record id there is nothing to fetch, so the tap does nothing.
    if (staff.id.isEmpty()) return;
    // The name is looked up now, before the fetch starts, so choosing another period meanwhile
    // cannot put the wrong name on the sheet. The returned task is dropped, and the coroutine runs
    // on without it.
    openPayslipFlow(this, staff.id, periodName(m_selected));
}

// Static and given a guarded pointer, because the screen may be closed while the record is being
// fetched. The strings are taken by value, so they live in the coroutine and not with the caller.
QCoro::Task<> PayrollReportScreen::openPayslipFlow(QPointer<PayrollReportScreen> self, QString recordId,
                                                   QString fallbackPeriodName) {
    // The shared pointer is held across the wait, so the repository cannot disappear while its own
    // fetch is running.
    const std::shared_ptr<TinhLuongRepository> repo = ProviderContainer::instance().read(tinhLuongRepositoryProvider);
    std::optional<MyPayslipEntry> entry;
    try {
        entry = co_await repo->fetchRecordWithPeriod(recordId);
    } catch (...) {
        // Has to be read inside the catch block, where current_exception() still refers to the
        // failure.
        const QString text = QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception());
        // The message needs the screen to appear on; if that has been closed, the failure is
        // dropped silently.
        if (self) platform::ui::Snack::error(self, text);
        co_return;
    }
    // The screen is checked again because time has passed since the tap. A record that was not
    // found opens nothing and shows no message.
    if (!self || !entry) co_return;
    // The name from the report steps in only when the fetched entry has none; a fetched name takes
    // precedence.
    if (entry->periodName.isEmpty()) entry->periodName = fallbackPeriodName;
    ManagerPayslipSheet::open(self, *entry);
}

// ------------------------------------------------------------------------------------------------ staff tab

ReportStaffList::ReportStaffList(QString periodId, PayrollReportScreen *screen, QWidget *parent)
    : QWidget(parent), m_periodId(std::move(periodId)), m_screen(screen) {
    setObjectName(QStringLiteral("reportStaffList"));
    m_col = new QVBoxLayout(this);
    m_col->setContentsMargins(0, 0, 0, 0);
    m_col->setSpacing(8);
    // The provider is chosen by the period id, so lists for different periods read separate
    // values. The watch belongs to this widget, and the callback's argument is unused because
    // render() reads the value itself.
    ProviderContainer::instance().watch(this, _staffProv(m_periodId),
                                        [this](const AsyncValue<QList<ReportStaff>> &) { render(); });
}

// Draws a ring, an error with a retry button, an empty notice, or a summary card followed by one
// ranked card per member. Everything is built again on each change of the value.
void ReportStaffList::render() {
    const AsyncValue<QList<ReportStaff>> value = ProviderContainer::instance().read(_staffProv(m_periodId));
    clearLayout(m_col);
    // The ring is for the first read; a repeated read that still holds a list leaves the cards
    // standing.
    if (value.isLoading() && !value.hasValue()) {
        auto *ring = new BusyRing(AppColors::color(AppColors::orange), 28, this);
        ring->setObjectName(QStringLiteral("staffLoading"));
        m_col->addWidget(ring, 0, Qt::AlignCenter);
        return;
    }
    // Must come before value() is used, which needs a read that succeeded.
    if (value.hasError()) {
        auto *error = centredText(QStringLiteral("Lỗi: ") + value.errorText(), QStringLiteral("staffError"), this);
        static_cast<QLabel *>(error)->setWordWrap(true);
        m_col->addWidget(error);
        auto *retry = new QPushButton(QStringLiteral("Thử lại"), this);
        retry->setObjectName(QStringLiteral("staffRetry"));
        // The handler carries its own copy of the id and invalidates this period's list alone; the
        // report and the other periods are left as they are.
        const QString periodId = m_periodId;
        connect(retry, &QPushButton::clicked, this,
                [periodId] { ProviderContainer::instance().invalidate(_staffProv(periodId)); });
        m_col->addWidget(retry, 0, Qt::AlignCenter);
        return;
    }
    // A reference into the local value, which stays alive until the method returns. Handlers that
    // run later must take copies.
    const QList<ReportStaff> &staff = value.value();
    if (staff.isEmpty()) {
        m_col->addWidget(centredText(QStringLiteral("Chưa có phiếu lương nào"), QStringLiteral("staffEmpty"), this));
        return;
    }
    // Totals come first, because a member's share cannot be worked out before the whole is known.
    // Net pays of 6, 3 and 1 million give a sum of 10 million and shares of 0.6, 0.3 and 0.1.
    qint64 sum = 0;
    double hours = 0;
    for (const ReportStaff &s : staff) {
        sum += s.netPay;
        hours += s.totalHours;
    }
    // Set by payrollCard() in the next statement; the figures can be added only after that.
    QVBoxLayout *summaryCol = nullptr;
    QFrame *summary = payrollCard(this, &summaryCol, QStringLiteral("staffSummary"));
    auto *figures = new QHBoxLayout;
    figures->addWidget(figureCell(_fmtM(sum), QStringLiteral("Tổng lương"), summary, QStringLiteral("staffSum"),
                                  AppColors::color(AppColors::payroll::net)));
    figures->addWidget(figureCell(QString::number(staff.size()) + QStringLiteral(" người"), QStringLiteral("Nhân viên"),
                                  summary, QStringLiteral("staffCount")));
    figures->addWidget(figureCell(hoursText(hours), QStringLiteral("Tổng giờ"), summary, QStringLiteral("staffHours")));
    summaryCol->addLayout(figures);
    m_col->addWidget(summary);

    for (int i = 0; i < staff.size(); ++i) {
        const ReportStaff &s = staff.at(i);
        // The rank is the position in the list, since nothing is sorted here: the provider's order
        // decides who is first, and two members with equal pay still get different ranks.
        const int rank = i + 1;
        // One value feeds both the text and the bar below, so they cannot disagree. The bar limits
        // it to the range 0 to 1 on its own.
        const double share = shareOf(double(s.netPay), double(sum));
        auto *card = new TapCard(this);
        card->setObjectName(QStringLiteral("staffCard"));
        card->setProperty("recordId", s.id);
        // The handler gets a guarded pointer and a copy of the member, as the list behind s is
        // gone once this method ends.
        QPointer<PayrollReportScreen> screen = m_screen;
        card->onTap = [screen, s] {
            if (screen) screen->_openPayslip(s);
        };
        auto *col = new QVBoxLayout(card);
        col->setContentsMargins(12, 10, 12, 10);
        col->setSpacing(6);
        auto *row = new QHBoxLayout;
        auto *badge = new QLabel(QString::number(rank), card);
        badge->setObjectName(QStringLiteral("staffRank"));
        badge->setProperty("rankColor", rankColor(rank).name());
        badge->setFixedSize(32, 32);
        badge->setAlignment(Qt::AlignCenter);
        // Half of the fixed 32 px as radius makes the badge a circle; the size and the radius must
        // change together.
        badge->setStyleSheet(
            QStringLiteral("QLabel { background: %1; color: %2; border-radius: 16px; font-weight: 800; }")
                .arg(AppColors::css(rankColor(rank)), AppColors::css(AppColors::white)));
        row->addWidget(badge);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(payrollHeading(s.staffName, 15, card));
        // The role is optional. Without one the line names the salary mode instead, so it does not
        // start with a blank.
        auto *line = payrollMuted((s.role ? roleDisplayName(*s.role) : salaryModeLabel(s.salaryMode)) + QStringLiteral("  ·  ") +
                                      hoursText(s.totalHours) + QStringLiteral(" làm"),
                                  12, card);
        line->setObjectName(QStringLiteral("staffLine"));
        texts->addWidget(line);
        row->addLayout(texts, 1);
        auto *right = new QVBoxLayout;
        right->setSpacing(0);
        auto *net = payrollHeading(_fmtM(s.netPay), 15, card);
        net->setAlignment(Qt::AlignRight);
        right->addWidget(net);
        auto *shareLabel = payrollMuted(shareText(share), 12, card);
        shareLabel->setObjectName(QStringLiteral("staffShare"));
        shareLabel->setAlignment(Qt::AlignRight);
        right->addWidget(shareLabel);
        row->addLayout(right);
        col->addLayout(row);
        col->addWidget(new ShareBar(share, card));
        m_col->addWidget(card);
    }
}

// -------------------------------------------------------------------------------------------- payslip sheet

ManagerPayslipSheet *ManagerPayslipSheet::open(QWidget *context, MyPayslipEntry entry) {
    // The entry is moved into the sheet, which has no parent until it is handed to
    // showBottomSheet. Nobody waits for it to close, and it gives no answer back.
    auto *sheet = new ManagerPayslipSheet(std::move(entry));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    // The same limits as on the member's own payslip sheet, so both open and drag alike: at 1000
    // px it starts at 850 and stays between 500 and 950.
    options.heightFactor = 0.85;
    options.minHeightFactor = 0.5;
    options.maxHeightFactor = 0.95;
    platform::ui::showBottomSheet(context, sheet, options);
    return sheet;
}

// Copies what it shows into labels and keeps neither the entry nor a watch, so an open sheet does
// not follow later changes to the record.
ManagerPayslipSheet::ManagerPayslipSheet(MyPayslipEntry entry, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("managerPayslipSheet"));
    // Refers to the parameter, which ends with the constructor; a handler added here would need
    // its own copy.
    const PayrollRecordModel &r = entry.record;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(platform::ui::makeDragHandle(this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(20, 0, 20, 20);
    col->setSpacing(6);
    auto *name = payrollHeading(r.staffName, 19, content);
    name->setObjectName(QStringLiteral("managerPayslipName"));
    col->addWidget(name);
    col->addWidget(payrollMuted(entry.periodName, 14, content));
    col->addWidget(payrollMuted(entry.fromDate + QStringLiteral(" → ") + entry.toDate, 12, content));
    auto *netBox = new QFrame(content);
    netBox->setObjectName(QStringLiteral("managerNetBox"));
    netBox->setStyleSheet(QStringLiteral("QFrame#managerNetBox { background: %1; border-radius: 12px; }")
                              .arg(AppColors::css(AppColors::navy)));
    auto *netRow = new QHBoxLayout(netBox);
    netRow->setContentsMargins(14, 10, 14, 10);
    auto *caption = new QLabel(QStringLiteral("Thực lĩnh"), netBox);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::white)));
    netRow->addWidget(caption);
    netRow->addStretch(1);
    auto *net = new QLabel(_fmtM2(r.netPay), netBox);
    net->setObjectName(QStringLiteral("managerNet"));
    net->setStyleSheet(
        QStringLiteral("color: %1; font-size: 22px; font-weight: 800;").arg(AppColors::css(AppColors::payroll::net)));
    netRow->addWidget(net);
    col->addWidget(netBox);

    // The colour and the sign in the label tell additions from deductions here, so the amounts are
    // passed as stored. Negating a deduction as well would show the minus twice.
    const QColor plus = AppColors::color(AppColors::payroll::addition);
    const QColor minus = AppColors::color(AppColors::payroll::deduction);
    col->addWidget(sectionHeader(QStringLiteral("Chi tiết khoản lương"), content));
    // Kept out of the table below because it is shown even at zero.
    col->addWidget(amountRow(QStringLiteral("+  Lương cơ bản"), _fmtM2(r.regularPay), plus, content));
    // The rows appear in this order, additions first. The flag at the end chooses the colour and
    // has to match the sign written in the label.
    const QList<std::tuple<QString, qint64, bool>> rows = {
        {QStringLiteral("+  Tăng ca"), r.overtimePay, true},
        {QStringLiteral("+  Thưởng doanh thu"), r.bonusRevenue, true},
        {QStringLiteral("+  Thưởng thủ công"), r.bonusManual, true},
        {QStringLiteral("+  Phụ cấp"), r.allowanceTotal, true},
        {QStringLiteral("−  Trừ đi muộn"), r.deductionLate, false},
        {QStringLiteral("−  Trừ nghỉ"), r.deductionAbsent, false},
        {QStringLiteral("−  Khấu trừ khác"), r.deductionManual, false},
    };
    // Zero amounts are left out: a record with overtime pay and a late deduction but nothing else
    // shows just those two rows under the basic pay.
    for (const auto &[label, amount, adds] : rows)
        if (amount > 0) col->addWidget(amountRow(label, _fmtM2(amount), adds ? plus : minus, content));

    const QColor ink = AppColors::color(AppColors::ink);
    col->addWidget(sectionHeader(QStringLiteral("Chấm công"), content));
    col->addWidget(amountRow(QStringLiteral("Tổng giờ làm"), hoursText(r.totalHours), ink, content));
    col->addWidget(amountRow(QStringLiteral("Giờ tăng ca"), hoursText(r.overtimeHours), ink, content));
    // Uses the same helper as the member's card and sheet, so manager and member see the same
    // number of absent days.
    col->addWidget(amountRow(QStringLiteral("Nghỉ không phép"),
                             QString::number(shownAbsentDays(r.salaryMode, r.absentDays)) + QStringLiteral(" ngày"),
                             ink, content));
    col->addWidget(
        amountRow(QStringLiteral("Đi muộn"), QString::number(r.lateCount) + QStringLiteral(" lần"), ink, content));
    // Tested for presence before it is read, then for content, so an empty note does not leave an
    // empty box.
    if (r.note && !r.note->isEmpty()) col->addWidget(noteBox(*r.note, content));
    // Keeps the rows together at the top when the sheet is dragged taller than its content.
    col->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
}

} // namespace app::tinhluong

#include "moc_PayrollReportScreen.cpp"
