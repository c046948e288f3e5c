#pragma once
// Small painting helpers the table-service screens share.
#include "core/theme/AppColors.h"
#include "modules/ban/models/BanZoneModel.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/ElidedLabel.h"

#include <QColor>
#include <QLabel>
#include <QScrollBar>
#include <QString>

namespace app::ban {

// A stored ARGB colour value.
inline QColor argb(qint64 value) { return QColor::fromRgba(QRgb(quint32(value))); }

inline QColor zoneColor(const BanZoneModel &zone) { return argb(zone.colorValue); }

// Gives a label a transparent background and the given size, weight and CSS colour.
template <typename Label>
Label *styledText(Label *l, int px, int weight, const QString &color) {
    l->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2; color: %3; background: transparent;")
                         .arg(px)
                         .arg(weight)
                         .arg(color));
    return l;
}

// A transparent label of the given size, weight and CSS colour.
inline QLabel *text(const QString &t, int px, int weight, const QString &color, QWidget *parent) {
    return styledText(new QLabel(t, parent), px, weight, color);
}

// The same, one line that ends with "…" where it does not fit; the whole text is its tool tip.
inline ElidedLabel *elidedText(const QString &t, int px, int weight, const QString &color, QWidget *parent) {
    auto *l = styledText(new ElidedLabel(t, parent), px, weight, color);
    platform::ui::setWrittenToolTip(l, t);
    return l;
}

// The scroll bar of a list on a sheet: a thin navy thumb on a clear groove. The platform's draws its thumb white on
// a grey groove, which on a light sheet reads as a thumb at the other end.
inline void styleListScrollBar(QScrollBar *bar) {
    bar->setStyleSheet(QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
                                      " QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; }"
                                      " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none;"
                                      " background: transparent; }"
                                      " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
                           .arg(AppColors::css(AppColors::deepNavy, 0.35)));
}

} // namespace app::ban
