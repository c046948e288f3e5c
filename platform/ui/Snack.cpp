#include "platform/ui/Snack.h"

#include "platform/ui/AnchoredFrame.h"
#include "platform/ui/ModalLayer.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Palette.h"
#include "platform/ui/WrittenText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QResizeEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QHash>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace platform::ui {

namespace {

const char *kSnackName = "velicoSnack";

// The navigator of the window's pages (the outermost one), where sheets and dialogs open.
Navigator *rootNavigator(QWidget *window) {
    for (Navigator *nav : window->findChildren<Navigator *>())
        if (Navigator::rootOf(nav) == nav) return nav;
    return nullptr;
}

// The sheet or dialog on top of the window's pages, if one is open.
ModalLayer *topLayer(QWidget *window) {
    Navigator *nav = rootNavigator(window);
    return nav ? qobject_cast<ModalLayer *>(nav->currentRoute()) : nullptr;
}

// The page on top of the window's navigator, when no sheet or dialog is open over it.
QWidget *topPage(QWidget *window) {
    Navigator *nav = rootNavigator(window);
    QWidget *route = nav ? nav->currentRoute() : nullptr;
    return route && !qobject_cast<ModalLayer *>(route) ? route : nullptr;
}

// `w` lies in a list's content below `top` (it scrolls away: a message may cover it for a moment).
bool scrolls(const QWidget *w, const QWidget *top) {
    for (const QWidget *a = w->parentWidget(); a && a != top; a = a->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(a->parentWidget()); area && area->viewport() == a)
            return true;
    return false;
}

// What a person may touch next in `panel`, where it shows (in the coordinates of `window`). `fixedOnly`: only
// what stays in place (a page's floating button, its action row, a bar), not what its lists scroll by. `texts`:
// its texts too (a sheet's total, its lines).
QList<QRect> controlsOn(QWidget *panel, QWidget *window, bool fixedOnly = false, bool texts = false) {
    QList<QRect> out;
    for (QWidget *w : panel->findChildren<QWidget *>()) {
        const auto *label = qobject_cast<QLabel *>(w);
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
                             qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
                             qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
                             (texts && label && !label->text().trimmed().isEmpty());
        if (!control || !w->isVisible() || (fixedOnly && scrolls(w, panel))) continue;
        const QRect shown = w->visibleRegion().boundingRect();
        if (!shown.isEmpty()) out << QRect(w->mapTo(window, shown.topLeft()), shown.size());
    }
    return out;
}

// `area` moved up, step by step, until it covers none of `controls` (the lowest such place); at the top of the
// window when there is none.
QRect clearOf(QRect area, const QList<QRect> &controls, int gap) {
    while (area.top() >= gap) {
        int top = std::numeric_limits<int>::max();
        for (const QRect &c : controls)
            if (c.intersects(area)) top = std::min(top, c.top());
        if (top == std::numeric_limits<int>::max()) return area;
        area.moveBottom(top - gap);
    }
    area.moveTop(gap);
    return area;
}

// A window of its own: over every managed window (modal dialogs included), never focused, no frame.
Qt::WindowFlags flagsFor(const SnackOptions &options) {
    if (!options.ownWindow) return {};
    return Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
}

// A list of the page at its end stays at its end while notices take room from the page: its last row (the last card's
// action) scrolls up clear of the room instead of going under it. A list scrolled elsewhere keeps its place.
class EndKeeper : public QObject {
public:
    static void keep(QAbstractScrollArea *area, QObject *life) {
        // (no meta-object of its own: found by name)
        if (!area->findChild<QObject *>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly))
            new EndKeeper(area, life);
    }

private:
    EndKeeper(QAbstractScrollArea *area, QObject *life)
        : QObject(area), m_area(area), m_lastMax(area->verticalScrollBar()->maximum()),
          m_lastView(area->viewport()->height()) {
        setObjectName(QString::fromLatin1(kName));
        QScrollBar *bar = area->verticalScrollBar();
        connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
            // Only the view's own shrinking moves it: rows that came while it shows leave it where it is.
            const int view = m_area->viewport()->height();
            if (view < m_lastView && bar->value() >= m_lastMax && max > m_lastMax) bar->setValue(max);
            m_lastMax = max;
            m_lastView = view;
        });
        connect(life, &QObject::destroyed, this, &QObject::deleteLater);
    }
    static constexpr const char *kName = "snackEndKeeper";
    QAbstractScrollArea *m_area;
    int m_lastMax;
    int m_lastView;
};

