#include "shared/widgets/PressGuard.h"

#include "platform/ui/ModalLayer.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/PressKind.h"
#include "platform/ui/Tap.h"
#include "platform/ui/UnderWay.h"
#include "shared/widgets/ScrollAnchor.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineF>
#include <QHash>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QStyleHints>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>
#include <cmath>

namespace app {

namespace {

// One widget of a picture.
struct Node {
    QPointer<QWidget> widget;
    // Inside a keyed row (the row included): the row's key path and, below the row, the widget's kind, label and
    // place among its likes in the row. A list that builds its rows anew keeps these.
    QString stable;
    QRect global;
    QString label;           // a control's text
    QPointer<QWidget> shown; // a navigator's top route, a stack's current page
    QList<int> children;     // shown ones, bottom first (as they stack)
    bool control = false;
    bool enabled = true;
    bool keyed = false;       // a keyed row
    bool inRow = false;       // below a keyed row
    bool transparent = false; // presses go through it
};

// The widgets on screen at one moment: everywhere (a press), or under one list about to be redrawn.
struct Picture {
    qint64 at = 0;
    bool everywhere = false;
    // Taken at a press that acted (not held): where it landed, the control it met there (-1: none) and the part of
    // that control it met (a tab of a tab bar).
    bool acted = false;
    QPoint press;
    int control = -1;
    int part = -1;
    QPointer<QWidget> scope;
    QList<Node> nodes;
    QList<int> roots; // windows, the one a press meets first first (or the scope)
    QHash<const QWidget *, int> byWidget;
    QHash<QString, int> byStable;
};

constexpr qsizetype kMostPictures = 48;
// A finger's width: a press this near to a small control (or, a double tap's second press, to the counting control
// the first one hit) is meant for it, and so is a second press this near to where a control the first one removed
// was.
constexpr int kFinger = 16;
// A control narrower and lower than this is small (an icon button lower or narrower): it takes presses a finger's
// width around its drawn shape.
constexpr int kSmall = 48;
const QChar kSeparator(0x1F);

QList<Picture> &pictures() {
    static QList<Picture> list; // oldest first
    return list;
}

std::function<qint64()> &clock() {
    static std::function<qint64()> c;
    return c;
}

bool &activeOnSteadyClock() {
    static bool active = true;
    return active;
}

bool watching() { return clock() || activeOnSteadyClock(); }

PressGuard *&guard() {
    static PressGuard *g = nullptr;
    return g;
}

int interval() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

bool isControl(const QWidget *w) {
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTabBar *>(w) || platform::ui::Tap::of(w);
}

// A text field keeps its own double click (a word is selected).
bool isTextField(const QWidget *w) {
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w);
}

// The part of control `w` under `global` that acts on its own (a tab of a tab bar), or -1.
int partAt(const QWidget *w, QPoint global) {
    if (const auto *bar = qobject_cast<const QTabBar *>(w)) return bar->tabAt(bar->mapFromGlobal(global));
    return -1;
}

QString labelOf(const QWidget *w) {
    if (const auto *button = qobject_cast<const QAbstractButton *>(w)) return button->text();
    if (const auto *bar = qobject_cast<const QTabBar *>(w)) {
        QStringList texts;
        for (int i = 0; i < bar->count(); ++i) texts << bar->tabText(i);
        return texts.join(kSeparator);
    }
    return {};
}

QWidget *shownBy(const QWidget *w) {
    if (const auto *nav = qobject_cast<const platform::ui::Navigator *>(w)) return nav->currentRoute();
    if (const auto *stack = qobject_cast<const QStackedWidget *>(w)) return stack->currentWidget();
    return nullptr;
}

QRect globalBox(const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// The keys of the rows holding `w` (itself included), outermost first.
QString rowPathOf(const QWidget *w) {
    QStringList keys;
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (ScrollAnchor::isKeyed(p)) keys.prepend(ScrollAnchor::keyOf(p));
        if (p->isWindow()) break;
    }
    return keys.join(kSeparator);
}

class Taker {
public:
    explicit Taker(Picture &picture) : m_picture(picture) {}

