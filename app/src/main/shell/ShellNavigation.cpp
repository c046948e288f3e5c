/*
 * Draws and wires the shell's navigation: a bottom bar of slots with an arch for the round
 * assistant button, a side rail listing the allowed tabs, and the sheet that announces the
 * assistant. The widgets keep no navigation state of their own beyond what they highlight. Taps
 * and long presses go out as signals, and the new tab or slots come back through setSlots and
 * setActiveTab. Most of the painting is done by hand, with animated values stored in members and
 * read by paintEvent.
 */
#include "main/shell/ShellNavigation.h"

#include "shared/widgets/PaintedText.h"

#include "shared/widgets/TapArea.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "main/shell/NavTabs.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Tap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPainter>
#include <QtMath>
#include <QScrollArea>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace app {

namespace {

QColor c(QRgb rgb) { return AppColors::color(rgb); }

QFont outfit(qreal pixelSize, QFont::Weight weight) {
    QFont f;
    f.setFamilies({QStringLiteral("Outfit")});
    // setPixelSize takes whole pixels, so fractional sizes are rounded.
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(weight);
    return f;
}

void drawLogo(QPainter &p, const QRectF &box) {
    // Loaded on the first paint and shared by all later ones; a QPixmap needs the GUI application
    // to exist, which a global would not guarantee.
    static const QPixmap logo(QStringLiteral(":/app/assets/branding/logo_head.png"));
    QPainterPath clip;
    clip.addEllipse(box);
    // The round clip must not outlive this call, or whatever the caller paints next would be cut
    // to the circle.
    p.save();
    p.setClipPath(clip);
    if (!logo.isNull()) {
        p.drawPixmap(box.toRect(), logo);
    } else {
        // Without the image the circle is filled with plain colour, so the place of the logo is
        // never empty.
        p.fillPath(clip, c(AppColors::warmOrange));
    }
    p.restore();
}

} // namespace

// Builds the bar's outline clockwise from the bottom left, with top corners of radius 22. A guest
// that overlaps the host adds a hump 16 high around its centre; without one the top edge is
// straight.
QPainterPath archOuterPath(const QRectF &host, const std::optional<QRectF> &guest) {
    const qreal L = host.left(), T = host.top(), R = host.right(), B = host.bottom();
    QPainterPath path;
    if (!guest || !guest->intersects(host)) {
        path.moveTo(L, B);
        path.lineTo(L, T + 22);
        path.quadTo(L, T, L + 22, T);
        path.lineTo(R - 22, T);
        path.quadTo(R, T, R, T + 22);
        path.lineTo(R, B);
        path.closeSubpath();
        return path;
    }
    const qreal cx = guest->center().x();
    // Half the guest plus 12 of air. A guest 60 wide gives r = 42, and with the 20 of run-up on
    // either side the hump reaches from cx - 62 to cx + 62.
    const qreal r = guest->width() / 2 + 12;
    path.moveTo(L, B);
    path.lineTo(L, T + 22);
    path.quadTo(L, T, L + 22, T);
    path.lineTo(cx - r - 20, T);
    // Both control points lie level with their end points, at T and at T - 16, so the curve leaves
    // the edge and meets the peak horizontally and the two halves join without a kink.
    path.cubicTo(cx - r, T, cx - r, T - 16, cx, T - 16);
    path.cubicTo(cx + r, T - 16, cx + r, T, cx + r + 20, T);
    path.lineTo(R - 22, T);
    path.quadTo(R, T, R, T + 22);
    path.lineTo(R, B);
    path.closeSubpath();
    return path;
}

// ---- NavSlotItem -------------------------------------------------------------------------------------------

