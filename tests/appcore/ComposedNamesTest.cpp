// A name is one name however its accents were typed: precomposed letters, or base letters followed by combining
// marks (some keyboards, pasted text). The helpers, and the rules that read a category, a role, a unit or a dish's
// name, give the same answer for both writings.
#include "core/models/RoleNames.h"
#include "core/permissions/OwnerOrManager.h"
#include "core/providers/SharedCells.h"
#include "core/services/staff/StaffService.h"
#include "core/utils/NameText.h"
#include "main/shell/NavAccess.h"
#include "main/shell/NavTabs.h"
#include "modules/ban/rules/DraftCart.h"
#include "modules/bep/rules/KitchenRules.h"
#include "modules/kho/rules/InventoryRules.h"
#include "modules/kho_chuyen_nghiep/rules/RecipeUnits.h"
#include "modules/ops/presets/OpsPresetPacks.h"
#include "modules/pos/PosText.h"
#include "modules/staff/StaffRules.h"

#include <velico/ComposedText.h>

#include <functional>
#include <gtest/gtest.h>

using namespace app;

namespace {

// Does not normalize: it relies on the literals in this file being typed with composed letters.
QString nfc(const char *text) { return QString::fromUtf8(text); }
// Splits each accented letter that has a decomposition: "ồ" becomes "o" and two combining marks,
// while "Đ" has none and stays one character.
QString nfd(const char *text) { return QString::fromUtf8(text).normalized(QString::NormalizationForm_D); }
QString yes(bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); }

ProductModel product(const QString &id, const QString &name, const QString &category) {
    ProductModel p;
    p.id = id;
    p.name = name;
    p.category = category;
    return p;
}

} // namespace

TEST(ComposedNames, NamesCompareGroupAndLookUpHoweverTheirAccentsWereTyped) {
    const QString drinks = nfc("Đồ uống");
    // Guards the test itself: if both writings were the same string, the comparisons below would
    // prove nothing.
    ASSERT_NE(nfd("Đồ uống"), drinks);
    EXPECT_TRUE(sameName(nfd("Đồ uống"), drinks));
    EXPECT_FALSE(sameName(nfd("Đồ uống"), nfc("Đồ ăn")));
    EXPECT_FALSE(sameName(nfd("đồ uống"), drinks)); // case still counts
    // The key is the composed writing with its case kept, so both writings of a name meet under
    // one key; plain ASCII comes back unchanged.
    EXPECT_EQ(nameKey(nfd("Đồ uống")), drinks);
    EXPECT_EQ(nameKey(QStringLiteral("Cafe")), QStringLiteral("Cafe"));

    // Each name once, as first written.
    EXPECT_EQ(distinctNames({nfd("Đồ uống"), nfc("Đồ ăn"), drinks, nfd("Đồ ăn")}),
              (QStringList{nfd("Đồ uống"), nfc("Đồ ăn")}));
    // The list is composed and the name looked for is not, yet it is found at its place, 1. A name
    // that is absent gives -1.
    EXPECT_EQ(indexOfName({nfc("Đồ ăn"), drinks}, nfd("Đồ uống")), 1);
    EXPECT_EQ(indexOfName({nfc("Đồ ăn")}, nfd("Đồ uống")), -1);
    // A lookup on the back end asks for the composed writing first, then as given and decomposed.
    EXPECT_EQ(storedNameForms(nfd("Phục vụ")), (QStringList{nfc("Phục vụ"), nfd("Phục vụ")}));
    // Both writings of an ASCII word are the same, so it is asked for only once.
    EXPECT_EQ(storedNameForms(QStringLiteral("waiter")), (QStringList{QStringLiteral("waiter")}));

    // Text inside JSON: every string composed, keys and other values untouched.
    const Json sent = {{"name", nfd("Đồ uống").toStdString()}, {"n", 2}, {"list", {nfd("Bàn").toStdString(), "x"}}};
    // The string inside the nested array is composed too, and the number stays a number.
    EXPECT_EQ(velico::composedJson(sent),
              (Json{{"name", drinks.toStdString()}, {"n", 2}, {"list", {nfc("Bàn").toStdString(), "x"}}}));
}