    // Adds `w` and what is shown under it inside `clip` (screen coordinates). `row`: the path of the keyed row it
    // lies in (empty: none).
    int add(const QWidget *w, int parent, const QString &row, const QRect &clip) {
        Node node;
        node.widget = const_cast<QWidget *>(w);
        node.global = globalBox(w);
        node.control = isControl(w);
        node.enabled = w->isEnabled();
        node.label = node.control ? labelOf(w) : QString();
        node.shown = shownBy(w);
        node.transparent = w->testAttribute(Qt::WA_TransparentForMouseEvents);
        QString path = row;
        if (ScrollAnchor::isKeyed(w)) {
            path = row.isEmpty() ? ScrollAnchor::keyOf(w) : row + kSeparator + ScrollAnchor::keyOf(w);
            node.keyed = true;
            node.stable = path;
        } else if (!row.isEmpty()) {
            node.inRow = true;
            const QString like =
                row + kSeparator + QString::fromLatin1(w->metaObject()->className()) + kSeparator + node.label;
            node.stable = like + kSeparator + QString::number(m_likes[like]++);
        }
        const int index = int(m_picture.nodes.size());
        m_picture.nodes.append(node);
        if (parent >= 0) m_picture.nodes[parent].children.append(index);
        if (node.stable.isEmpty())
            m_picture.byWidget.insert(w, index);
        else
            m_picture.byStable.insert(node.stable, index);

        QRect inner = clip & node.global;
        for (QObject *child : w->children()) {
            if (!child->isWidgetType()) continue;
            const auto *c = static_cast<const QWidget *>(child);
            if (c->isWindow() || c->isHidden() || c->property("discarded").toBool()) continue;
            if (!globalBox(c).intersects(inner)) continue;
            add(c, index, path, inner);
        }
        return index;
    }

private:
    Picture &m_picture;
    QHash<QString, int> m_likes;
};

// The shown windows, in the order a press meets them: a popup, a window kept on top, the active window, the others.
QList<QWidget *> windowsInOrder() {
    QList<QWidget *> ordered;
    QList<QWidget *> rest;
    QWidget *popup = QApplication::activePopupWidget();
    QWidget *active = QApplication::activeWindow();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->isMinimized() || w == popup) continue;
        const bool onTop = w->windowType() == Qt::ToolTip || w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        if (onTop)
            ordered.append(w);
        else
            rest.append(w);
    }
    if (active && rest.removeOne(active)) rest.prepend(active);
    if (popup && popup->isVisible()) ordered.prepend(popup);
    return ordered + rest;
}

Picture takeEverywhere(qint64 t) {
    Picture p;
    p.at = t;
    p.everywhere = true;
    Taker taker(p);
    for (QWidget *window : windowsInOrder()) p.roots.append(taker.add(window, -1, QString(), globalBox(window)));
    return p;
}

Picture takeUnder(QWidget *scope, qint64 t) {
    Picture p;
    p.at = t;
    p.scope = scope;
    QRect clip = globalBox(scope);
    if (const QWidget *window = scope->window()) clip &= globalBox(window);
    QString row;
    for (const QWidget *w = scope->parentWidget(); w && row.isEmpty(); w = w->parentWidget()) {
        if (ScrollAnchor::isKeyed(w)) row = rowPathOf(w);
        if (w->isWindow()) break;
    }
    Taker taker(p);
    p.roots.append(taker.add(scope, -1, row, clip));
    return p;
}

// The widgets under `point` in `p`, outermost first: as a press finds them (the topmost child that takes presses,
// then its topmost child there, …).
QList<int> chainAt(const Picture &p, QPoint point) {
    QList<int> chain;
    for (const int root : p.roots) {
        const Node &r = p.nodes[root];
        if (r.transparent || !r.global.contains(point)) continue;
        int at = root;
        chain.append(at);
        for (;;) {
            int next = -1;
            const QList<int> &kids = p.nodes[at].children;
            for (qsizetype i = kids.size() - 1; i >= 0 && next < 0; --i) {
                const Node &c = p.nodes[kids[i]];
                if (!c.transparent && c.global.contains(point)) next = kids[i];
            }
            if (next < 0) break;
            chain.append(next);
            at = next;
        }
        break;
    }
    return chain;
}

// The same widget in `p` as `n` of another picture, or -1.
int find(const Picture &p, const Node &n) {
    if (!n.stable.isEmpty()) return p.byStable.value(n.stable, -1);
    const int i = p.byWidget.value(n.widget.data(), -1);
    return i >= 0 && p.nodes[i].widget == n.widget ? i : -1;
}

