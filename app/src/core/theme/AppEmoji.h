#pragma once
// Pictures drawn from the colour-emoji font (installed by scripts/setup), named here so that no widget relies on
// fontconfig's fallback to find it.
//
//   label->setFont(AppEmoji::font(22));                    // a label that shows only a picture
//   check->setIcon(AppEmoji::icon(glyph, 18));              // a picture beside a widget's own text
//   QApplication::setFont(AppEmoji::withFallback(font));    // words first, pictures from the emoji font
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace app::AppEmoji {

inline constexpr const char *kFamily = "Noto Color Emoji";

// The emoji font alone at a pixel size.
QFont font(int pixelSize);
// `base` with the emoji font behind its own (resolved) family: words keep their font, pictures come from
// the emoji font.
QFont withFallback(const QFont &base);
// The glyph drawn centred in a square of `size` logical pixels.
QPixmap pixmap(const QString &glyph, int size, qreal dpr = 1.0);
QIcon icon(const QString &glyph, int size);

} // namespace app::AppEmoji