NavSlotItem::NavSlotItem(int tab, bool active, QWidget *parent)
    : QWidget(parent), m_tab(tab), m_active(active), m_previousTab(tab), m_previousActive(active),
      m_level(active ? 1.0 : 0.0) {
    setObjectName(QStringLiteral("navSlot%1").arg(tab));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(56);
    setToolTip(NavTabs::tab(tab).label);
    auto *tap = platform::ui::Tap::on(this);
    // m_tab is read at the moment of the tap, so after setState the same handlers report the new
    // tab.
    tap->tapped = [this](const platform::ui::TapPoint &) { emit tapped(m_tab); };
    tap->pressedChanged = [this](bool down) { setPressed(down); };
    tap->longPressMs = kLongPressMs;
    tap->longPressed = [this] { emit longPressed(m_tab); };
}

void NavSlotItem::setState(int tab, bool active) {
    // An unchanged slot returns here; otherwise each call of BottomBar::setSlots would restart the
    // animations of all its items.
    if (tab == m_tab && active == m_active) return;
    const bool pictureChanges = tab != m_tab || active != m_active;
    // The old picture has to be saved before it is overwritten: paintEvent fades it out while the
    // new one fades in.
    m_previousTab = m_tab;
    m_previousActive = m_active;
    m_tab = tab;
    m_active = active;
    setObjectName(QStringLiteral("navSlot%1").arg(tab));
    setToolTip(NavTabs::tab(tab).label);
    QPointer<NavSlotItem> self(this);
    // Starts from the present level instead of 0 or 1, so a change in the middle of an animation
    // continues without a jump.
    platform::ui::anim::tween(this, m_level, active ? 1.0 : 0.0, 250, QEasingCurve::InOutCubic, [self](qreal v) {
        if (!self) return;
        self->m_level = v;
        self->update();
    });
    if (pictureChanges)
        platform::ui::anim::tween(this, 0.0, 1.0, 300, QEasingCurve::InOutQuad, [self](qreal v) {
            if (!self) return;
            self->m_picture = v;
            self->update();
        });
}

// Shrinks the item to 80 % while it is held and brings it back on release, the press being twice
// as fast as the release. The animation starts at the present scale and deletes itself when it
// ends.
void NavSlotItem::setPressed(bool pressed) {
    const qreal target = pressed ? 0.8 : 1.0;
    if (platform::ui::Motion::instant()) {
        m_scale = target;
        update();
        return;
    }
    auto *a = new QVariantAnimation(this);
    a->setStartValue(m_scale);
    a->setEndValue(target);
    a->setDuration(pressed ? 100 : 200);
    a->setEasingCurve(QEasingCurve::InOutCubic);
    connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_scale = v.toReal();
        update();
    });
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void NavSlotItem::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the centre, scales, and moves it back, so the item shrinks towards its
    // middle and not towards the top-left corner.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(m_scale, m_scale);
    p.translate(-width() / 2.0, -height() / 2.0);
    const NavTab &t = NavTabs::tab(m_tab);
    const QRectF pill(width() / 2.0 - 24, 6, 48, 30);
    if (m_level > 0) {
        // The pill grows and shows with the active level.
        QColor fill = c(AppColors::warmOrange);
        fill.setAlphaF(m_level);
        // The width runs from 60 % to 100 % of 48: at level 0.5 it is 48 * 0.8 = 38.4, drawn at
        // half opacity.
        const qreal w = 48 * (0.6 + 0.4 * m_level);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(pill.center().x() - w / 2, pill.top(), w, pill.height()), 15, 15);
    }
    // Cross-fade: at m_picture 0.25 the old icon has opacity 0.75 and the new one 0.25. Once it
    // reaches 1 the old icon is no longer drawn.
    if (m_picture < 1) paintPicture(p, m_previousTab, m_previousActive, 1 - m_picture, pill);
    paintPicture(p, m_tab, m_active, m_picture, pill);
    QColor textColor = Qt::white;
    textColor.setAlphaF(0.65 + 0.35 * m_level);
    p.setPen(textColor);
    // The weight cannot be blended like the colour, so it switches halfway through the level
    // animation.
    p.setFont(outfit(10, m_level > 0.5 ? QFont::Bold : QFont::Normal));
    // The label starts at 6 + 30 + 2 = 38 and ends at 54, just inside the minimum height of 56.
    const QRectF textBox(2, pill.bottom() + 2, width() - 4, 16);
    PaintedText::draw(p, this, textBox, Qt::AlignHCenter | Qt::AlignTop, t.label);
}

