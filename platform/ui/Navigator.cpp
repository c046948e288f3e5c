/*
 * Keeps a stack of widgets, shows the upper part of it and hands a result back to whoever opened a
 * route. The push calls go through append(), which takes the widget over and gives out a future;
 * closing goes through removeAt(), which fulfils that future and hides or animates the widget
 * away. relayout() then derives visibility, geometry and stacking order from the stack, and
 * routesChanged follows. removeAt() leaves those last two steps to its caller, so a call that
 * drops several routes lays out and signals once.
 */
#include "platform/ui/Navigator.h"

#include "platform/ui/ModalLayer.h"
#include "platform/ui/NoticeBand.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QTimer>

namespace platform::ui {

// StrongFocus lets the navigator itself hold the keyboard focus: removeAt() moves it here when the
// focused widget goes away, so Escape still arrives in keyPressEvent().
Navigator::Navigator(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("navigator"));
    setFocusPolicy(Qt::StrongFocus);
}

Navigator::~Navigator() {
    // Whoever awaits a route hears that it is gone.
    auto routes = std::move(m_routes);
    // The stack is emptied before the first completion, so code that a completion runs finds no
    // routes here instead of half-closed ones.
    m_routes.clear();
    for (auto &r : routes) r->completer.complete(std::any());
}

void Navigator::addRoute(const QString &name, Builder builder) { m_builders.insert(name, std::move(builder)); }

// The page is built before anything is removed, so an unknown name returns false and leaves the
// current stack as it was. Otherwise the new page goes on top and index 0 is removed until it is
// the sole route; the old routes complete with an empty result.
bool Navigator::start(const QString &name, std::any arguments) {
    QWidget *page = build(name, arguments);
    if (!page) return false;
    append(page, RouteSettings{name, std::move(arguments)}, RouteOptions{});
    while (m_routes.size() > 1) removeAt(0, std::any(), false);
    relayout();
    emit routesChanged();
    return true;
}

// The search begins at the widget itself, so a navigator passed in is its own answer.
Navigator *Navigator::of(const QWidget *widget) {
    for (auto *w = const_cast<QWidget *>(widget); w; w = w->parentWidget())
        if (auto *nav = qobject_cast<Navigator *>(w)) return nav;
    return nullptr;
}

Navigator *Navigator::rootOf(const QWidget *widget) {
    Navigator *found = nullptr;
    for (auto *w = const_cast<QWidget *>(widget); w; w = w->parentWidget())
        if (auto *nav = qobject_cast<Navigator *>(w)) found = nav;
    return found;
}

// findChildren() also returns navigators nested inside pages; comparing with rootOf() skips those
// that have another navigator above them.
Navigator *Navigator::inWindow(const QWidget *window) {
    if (!window) return nullptr;
    for (Navigator *nav : window->findChildren<Navigator *>())
        if (rootOf(nav) == nav) return nav;
    return nullptr;
}

RouteSettings Navigator::settingsOf(const QWidget *widget) {
    Navigator *nav = of(widget);
    if (!nav) return {};
    const int i = nav->indexOf(widget);
    return i < 0 ? RouteSettings{} : nav->m_routes[size_t(i)]->settings;
}

RoutePredicate Navigator::withName(const QString &name) {
    return [name](const RouteInfo &r) { return r.name == name; };
}

// A coroutine that finishes with the value it was given, so a named push that finds no page can
// still return something awaitable.
QCoro::Task<std::any> Navigator::ready(std::any value) { co_return value; }

QWidget *Navigator::build(const QString &name, const std::any &arguments) {
    auto it = m_builders.constFind(name);
    // An empty builder counts as an unknown name, since calling an empty std::function would
    // throw.
    if (it == m_builders.constEnd() || !*it) {
        qWarning().noquote() << "[Navigator] route không tồn tại:" << name;
        return nullptr;
    }
    return (*it)(RouteSettings{name, arguments});
}