qsizetype deepestControl(const Picture &p, const QList<int> &chain) {
    for (qsizetype i = chain.size() - 1; i >= 0; --i)
        if (p.nodes[chain[i]].control) return i;
    return -1;
}

// Whether what lies under `point` now (`now`, a picture of everything) differs from what lay there in `then`.
bool changedSince(const Picture &then, const Picture &now, QPoint point) {
    QList<int> wayNow = chainAt(now, point);
    QList<int> wayThen = chainAt(then, point);
    if (!then.everywhere) {
        // A list's picture speaks only of what lies under the list.
        qsizetype from = -1;
        for (qsizetype i = 0; i < wayNow.size() && from < 0; ++i)
            if (then.scope && now.nodes[wayNow[i]].widget == then.scope) from = i;
        if (from < 0) return false;         // the list is not under the press now: the presses' pictures speak of that
        if (wayThen.isEmpty()) return true; // it lies under the press only now
        wayNow = wayNow.mid(from);
    }
    const qsizetype controlNow = deepestControl(now, wayNow);
    const qsizetype controlThen = deepestControl(then, wayThen);
    if ((controlNow < 0) != (controlThen < 0)) return true; // a control came or went under the press
    if (controlNow >= 0) {
        const Node &a = now.nodes[wayNow[controlNow]];
        const int t = find(then, a);
        if (t < 0 || t != wayThen[controlThen]) return true; // another control lies there now
        const Node &b = then.nodes[t];
        if (a.label != b.label || a.enabled != b.enabled) return true; // it changed
    }
    // The way down to it: every widget on it was shown then, shows the same page and, a row, keeps its place.
    const qsizetype end = controlNow >= 0 ? controlNow : wayNow.size() - 1;
    for (qsizetype i = 0; i <= end; ++i) {
        const Node &a = now.nodes[wayNow[i]];
        if (a.inRow && i != controlNow) continue; // a row's own parts: the row and the control speak for them
        const int t = find(then, a);
        if (t < 0) return true;
        const Node &b = then.nodes[t];
        if (a.keyed && a.global.topLeft() != b.global.topLeft()) return true;
        if (a.shown != b.shown) return true;
    }
    return false;
}

// Whether a press at `point` now meets, within the interval after a press that acted (`then`), what that press left
// for a single action: the very control it pressed, when that control does not count every press (it acts once per
// double click, even when its action has finished), or a place within a finger's width of the control it pressed,
// when that control has gone since.
bool secondPressOn(const Picture &then, const Picture &now, QPoint point) {
    if (!then.acted || then.control < 0) return false;
    const Node &pressed = then.nodes[then.control];
    const int there = find(now, pressed);
    if (there < 0 || !now.nodes[there].widget) // gone (or hidden) since
        return pressed.global.adjusted(-kFinger, -kFinger, kFinger, kFinger).contains(point);
    const QList<int> way = chainAt(now, point);
    const qsizetype control = deepestControl(now, way);
    if (control < 0 || way[control] != there) return false;
    const QWidget *w = now.nodes[there].widget;
    if (platform::ui::counts(w) || isTextField(w)) return false;
    return partAt(w, point) == then.part;
}

// ---- where a press goes: a finger's width around a small control

// Controls that keep every press on them (a field's own buttons, a tab bar's arrows are theirs).
bool keepsItsPresses(const QWidget *w) {
    return isTextField(w) || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QTabBar *>(w);
}

bool pressable(const QWidget *w) { return qobject_cast<const QAbstractButton *>(w) || platform::ui::Tap::of(w); }

bool takesPresses(const QWidget *w) {
    return w->isVisible() && w->isEnabled() && !w->testAttribute(Qt::WA_TransparentForMouseEvents) &&
           !w->property("discarded").toBool();
}

// `w`'s box on the screen, as much of it as its parents show.
QRect shownBox(const QWidget *w) {
    QRect box = globalBox(w);
    for (const QWidget *p = w->parentWidget(); p && !box.isEmpty(); p = p->parentWidget()) {
        box &= globalBox(p);
        if (p->isWindow()) break;
    }
    return box;
}