// The room notices take from the bottom of a page: one per page, holding the page's own margins from before the first
// notice took room and the room each notice asks for. The page's bottom margin is its own plus the most any notice
// asks for (rooms never add up); once the last one lets go, the page has its own margins again and the room goes.
// Changing the margins sends the page a resize at once, on which notices place themselves again and may ask anew:
// such a request inside an update is taken into the same update.
class PageRoom : public QObject {
public:
    static PageRoom *of(QWidget *page) {
        QObject *r =
            page ? page->findChild<QObject *>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly) : nullptr;
        return dynamic_cast<PageRoom *>(r);
    }
    static void ask(QWidget *page, const void *notice, int room) {
        PageRoom *r = of(page);
        if (!r) r = new PageRoom(page);
        if (r->m_rooms.value(notice, -1) == room) return;
        r->m_rooms.insert(notice, room);
        r->update();
    }
    static void release(QWidget *page, const void *notice) {
        PageRoom *r = of(page);
        if (r && r->m_rooms.remove(notice)) r->update();
    }

private:
    explicit PageRoom(QWidget *page) : QObject(page), m_page(page), m_own(page->contentsMargins()) {
        setObjectName(QString::fromLatin1(kName));
        for (QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>())
            if (area->isVisible()) EndKeeper::keep(area, this);
    }

    void update() {
        if (m_updating) {
            m_again = true;
            return;
        }
        m_updating = true;
        // A notice asks again at each resize; the most any asks for settles in a few rounds.
        for (int round = 0; round < 8; ++round) {
            m_again = false;
            int most = 0;
            for (const int room : std::as_const(m_rooms)) most = std::max(most, room);
            const QMargins wanted(m_own.left(), m_own.top(), m_own.right(), m_own.bottom() + most);
            if (m_page->contentsMargins() != wanted) m_page->setContentsMargins(wanted);
            if (!m_again) break;
        }
        m_updating = false;
        if (m_rooms.isEmpty()) delete this;
    }

    static constexpr const char *kName = "snackPageRoom";
    QWidget *m_page; // the parent
    const QMargins m_own;
    QHash<const void *, int> m_rooms;
    bool m_updating = false;
    bool m_again = false;
};

class SnackWidget;
SnackWidget *findSnack(QWidget *context, bool ownWindow);

