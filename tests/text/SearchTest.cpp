/*
 * Checks the accent folding and the product search built on it. Folding turns Vietnamese letters
 * into plain ones, in precomposed or decomposed form, and leaves other scripts alone. Search then
 * accepts a folded substring, a run of word initials or scattered words, and is tried both through
 * the free function and through a prepared query, which must agree.
 */
#include "core/utils/Diacritics.h"
#include "TextSupport.h"

#include <gtest/gtest.h>

using namespace app;

namespace {} // namespace

// Here y folds to i, so both spellings of a word meet. The letter đ has no canonical
// decomposition, so stripping combining marks alone would leave it unchanged; it needs a mapping
// of its own.
TEST(RemoveDiacritics, FoldsEveryVietnameseLetter) {
    const struct {
        const char *chars;
        char base;
    } table[] = {
        {"àáảãạăằắẳẵặâầấẩẫậ", 'a'},
        {"ÀÁẢÃẠĂẰẮẲẴẶÂẦẤẨẪẬ", 'A'},
        {"èéẻẽẹêềếểễệ", 'e'},
        {"ÈÉẺẼẸÊỀẾỂỄỆ", 'E'},
        {"ìíỉĩị", 'i'},
        {"ÌÍỈĨỊ", 'I'},
        {"ỳýỷỹỵy", 'i'},
        {"ỲÝỶỸỴY", 'I'},
        {"òóỏõọôồốổỗộơờớởỡợ", 'o'},
        {"ÒÓỎÕỌÔỒỐỔỖỘƠỜỚỞỠỢ", 'O'},
        {"ùúủũụưừứửữự", 'u'},
        {"ÙÚỦŨỤƯỪỨỬỮỰ", 'U'},
        {"đ", 'd'},
        {"Đ", 'D'},
    };
    int lower = 0, upper = 0;
    for (const auto &row : table) {
        // Each precomposed letter here is one UTF-16 unit, so the size of the string is also its
        // letter count and gives the length of the expected run of base letters.
        const QString chars = u8(row.chars);
        (QChar(row.base).isLower() ? lower : upper) += int(chars.size());
        EXPECT_EQ(removeDiacritics(chars), QString(chars.size(), QChar(row.base))) << row.chars;
        // The same letters decomposed (base letter + combining marks) fold the same way.
        EXPECT_EQ(removeDiacritics(chars.normalized(QString::NormalizationForm_D)),
                  QString(chars.size(), QChar(row.base)))
            << row.chars;
    }
    // The totals guard the table itself: 17 + 11 + 5 + 6 + 17 + 11 + 1 = 68 for each case. A
    // letter lost in an edit would otherwise go untested without a failure.
    EXPECT_EQ(lower, 68);
    EXPECT_EQ(upper, 68);
}

TEST(RemoveDiacritics, LeavesOtherCharactersAlone) {
    EXPECT_EQ(removeDiacritics(u8("Bánh mì 25k, x2!")), u8("Banh mi 25k, x2!"));
    // Only Vietnamese letters fold, so accents of other languages survive, as does a character
    // outside the basic plane, which takes two UTF-16 units.
    EXPECT_EQ(removeDiacritics(u8("ñ ü ç 東京 🍜")), u8("ñ ü ç 東京 🍜"));
    // A mark that composes with nothing stays where it is.
    EXPECT_EQ(removeDiacritics(u8("x\u0301")), u8("x\u0301"));
    EXPECT_EQ(removeDiacritics(QString()), QString());
}

