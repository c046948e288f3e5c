/*
 * Lists shifts, hours and attendance problems for the chosen period, first as four totals and then
 * as one card per staff row. Choosing a period calls reload(), which asks the repository for that
 * range; the answer reaches show(), which stores it in m_summary and calls render(). render()
 * draws from m_summary alone, so it can run again at any time once m_list is set. The constructor
 * itself requests no data.
 */
#include "modules/reports/staff/AttendanceTab.h"

#include "core/theme/AppColors.h"
#include "core/utils/DecimalText.h"
#include "modules/reports/data/ReportsRepository.h"
#include "modules/reports/widgets/PeriodControls.h"
#include "modules/reports/widgets/ReportPieces.h"
#include "platform/state/State.h"
#include "shared/widgets/ClearLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace app {

using platform::state::ProviderContainer;
namespace colors = AppColors::reports;

namespace {

// Cuts at a grapheme boundary because one visible letter can take several UTF-16 units: "ánh"
// written with a plain a and a combining accent has its first boundary at 2, so the result is "Á"
// with its accent. An empty name gives "N".
QString initialOf(const QString &name) {
    if (name.isEmpty()) return QStringLiteral("N");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    // toNextBoundary() returns -1 when it finds none; one unit is then taken.
    return name.left(end > 0 ? end : 1).toUpper();
}

// setStyleSheet() replaces the whole text, so the label's current sheet is read back and extended
// instead of being lost.
QLabel *badge(const QString &text, QRgb color, QWidget *parent) {
    QLabel *b = reports::label(text, 11, 700, color, parent, QStringLiteral("attendanceBadge"));
    b->setStyleSheet(b->styleSheet() + QStringLiteral(" background: %1; border-radius: 6px; padding: 2px 6px;")
                                           .arg(AppColors::css(color, 0.12)));
    return b;
}

// Builds one line of four columns: avatar, name over role, shifts over hours, and badges. The name
// column alone has a stretch factor, so it takes the spare width.
QWidget *staffCard(const StaffReportRow &row, QWidget *parent) {
    QVBoxLayout *col = nullptr;
    QFrame *c = reports::card(parent, &col, 14);
    c->setAccessibleName(row.name);
    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    QLabel *avatar = reports::label(initialOf(row.name), 16, 800, AppColors::white, c, QStringLiteral("attendanceAvatar"));
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    // The radius is half the fixed 40-px side, which makes the avatar round.
    avatar->setStyleSheet(avatar->styleSheet() +
                          QStringLiteral(" background: %1; border-radius: 20px;").arg(AppColors::css(colors::navy)));
    line->addWidget(avatar, 0, Qt::AlignTop);
    auto *who = new QVBoxLayout;
    who->setSpacing(4);
    who->addWidget(reports::nameLabel(row.name, 14, 800, AppColors::deepNavy, c, QStringLiteral("attendanceName")));
    QLabel *role = reports::label(translateRole(row.role), 10, 700, colors::navy, c, QStringLiteral("attendanceRole"));
    role->setStyleSheet(role->styleSheet() + QStringLiteral(" background: %1; border-radius: 6px; padding: 1px 6px;")
                                                 .arg(AppColors::css(colors::navy, 0.08)));
    role->setWordWrap(true); // a long custom role goes on over more lines
    who->addWidget(role);
    line->addLayout(who, 1);
    auto *figures = new QVBoxLayout;
    figures->setSpacing(2);
    figures->addWidget(reports::label(QStringLiteral("%1 ca làm").arg(row.shifts), 13, 800, AppColors::deepNavy, c,
                                      QStringLiteral("attendanceShifts")),
                       0, Qt::AlignRight);
    figures->addWidget(reports::label(roundedDecimalText(row.hours, 1) + QStringLiteral(" giờ"), 12, 600, colors::subtle,
                                      c, QStringLiteral("attendanceHours")),
                       0, Qt::AlignRight);
    line->addLayout(figures);
    auto *badges = new QVBoxLayout;
    badges->setSpacing(3);
    // A count above 0 gets its own badge, so late 2 with offSite 1 shows two. The "✓" badge needs
    // all three counts at 0 and so never stands beside a warning.
    if (row.late > 0) badges->addWidget(badge(QStringLiteral("🕒 %1 trễ").arg(row.late), colors::orange, c), 0, Qt::AlignRight);
    if (row.offSite > 0)
        badges->addWidget(badge(QStringLiteral("⚠️ %1 ca lệch").arg(row.offSite), colors::red, c), 0, Qt::AlignRight);
    if (row.withoutPosition > 0)
        badges->addWidget(badge(QStringLiteral("📍 %1 ko GPS").arg(row.withoutPosition), AppColors::mutedGrey, c), 0,
                          Qt::AlignRight);
    if (row.late == 0 && row.offSite == 0 && row.withoutPosition == 0)
        badges->addWidget(badge(QStringLiteral("✓ Đầy đủ"), colors::green, c), 0, Qt::AlignRight);
    line->addLayout(badges);
    col->addLayout(line);
    return c;
}

} // namespace