void NavSlotItem::paintPicture(QPainter &p, int tab, bool active, qreal opacity, const QRectF &pill) {
    QColor iconColor = Qt::white;
    if (!active) iconColor.setAlphaF(0.7);
    p.save();
    // Multiplies with the alpha of the icon colour: an inactive icon (0.7) at opacity 0.5 shows at
    // 0.35. Save and restore keep this opacity away from the label painted afterwards.
    p.setOpacity(opacity);
    p.drawPixmap(QPointF(width() / 2.0 - 11, pill.center().y() - 11),
                 AppIcons::pixmap(NavTabs::tab(tab).icon, iconColor, 22, devicePixelRatioF()));
    p.restore();
}

// ---- TamuButton --------------------------------------------------------------------------------------------

TamuButton::TamuButton(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tamuButton"));
    setFixedSize(kSize + 16, kSize + 16);  // room for the glow
    setCursor(Qt::PointingHandCursor);
    platform::ui::Tap::on(this, [this] { emit tapped(); });
    // With instant motion no animation is created and the button is drawn at rest.
    if (!platform::ui::Motion::instant()) {
        m_breathing = new QVariantAnimation(this);
        m_breathing->setStartValue(0.0);
        // The value climbs to 1 at half time and falls back to 0, so the endless loop starts again
        // where it ended, without a jump.
        m_breathing->setKeyValueAt(0.5, 1.0);
        m_breathing->setEndValue(0.0);
        m_breathing->setDuration(6000);  // 3 s forth, 3 s back
        m_breathing->setEasingCurve(QEasingCurve::InOutSine);
        m_breathing->setLoopCount(-1);
        connect(m_breathing, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_breath = v.toReal();
            update();
        });
        m_breathing->start();
    }
}

void TamuButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Over one breath the disc grows by 4 % and glow goes from 0.25 to 0.5, which takes the halo's
    // alpha from 0.1 to 0.2. The layers are painted back to front: halo, shadow, white disc, ring,
    // logo.
    const qreal scale = 1.0 + 0.04 * m_breath;
    const qreal glow = 0.25 + 0.25 * m_breath;
    const QPointF centre(width() / 2.0, height() / 2.0);
    const qreal radius = kSize / 2.0 * scale;
    QColor halo = c(AppColors::warmOrange);
    halo.setAlphaF(0.4 * glow);
    QColor shadow = c(AppColors::deepNavy);
    shadow.setAlphaF(glow);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(centre, radius + 7, radius + 7);
    p.setBrush(shadow);
    p.drawEllipse(centre + QPointF(0, 3), radius + 1, radius + 1);
    p.setBrush(Qt::white);
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(c(AppColors::warmOrange), 3));
    p.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so moving the radius in by half of the 3 px pen puts the
    // ring's outer edge exactly on the edge of the disc.
    p.drawEllipse(centre, radius - 1.5, radius - 1.5);
    // Inset by 5, which leaves 2 px of white between the 3 px ring and the logo.
    drawLogo(p, QRectF(centre.x() - radius + 5, centre.y() - radius + 5, 2 * radius - 10, 2 * radius - 10));
}

// ---- BottomBar ---------------------------------------------------------------------------------------------