// The text "Cà phê sữa đá" folds to "ca phe sua da" with the initials "cpsd". "ph ữa" becomes the
// words "ph" and "ua", each found somewhere, so it matches; "sua tra" fails because each word has
// to be found. A blank query matches whatever the text is, even an empty one.
TEST(ContainsSearch, MatchesAccentsCaseInitialsAndScatteredWords) {
    const struct {
        const char *text;
        const char *query;
        bool match;
    } cases[] = {
        {"Cà phê sữa đá", "ca phe", true}, // substring
        {"Cà phê sữa đá", "CÀ PHÊ", true},
        {"Cà phê sữa đá", "cpsd", true},   // initials
        {"Cà phê sữa đá", "psd", true},    // inside the initials
        {"Cà phê sữa đá", "sua ca", true}, // two scattered words
        {"Cà phê sữa đá", "da", true},
        {"Cà phê sữa đá", "ĐÁ", true},
        {"Cà phê sữa đá", "sua tra", false}, // one of two words missing
        {"Cà phê sữa đá", "cpx", false},
        {"Cà phê sữa đá", "  phe  ", true}, // the query is trimmed
        {"Cà phê sữa đá", "ph ữa", true},   // words may sit inside other words
        {"Cà phê sữa đá", "sua phe tra", false},
        {"Cà  phê\tsữa   đá", "cpsd", true}, // runs of white space
        {" Trà đào", "td", true},
        {"Ly sinh tố", "li", true}, // y equals i
        {"Ly sinh tố", "lý", true},
        {"Kem ý", "i", true},
        {"Kem ý", "y", true},
        {"Bánh mì", "banh mi thit", false},
        {"Bánh mì", "", true},
        {"Bánh mì", "   ", true},
        {"", "a", false},
        {"", "", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(containsSearch(u8(c.text), u8(c.query)), c.match) << c.text << " / " << c.query;
}

TEST(ContainsSearch, DecomposedTextAndQueryMatchComposed) {
    const QString nfcText = u8("Cà phê sữa đá");
    const QString nfdText = nfcText.normalized(QString::NormalizationForm_D);
    const QString nfdQuery = u8("SỮA ĐÁ").normalized(QString::NormalizationForm_D);
    // Stops the test if normalising changed nothing, since the loop would then compare the
    // composed text with itself and prove nothing about decomposed input.
    ASSERT_NE(nfdText, nfcText);
    for (const QString &query : {u8("sua da"), u8("sữa đá"), nfdQuery, u8("cpsd")}) {
        EXPECT_TRUE(containsSearch(nfdText, query)) << query.toStdString();
        EXPECT_TRUE(containsSearch(nfcText, query)) << query.toStdString();
    }
    EXPECT_FALSE(containsSearch(nfdText, u8("tra")));
}

TEST(ContainsSearch, NamesAndQueriesTypedEitherWayFindTheSame) {
    // Each pair typed with precomposed letters or with combining marks, on either side: the same answer.
    const struct {
        const char *name;
        const char *query;
        bool match;
    } cases[] = {
        {"Đồ uống", "đồ uống", true},
        {"Cà phê sữa đá", "phê sữa", true},
        {"Cà phê sữa đá", "cpsđ", true}, // initials
        {"Nước ép ổi", "ổi nước", true}, // scattered words
        {"Trà sữa trân châu", "trà xanh", false},
        {"Bánh mì", "bánh ướt", false},
        {"Phở bò tái", "PHỞ", true},
        {"Kem ý", "ỳ", true},
    };
    const auto nfd = [](const char *text) { return u8(text).normalized(QString::NormalizationForm_D); };
    for (const auto &c : cases) {
        // The same guard for each name; queries are not guarded.
        ASSERT_NE(nfd(c.name), u8(c.name)) << c.name;
        for (const QString &name : {u8(c.name), nfd(c.name)})
            for (const QString &query : {u8(c.query), nfd(c.query)}) {
                EXPECT_EQ(containsSearch(name, query), c.match)
                    << c.name << " / " << c.query << (name == u8(c.name) ? "" : " (name decomposed)")
                    << (query == u8(c.query) ? "" : " (query decomposed)");
                // The prepared form has to give the same answer as the free function for all four
                // combinations of composed and decomposed input.
                EXPECT_EQ(SearchQuery(query).matches(name), c.match) << c.name << " / " << c.query;
            }
    }
}

TEST(ContainsSearch, PreparedQueryAgreesWithTheFunction) {
    // One query object is run against several names, so matching must not alter it. "Trà sữa"
    // contains "sua" but not "ca", hence the refusal.
    const SearchQuery query(u8("sua ca"));
    EXPECT_TRUE(query.matches(u8("Cà phê sữa đá")));
    EXPECT_FALSE(query.matches(u8("Trà sữa")));
    EXPECT_TRUE(SearchQuery(QString()).isEmpty());
}
