/*
 * Shows three cards of figures in a scrolling column and builds them anew at each show(). The
 * constructor makes the frame, the scroll area and the column m_col, then calls show() with
 * default figures; a later call clears that column, assembles rows of text and colour, and turns
 * them into cards. The same rows are written to m_rows, so rowTexts() matches what the cards were
 * given.
 */
#include "modules/reports/screens/ReportRightPanel.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/CompactMoney.h"
#include "modules/reports/models/ReportPeriod.h"
#include "modules/reports/rules/ReportMoney.h"
#include "modules/reports/widgets/ReportPieces.h"
#include "shared/widgets/ClearLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace colors = AppColors::reports;

namespace {

// One line of a card; the colour serves both the dot and the value.
struct Row {
    QString label;
    QString value;
    QRgb color;
};

// reports::card() hands back the layout to fill through col. A thin line goes above each row, the
// first included, so it also parts the heading from the rows; with no rows only the heading is
// left.
QWidget *rpCard(const QString &title, const QString &icon, const QList<Row> &rows, QWidget *parent) {
    QVBoxLayout *col = nullptr;
    QFrame *card = reports::card(parent, &col, 14);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *i = new QLabel(card);
    i->setPixmap(AppIcons::pixmap(icon, AppColors::color(colors::navy), 18, card->devicePixelRatioF()));
    head->addWidget(i);
    head->addWidget(reports::label(title, 13, 800, colors::navy, card), 1);
    col->addLayout(head);
    for (int n = 0; n < rows.size(); ++n) {
        auto *line = new QFrame(card);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(colors::cardLine)));
        col->addWidget(line);
        auto *r = new QHBoxLayout;
        r->setSpacing(8);
        auto *dot = new QLabel(card);
        dot->setFixedSize(6, 6);
        // A radius of half the 6-px side turns the square label into a circle.
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(AppColors::css(rows[n].color)));
        r->addWidget(dot);
        r->addWidget(reports::label(rows[n].label, 12, 500, colors::subtle, card), 1);
        r->addWidget(reports::label(rows[n].value, 13, 800, rows[n].color, card, QStringLiteral("rpValue")));
        col->addLayout(r);
    }
    return card;
}

} // namespace

ReportRightPanel::ReportRightPanel(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("reportRightPanel"));
    setFixedWidth(kWidth);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#reportRightPanel { background: %1; }").arg(AppColors::css(AppColors::sidePanel)));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("reportRightInner"));
    inner->setStyleSheet(QStringLiteral("#reportRightInner { background: %1; }").arg(AppColors::css(AppColors::sidePanel)));
    m_col = new QVBoxLayout(inner);
    m_col->setContentsMargins(16, 16, 16, 80);
    m_col->setSpacing(12);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    show(ReportFigures{}, VoidStats{});
}

// Pointers to the cards must not be kept across calls, as the next call replaces the cards. The
// name hides QWidget::show(), so showing the panel itself takes setVisible(true) or a qualified
// call.
void ReportRightPanel::show(const ReportFigures &f, const VoidStats &voids) {
    clearLayout(m_col);
    QWidget *inner = m_col->parentWidget();
    QList<Row> kpi{{QStringLiteral("Doanh thu"), _fmt(f.today.revenue), AppColors::warmOrange},
                   {QStringLiteral("Số đơn"), QString::number(f.today.orderCount), colors::navy},
                   {QStringLiteral("TB/đơn"), _fmt(f.today.avgPerOrder), colors::amber},
                   {QStringLiteral("Chi phí"), _fmt(f.finance.expense), colors::red},
                   {QStringLiteral("Lợi nhuận"), _fmt(f.finance.profit), f.finance.profit >= 0 ? colors::green : colors::red}};
    // The margin is profit as a percentage of income: 500,000 out of 2,000,000 gives 25, and a
    // loss of 200,000 gives -10, which is shown too. The test on income also prevents a division
    // by zero.
    if (f.finance.income > 0) {
        const double margin = f.finance.profit / f.finance.income * 100.0;
        if (margin != 0) kpi << Row{QStringLiteral("Biên LN"), reportPercent(margin), colors::navy};
    }
    const QList<Row> voidRows{{QStringLiteral("Hôm nay"), QStringLiteral("%1 lượt").arg(voids.count), colors::navy}};
    const QList<Row> monthRows{{QStringLiteral("Doanh thu lũy kế"), _fmt(f.monthRevenue), colors::green}};
    m_rows.clear();
    // The lists are walked through pointers to avoid copying them, in the order their cards are
    // added below.
    for (const QList<Row> *rows : std::initializer_list<const QList<Row> *>{&kpi, &voidRows, &monthRows})
        for (const Row &r : *rows) m_rows << r.label + QStringLiteral(": ") + r.value;
    m_col->addWidget(rpCard(QStringLiteral("KPI hôm nay"), QStringLiteral("bar_chart"), kpi, inner));
    m_col->addWidget(rpCard(QStringLiteral("Huỷ Bàn / Huỷ Bill"), QStringLiteral("delete"), voidRows, inner));
    m_col->addWidget(rpCard(QStringLiteral("Tháng %1").arg(reportNow().date().month()), QStringLiteral("calendar"),
                            monthRows, inner));
    m_col->addStretch(1);
    // A widget created under a parent that is already on screen is not visible at once, so the
    // cards are shown here. The stretch added last has no widget, hence the null test.
    for (int i = 0; i < m_col->count(); ++i)
        if (QWidget *w = m_col->itemAt(i)->widget()) w->show();
}

QStringList ReportRightPanel::rowTexts() const { return m_rows; }

} // namespace app

#include "moc_ReportRightPanel.cpp"