class SnackWidget : public AnchoredFrame {
public:
    SnackWidget(QWidget *window, const QString &text, const SnackOptions &options)
        : AnchoredFrame(window, flagsFor(options)) {
        setObjectName(QString::fromLatin1(kSnackName));
        setAttribute(Qt::WA_StyledBackground);
        m_bottomMargin = options.bottomMargin;
        m_makeRoom = options.makeRoom && !isWindow();
        const QColor bg = options.background.value_or(Snack::colorFor(options.kind));
        // A window's shape (resizeEvent) cuts its rounded corners: no compositor is needed, as a translucent
        // window would need.
        if (isWindow()) setAttribute(Qt::WA_ShowWithoutActivating);
        setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 8px; }")
                          .arg(QString::fromLatin1(kSnackName), bg.name(QColor::HexArgb)));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, options.actionLabel.isEmpty() ? 16 : 8, 12);
        row->setSpacing(10);
        if (options.leading) {
            if (QWidget *leading = options.leading(this)) row->addWidget(leading, 0, Qt::AlignVCenter);
        } else if (!options.icon.isNull()) {
            auto *icon = new QLabel(this);
            icon->setPixmap(options.icon.pixmap(20, 20));
            row->addWidget(icon, 0, Qt::AlignVCenter);
        }
        m_text = new QLabel(text, this);
        m_text->setObjectName(QStringLiteral("snackText"));
        m_text->setWordWrap(true);
        QString style = QStringLiteral("color: white;");
        if (options.bold) style += QStringLiteral(" font-weight: 700;");
        if (options.pointSize > 0) style += QStringLiteral(" font-size: %1pt;").arg(options.pointSize);
        m_text->setStyleSheet(style);
        row->addWidget(m_text, 1);
        if (!options.actionLabel.isEmpty()) {
            auto *action = platform::ui::writtenButton(options.actionLabel, this);
            action->setObjectName(QStringLiteral("snackAction"));
            action->setCursor(Qt::PointingHandCursor);
            action->setStyleSheet(QStringLiteral("QPushButton { color: #FFD54F; background: transparent; border: none;"
                                                 " font-weight: 700; padding: 6px 10px; }"));
            auto onAction = options.onAction;
            connect(action, &QPushButton::clicked, this, [this, onAction]() {
                if (onAction) onAction();
                dismiss();
            });
            row->addWidget(action, 0, Qt::AlignVCenter);
        }
        m_scope = options.scope;
        if (!m_scope.isEmpty()) scoped().append(this);
        // Over a sheet or a dialog the message keeps clear of its buttons and fields: it follows the routes and the
        // panel on top of them (which rises, grows and goes).
        if (Navigator *nav = rootNavigator(window)) connect(nav, &Navigator::routesChanged, this, [this] { follow(); });
        follow();
        fade(0.0, 1.0, QEasingCurve::OutCubic);
        // A window of its own shows only over a window on view.
        if (!isWindow() || (window->isVisible() && !window->isMinimized())) show();
        raise();
        QTimer::singleShot(qMax(0, options.durationMs), this, [this]() { dismiss(); });
    }

    QString text() const { return m_text->text(); }
    const QString &scope() const { return m_scope; }

    // The messages shown with a scope (gone ones drop out).
    static QList<QPointer<SnackWidget>> &scoped() {
        static QList<QPointer<SnackWidget>> list;
        list.removeAll(nullptr);
        return list;
    }

    ~SnackWidget() override {
        if (m_followsInside) qApp->removeEventFilter(this);
        m_leaving = m_replaced = true;
        giveRoomBack();
    }

    // Fades out, then goes away; it no longer counts as the message on show.
    void dismiss() {
        if (m_leaving) return;
        m_leaving = true;
        if (m_followsInside) qApp->removeEventFilter(this);
        m_followsInside = false;
        giveRoomBack();
        setObjectName(QString());
        placeOwnWindow();
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QAbstractAnimation *out = fade(isWindow() ? windowOpacity() : anim::opacity(this), 0.0, QEasingCurve::InCubic);
        connect(out, &QAbstractAnimation::finished, this, &QObject::deleteLater);
    }

    // Replaced by the next message: gone at once; it places itself no more. It keeps its room until the next one has
    // taken its own (giveRoomBack), so a page is not laid out without a notice's room in between.
    void replace() {
        m_leaving = m_replaced = true;
        setObjectName(QString());
        hide();
        deleteLater();
    }

    // The room it took from the page, given back.
    void giveRoomBack() {
        QWidget *page = m_roomPage;
        m_roomPage = nullptr;
        PageRoom::release(page, this);
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        AnchoredFrame::resizeEvent(event);
        if (!isWindow()) return;
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 8, 8);
        setMask(QRegion(card.toFillPolygon().toPolygon()));
    }

    void place() override {
        if (m_replaced) return;
        QWidget *window = parentWidget();
        const int width = qMin(window->width() - 32, 720);
        const int height = heightAt(width);
        QRect area((window->width() - width) / 2, window->height() - m_bottomMargin - height, width, height);
        QList<QRect> clear;
        if (ModalLayer *layer = topLayer(window); layer && layer->panel() && layer->isVisible()) {
            giveRoomBack();
            clear = controlsOn(layer->panel(), window, false, true);
        } else if (QWidget *page = topPage(window); page && m_makeRoom && !m_leaving) {
            takeRoom(page, area);
        } else if (page) {
            clear = controlsOn(page, window, true);
        }
        // A message in a window of its own stands above the window's own message, which it would hide.
        if (isWindow())
            if (SnackWidget *inside = findSnack(window, false)) clear << inside->geometry();
        placeAt(clearOf(area, clear, kControlGap));
        if (!isWindow()) placeOwnWindow();
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        const QEvent::Type type = event->type();
        if (watched == m_panel &&
            (type == QEvent::Move || type == QEvent::Resize || type == QEvent::LayoutRequest || type == QEvent::Show))
            place();
        // A part of the panel shown, hidden, moved or resized inside it (a sheet's actions shown again once its
        // lines are read): placed again once the panel has settled.
        else if ((type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize) &&
                 watched->isWidgetType() && m_panel && m_panel->isAncestorOf(static_cast<QWidget *>(watched)))
            placeSoon();
        return AnchoredFrame::eventFilter(watched, event);
    }

