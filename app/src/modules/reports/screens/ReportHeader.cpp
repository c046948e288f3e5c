/*
 * Builds the header's widgets once and afterwards only rewrites their contents. The constructor
 * lays out the title, cards, small figures and tab bar, then calls show() with default figures so
 * that they have text before data arrives. Nothing is loaded here: a press on the button leaves as
 * a signal, and figures come in through show(). The tab bar is left empty for its owner to fill
 * through tabBar().
 */
#include "modules/reports/screens/ReportHeader.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "core/utils/CompactMoney.h"
#include "modules/reports/models/ReportPeriod.h"
#include "modules/reports/widgets/ReportPieces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace app {

namespace colors = AppColors::reports;

QString reportDateText(const QDate &date) {
    static const char *const kWeekdays[] = {"Thứ Hai", "Thứ Ba", "Thứ Tư", "Thứ Năm", "Thứ Sáu", "Thứ Bảy", "Chủ Nhật"};
    // Needs a valid date: dayOfWeek() runs from 1 for Monday to 7 for Sunday, so taking off 1
    // gives entries 0 to 6, while an invalid date yields 0 and has no entry.
    return QString::fromUtf8(kWeekdays[date.dayOfWeek() - 1]) + QStringLiteral(", ") +
           date.toString(QStringLiteral("dd/MM"));
}

ReportHeader::ReportHeader(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportHeader"));
    // Without this attribute a QWidget subclass does not paint its style-sheet background, and the
    // gradient would not appear.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#reportHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
            .arg(AppColors::css(colors::headerTop), AppColors::css(colors::headerBottom)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 0);
    col->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(reports::label(QStringLiteral("Báo cáo"), 22, 800, AppColors::white, this, QStringLiteral("reportTitle")));
    m_date = reports::label(reportDateText(reportNow().date()), 13, 500, AppColors::css(AppColors::white, 0.7), this,
                            QStringLiteral("reportDate"));
    titles->addWidget(m_date);
    titleRow->addLayout(titles, 1);
    m_refresh = new QPushButton(this);
    m_refresh->setObjectName(QStringLiteral("reportRefresh"));
    m_refresh->setToolTip(QStringLiteral("Làm mới"));
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setFixedSize(40, 40);
    m_refresh->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 12px;"
                                            " min-height: 40px; max-height: 40px; min-width: 40px; max-width: 40px;"
                                            " padding: 0; }")
                                 .arg(AppColors::css(AppColors::white, 0.12)));
    connect(m_refresh, &QPushButton::clicked, this, &ReportHeader::refreshRequested);
    titleRow->addWidget(m_refresh, 0, Qt::AlignTop);
    col->addLayout(titleRow);

    auto *heroes = new QHBoxLayout;
    heroes->setSpacing(10);
    m_todayCard = new reports::HeroCard(QStringLiteral("Hôm nay"), AppColors::warmOrange, this);
    // Made without a label, since show() writes the month.
    m_monthCard = new reports::HeroCard(QString(), colors::green, this);
    m_figures << m_todayCard << m_monthCard;
    heroes->addWidget(m_todayCard, 1);
    heroes->addWidget(m_monthCard, 1);
    col->addLayout(heroes);

    auto *smalls = new QHBoxLayout;
    smalls->setSpacing(8);
    // The order matters: show() and smallStatText() address these figures by index 0, 1 and 2.
    const struct {
        const char *label;
        QRgb color;
    } stats[] = {{"Chi phí", colors::expense}, {"Lợi nhuận", colors::profit}, {"TB/đơn", colors::average}};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            auto *rule = new QFrame(this);
            rule->setFixedSize(1, 28);
            rule->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::white, 0.2)));
            smalls->addWidget(rule, 0, Qt::AlignVCenter);
            m_figures << rule;
        }
        auto *s = new reports::SmallStat(QString::fromUtf8(stats[i].label), stats[i].color, this);
        m_small << s;
        m_figures << s;
        smalls->addWidget(s, 1);
    }
    col->addLayout(smalls);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("reportTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    // An unselected tab has a transparent border as thick as the selected tab's line, so the text
    // does not move when the selection changes.
    m_tabs->setStyleSheet(
        QStringLiteral("QTabBar { background: transparent; } QTabBar::tab { background: transparent; color: %1;"
                       " border: none; border-bottom: 3px solid transparent; padding: 0 14px; height: 41px;"
                       " font-size: 13px; font-weight: 600; } QTabBar::tab:selected { color: %2; font-weight: 800;"
                       " border-bottom: 3px solid %3; } QTabBar QToolButton { background: %4; border: none; }")
            .arg(AppColors::css(AppColors::white, 0.65), AppColors::css(AppColors::white),
                 AppColors::css(colors::tabLine), AppColors::css(AppColors::deepNavy)));
    col->addWidget(m_tabs);
    show(ReportFigures{});
}

// This name hides QWidget::show(), so making the header visible through a ReportHeader pointer
// takes setVisible(true) or a qualified call. The date and month come from reportNow() on each
// call, so they move to a new day at the next call, not at midnight.
void ReportHeader::show(const ReportFigures &f) {
    m_date->setText(reportDateText(reportNow().date()));
    m_refresh->setIcon(f.loading ? AppEmoji::icon(QStringLiteral("⏳"), 22)
                                 : AppIcons::icon(QStringLiteral("refresh"), AppColors::color(AppColors::white), 22));
    m_refresh->setAccessibleName(f.loading ? QStringLiteral("loading") : QStringLiteral("idle"));
    m_todayCard->setValue(_fmt(f.today.revenue), QStringLiteral("%1 đơn").arg(f.today.orderCount));
    m_monthCard->setLabel(QStringLiteral("Tháng %1").arg(reportNow().date().month()));
    m_monthCard->setValue(_fmt(f.monthRevenue), QStringLiteral("lũy kế"));
    m_small[0]->setValue(_fmt(f.finance.expense));
    m_small[1]->setValue(_fmt(f.finance.profit));
    m_small[2]->setValue(_fmt(f.today.avgPerOrder));
}

void ReportHeader::setFiguresShown(bool shown) {
    for (QWidget *w : std::as_const(m_figures)) w->setVisible(shown);
}

// One card can answer for the whole set because setFiguresShown() switches them together.
// isHidden() reports the card's own state, whereas isVisible() would also be false whenever the
// header's window is not on screen.
bool ReportHeader::figuresShown() const { return !m_todayCard->isHidden(); }

// value() gives a null pointer for an index outside the list, so -1 or 3 returns an empty string.
QString ReportHeader::smallStatText(int index) const { return m_small.value(index) ? m_small[index]->value() : QString(); }

} // namespace app

#include "moc_ReportHeader.cpp"
