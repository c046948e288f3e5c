#include "shared/widgets/PressGuard.h"

#include "platform/ui/Tap.h"
#include "shared/widgets/ScrollAnchor.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMultiHash>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyleHints>
#include <QTextEdit>
#include <QWidget>

namespace app {

namespace {

// A control of a row as a press finds it: its kind, its box in the row and its label.
struct Control {
    QByteArray kind;
    QRect box;
    QString text;
    bool operator==(const Control &o) const { return kind == o.kind && box == o.box && text == o.text; }
};

struct Item {
    QRect global; // on the screen
    QList<Control> controls;
};

// The rows' places at one moment: everywhere (a press), or under one list about to be redrawn.
struct Places {
    qint64 at = 0;
    bool everywhere = false;
    QPointer<QWidget> scope;
    QMultiHash<QString, Item> items; // by key path
};

constexpr qsizetype kMostPlaces = 64;
const QChar kPathSeparator(0x1F);

QList<Places> &places() {
    static QList<Places> list; // oldest first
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

bool keyed(const QWidget *w) { return ScrollAnchor::isKeyed(w); }

bool isControl(const QWidget *w) {
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || platform::ui::Tap::of(w);
}

Control controlOf(const QWidget *w, const QWidget *item) {
    const auto *button = qobject_cast<const QAbstractButton *>(w);
    return {w->metaObject()->className(), QRect(w->mapTo(item, QPoint(0, 0)), w->size()),
            button ? button->text() : QString()};
}

QRect globalBox(const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// The keys of the rows holding `item` and its own, outermost first.
QString pathOf(const QWidget *item) {
    QStringList keys;
    for (const QWidget *w = item; w; w = w->parentWidget()) {
        if (keyed(w)) keys.prepend(ScrollAnchor::keyOf(w));
        if (w->isWindow()) break;
    }
    return keys.join(kPathSeparator);
}

// The rows under `root` that show inside `clip` (screen coordinates), with the controls of each; `item` is the row
// being read (its controls are those not inside a row of its own).
void collect(Places &out, const QWidget *root, const QString &path, Item *item, const QWidget *itemWidget,
             const QRect &clip) {
    for (QObject *child : root->children()) {
        if (!child->isWidgetType()) continue;
        const auto *w = static_cast<const QWidget *>(child);
        if (w->isWindow() || w->isHidden() || w->property("discarded").toBool()) continue;
        const QRect box = globalBox(w);
        if (!box.intersects(clip)) continue;
        QRect inner = clip;
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(root); area && area->viewport() == w)
            inner = clip & box;
        if (keyed(w)) {
            const QString own = path.isEmpty() ? ScrollAnchor::keyOf(w) : path + kPathSeparator + ScrollAnchor::keyOf(w);
            Item row{box, {}};
            if (isControl(w)) row.controls.append(controlOf(w, w)); // a row that is a control itself
            collect(out, w, own, &row, w, inner);
            out.items.insert(own, row);
            continue;
        }
        if (item && isControl(w)) item->controls.append(controlOf(w, itemWidget));
        collect(out, w, path, item, itemWidget, inner);
    }
}

void prune(qint64 t) {
    QList<Places> &list = places();
    const int span = interval();
    list.removeIf([&](const Places &p) { return t - p.at >= span || t < p.at || (!p.everywhere && !p.scope); });
    while (list.size() > kMostPlaces) list.removeFirst();
}

void rememberEverywhere(qint64 t) {
    Places p;
    p.at = t;
    p.everywhere = true;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && !window->isMinimized()) collect(p, window, QString(), nullptr, nullptr, globalBox(window));
    places().append(std::move(p));
}

// The row a press on `target` goes to (innermost), or nullptr.
const QWidget *rowOf(const QWidget *target) {
    for (const QWidget *w = target; w; w = w->parentWidget()) {
        if (keyed(w)) return w;
        if (w->isWindow()) break;
    }
    return nullptr;
}

bool heldAt(const QWidget *target, qint64 t) {
    const QWidget *item = rowOf(target);
    if (!item) return false;
    const QWidget *control = nullptr;
    for (const QWidget *w = target; w && !control; w = w->parentWidget()) {
        if (isControl(w)) control = w;
        if (w == item) break;
    }
    const QString path = pathOf(item);
    const QRect box = globalBox(item);
    const Control now = control ? controlOf(control, item) : Control{};
    prune(t);
    for (const Places &p : std::as_const(places())) {
        if (!p.everywhere && p.scope != item && !p.scope->isAncestorOf(item)) continue;
        bool same = false;
        for (auto it = p.items.constFind(path); it != p.items.cend() && it.key() == path && !same; ++it) {
            const Item &was = it.value();
            same = was.global.topLeft() == box.topLeft() &&
                   (control ? was.controls.contains(now) : was.global.size() == box.size());
        }
        if (!same) return true; // it came, moved, or what is under the press changed since then
    }
    return false;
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
    // A list kept by `KeyedRows` inside a `ScrollAnchor` is shown twice for one redraw: the places taken first hold.
    if (!places().isEmpty()) {
        const Places &last = places().last();
        if (last.at == t && (last.everywhere || (last.scope && (last.scope == scope || last.scope->isAncestorOf(scope)))))
            return;
    }
    const QWidget *row = rowOf(scope); // the scope, or the row it lies in
    const QString prefix = row ? pathOf(row) : QString();
    Places p;
    p.at = t;
    p.scope = scope;
    QRect clip = globalBox(scope);
    if (const QWidget *window = scope->window()) clip &= globalBox(window);
    if (keyed(scope)) {
        Item row{globalBox(scope), {}};
        if (isControl(scope)) row.controls.append(controlOf(scope, scope));
        collect(p, scope, prefix, &row, scope, clip);
        p.items.insert(prefix, row);
    } else {
        collect(p, scope, prefix, nullptr, nullptr, clip);
    }
    places().append(std::move(p));
}

bool PressGuard::holds(const QWidget *target) { return target && watching() && heldAt(target, now()); }

void PressGuard::setClock(std::function<qint64()> c) {
    clock() = std::move(c);
    places().clear();
}

qint64 PressGuard::now() {
    if (clock()) return clock()();
    static QElapsedTimer steady;
    if (!steady.isValid()) steady.start();
    return steady.elapsed();
}

void PressGuard::setActive(bool active) {
    activeOnSteadyClock() = active;
    places().clear();
}

void PressGuard::reset() { places().clear(); }

bool PressGuard::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease)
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
            const qint64 t = now();
            lastHeld = heldAt(static_cast<QWidget *>(watched), t);
            heldButtons.setFlag(e->button(), lastHeld);
            rememberEverywhere(t);
        }
    }
    if (lastHeld) e->accept();
    return lastHeld;
}

} // namespace app
