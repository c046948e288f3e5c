#include "core/utils/Diacritics.h"

#include <velico/ComposedText.h>

#include <array>

namespace app {
namespace {

// Indexed by UTF-16 unit; 0 means "unchanged". Only Latin-1, Latin Extended-A/B and Latin Extended Additional
// hold Vietnamese letters, so a table stops at U+1EFF.
struct LetterTable {
    std::array<char16_t, 0x1F00> to{};

    void add(const char16_t *chars, char16_t base) {
        for (const char16_t *c = chars; *c; ++c) to[*c] = base;
    }
    // The accented vowels other than y, and đ, to their base letter.
    void addVietnameseLetters() {
        add(u"àáảãạăằắẳẵặâầấẩẫậ", u'a');
        add(u"ÀÁẢÃẠĂẰẮẲẴẶÂẦẤẨẪẬ", u'A');
        add(u"èéẻẽẹêềếểễệ", u'e');
        add(u"ÈÉẺẼẸÊỀẾỂỄỆ", u'E');
        add(u"ìíỉĩị", u'i');
        add(u"ÌÍỈĨỊ", u'I');
        add(u"òóỏõọôồốổỗộơờớởỡợ", u'o');
        add(u"ÒÓỎÕỌÔỒỐỔỖỘƠỜỚỞỠỢ", u'O');
        add(u"ùúủũụưừứửữự", u'u');
        add(u"ÙÚỦŨỤƯỪỨỬỮỰ", u'U');
        add(u"đ", u'd');
        add(u"Đ", u'D');
    }
};

// The Vietnamese letters, with the y letters (`smallY`, `capitalY`) going to `y` / `Y`.
LetterTable vietnameseTable(const char16_t *smallY, char16_t y, const char16_t *capitalY, char16_t Y) {
    LetterTable t;
    t.addVietnameseLetters();
    t.add(smallY, y);
    t.add(capitalY, Y);
    return t;
}

// Search folding: every y, plain or accented, also becomes i.
const LetterTable &foldTable() {
    static const LetterTable table = vietnameseTable(u"ỳýỷỹỵy", u'i', u"ỲÝỶỸỴY", u'I');
    return table;
}

// Printing: the 134 precomposed letters to their base letter.
const LetterTable &latinTable() {
    static const LetterTable table = vietnameseTable(u"ỳýỷỹỵ", u'y', u"ỲÝỶỸỴ", u'Y');
    return table;
}

// Splits at runs of white space, dropping empty pieces.
QStringList splitWords(const QString &text) {
    QStringList out;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text.at(i).isSpace();
        if (space) {
            if (start >= 0) out.append(text.mid(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    return out;
}

QString initialsOf(const QString &folded) {
    QString out;
    const QStringList ws = splitWords(folded);
    for (const QString &w : ws) {
        // The first character, kept whole when it is a surrogate pair.
        const qsizetype len = (w.size() > 1 && w.at(0).isHighSurrogate() && w.at(1).isLowSurrogate()) ? 2 : 1;
        out.append(w.left(len));
    }
    return out;
}

} // namespace

QString composed(const QString &text) { return velico::composedText(text); }

QString removeDiacritics(const QString &text) {
    const LetterTable &table = foldTable();
    QString out = composed(text);
    char16_t *data = reinterpret_cast<char16_t *>(out.data());
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i];
        if (c < table.to.size() && table.to[c] != 0) data[i] = table.to[c];
    }
    return out;
}

QString foldForSearch(const QString &text) { return removeDiacritics(text.toLower()); }

SearchQuery::SearchQuery(const QString &query) : m_empty(query.isEmpty()) {
    if (m_empty) return;
    m_folded = foldForSearch(query).trimmed();
    m_words = splitWords(m_folded);
}

bool SearchQuery::matches(const QString &text) const {
    if (m_empty) return true;
    const QString folded = foldForSearch(text);
    if (folded.contains(m_folded)) return true;
    const QString initials = initialsOf(folded);
    if (!initials.isEmpty() && initials.contains(m_folded)) return true;
    if (m_words.size() < 2) return false;
    for (const QString &w : m_words)
        if (!folded.contains(w)) return false;
    return true;
}

bool containsSearch(const QString &text, const QString &query) { return SearchQuery(query).matches(text); }

QString latinize(const QString &text) {
    const LetterTable &table = latinTable();
    QString out = composed(text);
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u < table.to.size() && table.to[u]) c = QChar(table.to[u]);
    }
    return out;
}

} // namespace app