// From `point` to the nearest point of `box` (0: inside).
double distanceTo(const QRect &box, QPoint point) {
    const int dx = std::max({box.left() - point.x(), 0, point.x() - box.right()});
    const int dy = std::max({box.top() - point.y(), 0, point.y() - box.bottom()});
    return std::hypot(dx, dy);
}

// Where a press at `point` lands in `box`: the point itself, or the nearest one well inside the box (a quarter of its
// smaller side in, clear of a round shape's corners).
QPoint into(const QRect &box, QPoint point) {
    if (box.contains(point)) return point;
    const int in = std::min(box.width(), box.height()) / 4;
    const QRect core = box.adjusted(in, in, -in, -in);
    return {std::clamp(point.x(), core.left(), core.right()), std::clamp(point.y(), core.top(), core.bottom())};
}

bool holds(const QWidget *outer, const QWidget *w) { return outer == w || (outer && outer->isAncestorOf(w)); }

// The widget a press at `global` meets in `window`, the window itself where no child is.
QWidget *widgetAt(QWidget *window, QPoint global) {
    QWidget *w = window->childAt(window->mapFromGlobal(global));
    return w ? w : window;
}

// The deepest control that takes a press at `global` on `w` (none: nullptr); a tap rule that refuses a press there
// (a sheet's scrim, on its panel) is not one.
QWidget *controlOver(QWidget *w, QPoint global) {
    for (; w; w = w->parentWidget()) {
        const platform::ui::Tap *tap = platform::ui::Tap::of(w);
        if (isControl(w) && !(tap && tap->accepts && !tap->accepts(w->mapFromGlobal(global)))) return w;
        if (w->isWindow()) break;
    }
    return nullptr;
}

// A small control: narrower and lower than a finger is wide, or an icon without a text that is lower or narrower
// (a transparent "✕" beside a title: its icon is what shows).
bool isSmall(const QWidget *w) {
    if (!pressable(w) || std::min(w->width(), w->height()) >= kSmall) return false;
    if (std::max(w->width(), w->height()) < kSmall) return true;
    const auto *button = qobject_cast<const QAbstractButton *>(w);
    return button && button->text().isEmpty() && !button->icon().isNull();
}

// The small controls of `root` whose shown box lies within a finger's width of `point`, and that no control keeping
// its presses holds.
void smallNear(QWidget *root, QPoint point, QList<QWidget *> &out) {
    for (QObject *child : root->children()) {
        if (!child->isWidgetType()) continue;
        auto *w = static_cast<QWidget *>(child);
        if (w->isWindow() || !takesPresses(w) || keepsItsPresses(w)) continue;
        if (!globalBox(w).adjusted(-kFinger, -kFinger, kFinger, kFinger).contains(point)) continue;
        if (isSmall(w)) out.append(w);
        smallNear(w, point, out);
    }
}

// Whether a press meant for `w` can reach it where its shown box is nearest to `point` (nothing lies over it there).
bool reachable(QWidget *window, const QWidget *w, QPoint point) {
    const QRect box = shownBox(w);
    return !box.isEmpty() && holds(w, widgetAt(window, into(box, point)));
}

// The small control a press at `point` in `window` is meant for though it missed its drawn shape: the nearest one
// within a finger's width, where the press met no other control (only one the small control lies on, a card, say; a
// sheet's scrim is not one); none when the press met a control itself.
QWidget *smallControlFor(QWidget *window, QPoint point) {
    QWidget *control = controlOver(widgetAt(window, point), point);
    if (control && (isSmall(control) || !pressable(control) || qobject_cast<platform::ui::ModalLayer *>(control)))
        return nullptr;
    QList<QWidget *> near;
    smallNear(window, point, near);
    QWidget *best = nullptr;
    double bestDistance = kFinger + 1;
    for (QWidget *w : std::as_const(near)) {
        if (control && !control->isAncestorOf(w)) continue; // a control of its own lies there
        const QRect box = shownBox(w);
        if (box.isEmpty() || !box.adjusted(-kFinger, -kFinger, kFinger, kFinger).contains(point)) continue;
        const double d = distanceTo(box, point);
        if (d < bestDistance && reachable(window, w, point)) {
            best = w;
            bestDistance = d;
        }
    }
    return best;
}

