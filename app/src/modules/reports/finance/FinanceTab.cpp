/*
 * Shows the cash book's figures as a profit card, a statement table and a growth box, under pills
 * that choose the period. The tab holds no period or figures of its own: a pill writes to
 * periodProvider, and the watches set up in the constructor bring changes of the period and the
 * statistics back to the pills and to render. render picks one of three stacked pages (progress,
 * error, content) and rebuilds the content from the current statistics. The helper functions
 * before the class only build widgets from the values they are given.
 */
#include "modules/reports/finance/FinanceTab.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/CompactMoney.h"
#include "modules/finance/providers/FinanceProviders.h"
#include "modules/reports/rules/FinanceStatement.h"
#include "modules/reports/widgets/PeriodControls.h"
#include "modules/reports/widgets/ReportPieces.h"
#include "platform/state/State.h"
#include "platform/ui/Motion.h"
#include "shared/widgets/CentredStates.h"
#include "shared/widgets/ClearLayout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;
namespace colors = AppColors::reports;

namespace {

// Finds the pill for a stored range by comparing its label with the pill texts, so both sides must
// use the same wording. A label that matches neither week nor month selects today.
ReportPeriod periodOf(const QString &label) {
    if (label == reportPeriodLabel(ReportPeriod::week)) return ReportPeriod::week;
    if (label == reportPeriodLabel(ReportPeriod::month)) return ReportPeriod::month;
    return ReportPeriod::today;
}

QWidget *finStat(const QString &label, const QString &value, QWidget *parent) {
    auto *w = new QWidget(parent);
    // With the width hint ignored and equal stretch in the row, the three figures share the card's
    // width evenly, and a long amount cannot push its neighbours aside.
    w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(reports::label(value, 15, 700, AppColors::white, w, QStringLiteral("finStatValue")));
    col->addWidget(reports::label(label, 10, 500, AppColors::css(AppColors::white, 0.6), w));
    return w;
}

// A one pixel line: only the thickness is fixed, and the layout stretches it along the other
// direction.
QFrame *rule(Qt::Orientation o, QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::white, 0.25)));
    if (o == Qt::Vertical) line->setFixedWidth(1);
    else line->setFixedHeight(1);
    return line;
}