BottomBar::BottomBar(const QList<int> &slotList, int currentTab, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bottomBar"));
    // The same 16 appears in the row's top margin, in the host rectangle of paintEvent and in the
    // arch's height; they have to change together, or the peak is clipped or the items shift.
    setFixedHeight(kHeight + 16);  // the arch rises above the bar's top edge
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 16, 4, 4);
    row->setSpacing(0);
    for (int i = 0; i < slotList.size(); ++i) {
        // Keeps the middle free for the round button; with four slots two items stand on each side
        // of the gap.
        if (i == 2) row->addSpacing(96);
        auto *item = new NavSlotItem(slotList[i], slotList[i] == currentTab, this);
        m_items << item;
        row->addWidget(item, 1);
        connect(item, &NavSlotItem::tapped, this, &BottomBar::tabSelected);
        // A tap reports the tab, but a long press reports the slot's position, since that is what
        // a slot change needs and the same tab can stand in two slots.
        connect(item, &NavSlotItem::longPressed, this, [this, i](int) { emit slotLongPressed(i); });
    }
}

// Updates the existing items in place so that they can animate; none are added or removed, and a
// surplus on either side is ignored. With slots {0, 6, 6, 13} and tab 6 current, both middle items
// light up.
void BottomBar::setSlots(const QList<int> &slotList, int currentTab) {
    for (int i = 0; i < m_items.size() && i < slotList.size(); ++i)
        m_items[i]->setState(slotList[i], slotList[i] == currentTab);
}

void BottomBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF host(0, 16, width(), height() - 16);
    const qreal guestSize = TamuButton::kSize + 12;  // the button with the notch margin
    // A square centred on the middle of the bar's top edge; its lower half overlaps the host,
    // which is what makes archOuterPath draw the hump.
    const QRectF guest(width() / 2.0 - guestSize / 2, host.top() - guestSize / 2, guestSize, guestSize);
    p.fillPath(archOuterPath(host, guest), c(AppColors::deepNavy));
}

// ---- SideBar -----------------------------------------------------------------------------------------------

namespace {

class SideBarItem : public QWidget {
public:
    SideBarItem(int tab, bool active, QWidget *parent) : QWidget(parent), m_tab(tab), m_active(active) {
        setObjectName(QStringLiteral("sideItem%1").arg(tab));
        // Tall enough for its label on as many lines as the rail's width makes it take (in the bold of the active
        // item, the wider of the two).
        const QRectF need = QFontMetricsF(outfit(9, QFont::Bold))
                                .boundingRect(QRectF(0, 0, kLabelWidth, 1e6), kLabelFlags, NavTabs::tab(tab).label);
        // Rounded up so the last line is not cut: a text 22.5 high gives 45 + 23 + 3 = 71.
        setFixedHeight(kLabelTop + qCeil(need.height()) + 3);
        setCursor(Qt::PointingHandCursor);
        setToolTip(NavTabs::tab(tab).label);
        platform::ui::Tap::on(this, [this] {
            // Calls a copy of the handler: if the tap leads to this item being deleted, the
            // function that is running still exists.
            if (const auto tap = onTap) tap(m_tab);
        });
    }
    // A plain callback in place of a signal, as the class has no Q_OBJECT macro.
    std::function<void(int)> onTap;
    int tab() const { return m_tab; }
    void setActive(bool active) {
        if (active == m_active) return;
        m_active = active;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const NavTab &t = NavTabs::tab(m_tab);
        QColor navy = c(AppColors::deepNavy);
        if (m_active) {
            QColor bg = navy;
            bg.setAlphaF(0.08);
            p.fillRect(rect(), bg);
            p.setPen(Qt::NoPen);
            p.setBrush(c(AppColors::warmOrange));
            p.drawRoundedRect(QRectF(width() / 2.0 - 11, 3, 22, 3), 1.5, 1.5);
            QColor square = navy;
            square.setAlphaF(0.10);
            p.setBrush(square);
            // The square spans y 9 to 43 and the icon 16 to 36, so both are centred on 26; the
            // label begins below them at 45.
            p.drawRoundedRect(QRectF(width() / 2.0 - 17, 9, 34, 34), 10, 10);
        }
        const QColor iconColor = m_active ? navy : c(AppColors::lightGrey);
        p.drawPixmap(QPointF(width() / 2.0 - 10, 16), AppIcons::pixmap(t.icon, iconColor, 20, devicePixelRatioF()));
        p.setPen(m_active ? navy : c(AppColors::neutralGrey));
        p.setFont(outfit(9, m_active ? QFont::Bold : QFont::Normal));
        const QRectF box((width() - kLabelWidth) / 2.0, kLabelTop, kLabelWidth, height() - kLabelTop);
        PaintedText::draw(p, this, box, kLabelFlags, t.label);
    }

private:
    static constexpr int kLabelTop = 45;
    static constexpr int kLabelWidth = SideBar::kWidth - 4;
    static constexpr int kLabelFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    int m_tab;
    bool m_active;
};

class AssistantBadge : public TapArea {
public:
    explicit AssistantBadge(QWidget *parent) : TapArea(parent) {
        setObjectName(QStringLiteral("assistantBadge"));
        setFixedHeight(92);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The ring takes y 4 to 68 and the name 70 to 88 of the fixed height of 92. The gradient
        // disc shows as a rim 3 wide, because the white disc covers everything inside it.
        const QRectF ring(width() / 2.0 - 32, 4, 64, 64);
        QLinearGradient g(ring.topLeft(), ring.bottomRight());
        g.setColorAt(0, c(AppColors::navy));
        g.setColorAt(1, c(AppColors::orange));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(ring);
        p.setBrush(Qt::white);
        p.drawEllipse(ring.adjusted(3, 3, -3, -3));
        drawLogo(p, ring.adjusted(6, 6, -6, -6));
        p.setPen(c(AppColors::deepNavy));
        p.setFont(outfit(10, QFont::Bold));
        PaintedText::draw(p, this, QRectF(0, 70, width(), 18), Qt::AlignCenter, QStringLiteral("Tamu AI"));
    }
};

QFrame *fadingDivider(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 transparent,"
                                       " stop:0.5 %1, stop:1 transparent);")
                            .arg(AppColors::css(AppColors::line)));
    return line;
}

} // namespace