void prune(qint64 t) {
    QList<Picture> &list = pictures();
    const int span = interval();
    list.removeIf([&](const Picture &p) { return t - p.at >= span || t < p.at || (!p.everywhere && !p.scope); });
    while (list.size() > kMostPictures) list.removeFirst();
}

// Whether a press at `point` now is held, against the pictures of the interval; `now` is what lies there now.
bool heldAt(const Picture &now, QPoint point) {
    prune(now.at);
    for (const Picture &then : std::as_const(pictures()))
        if (changedSince(then, now, point) || secondPressOn(then, now, point)) return true;
    return false;
}

// The window a press at `point` meets in `p`, or nullptr.
QWidget *windowAt(const Picture &p, QPoint point) {
    const QList<int> way = chainAt(p, point);
    return way.isEmpty() ? nullptr : p.nodes[way.first()].widget.data();
}

// `p` as taken at a press at `point` that acted.
void markActed(Picture &p, QPoint point) {
    const QList<int> way = chainAt(p, point);
    const qsizetype control = deepestControl(p, way);
    p.acted = true;
    p.press = point;
    p.control = control >= 0 ? way[control] : -1;
    p.part = control >= 0 ? partAt(p.nodes[p.control].widget, point) : -1;
}

// A double tap's second press: within the interval after a press that acted on a control that counts, a press within a
// finger's width of that control (where it is now) is meant for it, also where it met the card under it or a control
// beside it, unless it met another control further than a finger's width from the first press (a press of its own).
QWidget *countingControlFor(QWidget *window, QPoint point) {
    if (!watching()) return nullptr;
    const qint64 t = PressGuard::now();
    prune(t);
    const Picture *then = nullptr;
    for (qsizetype i = pictures().size() - 1; i >= 0 && !then; --i)
        if (pictures()[i].acted) then = &pictures()[i];
    if (!then || then->control < 0) return nullptr;
    const Picture now = takeEverywhere(t);
    const int there = find(now, then->nodes[then->control]);
    QWidget *pressed = there >= 0 ? now.nodes[there].widget.data() : nullptr;
    if (!pressed || !platform::ui::counts(pressed) || pressed->window() != window || !takesPresses(pressed))
        return nullptr;
    const QRect box = shownBox(pressed);
    if (box.isEmpty() || distanceTo(box, point) > kFinger) return nullptr;
    QWidget *control = controlOver(widgetAt(window, point), point);
    // A press inside another key of a keypad is that key's own, however near.
    if (control && control != pressed && platform::ui::isKeypadKey(control)) return nullptr;
    if (control && !holds(control, pressed) && !holds(pressed, control) &&
        QLineF(then->press, point).length() > kFinger)
        return nullptr;
    return reachable(window, pressed, point) ? pressed : nullptr;
}

// The left button's press that a window sent to a control beside it (or that met a small control), until its release:
// the moves and the release within a finger's width of the control go to it as well.
struct Aim {
    QPointer<QWindow> window;
    QPointer<QWidget> target;
    QRect reach; // the control's shown box and a finger's width around it
};

Aim &aim() {
    static Aim a;
    return a;
}

bool &resending() {
    static bool r = false;
    return r;
}

QWidget *widgetOf(const QWindow *handle) {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowHandle() == handle) return w;
    return nullptr;
}

// `e` sent to `handle` again, at `global`.
void resend(QWindow *handle, QMouseEvent *e, QPoint global) {
    const QPointF local = handle->mapFromGlobal(QPointF(global));
    QMouseEvent moved(e->type(), local, local, QPointF(global), e->button(), e->buttons(), e->modifiers(),
                      e->pointingDevice());
    moved.setTimestamp(e->timestamp());
    resending() = true;
    QCoreApplication::sendEvent(handle, &moved);
    resending() = false;
    e->setAccepted(moved.isAccepted());
}

