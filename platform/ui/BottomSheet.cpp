#include "platform/ui/BottomSheet.h"

#include "platform/ui/ModalLayer.h"
#include "platform/ui/Motion.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace platform::ui {

namespace {

const char *const kClosesSheet = "closesSheet";

constexpr int kStrip = 48;      // the least backdrop above a sheet that a finger taps without touching the sheet
constexpr int kClose = 40;      // the close control's press area, a finger wide
constexpr int kCloseInset = 8;  // between it and the panel's right edge (or its scroll bar)
constexpr int kMostShift = 24;  // how far further in it may stand to keep clear of what the header holds

// The sheet's close control: a ✕ in a light disc, its press area a finger wide.
class CloseControl : public QAbstractButton {
public:
    explicit CloseControl(QWidget *parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("sheetClose"));
        setFixedSize(kClose, kClose);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Đóng"));
        setAccessibleName(QStringLiteral("Đóng"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        p.setPen(QPen(QColor(0, 0, 0, 28), 1));
        p.setBrush(isDown() ? QColor(0xE4, 0xDC, 0xD0) : QColor(0xF4, 0xF0, 0xEA));
        p.drawEllipse(c, 15.5, 15.5);
        QPen cross(QColor(0x4A, 0x40, 0x36), 2.2);
        cross.setCapStyle(Qt::RoundCap);
        p.setPen(cross);
        const qreal a = 5.5;
        p.drawLine(c + QPointF(-a, -a), c + QPointF(a, a));
        p.drawLine(c + QPointF(-a, a), c + QPointF(a, -a));
    }
};

// What `w` shows that a control lying over it would hide, in its own coordinates (empty: nothing, a bare box).
QRect drawnPart(const QWidget *w) {
    if (auto *label = qobject_cast<const QLabel *>(w)) {
        if (!label->pixmap().isNull() || label->movie()) return label->rect();
        if (label->text().trimmed().isEmpty()) return {};
        const int m = label->margin();
        int flags = int(label->alignment());
        if (label->wordWrap()) flags |= Qt::TextWordWrap;
        return label->fontMetrics().boundingRect(label->contentsRect().adjusted(m, m, -m, -m), flags, label->text()) &
               label->rect();
    }
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
        qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
        qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QAbstractSlider *>(w) ||
        qobject_cast<const QTabBar *>(w))
        return qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QTextEdit *>(w) &&
                       !qobject_cast<const QPlainTextEdit *>(w)
                   ? QRect() // a list: what it holds is looked at one by one
                   : w->rect();
    // A widget of its own making with nothing inside (an icon, a ring, painted text): all of it.
    const QMetaObject *meta = w->metaObject();
    const bool bare = meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject;
    if (!bare && w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty()) return w->rect();
    return {};
}

class SheetLayer : public ModalLayer {
public:
    SheetLayer(QFrame *panel, QScrollArea *scroll, QWidget *content, SheetOptions options)
        : ModalLayer(panel, options.scrim), m_scroll(scroll), m_content(content), m_options(options),
          m_factor(options.heightFactor) {
        setObjectName(QStringLiteral("bottomSheetLayer"));
        content->installEventFilter(this);
        // A sheet that may be dismissed and leaves no backdrop to tap shows a way out.
        if (options.dismissible) {
            m_close = new CloseControl(this);
            m_close->hide();
            connect(m_close, &QAbstractButton::clicked, this, [this] {
                if (auto *nav = Navigator::of(this)) nav->dismissByBarrier(this);
            });
            connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { placeClose(); });
        }
    }

    // The panel rises by a share of its own height, placed again at every step: content that arrives while it
    // rises (a list read meanwhile) is placed where it ends.
    void animateIn() override {
        m_rise = 0;
        ModalLayer::animateIn();
        anim::tween(this, 0.0, 1.0, 250, QEasingCurve::OutCubic, [this](qreal rise) {
            m_rise = rise;
            relayout();
        });
    }

    QAbstractAnimation *animateOut() override {
        // From where the panel is now (a drag may have moved it).
        const int shown = qMax(1, panel()->height());
        const int below = panel()->y() - restingGeometry(rect()).y();
        m_rise = qBound(0.0, 1.0 - double(below) / shown, 1.0);
        m_drag = 0;
        auto *group = new QParallelAnimationGroup(this);
        auto *move = new QVariantAnimation(group);
        move->setStartValue(m_rise);
        move->setEndValue(0.0);
        move->setDuration(Motion::duration(200));
        move->setEasingCurve(QEasingCurve::InCubic);
        QObject::connect(move, &QVariantAnimation::valueChanged, this, [this](const QVariant &rise) {
            m_rise = rise.toReal();
            relayout();
        });
        auto *fade = new QPropertyAnimation(this, "scrimOpacity", group);
        fade->setStartValue(scrimOpacity());
        fade->setEndValue(0.0);
        fade->setDuration(Motion::duration(200));
        group->addAnimation(move);
        group->addAnimation(fade);
        group->start(QAbstractAnimation::DeleteWhenStopped);
        return group;
    }

protected:
    QRect panelGeometry(const QRect &area) const override {
        QRect r = restingGeometry(area);
        // Content that fits shows no scroll bar: once shown (the content laid out narrower for a moment), a scroll
        // bar would keep itself beside content that then needs the room it takes.
        const QMargins m = panel()->contentsMargins();
        const int innerWidth = r.width() - m.left() - m.right();
        const int need = m_content->hasHeightForWidth() ? m_content->heightForWidth(innerWidth)
                                                        : qMax(m_content->minimumSizeHint().height(), m_content->minimumHeight());
        const bool fits = need <= r.height() - m.top() - m.bottom();
        const Qt::ScrollBarPolicy policy = fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
        if (m_scroll->verticalScrollBarPolicy() != policy) m_scroll->setVerticalScrollBarPolicy(policy);
        r.translate(0, m_drag + int((1.0 - m_rise) * r.height()));
        return r;
    }

