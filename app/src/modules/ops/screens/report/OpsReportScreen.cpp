/*
 * Draws the checklist result of the selected day: a date bar on top and, under it, a scrolled
 * column that is emptied and rebuilt on each draw. A step to another day goes through follow(),
 * which subscribes to that day's provider cell and draws; render() reads the same cell and fills
 * the column with the report, the error text or a progress mark. The cards are built straight from
 * the report and keep nothing between draws. The title labels stand outside the column and are
 * changed in place, so they and the column have to exist before the first follow().
 */
#include "modules/ops/screens/report/OpsReportScreen.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/ops/providers/OpsProviders.h"
#include "modules/ops/rules/OpsClock.h"
#include "modules/ops/rules/OpsDashboard.h"
#include "modules/ops/rules/OpsReportDays.h"
#include "modules/ops/rules/OpsStaffRules.h"
#include "modules/ops/widgets/OpsWidgets.h"
#include "modules/ops/widgets/SummaryCard.h"
#include "platform/state/State.h"
#include "platform/ui/PressKind.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/ClockTicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app::ops {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

// The radius is half of the 40 px side, which makes the button a circle. A change of size has to
// touch setFixedSize, the four limits in the style and the radius together.
QPushButton *dayButton(const QString &name, const QString &icon, QWidget *parent) {
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setIcon(AppIcons::icon(icon, AppColors::color(AppColors::deepNavy), 22));
    b->setFixedSize(40, 40);
    b->setCursor(Qt::PointingHandCursor);
    platform::ui::setCounts(b); // a step of the day
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 20px; padding: 0;"
                                    " min-width: 40px; max-width: 40px; min-height: 40px; max-height: 40px; }")
                         .arg(AppColors::css(AppColors::ops::page)));
    return b;
}

// An empty icon name leaves the icon out, so the text starts at the left edge. The text is also
// kept as a property, which lets a section be found without going through its label.
QWidget *sectionHeader(const QString &text, const QString &icon, QRgb color, QWidget *parent) {
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("reportSection"));
    w->setProperty("sectionText", text);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 10, 0, 2);
    row->setSpacing(6);
    if (!icon.isEmpty()) row->addWidget(lineIcon(icon, AppColors::color(color), 18, w));
    row->addWidget(textLabel(text, 15, AppColors::color(color), 800, w), 1);
    return w;
}

// `_MiniStat`: a small tinted figure.
QLabel *miniStat(const QString &text, QRgb color, QWidget *parent) {
    QLabel *l = pill(text, AppColors::color(color), parent);
    l->setObjectName(QStringLiteral("miniStat"));
    return l;
}

// The icon name and the caption of one band, returned together so that they cannot disagree.
struct StatusLine {
    QString icon;
    QString text;
};

// Goes by the band and not by the percentage, so the limits stay in bandOf(). Behind leaves the
// switch for the last return; a band added to the enum without a case here would also be shown as
// "Chậm trễ".
StatusLine statusOf(double pct) {
    switch (bandOf(pct)) {
    case OpsBand::Done:
        return {QStringLiteral("check_circle"), QStringLiteral("Hoàn thành")};
    case OpsBand::Close:
        return {QStringLiteral("timer"), QStringLiteral("Đang làm")};
    case OpsBand::Behind:
        break;
    }
    return {QStringLiteral("warning"), QStringLiteral("Chậm trễ")};
}

} // namespace

