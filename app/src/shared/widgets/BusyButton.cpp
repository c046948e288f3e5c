/*
 * Derives the button's text, icon, spinner and enabled state from one busy flag. The constructor
 * and setLabel both go through setBusy, so a label changed during a request keeps the busy look
 * and shows in full afterwards. The ring is in no layout, so place runs after each state change
 * and resize.
 */
#include "shared/widgets/BusyButton.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "shared/widgets/BusyRing.h"

namespace app {

BusyButton::BusyButton(const QString &glyph, const QString &text, bool hideTextWhileBusy, QWidget *parent)
    : QPushButton(parent), m_glyph(glyph), m_text(text), m_hideText(hideTextWhileBusy) {
    setCursor(Qt::PointingHandCursor);
    m_ring = new BusyRing(AppColors::color(AppColors::white), 18, this);
    m_ring->setObjectName(QStringLiteral("busyRing"));
    m_ring->hide();
    setBusy(false);
}

void BusyButton::setLabel(const QString &text) {
    m_text = text;
    setBusy(m_busy);
}

void BusyButton::setBusy(bool busy) {
    m_busy = busy;
    setEnabled(!busy);
    setText(busy && m_hideText ? QString() : m_text);
    if (busy || m_glyph.isEmpty())
        setIcon(QIcon());
    else
        setIcon(AppEmoji::icon(m_glyph, 18));
    setIconSize(QSize(18, 18));
    m_ring->setVisible(busy);
    place();
}

void BusyButton::resizeEvent(QResizeEvent *event) {
    QPushButton::resizeEvent(event);
    place();
}

void BusyButton::place() {
    const QSize ring = m_ring->size();
    const int textWidth = m_hideText ? 0 : fontMetrics().horizontalAdvance(text());
    // Beside visible text the ring sits 8 px to its left, but at least 8 px from the edge: width
    // 200, text 80 and ring 18 give 60 - 18 - 8 = 34, while text 180 gives 8.
    const int x = m_hideText ? (width() - ring.width()) / 2 : qMax(8, (width() - textWidth) / 2 - ring.width() - 8);
    m_ring->move(x, (height() - ring.height()) / 2);
}

} // namespace app

#include "moc_BusyButton.cpp"