// The returned reference points into a heap-allocated Route, so it survives growth of the vector
// and removal of other routes; it ends when this route is removed.
Navigator::Route &Navigator::append(QWidget *host, RouteSettings settings, RouteOptions options) {
    auto route = std::make_unique<Route>();
    route->settings = std::move(settings);
    route->host = host;
    route->options = options;
    host->setParent(this);
    host->setGeometry(routeRect());
    // Covers a host that is deleted from outside. The clean-up waits for the event loop, so the
    // stack is not changed in the middle of the widget's destruction.
    connect(host, &QObject::destroyed, this, [this]() { QTimer::singleShot(0, this, &Navigator::pruneDestroyed); });
    m_routes.push_back(std::move(route));
    Route &r = *m_routes.back();
    // Layout comes first, so an overlay has its geometry and has been shown when its entry
    // animation starts.
    relayout();
    if (auto *layer = qobject_cast<ModalLayer *>(host)) layer->animateIn();
    // Keyboard input goes to the new route (to the field it chose, if any).
    if (QWidget *fw = host->focusWidget())
        fw->setFocus(Qt::OtherFocusReason);
    else
        host->setFocus(Qt::OtherFocusReason);
    return r;
}

QCoro::Task<std::any> Navigator::pushNamed(const QString &name, std::any arguments) {
    QWidget *page = build(name, arguments);
    if (!page) return ready(std::any());
    // The builder was given a copy of the arguments, so the original can now be moved into the
    // route's settings.
    return push(page, RouteSettings{name, std::move(arguments)});
}

QCoro::Task<std::any> Navigator::pushReplacementNamed(const QString &name, std::any arguments, std::any result) {
    QWidget *page = build(name, arguments);
    if (!page) return ready(std::any());
    return pushReplacement(page, RouteSettings{name, std::move(arguments)}, std::move(result));
}

QCoro::Task<std::any> Navigator::pushNamedAndRemoveUntil(const QString &name, RoutePredicate until,
                                                          std::any arguments) {
    QWidget *page = build(name, arguments);
    if (!page) return ready(std::any());
    Route &route = append(page, RouteSettings{name, std::move(arguments)}, RouteOptions{});
    auto future = route.completer.future();
    // Starts just below the new route and walks down, so a removal does not shift the indexes
    // still to be visited. With "/", "/a", "/b" and a new "/c", withName("/") removes index 2,
    // then 1, and stops at 0, leaving "/" and "/c". An empty `until` removes everything below the
    // new route.
    for (int i = int(m_routes.size()) - 2; i >= 0; --i) {
        if (until && until(info(i))) break;
        removeAt(i, std::any(), false);
    }
    relayout();
    emit routesChanged();
    return future;
}

QCoro::Task<std::any> Navigator::push(QWidget *page, RouteSettings settings) {
    return pushRoute(page, std::move(settings), RouteOptions{});
}

QCoro::Task<std::any> Navigator::pushReplacement(QWidget *page, RouteSettings settings, std::any result) {
    // Read before append(), because on an empty stack there is nothing to replace and size - 2
    // would be -1. With three routes, append() makes four and the old top sits at index 2.
    const bool hadRoute = !m_routes.empty();
    Route &route = append(page, std::move(settings), RouteOptions{});
    auto future = route.completer.future();
    if (hadRoute) removeAt(int(m_routes.size()) - 2, std::move(result), false);
    relayout();
    emit routesChanged();
    return future;
}

QCoro::Task<std::any> Navigator::pushRoute(QWidget *host, RouteSettings settings, RouteOptions options) {
    Route &route = append(host, std::move(settings), options);
    auto future = route.completer.future();
    emit routesChanged();
    return future;
}

// Closes without asking the back guard or the route's options; maybePop() is the variant that
// does.
bool Navigator::pop(std::any result) {
    if (m_routes.size() <= 1) return false;
    removeAt(int(m_routes.size()) - 1, std::move(result), true);
    relayout();
    emit routesChanged();
    return true;
}

bool Navigator::maybePop(std::any result) {
    if (m_routes.size() <= 1) return false;
    const Route &top = *m_routes.back();
    // The option is tested first, so the guard is not called for a route that going back cannot
    // close anyway.
    if (!top.options.backDismissible || !guardAllows(top)) return false;
    return pop(std::move(result));
}