    // Where the panel rests: its width and height, at the bottom.
    QRect restingGeometry(const QRect &area) const {
        const int width = m_options.maxWidth > 0 ? qMin(m_options.maxWidth, area.width()) : area.width();
        int height;
        // The most the panel takes by itself (a check of what scrolls in it reads it): a sheet of a fixed share (or
        // one the user resizes) that share, else as tall as its content up to its limit.
        const int most = m_factor > 0 ? int(area.height() * qMin(1.0, m_factor))
                                      : (m_options.scrollControlled ? area.height() : area.height() * 9 / 16);
        panel()->setProperty("mostHeight", most);
        if (m_factor > 0) {
            height = int(area.height() * qMin(1.0, m_factor));
        } else {
            const int maxHeight = m_options.scrollControlled ? area.height() : area.height() * 9 / 16;
            const int inner = m_content->hasHeightForWidth() ? m_content->heightForWidth(width)
                                                             : m_content->sizeHint().height();
            const QMargins m = panel()->contentsMargins();
            height = qMin(maxHeight, inner + m.top() + m.bottom());
        }
        // Less backdrop above it than a finger takes: its close control shows, in its header's corner, or (where the
        // header holds something there) in a strip of backdrop kept above it.
        m_reachesTop = m_close && area.height() - height < kStrip && !hasOwnClose();
        if (m_reachesTop && m_keepStrip) {
            height = qMin(height, area.height() - kStrip);
            panel()->setProperty("mostHeight", qMin(most, area.height() - kStrip));
        }
        const int x = area.x() + (area.width() - width) / 2;
        return QRect(x, area.bottom() + 1 - height, width, height);
    }

    bool resizable() const { return m_options.maxHeightFactor > m_options.minHeightFactor && m_options.minHeightFactor > 0; }

    bool panelPressed(QPoint at) override {
        if (!m_options.enableDrag && !resizable()) return false;
        m_pressY = at.y();
        m_pressFactor = m_factor;
        m_drag = 0;
        return true;
    }
    void panelDragged(QPoint at) override {
        const int moved = at.y() - m_pressY;  // down is positive
        if (resizable() && height() > 0) {
            const double wanted = m_pressFactor - double(moved) / height();
            m_factor = qBound(m_options.minHeightFactor, wanted, m_options.maxHeightFactor);
            m_drag = m_options.enableDrag ? qMax(0, int((m_options.minHeightFactor - wanted) * height())) : 0;
        } else {
            m_drag = qMax(0, moved);
        }
        relayout();
    }
    void panelReleased(QPoint) override {
        const bool far = m_drag > panel()->height() / 3;
        m_drag = 0;
        // Dragging away follows the same guard as going back.
        auto *nav = Navigator::of(this);
        if (far && nav && nav->isCurrent(this) && nav->closeIfAllowed(this)) return;
        relayout();
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_content && event->type() == QEvent::LayoutRequest) {
            relayout();
            checkCornerSoon();
        }
        // The close control goes with the panel (it rises, is dragged, grows).
        if (watched == panel() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            placeClose();
            if (event->type() == QEvent::Resize) checkCornerSoon();
        }
        return ModalLayer::eventFilter(watched, event);
    }

