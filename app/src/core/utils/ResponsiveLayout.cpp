/*
 * Holds one or two contents in a margin-free layout and shows the one that fits the window's
 * width. choose() runs at construction and again on each resize and show event, because the window
 * around the widget can change after it is built.
 */
#include "core/utils/ResponsiveLayout.h"

#include "core/utils/Responsive.h"

#include <QVBoxLayout>

namespace app {

ResponsiveLayout::ResponsiveLayout(QWidget *mobile, QWidget *tablet, QWidget *parent)
    : QWidget(parent), m_mobile(mobile), m_tablet(tablet) {
    setObjectName(QStringLiteral("responsiveLayout"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Adding to the layout makes this widget the parent, so it owns both contents.
    layout->addWidget(m_mobile);
    if (m_tablet) layout->addWidget(m_tablet);
    choose();
}

QWidget *ResponsiveLayout::current() const { return m_tablet && Responsive::isTablet(this) ? m_tablet : m_mobile; }

void ResponsiveLayout::choose() {
    if (!m_tablet) return;
    QWidget *shown = current();
    m_mobile->setVisible(shown == m_mobile);
    m_tablet->setVisible(shown == m_tablet);
}

void ResponsiveLayout::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    choose();
}

void ResponsiveLayout::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    choose();
}

} // namespace app

#include "moc_ResponsiveLayout.cpp"