// The sign from profitIsPositive picks the gradient, the icon and the caption together, so they
// cannot disagree.
QWidget *profitCard(const FinanceStats &s, QWidget *parent) {
    const bool positive = profitIsPositive(s);
    auto *card = new QFrame(parent);
    // The name is also the selector of the style sheet below. Without it the gradient and the
    // rounded corners would spread to the labels inside the card.
    card->setObjectName(QStringLiteral("financeProfitCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    const QRgb top = positive ? colors::green : colors::red;
    card->setStyleSheet(
        QStringLiteral("#financeProfitCard { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                       " border-radius: 20px; }")
            .arg(AppColors::css(top), AppColors::css(positive ? AppColors::green : AppColors::red)));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(20, 18, 20, 18);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(card);
    // The pixmap is made for the screen's pixel ratio, so the icon stays sharp on a scaled
    // display.
    icon->setPixmap(AppIcons::pixmap(positive ? QStringLiteral("trending_up") : QStringLiteral("trending_down"),
                                     AppColors::color(AppColors::white), 20, card->devicePixelRatioF()));
    head->addWidget(icon);
    head->addWidget(reports::label(positive ? QStringLiteral("LỢI NHUẬN") : QStringLiteral("ĐANG LỖ"), 12, 800,
                                   AppColors::css(AppColors::white, 0.85), card, QStringLiteral("financeProfitCaption")),
                    1);
    col->addLayout(head);
    auto *amount = new reports::FitText(38, 900, AppColors::white, card);
    amount->setObjectName(QStringLiteral("financeProfitAmount"));
    amount->setText(profitCardAmount(s));
    col->addWidget(amount);
    col->addWidget(rule(Qt::Horizontal, card));
    auto *stats = new QHBoxLayout;
    stats->setSpacing(12);
    stats->addWidget(finStat(QStringLiteral("Thu nhập"), _fmt(s.income), card), 1);
    stats->addWidget(rule(Qt::Vertical, card));
    stats->addWidget(finStat(QStringLiteral("Chi phí"), _fmt(s.expense), card), 1);
    stats->addWidget(rule(Qt::Vertical, card));
    stats->addWidget(finStat(QStringLiteral("Biên LN"), profitMargin(s), card), 1);
    col->addLayout(stats);
    return card;
}

// Builds the table from one label per cell. The lines between cells are borders of those labels,
// which is why the grid has no margins or spacing; a gap would break the lines and the coloured
// bands.
QWidget *statement(const FinanceStats &s, QWidget *parent) {
    QVBoxLayout *col = nullptr;
    QFrame *card = reports::card(parent, &col, 14);
    card->setObjectName(QStringLiteral("reportCard"));
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    // The stretches add up to 93, so a grid 930 px wide gives its columns about 450, 300 and 180
    // px as long as their contents fit.
    grid->setColumnStretch(0, 45);
    grid->setColumnStretch(1, 30);
    grid->setColumnStretch(2, 18);
    const QString line = AppColors::css(colors::cardLine);
    // Captures by reference, which holds because it is called only inside this function. The
    // indent counts for column 0 alone; the right-aligned columns use a left padding of 10
    // whatever is passed.
    auto cell = [&](int row, int column, const QString &text, int px, int weight, const QString &color, int indent,
                    const QString &band) {
        QLabel *l = reports::label(text, px, weight, color, card);
        l->setObjectName(QStringLiteral("statementCell_%1_%2").arg(row).arg(column));
        l->setAlignment((column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        // Only the item name may wrap; the value and the share stay on one line.
        l->setWordWrap(column == 0);
        // The rules are appended to the label's own style so that its font and colour survive. The
        // three-string arg call fills %1 to %3 in one pass and leaves %4 for the padding; with the
        // number first, it would land in %1.
        l->setStyleSheet(l->styleSheet() +
                         QStringLiteral(" background: %1; border-bottom: 1px solid %2; %3 padding: 10px 10px 10px %4px;")
                             .arg(band.isEmpty() ? QStringLiteral("transparent") : band, line,
                                  column < 2 ? QStringLiteral("border-right: 1px solid %1;").arg(line) : QString())
                             .arg(column == 0 ? indent : 10));
        // Row texts are shown literally, even if they contain something that looks like markup.
        l->setTextFormat(Qt::PlainText);
        grid->addWidget(l, row, column);
    };
    const QString dark = AppColors::css(AppColors::deepNavy);
    const QString soft = AppColors::css(AppColors::deepNavy, 0.8);
    cell(0, 0, QStringLiteral("Khoản mục"), 12, 800, dark, 16, AppColors::css(colors::navy, 0.06));
    cell(0, 1, QStringLiteral("Giá trị"), 12, 800, dark, 16, AppColors::css(colors::navy, 0.06));
    cell(0, 2, QStringLiteral("Tỷ trọng"), 12, 800, dark, 16, AppColors::css(colors::navy, 0.06));
    // Row 0 is the header, so the statement rows start at 1.
    int r = 1;
    for (const StatementRow &row : statementRows(s)) {
        using Style = StatementRow::Style;
        // Every style but indented counts as a main row: weight 900 and a 16 px indent, against
        // 500 and 28 px for the rows beneath it.
        const bool bold = row.style != Style::indented;
        // Stays empty for styles other than expense and profit, which the cell function turns into
        // a transparent background.
        QString band;
        if (row.style == Style::expense) band = AppColors::css(colors::red, 0.06);
        if (row.style == Style::profit) band = AppColors::css(colors::green, 0.08);
        const int indent = bold ? 16 : 28;
        cell(r, 0, row.item, 13, bold ? 900 : 500, bold ? dark : soft, indent, band);
        cell(r, 1, row.value, 13, bold ? 900 : 500, bold ? AppColors::css(colors::navy) : soft, indent, band);
        cell(r, 2, row.share, 13, bold ? 900 : 500, bold ? AppColors::css(colors::navy) : soft, indent, band);
        ++r;
    }
    col->addLayout(grid);
    return card;
}

// Only a growth above 0 gets the green box with the upward arrow; the colour, icon and title all
// follow that one test.
QWidget *growthBox(double growth, QWidget *parent) {
    const bool up = growth > 0;
    const QRgb color = up ? colors::green : colors::red;
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("financeGrowth"));
    // Makes the widget paint the background that its style sheet describes.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#financeGrowth { background: %1; border: 1px solid %2; border-radius: 14px; }")
                           .arg(AppColors::css(color, 0.08), AppColors::css(color, 0.3)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(reports::iconTile(up ? QStringLiteral("arrow_up") : QStringLiteral("arrow_down"), color, 36, box));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(reports::label(up ? QStringLiteral("Đang tăng trưởng tốt 🎉") : QStringLiteral("Đang sụt giảm"), 14,
                                    800, color, box, QStringLiteral("financeGrowthTitle")));
    QLabel *text = reports::label(growthNotice(growth), 12, 500, AppColors::deepNavy, box, QStringLiteral("financeGrowthText"));
    text->setWordWrap(true);
    texts->addWidget(text);
    row->addLayout(texts, 1);
    return box;
}

} // namespace

// Builds the pills and the three pages first and registers the watches last, since their callbacks
// use m_pills, m_stack and m_list.
FinanceTab::FinanceTab(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportFinanceTab"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto &c = ProviderContainer::instance();
    m_pills = new PeriodPills(periodOf(c.read(periodProvider).label), this);
    // Choosing a pill changes only the shared provider. The pill selection then follows from the
    // watch on periodProvider, the same way as when the period is changed elsewhere.
    m_pills->onChosen = [](ReportPeriod period) {
        auto &period_ = ProviderContainer::instance().notifier(periodProvider);
        switch (period) {
        case ReportPeriod::today:
            period_.setToday();
            break;
        case ReportPeriod::week:
            period_.setThisWeek();
            break;
        case ReportPeriod::month:
            period_.setThisMonth();
            break;
        }
    };
    auto *pillsBox = new QWidget(this);
    auto *pillsRow = new QVBoxLayout(pillsBox);
    pillsRow->setContentsMargins(16, 20, 16, 0);
    pillsRow->addWidget(m_pills);
    col->addWidget(pillsBox);

    // The order of insertion matters: progress is page 0 and shows first, the error is page 1 and
    // the scroll area page 2. render selects the scroll area by that number, because no member
    // points to it.
    m_stack = new QStackedWidget(this);
    m_loading = centredProgress(m_stack);
    m_stack->addWidget(m_loading);
    m_error = centredText(QStringLiteral("financeTabError"), QString(), m_stack);
    m_error->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; padding: 24px;").arg(AppColors::css(colors::red)));
    m_stack->addWidget(m_error);
    auto *scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget(scroll);
    m_content->setObjectName(QStringLiteral("financeTabContent"));
    m_list = new QVBoxLayout(m_content);
    m_list->setContentsMargins(16, 20, 16, 80);
    m_list->setSpacing(0);
    scroll->setWidget(m_content);
    m_stack->addWidget(scroll);
    col->addWidget(m_stack, 1);

    // Runs for changes from outside this tab too, so the pills keep matching the range the figures
    // are for.
    c.watch(this, periodProvider, [this](const DateRange &range) { m_pills->setPeriod(periodOf(range.label)); });
    c.watch(this, financeStatsProvider, [this](const AsyncValue<FinanceStats> &) { render(); });
}

// Compares against the progress and error pages; whatever else is on top counts as content.
QString FinanceTab::shownState() const {
    if (m_stack->currentWidget() == m_loading) return QStringLiteral("loading");
    if (m_stack->currentWidget() == m_error) return QStringLiteral("error");
    return QStringLiteral("content");
}

// The text is not cleared when a later load succeeds, so it describes the present state only while
// shownState is "error".
QString FinanceTab::errorText() const { return m_error->text(); }

void FinanceTab::render() {
    // A local copy that has to live until the end of the function, because s below points to the
    // value it holds.
    const AsyncValue<FinanceStats> stats = ProviderContainer::instance().read(financeStatsProvider);
    // An error counts only once loading has ended. During a retry the code goes on to the value:
    // figures still held remain visible, and without any the progress page shows.
    if (stats.hasError() && !stats.isLoading()) {
        m_error->setText(QStringLiteral("Lỗi: ") + stats.errorText());
        m_stack->setCurrentWidget(m_error);
        return;
    }
    const FinanceStats *s = stats.valueOrNull();
    if (!s) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    // The content is built anew on every render, so the old widgets must go first or the cards
    // would pile up. The layout itself stays and keeps its margins.
    clearLayout(m_list);
    QWidget *card = profitCard(*s, m_content);
    auto *entry = new platform::ui::anim::Transition(card, m_content);
    m_list->addWidget(entry);
    // The card slides and fades in over 350 ms the first time figures appear. m_cardShown then
    // stays true, so a refresh or another period swaps the card without replaying the motion.
    if (!m_cardShown) entry->fadeSlideIn({0, 0.08}, 350, QEasingCurve::OutCubic);
    m_cardShown = true;
    m_list->addSpacing(24);
    m_list->addWidget(reports::sectionHeader(QStringLiteral("description"), QStringLiteral("Kết quả kinh doanh"), m_content));
    m_list->addSpacing(12);
    m_list->addWidget(statement(*s, m_content));
    // Without a value from noticeGrowth, both the box and the gap before it are left out.
    if (const std::optional<double> growth = noticeGrowth(*s)) {
        m_list->addSpacing(24);
        m_list->addWidget(growthBox(*growth, m_content));
    }
    // Takes up spare height, so a short statement stays at the top instead of being spread out.
    m_list->addStretch(1);
    m_stack->setCurrentIndex(2);
}

} // namespace app

#include "moc_FinanceTab.cpp"