SideBar::SideBar(const QList<int> &allowedSorted, int currentTab, QWidget *parent)
    : QFrame(parent), m_tabs(allowedSorted), m_current(currentTab) {
    setObjectName(QStringLiteral("sideBar"));
    setFixedWidth(kWidth);
    setStyleSheet(QStringLiteral("#sideBar{background:white;}"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 12, 0, 12);
    col->setSpacing(6);
    auto *badge = new AssistantBadge(this);
    badge->onTap = [this] { emit assistantTapped(); };
    col->addWidget(badge);
    col->addWidget(fadingDivider(this));

    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("sideList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // scrolls by wheel and drag
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto *list = new QWidget(scroll);
    list->setStyleSheet(QStringLiteral("background:transparent;"));
    auto *listCol = new QVBoxLayout(list);
    listCol->setContentsMargins(0, 0, 0, 0);
    listCol->setSpacing(0);
    // m_items is filled in the order of m_tabs; item() and setActiveTab depend on both lists
    // sharing the same positions.
    for (int t : allowedSorted) {
        auto *item = new SideBarItem(t, t == currentTab, list);
        // Just reports the choice; the highlight moves when setActiveTab is called.
        item->onTap = [this](int tab) { emit tabSelected(tab); };
        m_items << item;
        listCol->addWidget(item);
    }
    // Takes up the spare height, so a short list stays at the top instead of being spread out.
    listCol->addStretch(1);
    scroll->setWidget(list);
    col->addWidget(scroll, 1);

    col->addWidget(fadingDivider(this));
    auto *store = new QLabel(this);
    store->setPixmap(AppIcons::pixmap(QStringLiteral("storefront"), c(AppColors::mutedGrey), 28, devicePixelRatioF()));
    store->setAlignment(Qt::AlignCenter);
    col->addWidget(store);
}

// Returns null for a tab that is not in the rail.
QWidget *SideBar::item(int tab) const {
    const int i = int(m_tabs.indexOf(tab));
    return i >= 0 && i < m_items.size() ? m_items[i] : nullptr;
}

void SideBar::setActiveTab(int tab) {
    // Kept even if the rail has no such tab; then no item is highlighted and revealActive finds
    // nothing to scroll to.
    m_current = tab;
    for (int i = 0; i < m_items.size(); ++i)
        if (auto *item = dynamic_cast<SideBarItem *>(m_items[i])) item->setActive(m_tabs[i] == tab);
    revealActive();
}

void SideBar::showEvent(QShowEvent *event) {
    QFrame::showEvent(event);
    // Once laid out, a tab lower down than the list shows is brought into view.
    QPointer<SideBar> self(this);
    // Runs after the pending events of showing have been handled, when item positions are known;
    // the pointer covers a rail deleted in between.
    QTimer::singleShot(0, this, [self] {
        if (self) self->revealActive();
    });
}

// Scrolls only as far as needed to show the highlighted item (a visible one leaves the list where it is).
void SideBar::revealActive() {
    // Not yet shown, the list has no layout to go by: showing reveals the tab once it is laid out.
    if (!m_scroll->isVisible()) return;
    if (QWidget *active = item(m_current)) m_scroll->ensureWidgetVisible(active, 0, 0);
}

SideBarShadow::SideBarShadow(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sideBarShadow"));
    // The strip is decoration: clicks go through it to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedWidth(kWidth);
}

void SideBarShadow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, AppColors::translucent(AppColors::deepNavy, 26));
    // The middle stop makes the shade drop quickly near the rail and then run out slowly, instead
    // of fading evenly.
    g.setColorAt(0.45, AppColors::translucent(AppColors::deepNavy, 8));
    g.setColorAt(1, AppColors::translucent(AppColors::deepNavy, 0));
    p.fillRect(rect(), g);
}

