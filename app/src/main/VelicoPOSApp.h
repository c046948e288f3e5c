#pragma once
// The root view: title, theme, the vi_VN locale, the scroll behaviour and the five named routes
// ("/" splash — the initial route —, "/onboarding", "/auth", "/store_picker", "/home").
#include <QLocale>
#include <QWidget>

namespace platform::ui {
class Navigator;
}

namespace app {

class VelicoPOSApp : public QWidget {
    Q_OBJECT
public:
    explicit VelicoPOSApp(QWidget *parent = nullptr);

    platform::ui::Navigator *navigator() const { return m_navigator; }

    static QString title() { return QStringLiteral("Velico POS"); }
    static QLocale appLocale() { return QLocale(QLocale::Vietnamese, QLocale::Vietnam); }
    static QList<QLocale> supportedLocales();
    static QStringList routeNames();

    // Every scrolling view stops at its ends: no elastic over-scroll, no bounce.
    static void installScrollBehavior();

private:
    platform::ui::Navigator *m_navigator;
};

} // namespace app
