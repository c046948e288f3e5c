#pragma once
// People's text sent to a device (thermal printers): control characters removed, so a name or a note can never
// carry a printer command. Line breaks become one space so words stay apart.
#include <QString>

namespace app {

// Drops C0 controls (U+0000–U+001F), DEL (U+007F) and C1 controls (U+0080–U+009F); line feed, carriage return,
// vertical tab, form feed and next line (U+0085), and the line and paragraph separators, become a space (one for
// each run of them).
QString deviceText(const QString &text);

// Text for a printer that prints plain characters (the ESC/POS tickets): emoji are left out — pictographs of
// emoji presentation, any symbol asking for it (U+FE0F), flags — with the joiners, selectors, skin tones, keycap
// marks and tags that make them up, and of the spaces round a left-out emoji one stays between words and none
// at either end. Every other character stays as it is ("Bàn <3> 🔥" → "Bàn <3>", "☕ Trà × 2" → "Trà × 2").
QString withoutEmoji(const QString &text);

} // namespace app
