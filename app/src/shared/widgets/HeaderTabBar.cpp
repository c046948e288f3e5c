/*
 * Builds a tab bar whose look comes from one style sheet, with the caller's colour used only for
 * the selected tab's underline.
 */
#include "shared/widgets/HeaderTabBar.h"

#include "core/theme/AppColors.h"

#include <QTabBar>

namespace app {

QTabBar *headerTabBar(const QString &objectName, const QColor &underline, QWidget *parent) {
    auto *tabs = new QTabBar(parent);
    tabs->setObjectName(objectName);
    // Stops the bar drawing its base line across the header.
    tabs->setDrawBase(false);
    tabs->setExpanding(false);
    // Unselected tabs carry a transparent border of the same 3 px, so selecting one does not
    // change its height.
    tabs->setStyleSheet(
        QStringLiteral(
            "QTabBar { background: transparent; } QTabBar::tab { background: transparent; color: %1; border: none;"
            " border-bottom: 3px solid transparent; padding: 10px 16px; font-size: 14px; font-weight: 600; }"
            " QTabBar::tab:selected { color: %2; font-weight: 800; border-bottom: 3px solid %3; }")
            .arg(AppColors::css(AppColors::white, 0.65), AppColors::css(AppColors::white), AppColors::css(underline)));
    return tabs;
}

} // namespace app
