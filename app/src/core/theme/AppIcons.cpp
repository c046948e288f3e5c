#include "core/theme/AppIcons.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace app {

namespace {

// Shapes with "C" for the colour.
const QHash<QString, QString> &shapes() {
    static const QHash<QString, QString> s = {
        {QStringLiteral("phone"),
         QStringLiteral(R"(<rect x="6.5" y="2" width="11" height="20" rx="2.2" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<circle cx="12" cy="18.2" r="1.2" fill="C"/>)")},
        {QStringLiteral("lock"),
         QStringLiteral(R"(<rect x="5" y="10" width="14" height="11" rx="2" fill="C"/>)"
                        R"(<path d="M8 10V7.5a4 4 0 0 1 8 0V10" fill="none" stroke="C" stroke-width="2"/>)")},
        {QStringLiteral("person"),
         QStringLiteral(R"(<circle cx="12" cy="8" r="4" fill="C"/><path d="M4 21c0-4.4 3.6-7 8-7s8 2.6 8 7z" fill="C"/>)")},
        {QStringLiteral("eye"),
         QStringLiteral(R"(<path d="M1.5 12S5.5 5 12 5s10.5 7 10.5 7-4 7-10.5 7S1.5 12 1.5 12z" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<circle cx="12" cy="12" r="3.2" fill="C"/>)")},
        {QStringLiteral("eye_off"),
         QStringLiteral(R"(<path d="M1.5 12S5.5 5 12 5s10.5 7 10.5 7-4 7-10.5 7S1.5 12 1.5 12z" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<circle cx="12" cy="12" r="3.2" fill="C"/><path d="M3 3l18 18" stroke="C" stroke-width="2.2" stroke-linecap="round"/>)")},
        {QStringLiteral("store"),
         QStringLiteral(R"(<path d="M3 9.5L5 4h14l2 5.5z" fill="C"/><rect x="4.5" y="11" width="15" height="9.5" rx="1" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<rect x="10" y="14.5" width="4" height="6" fill="C"/>)")},
        {QStringLiteral("link"),
         QStringLiteral(R"(<path d="M10.2 13.8a4 4 0 0 1 0-5.6l2.6-2.6a4 4 0 0 1 5.6 5.6l-1.3 1.3" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round"/>)"
                        R"(<path d="M13.8 10.2a4 4 0 0 1 0 5.6l-2.6 2.6a4 4 0 0 1-5.6-5.6l1.3-1.3" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round"/>)")},
        {QStringLiteral("add"),
         QStringLiteral(R"(<path d="M12 5v14M5 12h14" stroke="C" stroke-width="2.6" stroke-linecap="round"/>)")},
        {QStringLiteral("logout"),
         QStringLiteral(R"(<path d="M10 4H5.5v16H10" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
                        R"(<path d="M15 8l4 4-4 4M19 12H9" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("key"),
         QStringLiteral(R"(<circle cx="7.5" cy="12" r="4" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<path d="M11.5 12h10M18 12v3.5M21 12v2.5" stroke="C" stroke-width="2" stroke-linecap="round"/>)")},
        {QStringLiteral("qr_scanner"),
         QStringLiteral(R"(<path d="M3 8V3h5M16 3h5v5M21 16v5h-5M8 21H3v-5" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
                        R"(<path d="M6 12h12" stroke="C" stroke-width="2" stroke-linecap="round"/>)")},
        {QStringLiteral("login"),
         QStringLiteral(R"(<path d="M14 4h4.5v16H14" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
                        R"(<path d="M9 8l4 4-4 4M13 12H3.5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("error"),
         QStringLiteral(R"(<circle cx="12" cy="12" r="10" fill="C"/><path d="M12 7v6.2" stroke="#FFFFFF" stroke-width="2.2" stroke-linecap="round"/>)"
                        R"(<circle cx="12" cy="16.6" r="1.3" fill="#FFFFFF"/>)")},
        {QStringLiteral("chevron_right"),
         QStringLiteral(R"(<path d="M9 5.5l6.5 6.5L9 18.5" fill="none" stroke="C" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>)")},
    };
    return s;
}

} // namespace

bool AppIcons::has(const QString &name) { return shapes().contains(name); }

QPixmap AppIcons::pixmap(const QString &name, const QColor &color, int size, qreal dpr) {
    QPixmap pm(QSize(size, size) * dpr);
    pm.fill(Qt::transparent);
    pm.setDevicePixelRatio(dpr);
    const QString body = shapes().value(name);
    if (body.isEmpty()) return pm;
    QString svg = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)") + body +
                  QStringLiteral("</svg>");
    svg.replace(QStringLiteral("\"C\""), QLatin1Char('"') + color.name(QColor::HexRgb) + QLatin1Char('"'));
    QSvgRenderer renderer(svg.toUtf8());
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (color.alpha() < 255) p.setOpacity(color.alphaF());
    renderer.render(&p, QRectF(0, 0, size, size));
    return pm;
}

QIcon AppIcons::icon(const QString &name, const QColor &color, int size) {
    QIcon icon;
    icon.addPixmap(pixmap(name, color, size, 1.0));
    icon.addPixmap(pixmap(name, color, size, 2.0));
    return icon;
}

} // namespace app