// The selected day starts as the present moment. The cell key, the title and the today test use
// only its date.
OpsReportScreen::OpsReportScreen(QWidget *parent) : QWidget(parent), m_selected(OpsClock::now()) {
    setObjectName(QStringLiteral("opsReportScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("dateNav"));
    bar->setStyleSheet(QStringLiteral("#dateNav { background: %1; border-bottom: 1px solid %2; }")
                           .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::ops::cardLine)));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    m_prev = dayButton(QStringLiteral("previousDay"), QStringLiteral("chevron_left"), bar);
    m_next = dayButton(QStringLiteral("nextDay"), QStringLiteral("chevron_right"), bar);
    connect(m_prev, &QPushButton::clicked, this, &OpsReportScreen::_prevDay);
    connect(m_next, &QPushButton::clicked, this, &OpsReportScreen::_nextDay);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = textLabel(QString(), 16, AppColors::color(AppColors::deepNavy), 800, bar);
    m_title->setObjectName(QStringLiteral("reportTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_subtitle = textLabel(QString(), 12, AppColors::color(AppColors::ops::subtle), 500, bar);
    m_subtitle->setObjectName(QStringLiteral("reportSubtitle"));
    m_subtitle->setAlignment(Qt::AlignCenter);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    row->addWidget(m_prev);
    // Only the titles stretch, so the two buttons stay at the outer edges however long the title
    // is.
    row->addLayout(titles, 1);
    row->addWidget(m_next);
    root->addWidget(bar);
    // scrollPage() sets m_column, the layout render() clears and fills; it must run before
    // follow(), which draws at once.
    root->addWidget(scrollPage(m_column, this), 1);
    follow();
    // The wait is counted on OpsClock, the clock _isToday() compares with, so the tick and the
    // test agree on when the day turns.
    new ClockTicker(
        this, [] { return std::optional<qint64>(ClockTicker::msToNextDay(OpsClock::now())); },
        [this] { onDayChange(); });
}

// Key of the day's cell. follow() and render() both build the provider argument from it, so they
// address the same cell as long as m_selected is set before follow().
QString OpsReportScreen::_dateStr() const { return OpsClock::dateText(m_selected.date()); }

// Compared anew on each call, so the answer can change while the screen stays open with the same
// day selected.
bool OpsReportScreen::_isToday() const { return m_selected.date() == OpsClock::now().date(); }

QString OpsReportScreen::title() const { return m_title->text(); }

// The new day has to be stored before follow(), which takes the cell key from it. Going back has
// no limit, so there is no test for an unchanged day as in _nextDay().
void OpsReportScreen::_prevDay() {
    m_selected = previousReportDay(m_selected);
    follow();
}

void OpsReportScreen::_nextDay() {
    const QDateTime next = nextReportDay(m_selected, OpsClock::now());
    // An unchanged result means there is no further day to step to; returning here spares a new
    // subscription and a redraw of the same day.
    if (next == m_selected) return;
    m_selected = next;
    follow();
}

void OpsReportScreen::follow() {
    const auto cell = opsReportProvider(std::optional<QString>(_dateStr()));
    // m_report holds one subscription, and the new day's takes the place of the former one. The
    // listener ignores the value it is handed because render() reads the cell itself.
    m_report = ProviderContainer::instance().listen(cell, [this](const auto &) { render(); });
    // Draws the new day now instead of waiting for its cell to change; otherwise the former day's
    // title and cards would stay until then.
    render();
}

// Example: the 5th is selected and was drawn as today; after midnight _isToday() is false, the two
// differ and the day is drawn again. With the 3rd selected both are false and nothing happens. The
// selected day does not move, so its cell stays the same and render() is enough without follow().
void OpsReportScreen::onDayChange() {
    if (_isToday() != m_drawnToday) render();
}

void OpsReportScreen::render() {
    // Remembers how this draw treated the day; onDayChange() compares against it.
    m_drawnToday = _isToday();
    if (m_drawnToday) {
        m_title->setText(QStringLiteral("Hôm nay"));
        m_subtitle->hide();
    } else {
        // The weekday name needs the Vietnamese locale, whatever the system is set to. The
        // subtitle has digits only and does without it.
        const QLocale vi(QLocale::Vietnamese, QLocale::Vietnam);
        m_title->setText(vi.toString(m_selected.date(), QStringLiteral("ddd, dd/MM/yyyy")));
        m_subtitle->setText(m_selected.date().toString(QStringLiteral("dd/MM/yyyy")));
        m_subtitle->show();
    }
    const AsyncValue<OpsReportData> report =
        ProviderContainer::instance().read(opsReportProvider(std::optional<QString>(_dateStr())));
    // The former widgets go before a branch adds its own, or each draw would be stacked below the
    // last one.
    clearLayout(m_column);
    // One of the three branches runs: value, error or loading. Each sets m_state along with its
    // widgets, so bodyState() matches what the column shows.
    report.when(
        [&](const OpsReportData &data) {
            m_state = QStringLiteral("report");
            renderReport(data);
        },
        [&](std::exception_ptr) {
            m_state = QStringLiteral("error");
            m_column->addWidget(
                centredText(QStringLiteral("reportError"), QStringLiteral("Lỗi: ") + report.errorText(), this), 1);
        },
        [&] {
            m_state = QStringLiteral("loading");
            m_column->addWidget(centredProgress(this), 1);
        });
}

// Adds the sections from top to bottom to the column render() has just emptied. The summary card
// is drawn even when the day has no logs; a section without rows leaves out its header too.
void OpsReportScreen::renderReport(const OpsReportData &r) {
    SummaryFigures f;
    f.caption = QStringLiteral("TỔNG QUAN CA HÔM NAY");
    f.share = shareOf(r.completed, r.total);
    // The test on the total keeps a day without tasks from being shown as finished: 12 of 12 is
    // all done, 0 of 0 is not.
    f.allDone = f.share >= 1 && r.total > 0;
    f.bar = f.allDone ? AppColors::ops::allDone : AppColors::ops::done;
    f.pills = {{r.total, QStringLiteral("Tổng")}, {r.completed, QStringLiteral("Hoàn thành")}};
    // What is neither completed nor missed: 20 in total with 12 completed and 3 missed leaves 5.
    // Zero or a negative rest gets no pill.
    const int inProgress = r.total - r.completed - r.missed;
    if (inProgress >= 1) f.pills.append({inProgress, QStringLiteral("Đang làm")});
    if (r.missed > 0) f.pills.append({r.missed, QStringLiteral("Bỏ sót")});
    m_column->addWidget(summaryCard(f, this));

    const bool today = _isToday();
    if (today) {
        // Pointers into r.byStaff, which is const here and does not move; they are valid only as
        // long as the report and must not be kept after this call.
        QList<const OpsStaffReport *> waiting;
        for (const OpsStaffReport &s : r.byStaff)
            if (s.pending() > 0) waiting << &s;
        if (!waiting.isEmpty()) {
            m_column->addWidget(sectionHeader(QStringLiteral("Đang Có Việc Chưa Xong"), QStringLiteral("warning"),
                                              AppColors::ops::close, this));
            for (const OpsStaffReport *s : waiting) {
                auto *row = card(QStringLiteral("alertRow"), this);
                row->setProperty("staffName", s->staffName);
                auto *h = new QHBoxLayout(row);
                h->setContentsMargins(12, 8, 12, 8);
                h->addWidget(new OpsDot(AppColors::color(AppColors::ops::close), 10, row));
                h->addWidget(textLabel(s->staffName, 14, AppColors::color(AppColors::deepNavy), 700, row), 1);
                h->addWidget(pill(QStringLiteral("Còn ") + QString::number(s->pending()) + QStringLiteral(" việc"),
                                  AppColors::color(AppColors::ops::close), row));
                m_column->addWidget(row);
            }
        }
    }
    if (!r.byStaff.isEmpty()) {
        m_column->addWidget(sectionHeader(QStringLiteral("Hiệu Suất Nhân Viên"), QString(), AppColors::deepNavy, this));
        // The cards keep the order of r.byStaff; nothing is sorted here.
        for (const OpsStaffReport &s : r.byStaff) m_column->addWidget(staffCard(s));
    }
    if (!r.byRole.isEmpty()) {
        m_column->addWidget(sectionHeader(QStringLiteral("Theo Vai Trò"), QString(), AppColors::deepNavy, this));
        for (const OpsRoleReport &role : r.byRole) m_column->addWidget(roleRow(role));
    }
    // Both lists have to be empty, so a day that has only roles gets no empty notice. The notice
    // stands below the summary card and does not replace it.
    if (r.byStaff.isEmpty() && r.byRole.isEmpty()) {
        auto *empty = new QWidget(this);
        empty->setObjectName(QStringLiteral("emptyReport"));
        auto *col = new QVBoxLayout(empty);
        col->setContentsMargins(16, 32, 16, 16);
        col->addWidget(lineIcon(QStringLiteral("bar_chart"), AppColors::color(AppColors::lightGrey), 52, empty), 0,
                       Qt::AlignHCenter);
        auto *first = textLabel(today ? QStringLiteral("Chưa có dữ liệu hôm nay") : QStringLiteral("Không có dữ liệu"),
                                16, AppColors::color(AppColors::deepNavy), 800, empty);
        first->setObjectName(QStringLiteral("emptyReportTitle"));
        col->addWidget(first, 0, Qt::AlignHCenter);
        col->addWidget(textLabel(today ? QStringLiteral("Nhân viên chưa bắt đầu ca làm việc.")
                                       : QStringLiteral("Ngày này không có log được ghi nhận."),
                                 13, AppColors::color(AppColors::ops::subtle), 400, empty),
                       0, Qt::AlignHCenter);
        m_column->addWidget(empty);
    }
    m_column->addSpacing(24);
    // The stretch takes the height that is left, so a short report stays at the top instead of
    // being spread over the page.
    m_column->addStretch(1);
}

// The badge, status, percentage and bar share one colour from one percentage. The count is set
// against all logs of the staff member: 8 logs with 6 completed, 1 pending and 1 missed show
// "6/8", "1 chưa làm" and "1 bỏ sót".
QWidget *OpsReportScreen::staffCard(const OpsStaffReport &s) {
    const double pct = s.completionPct();
    const QColor color = bandColor(pct);
    auto *box = card(QStringLiteral("staffCard"), this);
    box->setProperty("staffName", s.staffName);
    box->setProperty("percent", wholePercent(pct));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new InitialBadge(s.staffName, color, 38, box));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel *name = textLabel(s.staffName, 15, AppColors::color(AppColors::deepNavy), 800, box);
    name->setWordWrap(true); // a long name wraps between its words
    names->addWidget(name);
    const StatusLine status = statusOf(pct);
    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    line->addWidget(lineIcon(status.icon, color, 14, box));
    auto *statusText = textLabel(status.text, 12, color, 700, box);
    statusText->setObjectName(QStringLiteral("staffStatus"));
    line->addWidget(statusText);
    line->addStretch(1);
    names->addLayout(line);
    row->addLayout(names, 1);
    auto *figures = new QVBoxLayout;
    figures->setSpacing(0);
    auto *p = textLabel(percentText(pct), 17, color, 800, box);
    p->setObjectName(QStringLiteral("staffPercent"));
    p->setAlignment(Qt::AlignRight);
    figures->addWidget(p);
    auto *count = textLabel(QString::number(s.completed()) + QLatin1Char('/') + QString::number(s.logs.size()), 12,
                            AppColors::color(AppColors::ops::subtle), 600, box);
    count->setAlignment(Qt::AlignRight);
    figures->addWidget(count);
    row->addLayout(figures);
    col->addLayout(row);
    col->addWidget(new OpsBar(pct, color, 6, 0.12, box));
    // The row exists only when it has a figure to show, so a card with nothing pending or missed
    // has no gap at its foot. A figure of zero is left out.
    if (s.pending() > 0 || s.missed() > 0) {
        auto *stats = new QHBoxLayout;
        stats->setSpacing(6);
        if (s.pending() > 0)
            stats->addWidget(
                miniStat(QString::number(s.pending()) + QStringLiteral(" chưa làm"), AppColors::ops::close, box));
        if (s.missed() > 0)
            stats->addWidget(
                miniStat(QString::number(s.missed()) + QStringLiteral(" bỏ sót"), AppColors::ops::critical, box));
        stats->addStretch(1);
        col->addLayout(stats);
    }
    return box;
}

QWidget *OpsReportScreen::roleRow(const OpsRoleReport &role) {
    const double pct = role.completionPct();
    // Passes 0.5 where staffCard() uses the default, so a role and a staff member with the same
    // percentage may differ in colour. The colour is kept as a property as well.
    const QColor color = bandColor(pct, 0.5);
    auto *box = card(QStringLiteral("roleRow"), this);
    box->setProperty("roleName", role.roleName);
    box->setProperty("bandColor", color);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(14, 10, 14, 10);
    col->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->addWidget(lineIcon(QStringLiteral("people"), color, 18, box));
    row->addWidget(textLabel(role.roleName, 14, AppColors::color(AppColors::deepNavy), 700, box), 1);
    row->addWidget(textLabel(QString::number(role.completed()) + QLatin1Char('/') + QString::number(role.logs.size()),
                             13, color, 800, box));
    col->addLayout(row);
    col->addWidget(new OpsBar(pct, color, 6, 0.15, box));
    return box;
}

} // namespace app::ops

#include "moc_OpsReportScreen.cpp"
