#include "screens/SplashScreen.h"

#include "core/providers/SessionProvider.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Prefs.h"
#include "platform/ui/Navigator.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

QCoro::Task<> decideRoute(QPointer<SplashScreen> screen) {
    std::optional<SessionData> session;
    try {
        platform::Prefs *prefs = co_await platform::Prefs::instance();
        session = storedSession(*prefs);
    } catch (...) {
        qInfo().noquote() << "[Splash] Could not read the stored session: " +
                                 platform::errorText(std::current_exception());
    }
    if (!screen) co_return;
    platform::ui::Navigator *nav = platform::ui::Navigator::of(screen);
    if (!nav) co_return;
    if (!session) {
        nav->pushReplacementNamed(QStringLiteral("/auth"));
        co_return;
    }
    platform::state::ProviderContainer::instance().notifier(sessionProvider).setSession(*session);
    nav->pushReplacementNamed(QStringLiteral("/home"));
}

} // namespace

SplashScreen::SplashScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("splashScreen"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Velico POS"), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    // Once the route holds this page.
    QTimer::singleShot(0, this, [self = QPointer<SplashScreen>(this)] { decideRoute(self); });
}

} // namespace app
