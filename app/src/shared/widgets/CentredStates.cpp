/*
 * Builds two placeholder widgets that the caller puts in place and, when it passes no parent, also
 * owns.
 */
#include "shared/widgets/CentredStates.h"

#include "core/theme/AppColors.h"
#include "shared/widgets/BusyRing.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

QWidget *centredProgress(QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("listLoading"));
    auto *col = new QVBoxLayout(box);
    // Equal stretches above and below hold the ring at mid-height, however tall the page is.
    col->addStretch(1);
    col->addWidget(new BusyRing(AppColors::color(AppColors::deepNavy), 28, box), 0, Qt::AlignCenter);
    col->addStretch(1);
    return box;
}

QLabel *centredText(const QString &objectName, const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    // Wrapping lets a long text grow downwards instead of forcing the page wider.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(
        QStringLiteral("color: %1; font-size: 14px; padding: 24px;").arg(AppColors::css(AppColors::ink)));
    return label;
}

} // namespace app