private:
    // The window's message in a window of its own, placed again for this one (come, moved or leaving).
    void placeOwnWindow() {
        if (isWindow()) return;
        if (SnackWidget *own = findSnack(parentWidget(), true)) own->place();
    }

    // 150 ms of opacity: the window's own for a window (an effect does not reach a window's edges).
    QAbstractAnimation *fade(qreal from, qreal to, const QEasingCurve &curve) {
        if (!isWindow()) return anim::fade(this, from, to, 150, curve);
        return anim::tween(this, from, to, 150, curve, [this](qreal level) { setWindowOpacity(level); });
    }

    // Watches the panel of the sheet or dialog on top, or else the page on top, and places the message again. Over
    // a sheet or dialog it also follows the parts inside the panel (the application's events, while it shows).
    void follow() {
        QWidget *window = parentWidget();
        ModalLayer *layer = topLayer(window);
        QWidget *panel = layer ? layer->panel() : topPage(window);
        if (panel != m_panel) {
            if (m_panel) m_panel->removeEventFilter(this);
            m_panel = panel;
            if (m_panel) m_panel->installEventFilter(this);
        }
        const bool inside = layer && m_panel && !m_leaving;
        if (inside != m_followsInside) {
            m_followsInside = inside;
            if (inside)
                qApp->installEventFilter(this);
            else
                qApp->removeEventFilter(this);
        }
        place();
    }

    void placeSoon() {
        if (m_placePending) return;
        m_placePending = true;
        QTimer::singleShot(0, this, [this] {
            m_placePending = false;
            if (!m_leaving) place();
        });
    }

    // The page's bottom, from the message's top down, is the message's: the page lays itself out above it. The
    // page's own margins come back when the message goes (or another page comes on top).
    void takeRoom(QWidget *page, const QRect &area) {
        if (page != m_roomPage) giveRoomBack();
        m_roomPage = page;
        const int pageBottom = page->mapTo(parentWidget(), QPoint(0, page->height())).y();
        PageRoom::ask(page, this, qMax(0, pageBottom - area.top() + kControlGap));
    }

    static constexpr int kControlGap = 8;
    bool m_makeRoom = false;
    bool m_followsInside = false;
    bool m_placePending = false;
    QPointer<QWidget> m_roomPage;
    QLabel *m_text;
    QString m_scope;
    int m_bottomMargin = 16;
    bool m_leaving = false;
    bool m_replaced = false;
    QPointer<QWidget> m_panel;
};

// The message on show in the window of `context`, inside it or in a window of its own.
SnackWidget *findSnack(QWidget *context, bool ownWindow) {
    if (!context) return nullptr;
    QWidget *window = context->window();
    for (QObject *child : window->children()) {
        if (child->objectName() == QLatin1String(kSnackName))
            if (auto *s = dynamic_cast<SnackWidget *>(child); s && s->isWindow() == ownWindow) return s;
    }
    return nullptr;
}

SnackWidget *findSnack(QWidget *context) {
    SnackWidget *own = findSnack(context, true);
    return own ? own : findSnack(context, false);
}

} // namespace

QColor Snack::colorFor(SnackKind kind) {
    switch (kind) {
    case SnackKind::Error:
        return palette::red();
    case SnackKind::Success:
        return palette::green();
    case SnackKind::Neutral:
        break;
    }
    return palette::navy();
}

QWidget *Snack::show(QWidget *context, const QString &text, SnackOptions options) {
    if (!context) return nullptr;
    // One at a time: the one on show (of its kind) leaves at once.
    SnackWidget *old = findSnack(context, options.ownWindow);
    if (old) old->replace();
    auto *snack = new SnackWidget(context->window(), text, options);
    if (old) old->giveRoomBack();
    return snack;
}

QWidget *Snack::error(QWidget *context, const QString &text, int durationMs) {
    return show(context, text, SnackOptions{.kind = SnackKind::Error, .durationMs = durationMs});
}

QWidget *Snack::success(QWidget *context, const QString &text, int durationMs) {
    return show(context, text, SnackOptions{.kind = SnackKind::Success, .durationMs = durationMs});
}

QWidget *Snack::info(QWidget *context, const QString &text, int durationMs) {
    return show(context, text, SnackOptions{.kind = SnackKind::Neutral, .durationMs = durationMs});
}

void Snack::hide(QWidget *context) {
    for (bool ownWindow : {true, false})
        if (SnackWidget *s = findSnack(context, ownWindow)) s->dismiss();
}

void Snack::dismissScope(const QString &scope) {
    if (scope.isEmpty()) return;
    for (const QPointer<SnackWidget> &s : SnackWidget::scoped())
        if (s && s->scope() == scope) s->dismiss();
}

QWidget *Snack::current(QWidget *context) { return findSnack(context); }

QString Snack::currentText(QWidget *context) {
    SnackWidget *s = findSnack(context);
    return s ? s->text() : QString();
}

QStringList Snack::currentTexts(QWidget *context) {
    QStringList texts;
    for (bool ownWindow : {true, false})
        if (SnackWidget *s = findSnack(context, ownWindow)) texts << s->text();
    return texts;
}

} // namespace platform::ui
