/*
 * Wraps a row widget in a scroll area whose height is worked out from the row and the horizontal
 * bar. Both constructors end in hold, which sets up scrolling, the bar's look and the two triggers
 * for a new height. Either trigger calls updateGeometry, and the parent layout then asks for
 * sizeHint again.
 */
#include "shared/widgets/ChipStrip.h"

#include "core/theme/AppColors.h"
#include "platform/ui/SidewaysScroll.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>

namespace app {

ChipStrip::ChipStrip(QWidget *parent) : QScrollArea(parent) {
    auto *host = new QWidget(this);
    host->setObjectName(QStringLiteral("chipStripRow"));
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    hold(host);
}

ChipStrip::ChipStrip(QWidget *row, QWidget *parent) : QScrollArea(parent) { hold(row); }

void ChipStrip::hold(QWidget *host) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Fixed makes the parent layout keep to the height sizeHint gives.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    host->setAttribute(Qt::WA_TranslucentBackground);
    // Read once, so a row made beforehand must have its layout by now; one set later leaves row()
    // null.
    m_row = qobject_cast<QHBoxLayout *>(host->layout());
    setWidget(host);
    viewport()->setAutoFillBackground(false);
    host->setAutoFillBackground(false);
    platform::ui::SidewaysScroll::install(this);
    // A thin bar under the chips, no arrows.
    horizontalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal { height: 6px; background: transparent; border: none; margin: 0; }"
                       " QScrollBar::handle:horizontal { background: %1; border-radius: 3px; min-width: 32px; }"
                       " QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; border: none; }"
                       " QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }")
            .arg(AppColors::css(AppColors::mutedGrey, 0.5)));
    // The bar comes and goes with the chips' width: the strip's height follows. So does it when chips are added
    // or removed after it is laid out.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateGeometry(); });
    host->installEventFilter(this);
}

bool ChipStrip::eventFilter(QObject *watched, QEvent *event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    // The base filter must still run: QScrollArea watches the same widget to keep its scroll range
    // right.
    return QScrollArea::eventFilter(watched, event);
}

QSize ChipStrip::sizeHint() const {
    const QScrollBar *bar = horizontalScrollBar();
    // The bar shows when there is something to scroll. Chips 32 tall with a 6 px bar need 38; with
    // a least height of 36 the strip is 36 without the bar and 38 with it.
    const bool barShown = bar->maximum() > bar->minimum();
    const int height =
        widget()->minimumSizeHint().height() + 2 * frameWidth() + (barShown ? bar->sizeHint().height() : 0);
    return {widget()->sizeHint().width() + 2 * frameWidth(), qMax(m_least, height)};
}

void ChipStrip::setLeastHeight(int height) {
    m_least = height;
    updateGeometry();
}

// A minimum width of 0 lets the strip become narrower than its chips, which is what makes it
// scroll.
QSize ChipStrip::minimumSizeHint() const { return {0, sizeHint().height()}; }

} // namespace app

#include "moc_ChipStrip.cpp"