void Navigator::popUntil(const RoutePredicate &predicate) {
    bool changed = false;
    // The top route is tested before it is removed, so a match there closes nothing. The first
    // route stays even when nothing matches, and an empty predicate pops down to it. Back guards
    // are not asked.
    while (m_routes.size() > 1 && !(predicate && predicate(info(int(m_routes.size()) - 1)))) {
        removeAt(int(m_routes.size()) - 1, std::any(), true);
        changed = true;
    }
    if (changed) {
        relayout();
        emit routesChanged();
    }
}

bool Navigator::closeRoute(const QWidget *widget, std::any result) {
    const int i = indexOf(widget);
    if (i < 0 || m_routes.size() <= 1) return false;
    const bool top = i == int(m_routes.size()) - 1;
    // An exit animation raises its widget, which would put a lower route over the top one; hence
    // only the top route is animated out.
    removeAt(i, std::move(result), top);
    relayout();
    emit routesChanged();
    return true;
}

bool Navigator::dismissByBarrier(const QWidget *widget) {
    const int i = indexOf(widget);
    if (i < 0 || i != int(m_routes.size()) - 1) return false;
    const Route &r = *m_routes[size_t(i)];
    if (r.options.opaque || !r.options.barrierDismissible || !guardAllows(r)) return false;
    return pop(std::any());
}

// Asks the guard alone: barrierDismissible and backDismissible play no part. closeRoute() still
// refuses when this is the last route.
bool Navigator::closeIfAllowed(const QWidget *widget) {
    const int i = indexOf(widget);
    if (i < 0 || !guardAllows(*m_routes[size_t(i)])) return false;
    return closeRoute(widget);
}

// Has an effect only while `widget` is inside a route, so a call made before the page is pushed is
// dropped silently. A later call replaces the guard, and an empty function clears it.
void Navigator::setBackGuard(const QWidget *widget, std::function<bool()> canClose) {
    Navigator *nav = of(widget);
    if (!nav) return;
    const int i = nav->indexOf(widget);
    if (i >= 0) nav->m_routes[size_t(i)]->backGuard = std::move(canClose);
}

bool Navigator::isCurrent(const QWidget *widget) const {
    const int i = indexOf(widget);
    return i >= 0 && i == int(m_routes.size()) - 1;
}

QStringList Navigator::routeNames() const {
    QStringList names;
    for (const auto &r : m_routes) names << r->settings.name;
    return names;
}

QString Navigator::currentName() const { return m_routes.empty() ? QString() : m_routes.back()->settings.name; }

// Can be null with routes on the stack: a host deleted from outside keeps its entry until
// pruneDestroyed() runs.
QWidget *Navigator::currentRoute() const { return m_routes.empty() ? nullptr : m_routes.back()->host.data(); }

// `index` must be valid. The route leaves the stack before its result is delivered, so code that
// reacts to the result sees the stack without it.
void Navigator::removeAt(int index, std::any result, bool animate) {
    auto route = std::move(m_routes[size_t(index)]);
    m_routes.erase(m_routes.begin() + index);
    QPointer<QWidget> host = route->host;
    route->completer.complete(std::move(result));
    if (!host) return;
    // Drops the destroyed connection made in append(), so this planned deletion does not trigger a
    // prune.
    host->disconnect(this);
    // An overlay that is still animating out must not catch clicks meant for the route below.
    host->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (host->isAncestorOf(QApplication::focusWidget())) setFocus(Qt::OtherFocusReason);
    auto *layer = qobject_cast<ModalLayer *>(host.data());
    if (animate && layer && host->isVisible()) {
        host->raise();
        QAbstractAnimation *out = layer->animateOut();
        // A zero-length exit (instant motion) has already finished inside start(): nothing would signal it.
        if (out && out->state() != QAbstractAnimation::Stopped) {
            connect(out, &QAbstractAnimation::finished, host, &QObject::deleteLater);
            // No longer a route, so indexOf() does not find it; the list exists so that relayout()
            // can keep it on top.
            m_exiting.push_back(host);
            return;
        }
    }
    host->hide();
    host->deleteLater();
}

