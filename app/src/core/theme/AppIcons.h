#pragma once
// Line icons drawn from small SVG shapes in any colour (24 × 24 design grid).
//
//   edit->addAction(AppIcons::icon("phone", AppColors::color(AppColors::mutedGrey)), QLineEdit::LeadingPosition);
//   button->setIcon(AppIcons::icon("add", Qt::white));
//
// Names: phone, lock, person, eye, eye_off, store, link, add, logout, key, qr_scanner, login, error,
// chevron_right; navigation and module pictures: home, cart, boxes, wallet, loyalty, bar_chart, settings, table,
// flame, badge, fingerprint, menu_book, payments, checklist, history, storefront, inventory, card_giftcard, print,
// clock_lock, construction, check, add_chart, remove, arrow_back; chevron_left, expand_more, warning,
// check_circle, location, refresh, people, today, calendar, timer, radio; trending_up, trending_down, arrow_up,
// arrow_down, download, receipt, delete, info, close; star, search, edit, person_add, person_remove, save,
// premium, auto_fix, cloud_off, description; share, pdf, note_add; local_cafe, restaurant, cake, fastfood, tune,
// shopping_bag, egg, add_circle, remove_circle, photo_library, camera, image_search, broken_image, cancel, notes,
// schedule, add_photo; the printing designers: image, qr_code, drag, rule, list, calculate, space, heart, rocket,
// straighten, label, text_size, tag, note, bold, bulb; recipes: dashboard, factory, blender, recycling, science,
// more_vert; the purchasing pages: mail, bank; table voids: shield, swap_horiz, gavel.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace app {

class AppIcons {
public:
    static QIcon icon(const QString &name, const QColor &color, int size = 24);
    static QPixmap pixmap(const QString &name, const QColor &color, int size = 24, qreal dpr = 1.0);
    static bool has(const QString &name);
};

} // namespace app
