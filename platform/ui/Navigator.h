#pragma once
// Named routes and a stack of routes inside the root view. Pages are opaque routes; sheets and dialogs are
// overlay routes drawn over the route below (see BottomSheet.h and Dialogs.h).
//
//   auto *nav = new Navigator(view);
//   nav->addRoute("/auth", [](const RouteSettings &) { return new AuthScreen; });
//   nav->addRoute("/store_picker", [](const RouteSettings &s) { return new StorePickerScreen(s.arguments); });
//   nav->start("/");
//
//   // from any widget inside it:
//   Navigator::of(this)->pushReplacementNamed("/home");
//   std::any r = co_await Navigator::of(this)->push(new ProductEditor(p));   // what the page pops with
//   Navigator::of(this)->pop(true);                                          // from the editor
//   Navigator::of(this)->popUntil(Navigator::isFirst);
//
// Results are std::any (empty when a route is closed without one); `resultAs<T>(r)` reads them.
// Pages below the top page stay alive (hidden). A route's widget is deleted when the route is removed.
// Escape is "going back": it closes the top route unless that route forbids it (overlays that must be
// answered, or a back guard that says no). The first route is never popped.
#include "platform/async/Completer.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

struct RouteSettings {
    QString name;
    std::any arguments;
};

struct RouteInfo {
    QString name;
    int index = 0;
    bool isFirst = false;
    bool isOverlay = false;
};
using RoutePredicate = std::function<bool(const RouteInfo &)>;

struct RouteOptions {
    bool opaque = true;                // a page; false: an overlay over the route below
    bool barrierDismissible = false;   // overlays: a tap outside closes it
    bool backDismissible = true;       // Escape / maybePop closes it
};

template <typename T>
std::optional<T> resultAs(const std::any &result) {
    if (const T *v = std::any_cast<T>(&result)) return *v;
    return std::nullopt;
}

class Navigator : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(const RouteSettings &)>;

    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    void addRoute(const QString &name, Builder builder);
    bool hasRoute(const QString &name) const { return m_builders.contains(name); }
    // Replaces the whole stack with the named route (the initial route).
    bool start(const QString &name, std::any arguments = {});

    // The nearest navigator at or above `widget`, or nullptr.
    static Navigator *of(const QWidget *widget);
    // The outermost navigator above `widget`, or nullptr.
    static Navigator *rootOf(const QWidget *widget);
    // The navigator of the window's pages (the outermost one inside `window`), or nullptr.
    static Navigator *inWindow(const QWidget *window);
    // Settings of the route that holds `widget` (empty when it is in none).
    static RouteSettings settingsOf(const QWidget *widget);
    // Predicates for popUntil / pushNamedAndRemoveUntil.
    static bool isFirst(const RouteInfo &route) { return route.isFirst; }
    static RoutePredicate withName(const QString &name);

    QCoro::Task<std::any> pushNamed(const QString &name, std::any arguments = {});
    // The current route is removed with `result` once the new one is shown.
    QCoro::Task<std::any> pushReplacementNamed(const QString &name, std::any arguments = {}, std::any result = {});
    // Routes below the new one are removed until `until` holds for one (a predicate that is always false
    // clears the stack).
    QCoro::Task<std::any> pushNamedAndRemoveUntil(const QString &name, RoutePredicate until, std::any arguments = {});
    QCoro::Task<std::any> push(QWidget *page, RouteSettings settings = {});
    QCoro::Task<std::any> pushReplacement(QWidget *page, RouteSettings settings = {}, std::any result = {});
    // Any route kind; what the sheet and dialog helpers use.
    QCoro::Task<std::any> pushRoute(QWidget *host, RouteSettings settings, RouteOptions options);

    // Closes the top route with `result`; false when it is the only one.
    bool pop(std::any result = {});
    // "Going back": like pop, unless the top route forbids it.
    bool maybePop(std::any result = {});
    void popUntil(const RoutePredicate &predicate);
    bool canPop() const { return m_routes.size() > 1; }

    // Closes the route that holds `widget`, wherever it is in the stack.
    bool closeRoute(const QWidget *widget, std::any result = {});
    // A tap outside the overlay that holds `widget`: closes it when its options and back guard allow.
    bool dismissByBarrier(const QWidget *widget);
    // Closes the route that holds `widget` (empty result) when its back guard allows.
    bool closeIfAllowed(const QWidget *widget);
    // Asked before going back or dismissing the route that holds `widget` (false keeps it open).
    static void setBackGuard(const QWidget *widget, std::function<bool()> canClose);
    // The route that holds `widget` is the top one.
    bool isCurrent(const QWidget *widget) const;

    // The window's notice band above the routes (the window's navigator keeps one): notices stand in it, clear of
    // every page, sheet and dialog, and nothing under it moves when one comes or goes. A page whose property
    // "noticeBand" is false (the splash) is shown without it.
    void keepNoticeBand(const QColor &color);
    QWidget *noticeBand() const;
    // Where the routes lie: below the band while it shows, else the whole navigator.
    QRect routeRect() const;

    int depth() const { return int(m_routes.size()); }
    QStringList routeNames() const;
    QString currentName() const;
    // Widget of the top route (a page, or the overlay layer of a sheet or dialog).
    QWidget *currentRoute() const;

signals:
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Route {
        RouteSettings settings;
        QPointer<QWidget> host;
        RouteOptions options;
        platform::Completer<std::any> completer;
        std::function<bool()> backGuard;
    };

    QWidget *build(const QString &name, const std::any &arguments);
    Route &append(QWidget *host, RouteSettings settings, RouteOptions options);
    void removeAt(int index, std::any result, bool animate);
    int indexOf(const QWidget *widget) const;
    bool guardAllows(const Route &route) const;
    RouteInfo info(int index) const;
    void relayout();
    void pruneDestroyed();
    static QCoro::Task<std::any> ready(std::any value);

    QHash<QString, Builder> m_builders;
    std::vector<std::unique_ptr<Route>> m_routes;
    std::vector<QPointer<QWidget>> m_exiting;
    QPointer<QWidget> m_band;
};

} // namespace platform::ui
