#pragma once
// Search that ignores Vietnamese accents and letter case, and also matches initials and scattered words.
#include <QString>
#include <QStringList>

namespace app {

// Every accented Vietnamese vowel becomes its plain vowel of the same case, "đ"/"Đ" become "d"/"D", and every
// "y" (plain or accented) becomes "i" ("Y" → "I"). The text is composed first, so decomposed input (base letter +
// combining marks) folds the same way; any other character stays as it is.
QString removeDiacritics(const QString &text);

// The text in its composed form (NFC: "a" + U+0300 → "à"). Vietnamese typed with combining marks (some keyboards,
// pasted text) becomes the precomposed letters that the letter maps know; composed text comes back as it is.
QString composed(const QString &text);

// The text composed, then the 134 precomposed Vietnamese letters (67 small, 67 capital) replaced by their base
// letter ("Cà phê sữa đá" → "Ca phe sua da", "Ỳ" → "Y"), whether typed precomposed or with combining marks; every
// other character passes unchanged (a mark that composes with nothing stays). What printers without a
// Vietnamese code page and payment notes receive.
QString latinize(const QString &text);

// True when `text` matches the user's `query`: an empty query; the folded query inside the folded text; the
// folded query inside the initials of the text's words; or, for two or more query words, every word somewhere
// in the text.
bool containsSearch(const QString &text, const QString &query);

// The same test with the query folded once, for filtering long lists.
class SearchQuery {
public:
    explicit SearchQuery(const QString &query);
    bool matches(const QString &text) const;
    bool isEmpty() const { return m_empty; }

private:
    bool m_empty = true;
    QString m_folded;
    QStringList m_words;
};

// Lower-cased and folded: the form both sides of a search are compared in.
QString foldForSearch(const QString &text);

} // namespace app
