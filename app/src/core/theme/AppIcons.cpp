/*
 * Turns a name from a fixed table of small drawings into a picture of a wanted colour, size and
 * pixel density. A request looks up the SVG elements stored under the name, puts the colour in
 * place of a placeholder, wraps the elements in a document and lets QSvgRenderer draw it on an
 * off-screen image. That image is then laid on the resulting pixmap, where the colour's
 * transparency is applied once. For light colours a second route cuts a white inner mark out of
 * the shape instead of painting it. The table is built on first use and not changed afterwards,
 * and finished pictures are not kept, so asking again draws again.
 */
#include "core/theme/AppIcons.h"

#include "core/theme/ColorContrast.h"

#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QPainter>
#include <QSvgRenderer>

namespace app {

namespace {

// Shapes with "C" for the colour.
const QHash<QString, QString> &shapes() {
    // Values are bare SVG elements on a 24 by 24 canvas, without the outer svg element, which
    // svgOf adds. SVG fills an element black when it has no fill attribute; the strokes that leave
    // it out here are straight lines, which enclose no area, but a bent or closed one needs
    // fill="none". A closing parenthesis followed directly by a quote ends the raw string, so an
    // attribute such as transform="rotate(45)" cannot be written with this delimiter.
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
        {QStringLiteral("home"),
         QStringLiteral(R"(<path d="M3 11.2L12 3.5l9 7.7" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)"
                        R"(<path d="M5.5 10v10.5h5v-6h3v6h5V10" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)")},
        {QStringLiteral("cart"),
         QStringLiteral(R"(<path d="M2.5 3.5h3l2.4 11.2h10.4l2.2-8H7" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)"
                        R"(<circle cx="9.5" cy="19" r="1.7" fill="C"/><circle cx="17" cy="19" r="1.7" fill="C"/>)")},
        {QStringLiteral("boxes"),
         QStringLiteral(R"(<rect x="3" y="12.5" width="8" height="8" rx="1" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<rect x="13" y="12.5" width="8" height="8" rx="1" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<rect x="8" y="3.5" width="8" height="8" rx="1" fill="none" stroke="C" stroke-width="2"/>)")},
        {QStringLiteral("wallet"),
         QStringLiteral(R"(<rect x="3" y="6" width="18" height="14" rx="2.5" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<path d="M5 6l10-3 1.2 3" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><circle cx="16.5" cy="13" r="1.5" fill="C"/>)")},
        {QStringLiteral("loyalty"),
         QStringLiteral(R"(<path d="M3 12.5V4h8.5l9 9-8.5 8.5z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
                        R"(<path d="M12.5 17l-3.2-3.1a1.7 1.7 0 0 1 2.5-2.4l.7.7.7-.7a1.7 1.7 0 0 1 2.5 2.4z" fill="C"/><circle cx="7" cy="8" r="1.5" fill="C"/>)")},
        {QStringLiteral("bar_chart"),
         QStringLiteral(R"(<path d="M5 20V11M12 20V4M19 20v-6" stroke="C" stroke-width="3" stroke-linecap="round"/>)")},
        {QStringLiteral("settings"),
         QStringLiteral(R"(<circle cx="12" cy="12" r="3.2" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<path d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1" stroke="C" stroke-width="2.2" stroke-linecap="round"/>)")},
        {QStringLiteral("table"),
         QStringLiteral(R"(<path d="M3 8.5h18M6 8.5V20M18 8.5V20M6 14h12" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)"
                        R"(<path d="M5 4.5h14" stroke="C" stroke-width="2" stroke-linecap="round"/>)")},
        {QStringLiteral("flame"),
         QStringLiteral(R"(<path d="M12 2.5c1 3.5 5.5 6 5.5 11a5.5 5.5 0 0 1-11 0c0-2.6 1.4-4.2 2.6-5.4.2 1.6 1 2.6 2.1 3.1C10.8 8.6 11 5.5 12 2.5z" fill="C"/>)")},
        {QStringLiteral("badge"),
         QStringLiteral(R"(<rect x="3" y="6" width="18" height="14" rx="2" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<path d="M9 3.5h6v4H9z" fill="C"/><circle cx="9" cy="12.5" r="2" fill="C"/><path d="M6 17.5c.5-1.8 1.6-2.6 3-2.6s2.5.8 3 2.6M14 11.5h4M14 15h4" stroke="C" stroke-width="1.8" stroke-linecap="round" fill="none"/>)")},
        {QStringLiteral("fingerprint"),
         QStringLiteral(R"(<path d="M6.5 7.5a7 7 0 0 1 11 0M5 12a7 7 0 0 1 14 0v1.5M8 20c-.8-1.6-1.2-3.6-1.2-6a5.2 5.2 0 0 1 10.4 0c0 1.5-.2 3-.6 4.3" fill="none" stroke="C" stroke-width="1.8" stroke-linecap="round"/>)"
                        R"(<path d="M12 13.5c0 3 .6 5.3 1.6 7M9.6 14c0-1.4 1-2.4 2.4-2.4s2.4 1 2.4 2.4" fill="none" stroke="C" stroke-width="1.8" stroke-linecap="round"/>)")},
        {QStringLiteral("menu_book"),
         QStringLiteral(R"(<path d="M3 5.5c3-1.2 6-1.2 9 .5 3-1.7 6-1.7 9-.5V19c-3-1.2-6-1.2-9 .5-3-1.7-6-1.7-9-.5z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
                        R"(<path d="M12 6v13.5" stroke="C" stroke-width="2"/>)")},
        {QStringLiteral("payments"),
         QStringLiteral(R"(<rect x="2.5" y="6" width="17" height="11" rx="1.5" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<circle cx="11" cy="11.5" r="2.4" fill="C"/><path d="M6 20h15.5V9.5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)")},
        {QStringLiteral("checklist"),
         QStringLiteral(R"(<path d="M3.5 6.5l1.8 1.8 3.2-3.3M3.5 13.5l1.8 1.8 3.2-3.3" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)"
                        R"(<path d="M11.5 7h9M11.5 14h9M4.5 20h16" stroke="C" stroke-width="2" stroke-linecap="round"/>)")},
        {QStringLiteral("history"),
         QStringLiteral(R"(<path d="M5 4h11.5A2.5 2.5 0 0 1 19 6.5V20H7.5A2.5 2.5 0 0 1 5 17.5z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
                        R"(<path d="M5 17.5A2.5 2.5 0 0 1 7.5 15H19M12 7.5v3l2 1.3" fill="none" stroke="C" stroke-width="1.8" stroke-linecap="round"/>)")},
        {QStringLiteral("storefront"),
         QStringLiteral(R"(<path d="M3 9.5L5 4h14l2 5.5a2.5 2.5 0 0 1-4.5 1.4 2.6 2.6 0 0 1-4.5 0 2.6 2.6 0 0 1-4.5 0A2.5 2.5 0 0 1 3 9.5z" fill="C"/>)"
                        R"(<path d="M5 12.5v8h14v-8M10 20.5v-5h4v5" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)")},
        {QStringLiteral("inventory"),
         QStringLiteral(R"(<rect x="3" y="3.5" width="18" height="5" rx="1" fill="C"/><path d="M4.5 8.5V20h15V8.5M9.5 12.5h5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("card_giftcard"),
         QStringLiteral(R"(<rect x="2.5" y="7.5" width="19" height="13" rx="2" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<path d="M2.5 12.5h19M12 7.5v13M12 7.5c-1-3-5-4-5-1.5S12 7.5 12 7.5zM12 7.5c1-3 5-4 5-1.5S12 7.5 12 7.5z" fill="none" stroke="C" stroke-width="1.8"/>)")},
        {QStringLiteral("print"),
         QStringLiteral(R"(<path d="M7 8V3.5h10V8" fill="none" stroke="C" stroke-width="2"/><rect x="3" y="8" width="18" height="9" rx="2" fill="C"/>)"
                        R"(<rect x="7" y="13.5" width="10" height="7" fill="#FFFFFF" stroke="C" stroke-width="2"/>)")},
        {QStringLiteral("clock_lock"),
         QStringLiteral(R"(<circle cx="10.5" cy="10.5" r="7.5" fill="none" stroke="C" stroke-width="2"/><path d="M10.5 6.5v4.2l2.6 1.6" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)"
                        R"(<rect x="14.5" y="16" width="7" height="5.5" rx="1" fill="C"/><path d="M16 16v-1.5a2 2 0 0 1 4 0V16" fill="none" stroke="C" stroke-width="1.6"/>)")},
        {QStringLiteral("construction"),
         QStringLiteral(R"(<path d="M3 20.5h18M5 20.5l3-11h8l3 11M7 15h10M12 3.5v6" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("check"),
         QStringLiteral(R"(<path d="M4.5 12.5l4.8 4.8L19.5 7" fill="none" stroke="C" stroke-width="2.8" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("add_chart"),
         QStringLiteral(R"(<path d="M5 20v-7M10 20V9M15 20v-4" stroke="C" stroke-width="2.6" stroke-linecap="round"/><path d="M18.5 3v7M15 6.5h7" stroke="C" stroke-width="2.2" stroke-linecap="round"/>)")},
        {QStringLiteral("remove"),
         QStringLiteral(R"(<path d="M5 12h14" stroke="C" stroke-width="3" stroke-linecap="round"/>)")},
        {QStringLiteral("arrow_back"),
         QStringLiteral(R"(<path d="M20 12H5M11 5.5L4.5 12l6.5 6.5" fill="none" stroke="C" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("chevron_right"),
         QStringLiteral(R"(<path d="M9 5.5l6.5 6.5L9 18.5" fill="none" stroke="C" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("chevron_left"),
         QStringLiteral(R"(<path d="M15 5.5L8.5 12l6.5 6.5" fill="none" stroke="C" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("expand_more"),
         QStringLiteral(R"(<path d="M5.5 9l6.5 6.5L18.5 9" fill="none" stroke="C" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("shield"),
         QStringLiteral(R"(<path d="M12 2l8 3.2v6.1c0 5-3.4 9.3-8 10.7-4.6-1.4-8-5.7-8-10.7V5.2z" fill="C"/>)"
                        R"(<path d="M8.5 12.2l2.4 2.4 4.6-4.8" fill="none" stroke="#FFFFFF" stroke-width="2")"
                        R"( stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("swap_horiz"),
         QStringLiteral(R"(<path d="M4 8h14M14 4l4 4-4 4M20 16H6M10 12l-4 4 4 4" fill="none" stroke="C")"
                        R"( stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("gavel"),
         QStringLiteral(R"(<path d="M14 2.5l6.5 6.5-3 3L11 5.5z" fill="C"/>)"
                        R"(<path d="M10.3 9.2l3.5 3.5-8 8a2.5 2.5 0 0 1-3.5-3.5z" fill="C"/>)"
                        R"(<rect x="12" y="19" width="9.5" height="2.4" rx="1.2" fill="C"/>)")},
        {QStringLiteral("warning"),
         QStringLiteral(R"(<path d="M12 3L1.8 20.5h20.4z" fill="C"/><path d="M12 9.5v5" stroke="#FFFFFF" stroke-width="2.2" stroke-linecap="round"/>)"
                        R"(<circle cx="12" cy="17.6" r="1.2" fill="#FFFFFF"/>)")},
        {QStringLiteral("check_circle"),
         QStringLiteral(R"(<circle cx="12" cy="12" r="10" fill="C"/><path d="M7.5 12.3l3 3 6-6.3" fill="none" stroke="#FFFFFF" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("location"),
         QStringLiteral(R"(<path d="M12 2.5a7 7 0 0 0-7 7c0 5.2 7 12 7 12s7-6.8 7-12a7 7 0 0 0-7-7z" fill="C"/>)"
                        R"(<circle cx="12" cy="9.5" r="2.6" fill="#FFFFFF"/>)")},
        {QStringLiteral("refresh"),
         QStringLiteral(R"(<path d="M19 12a7 7 0 1 1-2.05-4.95" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round"/>)"
                        R"(<path d="M19.5 3.5v5h-5" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("people"),
         QStringLiteral(R"(<circle cx="8.5" cy="8" r="3.3" fill="C"/><circle cx="16.5" cy="8.8" r="2.7" fill="C"/>)"
                        R"(<path d="M2 20c0-3.6 2.9-6 6.5-6s6.5 2.4 6.5 6z" fill="C"/><path d="M15.5 14.2c3.5-.4 6.5 1.6 6.5 5.8h-5.3" fill="C"/>)")},
        {QStringLiteral("today"),
         QStringLiteral(R"(<rect x="3.5" y="5" width="17" height="15.5" rx="2" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<path d="M3.5 10h17M8 3v4M16 3v4" stroke="C" stroke-width="2" stroke-linecap="round"/><rect x="7" y="13" width="4" height="4" fill="C"/>)")},
        {QStringLiteral("calendar"),
         QStringLiteral(R"(<rect x="3.5" y="5" width="17" height="15.5" rx="2" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<path d="M3.5 10h17M8 3v4M16 3v4" stroke="C" stroke-width="2" stroke-linecap="round"/>)")},
        {QStringLiteral("timer"),
         QStringLiteral(R"(<circle cx="12" cy="13.5" r="7.5" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<path d="M12 13.5V9.5M9.5 2.5h5" stroke="C" stroke-width="2" stroke-linecap="round"/>)")},
        {QStringLiteral("radio"),
         QStringLiteral(R"(<circle cx="12" cy="12" r="3" fill="C"/><path d="M7.8 7.8a6 6 0 0 0 0 8.4M16.2 7.8a6 6 0 0 1 0 8.4" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)"
                        R"(<path d="M4.9 4.9a10 10 0 0 0 0 14.2M19.1 4.9a10 10 0 0 1 0 14.2" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)")},
        {QStringLiteral("trending_up"),
         QStringLiteral(R"(<path d="M3 17.5l6-6 4 4 7.5-7.5" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)"
                        R"(<path d="M15 8h5.5v5.5" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("trending_down"),
         QStringLiteral(R"(<path d="M3 6.5l6 6 4-4 7.5 7.5" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)"
                        R"(<path d="M15 16h5.5v-5.5" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("arrow_up"),
         QStringLiteral(R"(<path d="M12 20V5M5.5 11.5L12 5l6.5 6.5" fill="none" stroke="C" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("arrow_down"),
         QStringLiteral(R"(<path d="M12 4v15M5.5 12.5L12 19l6.5-6.5" fill="none" stroke="C" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("download"),
         QStringLiteral(R"(<path d="M12 3.5v11M7 10l5 5 5-5" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)"
                        R"(<path d="M4.5 16v3.5h15V16" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("receipt"),
         QStringLiteral(R"(<path d="M5.5 2.5h13v19l-2.2-1.6-2.1 1.6-2.2-1.6-2.2 1.6-2.1-1.6-2.2 1.6z" fill="none" stroke="C" stroke-width="1.9" stroke-linejoin="round"/>)"
                        R"(<path d="M9 8h6M9 12h6M9 16h3.5" stroke="C" stroke-width="1.9" stroke-linecap="round"/>)")},
        {QStringLiteral("delete"),
         QStringLiteral(R"(<path d="M4 6.5h16M9.5 6.5V4h5v2.5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)"
                        R"(<path d="M6 6.5l1 14h10l1-14M10 10.5v6M14 10.5v6" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("info"),
         QStringLiteral(R"(<circle cx="12" cy="12" r="9.5" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<path d="M12 11v6" stroke="C" stroke-width="2.2" stroke-linecap="round"/><circle cx="12" cy="7.6" r="1.3" fill="C"/>)")},
        {QStringLiteral("star"),
         QStringLiteral(R"(<path d="M12 2.8l2.8 5.8 6.3.9-4.6 4.4 1.1 6.3L12 17.2l-5.6 3 1.1-6.3L2.9 9.5l6.3-.9z" fill="C"/>)")},
        {QStringLiteral("search"),
         QStringLiteral(R"(<circle cx="10.5" cy="10.5" r="6.5" fill="none" stroke="C" stroke-width="2.2"/>)"
                        R"(<path d="M15.5 15.5L21 21" stroke="C" stroke-width="2.4" stroke-linecap="round"/>)")},
        {QStringLiteral("edit"),
         QStringLiteral(R"(<path d="M4 20l1-4.5L15.5 5a2.1 2.1 0 0 1 3 3L8 18.5z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
                        R"(<path d="M13.5 7l3 3" stroke="C" stroke-width="2"/>)")},
        {QStringLiteral("person_add"),
         QStringLiteral(R"(<circle cx="9.5" cy="8" r="4" fill="C"/><path d="M2 21c0-4.4 3.4-7 7.5-7s7.5 2.6 7.5 7z" fill="C"/>)"
                        R"(<path d="M19 7v6M16 10h6" stroke="C" stroke-width="2.2" stroke-linecap="round"/>)")},
        {QStringLiteral("person_remove"),
         QStringLiteral(R"(<circle cx="9.5" cy="8" r="4" fill="C"/><path d="M2 21c0-4.4 3.4-7 7.5-7s7.5 2.6 7.5 7z" fill="C"/>)"
                        R"(<path d="M16 10h6" stroke="C" stroke-width="2.2" stroke-linecap="round"/>)")},
        {QStringLiteral("save"),
         QStringLiteral(R"(<path d="M4 4h12.5L20 7.5V20H4z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
                        R"(<rect x="7.5" y="4" width="8" height="5" fill="C"/><circle cx="12" cy="14.5" r="2.6" fill="C"/>)")},
        {QStringLiteral("premium"),
         QStringLiteral(R"(<circle cx="12" cy="9.5" r="6.5" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<path d="M12 6.2l1.1 2.2 2.4.3-1.8 1.7.4 2.4-2.1-1.1-2.1 1.1.4-2.4-1.8-1.7 2.4-.3z" fill="C"/>)"
                        R"(<path d="M8 15l-1.5 7 5.5-2.5 5.5 2.5L16 15" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)")},
        {QStringLiteral("auto_fix"),
         QStringLiteral(R"(<path d="M4 20L16 8" stroke="C" stroke-width="2.4" stroke-linecap="round"/>)"
                        R"(<path d="M17 2.5l.9 2.1 2.1.9-2.1.9-.9 2.1-.9-2.1-2.1-.9 2.1-.9zM7 3.5l.6 1.4 1.4.6-1.4.6L7 7.5l-.6-1.4L5 5.5l1.4-.6zM19.5 12.5l.6 1.4 1.4.6-1.4.6-.6 1.4-.6-1.4-1.4-.6 1.4-.6z" fill="C"/>)")},
        {QStringLiteral("cloud_off"),
         QStringLiteral(R"(<path d="M7 18.5h10.5a3.8 3.8 0 0 0 .6-7.5A6 6 0 0 0 7 9.5a4.5 4.5 0 0 0 0 9z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
                        R"(<path d="M3 3l18 18" stroke="C" stroke-width="2.2" stroke-linecap="round"/>)")},
        {QStringLiteral("description"),
         QStringLiteral(R"(<path d="M6 2.5h8.5L19 7v14.5H6z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
                        R"(<path d="M9 12h7M9 16h7M14 2.5V7h5" fill="none" stroke="C" stroke-width="1.8"/>)")},
        {QStringLiteral("close"),
         QStringLiteral(R"(<path d="M6 6l12 12M18 6L6 18" stroke="C" stroke-width="2.4" stroke-linecap="round"/>)")},
        {QStringLiteral("share"),
         QStringLiteral(R"(<circle cx="18" cy="5.5" r="2.6" fill="none" stroke="C" stroke-width="1.9"/>)"
                        R"(<circle cx="6" cy="12" r="2.6" fill="none" stroke="C" stroke-width="1.9"/>)"
                        R"(<circle cx="18" cy="18.5" r="2.6" fill="none" stroke="C" stroke-width="1.9"/>)"
                        R"(<path d="M8.3 10.8l7.4-4.1M8.3 13.2l7.4 4.1" stroke="C" stroke-width="1.9"/>)")},
        {QStringLiteral("pdf"),
         QStringLiteral(R"(<path d="M6 2.5h8.5l4 4v15H6z" fill="none" stroke="C" stroke-width="1.9" stroke-linejoin="round"/>)"
                        R"(<path d="M14.5 2.5v4h4" fill="none" stroke="C" stroke-width="1.9" stroke-linejoin="round"/>)"
                        R"(<path d="M8.8 12.5h6.4M8.8 15.5h6.4M8.8 18.5h4" stroke="C" stroke-width="1.7" stroke-linecap="round"/>)")},
        {QStringLiteral("note_add"),
         QStringLiteral(R"(<path d="M6 2.5h8.5l4 4v15H6z" fill="none" stroke="C" stroke-width="1.9" stroke-linejoin="round"/>)"
                        R"(<path d="M12.2 10.5v7M8.7 14h7" stroke="C" stroke-width="2" stroke-linecap="round"/>)")},
        {QStringLiteral("local_cafe"),
         QStringLiteral(R"(<path d="M4 8h12v6a5 5 0 0 1-5 5H9a5 5 0 0 1-5-5z" fill="C"/><path d="M16 9.5h1.5a2.5 2.5 0 0 1 0 5H16" fill="none" stroke="C" stroke-width="2"/><path d="M4 21h14" stroke="C" stroke-width="2" stroke-linecap="round"/><path d="M8 3v2.5M11.5 3v2.5" stroke="C" stroke-width="1.8" stroke-linecap="round"/>)")},
        {QStringLiteral("restaurant"),
         QStringLiteral(R"(<path d="M7 3v7.5a2 2 0 0 1-2 2M7 10.5a2 2 0 0 0 2 2M7 12.5V21M4.5 3v5M9.5 3v5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/><path d="M17 21V3c-2.2 1.2-3.5 4-3.5 7.5V13H17" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)")},
        {QStringLiteral("cake"),
         QStringLiteral(R"(<rect x="4" y="12" width="16" height="8.5" rx="1.5" fill="C"/><path d="M4 15.5c2 1.6 4 1.6 5.3 0 1.4 1.6 4 1.6 5.4 0 1.3 1.6 3.3 1.6 5.3 0" fill="none" stroke="white" stroke-width="1.4"/><path d="M12 12V8" stroke="C" stroke-width="2"/><path d="M12 3.5c1.2 1.3 1.2 2.7 0 3.5-1.2-.8-1.2-2.2 0-3.5z" fill="C"/>)")},
        {QStringLiteral("fastfood"),
         QStringLiteral(R"(<path d="M3.5 11a8.5 5.5 0 0 1 17 0z" fill="C"/><rect x="3" y="12.5" width="18" height="2.4" rx="1.2" fill="C"/><path d="M3.5 16.5h17v1a3 3 0 0 1-3 3h-11a3 3 0 0 1-3-3z" fill="C"/>)")},
        {QStringLiteral("tune"),
         QStringLiteral(R"(<path d="M4 6h9M17 6h3M4 12h3M11 12h9M4 18h11M19 18h1" stroke="C" stroke-width="2" stroke-linecap="round"/><circle cx="15" cy="6" r="2" fill="none" stroke="C" stroke-width="2"/><circle cx="9" cy="12" r="2" fill="none" stroke="C" stroke-width="2"/><circle cx="17" cy="18" r="2" fill="none" stroke="C" stroke-width="2"/>)")},
        {QStringLiteral("shopping_bag"),
         QStringLiteral(R"(<path d="M5 8h14l-1 12.5H6z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><path d="M9 10.5V7a3 3 0 0 1 6 0v3.5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)")},
        {QStringLiteral("egg"),
         QStringLiteral(R"(<path d="M12 3c3.6 0 7 5.6 7 10.5a7 7 0 0 1-14 0C5 8.6 8.4 3 12 3z" fill="none" stroke="C" stroke-width="2"/>)")},
        {QStringLiteral("add_circle"),
         QStringLiteral(R"(<circle cx="12" cy="12" r="9.5" fill="C"/><path d="M12 7.5v9M7.5 12h9" stroke="white" stroke-width="2.2" stroke-linecap="round"/>)")},
        {QStringLiteral("remove_circle"),
         QStringLiteral(R"(<circle cx="12" cy="12" r="9.5" fill="C"/><path d="M7.5 12h9" stroke="white" stroke-width="2.2" stroke-linecap="round"/>)")},
        {QStringLiteral("photo_library"),
         QStringLiteral(R"(<rect x="7" y="3" width="14" height="14" rx="2" fill="none" stroke="C" stroke-width="2"/><path d="M3 7v12a2 2 0 0 0 2 2h12" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/><path d="M9 14.5l3-3.5 2.2 2.4 1.8-1.9 3 3z" fill="C"/>)")},
        {QStringLiteral("camera"),
         QStringLiteral(R"(<path d="M3 8a2 2 0 0 1 2-2h2.5L9 4h6l1.5 2H19a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><circle cx="12" cy="13" r="3.5" fill="none" stroke="C" stroke-width="2"/>)")},
        {QStringLiteral("image_search"),
         QStringLiteral(R"(<rect x="3" y="5" width="12" height="12" rx="2" fill="none" stroke="C" stroke-width="2"/><path d="M5 14.5l3-3.5 3 3.5z" fill="C"/><circle cx="17" cy="15" r="3" fill="none" stroke="C" stroke-width="2"/><path d="M19.2 17.2L21.5 19.5" stroke="C" stroke-width="2" stroke-linecap="round"/>)")},
        {QStringLiteral("broken_image"),
         QStringLiteral(R"(<path d="M4 4h16v7l-3-2-3 3-3-3-3 3-4-3z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><path d="M4 15l4 3 3-3 3 3 3-3 3 2v3H4z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)")},
        {QStringLiteral("cancel"),
         QStringLiteral(R"(<circle cx="12" cy="12" r="9" fill="none" stroke="C" stroke-width="2"/><path d="M8.8 8.8l6.4 6.4M15.2 8.8l-6.4 6.4" stroke="C" stroke-width="2" stroke-linecap="round"/>)")},
        {QStringLiteral("notes"),
         QStringLiteral(R"(<path d="M4 6h16M4 10.5h16M4 15h10M4 19.5h7" stroke="C" stroke-width="2" stroke-linecap="round"/>)")},
        {QStringLiteral("schedule"),
         QStringLiteral(R"(<circle cx="12" cy="12" r="9" fill="none" stroke="C" stroke-width="2"/><path d="M12 7v5l3.2 2" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)")},
        {QStringLiteral("add_photo"),
         QStringLiteral(R"(<path d="M14 4H6a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-8" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/><path d="M6.5 17l3.5-4.5 2.7 3 2-2.2 2.8 3.7z" fill="C"/><path d="M18 2.5v6M15 5.5h6" stroke="C" stroke-width="2" stroke-linecap="round"/>)")},
        // the printing designers
        {QStringLiteral("image"),
         QStringLiteral(R"(<rect x="3" y="4.5" width="18" height="15" rx="2" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<circle cx="8.5" cy="9.5" r="1.8" fill="C"/><path d="M4 18l5.5-5.5 3.5 3.5 2.5-2.5L20 18z" fill="C"/>)")},
        {QStringLiteral("qr_code"),
         QStringLiteral(R"(<path d="M3.5 3.5h7v7h-7zM13.5 3.5h7v7h-7zM3.5 13.5h7v7h-7z" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<path d="M6 6h2v2H6zM16 6h2v2h-2zM6 16h2v2H6zM13.5 13.5h3v3h-3zM17.5 17.5h3v3h-3zM17.5 13.5h3v2h-3zM13.5 18h2.5v2.5h-2.5z" fill="C"/>)")},
        {QStringLiteral("drag"),
         QStringLiteral(R"(<circle cx="9" cy="6" r="1.7" fill="C"/><circle cx="15" cy="6" r="1.7" fill="C"/>)"
                        R"(<circle cx="9" cy="12" r="1.7" fill="C"/><circle cx="15" cy="12" r="1.7" fill="C"/>)"
                        R"(<circle cx="9" cy="18" r="1.7" fill="C"/><circle cx="15" cy="18" r="1.7" fill="C"/>)")},
        {QStringLiteral("rule"), QStringLiteral(R"(<path d="M3 12h18" stroke="C" stroke-width="2.6" stroke-linecap="round"/>)")},
        {QStringLiteral("list"),
         QStringLiteral(R"(<circle cx="5" cy="6" r="1.6" fill="C"/><circle cx="5" cy="12" r="1.6" fill="C"/><circle cx="5" cy="18" r="1.6" fill="C"/>)"
                        R"(<path d="M9.5 6H20M9.5 12H20M9.5 18H20" stroke="C" stroke-width="2.2" stroke-linecap="round"/>)")},
        {QStringLiteral("calculate"),
         QStringLiteral(R"(<rect x="4.5" y="2.5" width="15" height="19" rx="2" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<rect x="7.5" y="5.5" width="9" height="4" fill="C"/>)"
                        R"(<path d="M8 13h1.5M11.25 13h1.5M14.5 13H16M8 17h1.5M11.25 17h1.5M14.5 17H16" stroke="C" stroke-width="2" stroke-linecap="round"/>)")},
        {QStringLiteral("space"),
         QStringLiteral(R"(<path d="M4 10v5h16v-5" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("heart"),
         QStringLiteral(R"(<path d="M12 20.5S3.5 15 3.5 9a4.5 4.5 0 0 1 8.5-2.1A4.5 4.5 0 0 1 20.5 9c0 6-8.5 11.5-8.5 11.5z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)")},
        {QStringLiteral("rocket"),
         QStringLiteral(R"(<path d="M12 2.5c3.5 2.5 5 6 5 10l-2 3.5H9l-2-3.5c0-4 1.5-7.5 5-10z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
                        R"(<circle cx="12" cy="10" r="1.8" fill="C"/><path d="M9.5 18.5L12 22l2.5-3.5z" fill="C"/>)")},
        {QStringLiteral("straighten"),
         QStringLiteral(R"(<rect x="2.5" y="8" width="19" height="8" rx="1" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<path d="M6.5 8v3.5M10.5 8v2.5M14.5 8v3.5M18.5 8v2.5" stroke="C" stroke-width="1.8"/>)")},
        {QStringLiteral("label"),
         QStringLiteral(R"(<path d="M3 6.5h12.5l5 5.5-5 5.5H3z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)")},
        {QStringLiteral("text_size"),
         QStringLiteral(R"(<path d="M3 6h10M8 6v13M14 11h7M17.5 11v8" stroke="C" stroke-width="2.2" stroke-linecap="round"/>)")},
        {QStringLiteral("tag"),
         QStringLiteral(R"(<path d="M9.5 3.5L7.5 20.5M16.5 3.5l-2 17M4 9h16.5M3.5 15H20" stroke="C" stroke-width="2" stroke-linecap="round"/>)")},
        {QStringLiteral("note"),
         QStringLiteral(R"(<path d="M4 4h16v10.5L14.5 20H4z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)"
                        R"(<path d="M14 20v-6h6M8 9h8" fill="none" stroke="C" stroke-width="1.8"/>)")},
        {QStringLiteral("bold"),
         QStringLiteral(R"(<path d="M7 4h6a4 4 0 0 1 0 8H7zM7 12h7a4 4 0 0 1 0 8H7z" fill="none" stroke="C" stroke-width="2.4" stroke-linejoin="round"/>)")},
        {QStringLiteral("bulb"),
         QStringLiteral(R"(<path d="M12 2.5a6.5 6.5 0 0 0-3.8 11.8c.8.6 1.3 1.5 1.3 2.5V17h5v-.2c0-1 .5-1.9 1.3-2.5A6.5 6.5 0 0 0 12 2.5z" fill="none" stroke="C" stroke-width="2"/>)"
                        R"(<path d="M9.5 20h5M10.5 22h3" stroke="C" stroke-width="1.8" stroke-linecap="round"/>)")},
        {QStringLiteral("dashboard"),
         QStringLiteral(R"(<rect x="3.5" y="3.5" width="7" height="9" rx="1.2" fill="none" stroke="C" stroke-width="2"/><rect x="13.5" y="3.5" width="7" height="5" rx="1.2" fill="none" stroke="C" stroke-width="2"/><rect x="13.5" y="11.5" width="7" height="9" rx="1.2" fill="none" stroke="C" stroke-width="2"/><rect x="3.5" y="15.5" width="7" height="5" rx="1.2" fill="none" stroke="C" stroke-width="2"/>)")},
        {QStringLiteral("factory"),
         QStringLiteral(R"(<path d="M3 20.5V10l5 3V10l5 3V10l5 3V4h3v16.5z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><path d="M7 17h2M12 17h2M17 17h1" stroke="C" stroke-width="2" stroke-linecap="round"/>)")},
        {QStringLiteral("blender"),
         QStringLiteral(R"(<path d="M7 3h10l-1.5 11h-7z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><rect x="7" y="14" width="10" height="7" rx="1.5" fill="none" stroke="C" stroke-width="2"/><circle cx="12" cy="17.5" r="1.3" fill="C"/>)")},
        {QStringLiteral("recycling"),
         QStringLiteral(R"(<path d="M8 8.5l2.6-4.3a1.6 1.6 0 0 1 2.8 0L15 7" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/><path d="M17.5 11l2.3 4a1.6 1.6 0 0 1-1.4 2.4H15" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/><path d="M9.5 17.5H5.6a1.6 1.6 0 0 1-1.4-2.4L6 12" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/><path d="M13 6.5l2.3.8.6-2.4M15.8 19.6L15 17.4l2.3-.9M3.8 11.6l2.3.6.6-2.4" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)")},
        {QStringLiteral("science"),
         QStringLiteral(R"(<path d="M9.5 3h5M10.5 3v6L5 19a1.4 1.4 0 0 0 1.2 2h11.6a1.4 1.4 0 0 0 1.2-2l-5.5-10V3" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/><path d="M7.5 15h9" stroke="C" stroke-width="2" stroke-linecap="round"/>)")},
        {QStringLiteral("more_vert"),
         QStringLiteral(R"(<circle cx="12" cy="5.5" r="1.9" fill="C"/><circle cx="12" cy="12" r="1.9" fill="C"/><circle cx="12" cy="18.5" r="1.9" fill="C"/>)")},
        // the purchasing pages
        {QStringLiteral("mail"),
         QStringLiteral(R"(<rect x="3" y="5" width="18" height="14" rx="2" fill="none" stroke="C" stroke-width="2"/><path d="M3.5 6.5l8.5 6.5 8.5-6.5" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)")},
        {QStringLiteral("bank"),
         QStringLiteral(R"(<path d="M2.5 9L12 3.5 21.5 9z" fill="C"/><path d="M5 11v7M9.7 11v7M14.3 11v7M19 11v7" stroke="C" stroke-width="2"/><rect x="3" y="19" width="18" height="2" fill="C"/>)")},
    };
    // The reference stays valid until the program ends, and C++ guarantees that the first call
    // builds the table once even when threads race for it. A key entered twice would keep the
    // later drawing, as QHash replaces the value on insertion.
    return s;
}

} // namespace

// The match is exact, capitals included. This is how a caller can tell a known name from an
// unknown one, because pixmap answers an unknown name with a transparent square of the full size
// rather than a null pixmap.
bool AppIcons::has(const QString &name) { return shapes().contains(name); }

namespace {

// The elements passed in should have their C placeholder replaced already, as it is no SVG colour.
// The result has to be a QByteArray: QSvgRenderer reads bytes as the document itself, while its
// constructor for a QString takes a file name.
QByteArray svgOf(const QString &body) {
    // The viewBox fixes the drawing's units whatever the size of the picture. Rendered into a
    // square of 48 the scale is 2, so a stroke of width 2 comes out 4 wide; in a square of 18 the
    // scale is 0.75 and the same stroke is 1.5 wide. Strokes therefore grow and shrink with the
    // icon.
    return (QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)") + body +
            QStringLiteral("</svg>"))
        .toUtf8();
}

// The shape comes by value, so the edit works on a private copy and the text in the shared table
// keeps its placeholder for the next colour. The colour's alpha is dropped here, since the HexRgb
// form has no place for it; pixmap applies it later to the finished drawing.
QString inColor(QString shape, const QColor &color) {
    // The quotes are part of the search and limit it to attribute values that are exactly C. Path
    // data uses the capital letter too, for a curve with absolute coordinates, as in the 3.1C10.8
    // 8.6 of the flame, and replacing the bare letter would ruin such a path. With the colour 255,
    // 136, 0 the text stroke="C" becomes stroke="#ff8800".
    return shape.replace(QStringLiteral("\"C\""), QLatin1Char('"') + color.name(QColor::HexRgb) + QLatin1Char('"'));
}

// A white mark inside a shape (the check of check_circle, the "!" of error) does not show on a shape as light as
// white: there it is cut out of the shape, so the surface behind shows through it. Each element is drawn in turn,
// its white parts cleared from what is drawn so far, its other parts painted.
void paintCutOut(QPainter &p, const QString &body, const QColor &color, int size) {
    // Static, so the pattern is compiled once. It finds self-closing elements and cannot run past
    // a closing bracket, so a drawing that takes this route has to be a flat row of such elements.
    // The tags of a group around them would be skipped and the group's attributes lost for the
    // elements inside.
    static const QRegularExpression element(QStringLiteral("<[^>]+/>"));
    // The comparison is case-sensitive and includes the quotes, so a part counts as white here
    // when its whole attribute value has this spelling.
    const QString white = QStringLiteral("\"#FFFFFF\"");
    // The word none is valid for fill and for stroke alike, so one replacement switches a part off
    // without knowing which of the two attributes holds it.
    const QString none = QStringLiteral("\"none\"");
    // Matches come from left to right, which is also SVG's painting order: later elements lie on
    // top of earlier ones, and a cut needs the shape beneath it to be drawn already. The loop has
    // no step expression because next() moves the iterator on. For check_circle it runs twice,
    // first for the disc and then for the check.
    for (auto it = element.globalMatch(body); it.hasNext();) {
        // Group 0 is the whole match, brackets included, so the element can stand in a document of
        // its own.
        const QString shape = it.next().captured(0);
        // An element without white, such as the disc of error, skips the cut and is just painted.
        // One with white goes through both passes, because the same element may also have parts in
        // the icon's colour.
        if (shape.contains(white)) {
            // The stamp is made from a copy, as the element is needed again unchanged for the
            // painted pass.
            QString cut = shape;
            // The stamp keeps just the parts that were white. The paper of print has a white fill
            // and a stroke of C, so it turns into a black fill without a stroke. The check of
            // check_circle has no fill to begin with, so its stroke alone remains, now black.
            cut.replace(QStringLiteral("\"C\""), none).replace(white, QStringLiteral("\"#000000\""));
            QSvgRenderer hole(svgOf(cut));
            // This mode keeps of each pixel the share that the new drawing leaves uncovered and
            // pays no heed to the drawing's hue, so black serves merely as an opaque colour. A
            // fully covered pixel becomes transparent, while an edge pixel covered to 40 percent
            // keeps 60 percent of what it had, which gives the hole a smooth rim.
            p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            // The target is the same square as in the painted pass, which keeps the hole in line
            // with the shapes around it.
            hole.render(&p, QRectF(0, 0, size, size));
            // The mode belongs to the painter and outlasts this block. Left as it was, the
            // painting below and the elements still to come would erase from the picture instead
            // of adding to it.
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        // This second copy gets the opposite treatment: its white parts go and its coloured parts
        // stay. For an element that is white throughout, like the dot of error, nothing is left to
        // draw, and its whole effect is the hole cut above.
        QString painted = shape;
        painted.replace(white, none);
        // Painting has to follow cutting where one element needs both. The paper of print spans x
        // 7 to 17, with a stroke 2 wide centred on its edge. The cut clears 7 to 17, which
        // includes the inner half of the outline's place; the outline then paints 6 to 8 and 16 to
        // 18, so 8 to 16 stays open. In the reverse order the cut would halve the outline.
        QSvgRenderer renderer(svgOf(inColor(painted, color)));
        // The square is given in logical units. The pixel ratio set on the painter's image turns
        // them into real pixels, so multiplying size by the ratio here would scale the drawing
        // twice.
        renderer.render(&p, QRectF(0, 0, size, size));
    }
}

} // namespace

// Works in two layers: an image receives the drawing in full colour, then the pixmap receives the
// image at the colour's opacity. Painting the parts translucent one by one would make them denser
// where they overlap: at alpha 128 one layer covers about 50 percent, two cover about 75. Both
// size and dpr have to be above zero, or there is no surface to paint on. As with QPixmap in
// general, calls belong on the GUI thread.
QPixmap AppIcons::pixmap(const QString &name, const QColor &color, int size, qreal dpr) {
    // The product is rounded to whole pixels: 24 at a ratio of 2 gives 48 by 48, and 15 at a ratio
    // of 1.25 gives 18.75, hence 19 by 19.
    QPixmap pm(QSize(size, size) * dpr);
    // The content of a new pixmap is undefined until it is filled. Filling comes before the lookup
    // because the early return below hands out this pixmap as it is.
    pm.fill(Qt::transparent);
    // With the ratio in place before a painter opens, that painter counts in logical units, and 24
    // units reach across all 48 pixels at a ratio of 2. At the default of 1 the drawing would take
    // up just the top left quarter, and a widget would show the pixmap twice as wide and high as
    // asked. It also has to precede the early return, so that an empty picture reports the right
    // size too.
    pm.setDevicePixelRatio(dpr);
    // A name that the table lacks gives an empty string here and adds no entry to the table.
    const QString body = shapes().value(name);
    // The caller gets a transparent square with the size and ratio it asked for, so a layout
    // around the icon keeps its measures. Nothing is logged, and a mistyped name shows up merely
    // as a gap on the screen.
    if (body.isEmpty()) return pm;
    // The cut in paintCutOut needs a surface with an alpha channel, since a hole is nothing but
    // pixels whose alpha has gone down to zero. This format has one, and in its premultiplied form
    // QPainter can blend without converting each pixel back and forth. The size is computed as for
    // pm, so both surfaces round alike.
    QImage image(QSize(size, size) * dpr, QImage::Format_ARGB32_Premultiplied);
    // QImage does not initialise its memory, and the drawing below blends with what it finds.
    // Starting from transparency also means that a cut uncovers nothing but transparency, not some
    // backdrop.
    image.fill(Qt::transparent);
    // Equal ratios let both passes use the coordinates 0 to size. Where size times dpr is a whole
    // number, the final copy then maps pixel to pixel and needs no rescaling.
    image.setDevicePixelRatio(dpr);
    {
        // The surrounding block ends this painter before the image is read as a source below, so
        // by then the drawing is complete and no painter is active on the image.
        QPainter p(&image);
        // The setting holds for both routes, because paintCutOut is handed this same painter.
        p.setRenderHint(QPainter::Antialiasing);
        // The cut is made when the drawing has a #FFFFFF part and the icon's colour contrasts with
        // white by less than kIconContrast, so that a white mark would hardly stand out. Otherwise
        // all elements go through in one document and a white mark stays white. The text test
        // comes first and spares drawings without such a part the contrast calculation. The choice
        // looks at the icon's own colour, as the surface it will lie on is not known here; a hole
        // adapts to that surface by itself.
        if (body.contains(QStringLiteral("#FFFFFF")) && contrastRatio(color, Qt::white) < kIconContrast)
            paintCutOut(p, body, color, size);
        else
            QSvgRenderer(svgOf(inColor(body, color))).render(&p, QRectF(0, 0, size, size));
    }
    // A second painter is needed because this one works on the pixmap to be returned, while the
    // first worked on the image.
    QPainter p(&pm);
    // The opacity acts on the finished drawing as a whole, so overlapping parts fade evenly and a
    // white mark fades together with its shape. Alpha 128 gives about 0.5, and alpha 0 makes the
    // icon invisible. At 255 the painter's default opacity of 1 is already right. Pixels cut out
    // earlier stay fully transparent whatever the value.
    if (color.alpha() < 255) p.setOpacity(color.alphaF());
    // The whole image is fitted to the logical square: at size 24 and a ratio of 2, its 48 pixels
    // land on the 48 pixels of the pixmap.
    p.drawImage(QRectF(0, 0, size, size), image);
    return pm;
}

// The icon holds finished pictures and not the SVG, so it is a snapshot of one colour: after a
// change of theme it has to be made anew. An unknown name gives an icon with two transparent
// pictures, whose isNull() is still false, so that test does not reveal a missing drawing; has()
// does.
QIcon AppIcons::icon(const QString &name, const QColor &color, int size) {
    QIcon icon;
    // The picture for screens with one real pixel per logical pixel: a size of 24 gives 24 by 24.
    icon.addPixmap(pixmap(name, color, size, 1.0));
    // The same logical size with twice the pixels each way, so 24 gives 48 by 48. It is drawn
    // afresh from the SVG rather than enlarged, which keeps strokes sharp on dense screens. The
    // ratio stored in each pixmap lets QIcon tell the two apart; for a ratio in between, such as
    // 1.5, it has to work from one of these two.
    icon.addPixmap(pixmap(name, color, size, 2.0));
    return icon;
}

} // namespace app
