#include "modules/reports/screens/ReportRightPanel.h"

#include "core/theme/AppColors.h"

#include <QVBoxLayout>

namespace app {

ReportRightPanel::ReportRightPanel(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("reportRightPanel"));
    setFixedWidth(kWidth);
    setStyleSheet(QStringLiteral("#reportRightPanel { background: %1; }").arg(AppColors::css(AppColors::sidePanel)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->addStretch(1);
}

} // namespace app
