#pragma once
// Pictures drawn from the colour-emoji font (installed by scripts/setup), named here so that no widget relies on
// fontconfig's fallback to find it.
//
//   AppEmoji::installFallback();                            // at start-up: every text draws emoji whole
//   label->setFont(AppEmoji::font(22));                    // a label that shows only a picture
//   check->setIcon(AppEmoji::icon(glyph, 18));              // a picture beside a widget's own text
//   f = AppEmoji::withFallback(font);                       // words first, pictures from the emoji font
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace app::AppEmoji {

inline constexpr const char *kFamily = "Noto Color Emoji";

// Puts the emoji font right behind every family a text may ask for (a font substitution per family), for the
// whole program: labels, fields, buttons, tool tips, lists and painted text draw an emoji sequence (a skin tone,
// a joined family, a flag) as one picture. Qt picks a font per character: without this, a character the text's
// own family lacks comes from fontconfig's list, where a monochrome symbol font that has the thumb but no skin
// tones stands before the emoji font, and the sequence falls apart. Letters, digits and signs the family has keep
// it; a symbol it lacks ("▶", "⚠") now shows as the emoji font draws it. A keycap ("1️⃣") still shows its digit
// apart: the digit is the family's own. The theme calls it once the bundled fonts are registered (calling again
// puts it in place afresh); the test programs call it at their start.
void installFallback();
// The emoji font alone at a pixel size.
QFont font(int pixelSize);
// `base` with the emoji font behind its own (resolved) family: words keep their font, pictures come from
// the emoji font.
QFont withFallback(const QFont &base);
// The glyph drawn centred in a square of `size` logical pixels.
QPixmap pixmap(const QString &glyph, int size, qreal dpr = 1.0);
QIcon icon(const QString &glyph, int size);

} // namespace app::AppEmoji
