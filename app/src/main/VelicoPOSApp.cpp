/*
 * Builds the root widget: a navigator filling the whole view, with the app's own routes and those
 * of the modules registered on it. Each route is a factory that makes its page from the route's
 * settings when called. The order in the constructor counts: scroll defaults come before any page
 * exists, and the first route starts after all routes and the session watcher are in place. The
 * modules' routes are read once here, so the modules have to be registered before this widget is
 * made.
 */
#include "main/VelicoPOSApp.h"

#include "core/modules/ModuleRegistry.h"
#include "core/theme/AppColors.h"
#include "main/SessionExpiry.h"
#include "main/shell/MainShell.h"
#include "platform/ui/Navigator.h"
#include "screens/SplashScreen.h"
#include "screens/auth/AuthScreen.h"
#include "screens/onboarding/OnboardingScreen.h"
#include "screens/store_picker/StorePickerScreen.h"

#include <QScroller>
#include <QScrollerProperties>
#include <QVBoxLayout>

namespace app {

using platform::ui::Navigator;
using platform::ui::RouteSettings;

QList<QLocale> VelicoPOSApp::supportedLocales() {
    return {appLocale(), QLocale(QLocale::English, QLocale::UnitedStates)};
}

QStringList VelicoPOSApp::routeNames() {
    // These five are written out by hand and have to match the addRoute calls in the constructor.
    QStringList names{QStringLiteral("/"), QStringLiteral("/onboarding"), QStringLiteral("/auth"),
                      QStringLiteral("/store_picker"), QStringLiteral("/home")};
    for (const QString &name : ModuleRegistry::instance().routes().keys())
        if (!names.contains(name)) names << name;
    return names;
}

void VelicoPOSApp::installScrollBehavior() {
    // Starts from the current defaults, so only the overshoot metrics change.
    QScrollerProperties props = QScrollerProperties();
    const QVariant off = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
    props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, off);
    props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, off);
    props.setScrollMetric(QScrollerProperties::OvershootDragDistanceFactor, 0.0);
    props.setScrollMetric(QScrollerProperties::OvershootScrollDistanceFactor, 0.0);
    props.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0.0);
    // Applies to scrollers created from now on, not to those that already exist.
    QScrollerProperties::setDefaultScrollerProperties(props);
}

VelicoPOSApp::VelicoPOSApp(QWidget *parent) : QWidget(parent), m_navigator(new Navigator(this)) {
    setObjectName(QStringLiteral("velicoPosApp"));
    setWindowTitle(title());
    setLocale(appLocale());
    installScrollBehavior();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    // Notices stand in a band above every page, sheet and dialog.
    m_navigator->keepNoticeBand(AppColors::color(AppColors::noticeBand));

    m_navigator->addRoute(QStringLiteral("/"), [](const RouteSettings &) -> QWidget * { return new SplashScreen; });
    m_navigator->addRoute(QStringLiteral("/onboarding"),
                          [](const RouteSettings &) -> QWidget * { return new OnboardingScreen; });
    m_navigator->addRoute(QStringLiteral("/auth"), [](const RouteSettings &s) -> QWidget * {
        // A route opened without AuthScreenArgs gets a default set, so "/auth" can be opened by
        // name alone.
        return new AuthScreen(nullptr, platform::ui::resultAs<AuthScreenArgs>(s.arguments).value_or(AuthScreenArgs{}));
    });
    m_navigator->addRoute(QStringLiteral("/store_picker"), [](const RouteSettings &s) -> QWidget * {
        // The same fallback: without arguments the picker starts from an empty StorePickerArgs.
        return new StorePickerScreen(platform::ui::resultAs<StorePickerArgs>(s.arguments).value_or(StorePickerArgs{}));
    });
    m_navigator->addRoute(QStringLiteral("/home"), [](const RouteSettings &) -> QWidget * { return new MainShell; });
    const auto &moduleRoutes = ModuleRegistry::instance().routes();
    // The app's own routes were added first and win: a module that also offers "/home" does not
    // replace MainShell, and its entry is skipped.
    for (auto it = moduleRoutes.begin(); it != moduleRoutes.end(); ++it)
        if (!m_navigator->hasRoute(it.key())) m_navigator->addRoute(it.key(), it.value());
    // A token the back end refuses signs the user out, once.
    new SessionExpiry(m_navigator);
    // Last, because opening "/" needs its factory, and the splash screen may lead on to any of the
    // other routes.
    m_navigator->start(QStringLiteral("/"));
}

} // namespace app

#include "moc_VelicoPOSApp.cpp"
