#include "modules/reports/screens/ReportHeader.h"

#include "core/theme/AppColors.h"

#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

namespace app {

QString reportDateText(const QDate &date) {
    static const char *const kWeekdays[] = {"Thứ Hai", "Thứ Ba", "Thứ Tư", "Thứ Năm", "Thứ Sáu", "Thứ Bảy", "Chủ Nhật"};
    return QString::fromUtf8(kWeekdays[date.dayOfWeek() - 1]) + QStringLiteral(", ") +
           date.toString(QStringLiteral("dd/MM"));
}

ReportHeader::ReportHeader(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportHeader"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#reportHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
            .arg(AppColors::css(AppColors::reports::headerTop), AppColors::css(AppColors::reports::headerBottom)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 0);
    col->setSpacing(6);
    auto *title = new QLabel(QStringLiteral("Báo cáo"), this);
    title->setObjectName(QStringLiteral("reportTitle"));
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 22px; font-weight: 800;").arg(AppColors::css(AppColors::white)));
    col->addWidget(title);
    m_date = new QLabel(reportDateText(QDate::currentDate()), this);
    m_date->setObjectName(QStringLiteral("reportDate"));
    m_date->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::css(AppColors::white, 0.7)));
    col->addWidget(m_date);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("reportTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setStyleSheet(
        QStringLiteral("QTabBar { background: transparent; } QTabBar::tab { background: transparent; color: %1;"
                       " border: none; border-bottom: 3px solid transparent; padding: 0 14px; height: 41px;"
                       " font-size: 13px; font-weight: 600; } QTabBar::tab:selected { color: %2; font-weight: 800;"
                       " border-bottom: 3px solid %3; } QTabBar QToolButton { background: %4; border: none; }")
            .arg(AppColors::css(AppColors::white, 0.65), AppColors::css(AppColors::white),
                 AppColors::css(AppColors::reports::tabLine), AppColors::css(AppColors::deepNavy)));
    col->addWidget(m_tabs);
}

} // namespace app
