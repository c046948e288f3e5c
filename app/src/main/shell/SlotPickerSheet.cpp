/*
 * Lets the user pick the tab for one slot of the bottom bar, painting the sheet and its tiles by
 * hand. The sheet's constructor builds the header and an empty grid, then watches
 * navSlotsProvider; the values it delivers go to render, which replaces the whole set of tiles. A
 * tap on a free tile emits chosen, which runs choose: that stores the slot through the provider's
 * notifier and closes the sheet. Once a choice is made, m_chosen keeps render from touching the
 * tiles and choose from running twice.
 */
#include "main/shell/SlotPickerSheet.h"

#include "shared/widgets/PaintedText.h"
#include "shared/widgets/SheetBody.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "main/shell/NavProviders.h"
#include "main/shell/NavTabs.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Tap.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace app {

using platform::state::ProviderContainer;

// The current and taken flags are fixed for a tile's life: when the stored slots change, render
// makes new tiles instead of updating these.
SlotTabTile::SlotTabTile(int tab, bool current, bool taken, QWidget *parent)
    : QFrame(parent), m_tab(tab), m_current(current), m_taken(taken) {
    setObjectName(QStringLiteral("slotTile%1").arg(tab));
    // The smallest size keeps the tile's aspect: 80 / 0.9 = 88.9, rounded to 89.
    setMinimumSize(80, 89);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (!taken) setCursor(Qt::PointingHandCursor);
    // A tab held by another slot takes the press and does nothing with it.
    auto *tap = platform::ui::Tap::on(this, [this] {
        if (!m_taken) emit chosen(m_tab);
    });
    tap->pressedChanged = [this](bool down) {
        m_pressed = down && !m_taken;
        update();
    };
}

void SlotTabTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_taken) p.setOpacity(0.3);
    const NavTab &t = NavTabs::tab(m_tab);
    const QColor accent = AppColors::color(t.accent);
    const qreal s = m_pressed ? 0.93 : 1.0;
    // Moving the origin to the centre and back makes the press shrink the tile evenly; scaling
    // alone would pull it towards the top left corner. A tile 100 wide loses 3.5 px on each side
    // at 0.93.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(s, s);
    p.translate(-width() / 2.0, -height() / 2.0);
    // The outline is drawn centred on the box's edge, so the inset keeps the 2 px pen of the
    // current tile inside the widget.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (m_current) {
        QColor tint = accent;
        tint.setAlphaF(0.08);
        p.setBrush(tint);
        p.setPen(QPen(accent, 2));
    } else {
        p.setBrush(Qt::white);
        p.setPen(QPen(AppColors::translucent(AppColors::black, 14), 1));
    }
    p.drawRoundedRect(box, 18, 18);
    // The label whole, on more lines where one does not hold it.
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(m_current ? QFont::Bold : QFont::Medium);
    const qreal textW = width() - 12;
    const int textFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    // The label is measured in a box of practically endless height, so that wrapping alone decides
    // the result. The flags and the font must match those of the drawing below, or the box would
    // not fit the text.
    const qreal textH =
        qMax(16.0, QFontMetricsF(f, this).boundingRect(QRectF(0, 0, textW, 1e6), textFlags, t.label).height());
    // The content (circle, label, bar: 92 px with a one-line label) sits in the middle of the tile's height.
    p.translate(0, qMax(0.0, (height() - (76 + textH)) / 2.0 - 4));
    // The coordinates from here on count from the shift above. A tile 111 high with a 16 px label
    // is shifted by (111 - 92) / 2 - 4 = 5.5 px; at 89 high the result would be negative, so the
    // shift stays 0.
    const QRectF circle(width() / 2.0 - 24, 12, 48, 48);
    QColor circleFill = accent;
    if (!m_current) circleFill.setAlphaF(0.10);
    p.setPen(Qt::NoPen);
    p.setBrush(circleFill);
    p.drawEllipse(circle);
    p.drawPixmap(QPointF(circle.center().x() - 11, circle.center().y() - 11),
                 AppIcons::pixmap(t.icon, m_current ? QColor(Qt::white) : accent, 22, devicePixelRatioF()));
    p.setFont(f);
    QColor label = AppColors::color(AppColors::deepNavy);
    if (!m_current) label.setAlphaF(0.75);
    p.setPen(m_current ? accent : label);
    const QRectF textBox(6, 66, textW, textH);
    PaintedText::draw(p, this, textBox, textFlags, t.label);
    if (m_current) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        // The bar hangs 4 px under the measured label, so it moves down when the label wraps.
        p.drawRoundedRect(QRectF(width() / 2.0 - 10, 66 + textH + 4, 20, 3), 1.5, 1.5);
    }
}

