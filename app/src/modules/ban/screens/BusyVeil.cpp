/*
 * Dims its parent under a ring and a text while work runs. It starts hidden; setBusy fits it to
 * the parent and shows or hides it, and an event filter on the parent keeps the fit on resize.
 */
#include "modules/ban/screens/BusyVeil.h"

#include "core/theme/AppColors.h"
#include "shared/widgets/BusyRing.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace app::ban {

BusyVeil::BusyVeil(const QString &text, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("busyVeil"));
    // A QWidget subclass paints its style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#busyVeil { background: %1; }")
                      .arg(AppColors::css(AppColors::translucent(AppColors::black, 89))));
    auto *col = new QVBoxLayout(this);
    col->addStretch(1);
    col->addWidget(new BusyRing(Qt::white, 32, this), 0, Qt::AlignHCenter);
    auto *label = new QLabel(text, this);
    label->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700; color: white; background: transparent;"));
    col->addWidget(label, 0, Qt::AlignHCenter);
    col->addStretch(1);
    parent->installEventFilter(this);
    hide();
}

void BusyVeil::setBusy(bool busy) {
    setGeometry(parentWidget()->rect());
    setVisible(busy);
    // Sibling widgets created after the veil would otherwise lie above it.
    if (busy) raise();
}

bool BusyVeil::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace app::ban

#include "moc_BusyVeil.cpp"