// ---- TamuComingSoonSheet ----------------------------------------------------------------------------------

namespace {
class LogoCircle : public QWidget {
public:
    explicit LogoCircle(QWidget *parent) : QWidget(parent) { setFixedSize(100, 100); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c(AppColors::deepNavy), 3));
        p.setBrush(Qt::white);
        // The 3 px pen on a box inset by 1.5 fills the 100 px widget to its edge without being cut
        // off.
        p.drawEllipse(QRectF(1.5, 1.5, 97, 97));
        drawLogo(p, QRectF(8, 8, 84, 84));
    }
};
} // namespace

TamuComingSoonSheet::TamuComingSoonSheet(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("tamuSheet"));
    // Leaves the area outside the rounded corners see-through; paintEvent supplies the sheet's
    // background.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(24, 12, 24, 32);
    col->setSpacing(14);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    col->addWidget(new LogoCircle(this), 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("Xin chào! Mình là Tamu 👋"), this);
    title->setObjectName(QStringLiteral("tamuTitle"));
    title->setFont(outfit(22, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color:%1;").arg(AppColors::css(AppColors::deepNavy)));
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    auto *text = new QLabel(
        QStringLiteral("Mình là trợ lý AI thông minh của Velico. Đang được xây dựng và sẽ sớm ra mắt!"), this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(outfit(15, QFont::Normal));
    col->addWidget(text);
    auto *pill = new QLabel(QStringLiteral("🚧 Đang xây dựng — Sắp ra mắt!"), this);
    pill->setObjectName(QStringLiteral("tamuPill"));
    pill->setStyleSheet(QStringLiteral("background:%1;color:white;border-radius:16px;padding:8px 16px;"
                                       "font-weight:600;")
                            .arg(AppColors::css(AppColors::warmOrange)));
    col->addWidget(pill, 0, Qt::AlignHCenter);
}

void TamuComingSoonSheet::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c(AppColors::cream));
    // The rectangle reaches 28 below the widget, as far as the corner radius, so the lower corners
    // fall outside and the sheet is rounded at the top alone. At a height of 300 the shape is 328
    // high and its lower curves start at 300.
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 28), 28, 28);
}

} // namespace app

#include "moc_ShellNavigation.cpp"