// Climbs to the direct child of this navigator, which is what a route's host is. A widget in a
// nested navigator thus maps to the outer route that contains it. Null, the navigator itself and
// widgets outside any route give -1.
int Navigator::indexOf(const QWidget *widget) const {
    const QWidget *w = widget;
    while (w && w->parentWidget() != this) w = w->parentWidget();
    if (!w) return -1;
    for (size_t i = 0; i < m_routes.size(); ++i)
        if (m_routes[i]->host == w) return int(i);
    return -1;
}

bool Navigator::guardAllows(const Route &route) const { return !route.backGuard || route.backGuard(); }

RouteInfo Navigator::info(int index) const {
    const Route &r = *m_routes[size_t(index)];
    return RouteInfo{r.settings.name, index, index == 0, !r.options.opaque};
}

void Navigator::keepNoticeBand(const QColor &color) {
    if (m_band) return;
    m_band = new NoticeBand(color, this);
    relayout();
}

QWidget *Navigator::noticeBand() const { return m_band; }

QRect Navigator::routeRect() const {
    // isHidden() reads the band's own state, whereas isVisible() would also be false while the
    // window is not yet shown, and the routes would then be laid out under the band.
    if (!m_band || m_band->isHidden()) return rect();
    return rect().adjusted(0, m_band->height(), 0, 0);
}

void Navigator::relayout() {
    // Routes from the top-most page upwards are visible, in stack order; pages below it are hidden.
    int firstVisible = 0;
    // With page, page, sheet this stops at index 1: route 0 is hidden, 1 and 2 are shown. If no
    // route is opaque, the whole stack is visible.
    for (int i = int(m_routes.size()) - 1; i >= 0; --i) {
        if (m_routes[size_t(i)]->options.opaque) {
            firstVisible = i;
            break;
        }
    }
    if (m_band) {
        const QWidget *page = firstVisible < int(m_routes.size()) ? m_routes[size_t(firstVisible)]->host.data() : nullptr;
        // The topmost page decides, not an overlay above it, so opening a sheet does not change
        // the band. A page without the property gets the band.
        const QVariant wanted = page ? page->property("noticeBand") : QVariant();
        m_band->setVisible(!wanted.isValid() || wanted.toBool());
        m_band->setFixedHeight(NoticeBand::heightFor(height()));
        m_band->setGeometry(0, 0, width(), m_band->height());
    }
    // Must follow the band's update, since routeRect() depends on its visibility and height. For a
    // 400 x 800 navigator with a 40 high band, the routes get 400 x 760 starting at y = 40.
    const QRect area = routeRect();
    for (int i = 0; i < int(m_routes.size()); ++i) {
        QWidget *host = m_routes[size_t(i)]->host;
        if (!host) continue;
        host->setGeometry(area);
        if (i < firstVisible) {
            host->hide();
        } else {
            host->show();
            host->raise();
        }
    }
    // Overlays on their way out stay above until their animation ends.
    std::erase_if(m_exiting, [](const QPointer<QWidget> &w) { return w.isNull(); });
    // The loop above raised the visible routes, which would otherwise now cover these.
    for (auto &w : m_exiting) w->raise();
}

// Removes entries whose widget is gone and completes them with an empty result. Unlike pop() it
// can also take the first route and leave the stack empty. Walking from the top down keeps the
// remaining indexes valid; a repeated call with nothing to remove emits nothing.
void Navigator::pruneDestroyed() {
    bool changed = false;
    for (int i = int(m_routes.size()) - 1; i >= 0; --i) {
        if (!m_routes[size_t(i)]->host) {
            auto route = std::move(m_routes[size_t(i)]);
            m_routes.erase(m_routes.begin() + i);
            route->completer.complete(std::any());
            changed = true;
        }
    }
    if (changed) {
        relayout();
        emit routesChanged();
    }
}

// The hosts are not managed by a Qt layout, so their geometry has to be set again here.
void Navigator::resizeEvent(QResizeEvent *) { relayout(); }

void Navigator::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // With nothing to go back to here, an outer navigator may take it.
        if (m_routes.size() <= 1) {
            event->ignore();
            return;
        }
        maybePop();
        // Accepted even when maybePop() refuses; otherwise the key would travel on to an outer
        // navigator, which might close the page around this one.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace platform::ui

#include "moc_Navigator.cpp"