TEST(ComposedNames, RulesThatReadANameAnswerTheSameForBothWritings) {
    // The role's name is stored composed and the role carries "kitchen". The case on tabs below
    // must reach that tab also when the name it is given is decomposed.
    const QList<StoreRole> storeRoles{{QStringLiteral("r1"), nfc("Pha chế"), {}, {}, {QStringLiteral("kitchen")}}};
    // Wraps a role in a signed-in session, as the two manager rules take an optional session and
    // not a bare name.
    const auto session = [](const QString &role) {
        SessionData s;
        s.userId = QStringLiteral("u1");
        s.role = role;
        return std::optional<SessionData>(s);
    };
    // Each case turns one rule into a function from a name to a text, so that rules returning a
    // bool, a number or an optional fit into one table. yes() and QString::number do the
    // converting, and an absent value becomes -1 or an empty text, which matches no expected
    // answer. The lambdas with [&] refer to the locals above, which outlive the table.
    const struct {
        const char *rule;
        const char *name; // written composed here; each rule reads it composed and decomposed
        std::function<QString(const QString &)> read;
        const char *expected;
    } cases[] = {
        {"canonical role", "Quản lý ca", [](const QString &n) { return StaffService::canonicalRole(n); }, "manager"},
        {"canonical role", "Thu ngân", [](const QString &n) { return StaffService::canonicalRole(n); }, "cashier"},
        {"owner or manager", "Quản lý", [](const QString &n) { return yes(isOwnerOrManager(false, n)); }, "yes"},
        {"staff screen manager", "Quản lý", [&](const QString &n) { return yes(staff::isManagerSession(session(n))); },
         "yes"},
        {"counter manager", "Quản lý", [&](const QString &n) { return yes(pos::isManager(session(n))); }, "yes"},
        {"guessed action keys", "Giám sát",
         [](const QString &n) { return QString::number(StaffService::guessDefaultPermsForRole(n).size()); }, "10"},
        {"store role of a member", "Phục vụ",
         [](const QString &n) {
             // The expected 1 is the place of "Phục vụ" in the list, after "Thu ngân" at 0.
             return QString::number(storeRoleIndexFor(n, {nfc("Thu ngân"), nfc("Phục vụ")}).value_or(-1));
         },
         "1"},
        {"store role a joined member counts under", "Phục vụ",
         [](const QString &n) {
             // Here the varying name sits in the list of store roles and the member has the key
             // "waiter", so the key has to be matched to either writing of "Phục vụ".
             return QString::number(storeRoleIndexFor(QStringLiteral("waiter"), {nfc("Thu ngân"), n}).value_or(-1));
         },
         "1"},
        {"tabs of a store role", "Pha chế",
         [&](const QString &n) {
             return yes(NavTabs::navBarTabsForRole(n, storeRoles, false).contains(NavTabs::kKitchen));
         },
         "yes"},
        {"drinks station", "Cà phê sữa",
         [](const QString &n) {
             // Only the product's name is filled in, so the station has to follow from it.
             KitchenTicketItemModel item;
             item.productName = n;
             return bep::classifyStation(item);
         },
         "nuoc"},
        {"unit kind", "lít", [](const QString &n) { return unitKind(n).value_or(QString()); }, "volume"},
        {"unit conversion", "lít",
         [](const QString &n) {
             // Two litres make 2000 ml. If the decomposed "lít" were not recognized as a unit, the
             // answer would not be 2000.
             return QString::number(_convertToProductUnit(n, QStringLiteral("ml"), 2).value_or(-1));
         },
         "2000"},
        {"ingredient category", "Nguyên liệu", [](const QString &n) { return kho::productTypeForAdd(n); },
         "ingredient"},
        {"sellable on the counter", "Nguyên liệu",
         [](const QString &n) {
             // The varying name is the category; an ingredient must stay off the counter however
             // its category was typed.
             return yes(isSellableProduct(product(QStringLiteral("p"), QStringLiteral("Bột"), n)));
         },
         "no"},
        {"counter category look", "Đồ uống", [](const QString &n) { return pos::categoryStyle(n).emoji; }, "☕"},
        {"inventory category look", "Đồ uống", [](const QString &n) { return kho::categoryLook(n).icon; },
         "local_cafe"},
        {"checklist presets of a role", "Phục vụ",
         [](const QString &n) { return yes(!ops::presetTasksFor(n).isEmpty()); }, "yes"},
    };
    // Both writings are held against a stated answer and not just against each other, since two
    // equal but wrong answers would otherwise pass.
    for (const auto &c : cases) {
        EXPECT_EQ(c.read(nfc(c.name)), QString::fromUtf8(c.expected)) << c.rule << ", composed";
        EXPECT_EQ(c.read(nfd(c.name)), QString::fromUtf8(c.expected)) << c.rule << ", with combining marks";
    }
}

TEST(ComposedNames, TheTablesAddItemsChipsHoldOneChipPerCategory) {
    // "Trà" and "Cam" share one category in two writings; "Phở" is in another, given decomposed
    // only.
    const QList<ProductModel> products{product(QStringLiteral("a"), QStringLiteral("Trà"), nfc("Đồ uống")),
                                       product(QStringLiteral("b"), QStringLiteral("Cam"), nfd("Đồ uống")),
                                       product(QStringLiteral("c"), QStringLiteral("Phở"), nfd("Đồ ăn"))};
    const QStringList chips = ban::categoryChips(products);
    // Two categories and one chip more that comes from no product's category. If the writings were
    // counted apart, there would be four.
    ASSERT_EQ(chips.size(), 3) << chips.join(QStringLiteral(" | ")).toStdString();
    // Whichever writing the chosen chip carries, both drinks must be listed, in the order of the
    // products.
    for (const QString &chosen : {nfc("Đồ uống"), nfd("Đồ uống")}) {
        QStringList names;
        for (const ProductModel &p : ban::filterProducts(products, chosen, QString())) names << p.name;
        EXPECT_EQ(names, (QStringList{QStringLiteral("Trà"), QStringLiteral("Cam")}));
    }
}