AttendanceTab::AttendanceTab(QWidget *parent) : ReportTab(parent) {
    setObjectName(QStringLiteral("reportAttendanceTab"));
    m_bar = new PeriodChipBar(PeriodSelection::initial(ReportPeriod::month, reportNow()), this);
    m_bar->changed = [this] { reload(); };
    controlsLayout()->addWidget(m_bar);
    QWidget *inner = nullptr;
    // Fills in m_list, which render() uses, so this must come before the call below.
    setContent(reports::scrollingColumn(this, QStringLiteral("attendance"), &inner, &m_list, 12));
    render();
}

void AttendanceTab::reload() {
    auto repo = ProviderContainer::instance().read(reportsRepositoryProvider);
    // One reading of the clock serves both the range and the request, so the two cannot fall on
    // different days around midnight.
    const QDateTime now = reportNow();
    load(repo->attendance(m_bar->selection().range(now), now),
         std::function<void(std::optional<AttendanceSummary>)>(
             [this](std::optional<AttendanceSummary> s) { show(std::move(s)); }));
}

// An empty optional leaves the last summary in place and redraws it, so a load without a result
// does not blank the tab.
void AttendanceTab::show(std::optional<AttendanceSummary> summary) {
    if (summary) m_summary = std::move(*summary);
    render();
}

void AttendanceTab::render() {
    clearLayout(m_list);
    // New widgets get the column's own widget as parent, so Qt deletes them with it.
    QWidget *inner = m_list->parentWidget();
    auto *cards = new QHBoxLayout;
    cards->setSpacing(8);
    // The totals come ready in the summary and are not added up from the rows, so the cards below
    // need not be built first.
    cards->addWidget(reports::statCard(QStringLiteral("Ca làm"), QStringLiteral("%1 ca").arg(m_summary.shifts),
                                       QStringLiteral("schedule"), colors::navy, inner, QStringLiteral("attendanceTotalShifts")),
                     1);
    cards->addWidget(reports::statCard(QStringLiteral("Giờ công"), roundedDecimalText(m_summary.hours, 1) + QStringLiteral("h"),
                                       QStringLiteral("timer"), colors::indigo,
                                       inner, QStringLiteral("attendanceTotalHours")),
                     1);
    cards->addWidget(reports::statCard(QStringLiteral("Đi trễ"), QStringLiteral("%1 lần").arg(m_summary.late),
                                       QStringLiteral("warning"), colors::orange, inner,
                                       QStringLiteral("attendanceTotalLate")),
                     1);
    cards->addWidget(reports::statCard(QStringLiteral("Lệch vị trí"), QStringLiteral("%1 ca").arg(m_summary.offSite),
                                       QStringLiteral("location"), colors::red, inner, QStringLiteral("attendanceTotalOffSite")),
                     1);
    m_list->addLayout(cards);
    // With no rows the four totals stay, and the text goes under them.
    if (m_summary.rows.isEmpty()) {
        QLabel *empty = reports::label(QStringLiteral("Không có dữ liệu chấm công trong kỳ."), 14, 500,
                                       AppColors::mutedGrey, inner, QStringLiteral("attendanceEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        m_list->addSpacing(32);
        m_list->addWidget(empty);
    }
    // Cards follow the order of m_summary.rows; nothing is sorted here.
    for (const StaffReportRow &row : m_summary.rows) m_list->addWidget(staffCard(row, inner));
    // Takes up the spare height so that a short list stays at the top.
    m_list->addStretch(1);
}

} // namespace app

#include "moc_AttendanceTab.cpp"