// Whether the mouse event `event` of the window `handle` went to the control it was meant for (then it is done).
bool aimed(QWindow *handle, QEvent *event) {
    const QEvent::Type type = event->type();
    if (resending() || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
                        type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return false;
    auto *e = static_cast<QMouseEvent *>(event);
    const QPoint point = e->globalPosition().toPoint();
    Aim &a = aim();
    if (type == QEvent::MouseButtonPress && e->button() == Qt::LeftButton && e->buttons() == Qt::LeftButton) {
        a = Aim{};
        QWidget *window = widgetOf(handle);
        if (!window || !window->isVisible()) return false;
        QWidget *target = countingControlFor(window, point);
        if (!target) target = smallControlFor(window, point);
        if (!target) { // met a small control: its release counts a finger's width around it too
            QWidget *control = controlOver(widgetAt(window, point), point);
            if (control && isSmall(control) && pressable(control)) target = control;
        }
        if (!target) return false;
        a = Aim{handle, target, shownBox(target).adjusted(-kFinger, -kFinger, kFinger, kFinger)};
    } else if (a.window != handle || !a.target ||
               (type == QEvent::MouseMove ? !(e->buttons() & Qt::LeftButton) : e->button() != Qt::LeftButton)) {
        if (type == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton) a = Aim{};
        return false;
    }
    const bool last = type == QEvent::MouseButtonRelease;
    const QRect shape = a.target ? shownBox(a.target) : QRect();
    const bool beside = !shape.isEmpty() && !shape.contains(point) && a.reach.contains(point);
    const QPoint to = into(shape, point);
    if (last) a = Aim{};
    if (!beside) return false;
    resend(handle, e, to);
    return true;
}

} // namespace

void PressGuard::install() {
    if (guard() || !qApp) return;
    guard() = new PressGuard;
    guard()->setParent(qApp);
    qApp->installEventFilter(guard());
}

void PressGuard::remember(QWidget *scope) {
    if (!scope || !scope->isVisible() || !watching()) return;
    install();
    const qint64 t = now();
    prune(t);
    // A list kept by `KeyedRows` inside a `ScrollAnchor` is shown twice for one redraw: the picture taken first holds.
    if (!pictures().isEmpty()) {
        const Picture &last = pictures().last();
        if (last.at == t &&
            (last.everywhere || (last.scope && (last.scope == scope || last.scope->isAncestorOf(scope)))))
            return;
    }
    pictures().append(takeUnder(scope, t));
}

void PressGuard::setClock(std::function<qint64()> c) {
    clock() = std::move(c);
    pictures().clear();
    if (clock()) install();
}

qint64 PressGuard::now() {
    if (clock()) return clock()();
    static QElapsedTimer steady;
    if (!steady.isValid()) steady.start();
    return steady.elapsed();
}

void PressGuard::setActive(bool active) {
    activeOnSteadyClock() = active;
    pictures().clear();
}

void PressGuard::reset() { pictures().clear(); }

bool PressGuard::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() >= QEvent::MouseButtonPress && event->type() <= QEvent::MouseMove && watched->isWindowType())
        if (auto *handle = qobject_cast<QWindow *>(watched); handle && aimed(handle, event)) return true;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return false;
    if (!watched->isWidgetType() || !watching()) return false;
    auto *e = static_cast<QMouseEvent *>(event);
    // A press goes to the widget under the pointer and then, while none takes it, to each of its parents: it is
    // decided once, at the first.
    struct Seen {
        QEvent::Type type;
        quint64 timestamp;
        Qt::MouseButton button;
        QPointF global;
        bool operator==(const Seen &o) const {
            return type == o.type && timestamp == o.timestamp && button == o.button && global == o.global;
        }
    };
    static Seen last{QEvent::None, 0, Qt::NoButton, {}};
    static bool lastHeld = false;
    static Qt::MouseButtons heldButtons;
    const Seen seen{type, e->timestamp(), e->button(), e->globalPosition()};
    if (!(seen == last)) {
        last = seen;
        if (type == QEvent::MouseButtonRelease) {
            // The release of a press held back is held back too, whenever it comes.
            lastHeld = heldButtons.testFlag(e->button());
            heldButtons.setFlag(e->button(), false);
        } else {
            const QPoint point = e->globalPosition().toPoint();
            Picture now = takeEverywhere(PressGuard::now());
            // While a tap's action is under way in the window, nothing else there acts.
            lastHeld = platform::ui::UnderWay::inWindow(windowAt(now, point)) || heldAt(now, point);
            heldButtons.setFlag(e->button(), lastHeld);
            if (!lastHeld) markActed(now, point);
            pictures().append(std::move(now));
        }
    }
    if (lastHeld) e->accept();
    return lastHeld;
}

} // namespace app