private:
    // A control of the content closes the sheet already (its own ✕, "Huỷ").
    bool hasOwnClose() const {
        for (const QWidget *w : m_content->findChildren<QWidget *>())
            if (w->property(kClosesSheet).toBool() && w->isVisibleTo(m_content)) return true;
        return false;
    }

    // The close control at the panel's top right corner (beside its scroll bar), or in the strip above it.
    void placeClose() {
        if (!m_close) return;
        if (!m_reachesTop) {
            m_close->hide();
            return;
        }
        const QRect p = panel()->geometry();
        const QWidget *viewport = m_scroll->viewport();
        const int right = p.x() + viewport->mapTo(panel(), QPoint(viewport->width(), 0)).x() - kCloseInset;
        const int top = m_keepStrip ? p.y() - kStrip + (kStrip - kClose) / 2 : p.y();
        m_close->move(right - kClose - (m_keepStrip ? 0 : m_shift), top);
        m_close->show();
        m_close->raise();
        checkCornerSoon();
    }

    void checkCornerSoon() {
        if (!m_close || m_keepStrip || m_checkPending) return;
        m_checkPending = true;
        QTimer::singleShot(0, this, [this] {
            m_checkPending = false;
            checkCorner();
        });
    }

    // Its place in the header's corner: the one nearest the right edge where it lies over no text or control (the
    // content as it stands unscrolled), a little way in at most (clear of a list's scroll bar). Where there is none,
    // the sheet keeps a strip of backdrop above it for the control instead; once, so nothing moves to and fro.
    void checkCorner() {
        if (!m_close || m_keepStrip || !m_close->isVisible() || !m_content->isVisible()) return;
        const QPoint origin = m_scroll->viewport()->mapTo(panel(), QPoint(0, 0));
        QList<QRect> taken;
        for (const QWidget *w : m_content->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(m_content)) continue;
            QRect shown = drawnPart(w);
            const QWidget *child = w;
            // Mapped to the content, cut by what holds it (a list shows only its part).
            for (const QWidget *a = w->parentWidget(); !shown.isEmpty() && a; child = a, a = a->parentWidget()) {
                shown.translate(child->pos());
                if (a == m_content) break;
                shown &= a->rect();
            }
            if (!shown.isEmpty()) taken << shown.translated(origin);
        }
        const QRect at = m_close->geometry().translated(-panel()->pos());
        QRect box = at.translated(m_shift, 0); // at the right edge
        const auto free = [&taken](const QRect &r) {
            for (const QRect &t : taken)
                if (t.intersects(r)) return false;
            return true;
        };
        int shift = 0;
        while (!free(box) && shift < kMostShift) {
            box.translate(-2, 0);
            shift += 2;
        }
        if (free(box)) {
            if (shift != m_shift) {
                m_shift = shift;
                placeClose();
            }
            return;
        }
        m_keepStrip = true;
        m_shift = 0;
        relayout();
        placeClose();
    }

    CloseControl *m_close = nullptr;
    mutable bool m_reachesTop = false; // less than a strip of backdrop is left above the panel
    bool m_keepStrip = false;          // its header has no room for the close control
    int m_shift = 0;                   // how far left of the right edge it stands in the header
    bool m_checkPending = false;
    QScrollArea *m_scroll;
    QWidget *m_content;
    SheetOptions m_options;
    double m_factor = 0;       // the share of the height the panel takes now
    double m_rise = 1;         // how far it has risen, as a share of its height (0 below the bottom, 1 resting)
    double m_pressFactor = 0;
    int m_pressY = 0;
    int m_drag = 0;
};

} // namespace

QCoro::Task<std::any> showBottomSheet(QWidget *context, QWidget *content, SheetOptions options) {
    Navigator *nav = Navigator::rootOf(context);
    if (!nav) {
        qWarning().noquote() << "[Navigator] không tìm thấy navigator cho bottom sheet";
        delete content;
        return [](std::any v) -> QCoro::Task<std::any> { co_return v; }(std::any());
    }
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("bottomSheetPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    const QString bg = options.transparentBackground ? QStringLiteral("transparent") : options.background.name(QColor::HexArgb);
    panel->setStyleSheet(QStringLiteral("#bottomSheetPanel { background: %1; border-top-left-radius: %2px; "
                                        "border-top-right-radius: %2px; }")
                             .arg(bg)
                             .arg(options.transparentBackground ? 0 : options.topRadius));
    auto *scroll = new QScrollArea(panel);
    scroll->setObjectName(QStringLiteral("bottomSheetScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("#bottomSheetScroll, #bottomSheetScroll > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    auto *layer = new SheetLayer(panel, scroll, content, options);
    RouteOptions route;
    route.opaque = false;
    route.barrierDismissible = options.dismissible;
    route.backDismissible = options.backDismissible.value_or(options.dismissible);
    return nav->pushRoute(layer, RouteSettings{}, route);
}

bool closeSheet(const QWidget *widget, std::any result) {
    Navigator *nav = Navigator::of(widget);
    return nav && nav->closeRoute(widget, std::move(result));
}

void setClosesSheet(QWidget *control) {
    if (control) control->setProperty(kClosesSheet, true);
}

QWidget *makeDragHandle(QWidget *parent) {
    auto *holder = new QWidget(parent);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 10, 0, 6);
    auto *bar = new QFrame(holder);
    bar->setObjectName(QStringLiteral("sheetDragHandle"));
    bar->setFixedSize(40, 4);
    bar->setStyleSheet(QStringLiteral("#sheetDragHandle { background: #D0C8BC; border-radius: 2px; }"));
    layout->addWidget(bar, 0, Qt::AlignHCenter);
    return holder;
}

} // namespace platform::ui
