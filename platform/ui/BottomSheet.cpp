#include "platform/ui/BottomSheet.h"

#include "platform/ui/ModalLayer.h"
#include "platform/ui/Motion.h"

#include <QDebug>
#include <QFrame>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace platform::ui {

namespace {

class SheetLayer : public ModalLayer {
public:
    SheetLayer(QFrame *panel, QScrollArea *scroll, QWidget *content, SheetOptions options)
        : ModalLayer(panel, options.scrim), m_scroll(scroll), m_content(content), m_options(options),
          m_factor(options.heightFactor) {
        setObjectName(QStringLiteral("bottomSheetLayer"));
        content->installEventFilter(this);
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
        if (watched == m_content && event->type() == QEvent::LayoutRequest) relayout();
        return ModalLayer::eventFilter(watched, event);
    }

private:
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