SlotPickerSheet::SlotPickerSheet(int slotIndex, QSet<int> allowed, QWidget *parent)
    : QFrame(parent), m_slot(slotIndex), m_allowed(std::move(allowed)) {
    setObjectName(QStringLiteral("slotPicker"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 12, 20, 24);
    col->setSpacing(10);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    auto *head = new QHBoxLayout;
    // Slots count from 0 in the code and from 1 on screen: index 0 reads "Ô 1".
    auto *pill = new QLabel(QStringLiteral("Ô %1").arg(slotIndex + 1), this);
    pill->setObjectName(QStringLiteral("slotPill"));
    pill->setStyleSheet(QStringLiteral("background:%1;color:white;border-radius:10px;padding:3px 10px;"
                                       "font-weight:700;")
                            .arg(AppColors::css(AppColors::deepNavy)));
    auto *title = new QLabel(QStringLiteral("Chọn mục hiển thị"), this);
    title->setStyleSheet(
        QStringLiteral("color:%1;font-size:18px;font-weight:700;").arg(AppColors::css(AppColors::deepNavy)));
    head->addWidget(pill);
    head->addSpacing(8);
    head->addWidget(title, 1);
    col->addLayout(head);
    auto *hint = new QLabel(QStringLiteral("Giữ lâu vào ô để thay đổi"), this);
    hint->setStyleSheet(QStringLiteral("color:%1;").arg(AppColors::css(AppColors::mutedGrey)));
    col->addWidget(hint);
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:%1;").arg(AppColors::css(AppColors::line)));
    col->addWidget(divider);
    // The tiles scroll under the header where the window does not hold them.
    m_grid = new QGridLayout;
    m_grid->setSpacing(10);
    addFittingBody(col, this, 0)->addLayout(m_grid);

    auto &container = ProviderContainer::instance();
    container.watch(this, navSlotsProvider, [this](const platform::state::AsyncValue<QList<int>> &v) {
        render(v.valueOr(NavSlotsNotifier::loadingSlots()));
    });
}

// Rebuilds the grid from the stored slots, one tab number per slot.
void SlotPickerSheet::render(const QList<int> &stored) {
    if (m_chosen) return; // closing: the tiles stay as they are
    for (SlotTabTile *t : std::as_const(m_tiles)) {
        QWidget *box = t->parentWidget(); // its slide
        // Hidden at once because deleteLater waits for the event loop; until then the old tile
        // would still show in the cell its successor takes.
        box->hide();
        box->deleteLater();
    }
    m_tiles.clear();
    // n counts the tiles placed, t is the tab number. Allowed tabs 0, 2 and 5 fill columns 0, 1
    // and 2 of the first row without gaps, while their entrances start after 40, 110 and 215 ms.
    int n = 0;
    for (int t : NavTabs::sorted(m_allowed)) {
        if (t < 0 || t >= NavTabs::kCount) continue;
        // With stored slots 0, 3, 5, 7 and m_slot 1, tab 3 is current and 0, 5 and 7 are taken. A
        // stored list too short to hold this slot leaves no tile current.
        const bool current = m_slot < stored.size() && stored[m_slot] == t;
        bool taken = false;
        // This slot's own entry is left out, or its current tab would count as taken. A tab stored
        // here and in another slot as well is both current and taken.
        for (int j = 0; j < stored.size(); ++j)
            if (j != m_slot && stored[j] == t) taken = true;
        auto *tile = new SlotTabTile(t, current, taken, this);
        connect(tile, &SlotTabTile::chosen, this, &SlotPickerSheet::choose);
        auto *box = new platform::ui::anim::Transition(tile, this);
        m_grid->addWidget(box, n / 3, n % 3);
        m_tiles << tile;
        // Entrance by tab number (40 + 35 × n ms): 380 ms, fading in (ease out) while rising from 35 % of its
        // height below (ease-out cubic).
        box->fadeSlideIn({0, 0.35}, 380, QEasingCurve::OutCubic, 40 + 35 * t, QEasingCurve::OutQuad);
        ++n;
    }
}

// Null when the tab has no tile, as for a tab that is not allowed.
SlotTabTile *SlotPickerSheet::tile(int tab) const {
    for (SlotTabTile *t : m_tiles)
        if (t->tab() == tab) return t;
    return nullptr;
}

void SlotPickerSheet::choose(int tab) {
    if (m_chosen) return;
    SlotTabTile *t = tile(tab);
    // Checked here too, since choose is public and can be called without a tap on a tile.
    if (!t || t->isTaken()) return;
    // Set before the slot is stored, so that a render caused by the new value already returns
    // early.
    m_chosen = true;
    ProviderContainer::instance().notifier(navSlotsProvider).updateSlot(m_slot, tab);
    platform::ui::closeSheet(this);
}

void SlotPickerSheet::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::color(AppColors::cream));
    // The rectangle reaches 28 px below the widget, which cuts off the lower rounded corners: only
    // the top ones show.
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 28), 28, 28);
}

} // namespace app

#include "moc_SlotPickerSheet.cpp"
