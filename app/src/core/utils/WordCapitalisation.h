#pragma once
// Capitalising words as they are typed (the store-name field): only what the person just typed or pasted is
// looked at; a letter of it that starts a word becomes a capital. Text before and after the edit keeps its
// letters as they were, so typing inside a word ("Cà Phê" → a space typed and removed again) re-cases nothing.
//
//   capitaliseTypedWords("Cà ", "Cà p")       // "Cà P"
//   capitaliseTypedWords("Cà Phê", "Cà P hê") // "Cà P hê": the "h" was not typed
#include <QString>

namespace app {

// `caret`, when known, is where the caret stands after the edit (the end of what was typed); it tells apart
// edits that a plain comparison cannot ("a" typed before "ab").
QString capitaliseTypedWords(const QString &before, const QString &after, qsizetype caret = -1);

} // namespace app
