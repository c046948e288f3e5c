// Canonical roles, guessed action permissions, built-in module lists and the role row.
#include "core/models/RowReader.h"
#include "core/models/StoreRole.h"
#include "core/services/staff/StaffService.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using app::StaffService;

// A label is matched by keyword after case folding, which has to cover accented Vietnamese letters
// ("CHỦ QUÁN" as well as "OWNER"). Text with no known keyword comes back exactly as given, outer
// spaces included, so " Bảo vệ " keeps them while "  OWNER " turns into the bare word.
TEST(CanonicalRole, MapsByTheFirstKeywordContained) {
    struct Case {
        const char *text;
        const char *expected;
    };
    // Some labels hold words of two roles, and these rows fix which one wins: "Quản lý quầy" is a
    // manager although "Nhân viên quầy" is a cashier. Accents count too, so the unaccented "quan
    // ly" matches nothing.
    const Case cases[] = {
        {"owner", "owner"},           {"  OWNER ", "owner"},         {"Chủ quán Minh", "owner"},
        {"CHỦ QUÁN", "owner"},        {"chủ", "owner"},              {"Store Manager", "manager"},
        {"Quản lý", "manager"},       {"Quản lý quầy", "manager"},   {"cashier", "cashier"},
        {"Thu ngân", "cashier"},      {"THU NGÂN ca sáng", "cashier"}, {"Nhân viên quầy", "cashier"},
        {"Waiter", "waiter"},         {"Phục vụ", "waiter"},         {"chạy bàn", "waiter"},
        {"KITCHEN", "kitchen"},       {"Phụ bếp", "kitchen"},        {"Bếp trưởng", "kitchen"},
        {"stock", "stock"},           {"Nhân viên kho", "stock"},    {" Bảo vệ ", " Bảo vệ "},
        {"quan ly", "quan ly"},       {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StaffService::canonicalRole(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
    }
}

// The order of precedence here is not that of canonicalRole: "Quản lý quầy" is a manager there,
// but the counter word decides here and gives the cashier's three permissions. "Bếp trưởng" gets
// the full list while plain "Bếp" gets nothing, and "owner" gets nothing from this guess either.
TEST(DefaultActionPermissions, FirstMatchingKeywordGroupDecides) {
    // The lists are compared element by element, so the order of the keys is part of the
    // expectation.
    const QStringList cashier = {"pos.apply_discount", "pos.view_history", "pos.checkout"};
    const QStringList all = app::allActionPermissionKeys();
    struct Case {
        const char *role;
        QStringList expected;
    };
    const Case cases[] = {
        {"Thu ngân", cashier},         {" CASHIER ", cashier},     {"Quầy bar", cashier},
        {"Quản lý quầy", cashier},     {"Manager", all},           {"Bếp trưởng", all},
        {"Giám sát ca", all},          {"Kho", {"kho.edit_quantity"}}, {"Tồn kho", {"kho.edit_quantity"}},
        {"Bếp", {}},                   {"Phục vụ", {}},            {"owner", {}},
        {"Bảo vệ", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ(StaffService::guessDefaultPermsForRole(QString::fromUtf8(c.role)), c.expected);
    }
    // The size and both ends are pinned, so adding a key or moving the first or last one fails
    // here.
    EXPECT_EQ(all.size(), 10);
    EXPECT_EQ(all.first(), "pos.cancel_bill");
    EXPECT_EQ(all.last(), "report.view");
}

TEST(BuiltInModules, PerCanonicalRole) {
    // The owner's list is compared with the full key list, so it follows any new module by itself.
    // The other roles are spelled out and must be extended by hand.
    EXPECT_EQ(StaffService::builtInModules("owner"), app::allRoleModuleKeys());
    EXPECT_EQ(StaffService::builtInModules("manager"),
              QStringList({"pos", "kho", "kho_pro", "ban", "kitchen", "finance", "report", "tinhluong", "tarq_ops"}));
    EXPECT_EQ(StaffService::builtInModules("cashier"), QStringList({"pos", "ban", "tarq_ops"}));
    EXPECT_EQ(StaffService::builtInModules("waiter"), QStringList({"ban", "kitchen", "tarq_ops"}));
    EXPECT_EQ(StaffService::builtInModules("kitchen"), QStringList({"kitchen", "tarq_ops"}));
    EXPECT_EQ(StaffService::builtInModules("stock"), QStringList({"kho", "kho_pro", "tarq_ops"}));
    EXPECT_TRUE(StaffService::builtInModules("Bảo vệ").isEmpty());
}

TEST(StoreRoleRow, ModulesOnlyFromTextHoldingAJsonArray) {
    // The base row leaves out modules, icon and color on purpose, so that the same row can check
    // the defaults further down.
    const Json base = {{"id", "r1"}, {"store_id", "s1"}, {"name", "Thu ngân"}};
    struct Case {
        const char *name;
        Json modules;
        QStringList expected;
    };
    // The column is expected to be text that holds a JSON array. A real JSON array is turned down
    // just like malformed or object text, and each of these gives an empty list instead of an
    // exception.
    const Case cases[] = {
        {"array text", "[\"pos\",\"ban\"]", {"pos", "ban"}},
        {"null", nullptr, {}},
        {"empty text", "", {}},
        {"malformed", "[pos", {}},
        {"object text", "{\"a\":1}", {}},
        {"not text", Json::array({"pos"}), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json row = base;
        row["modules"] = c.modules;
        EXPECT_EQ(app::StoreRole::fromMap(row).modules, c.expected);
    }
    const app::StoreRole bare = app::StoreRole::fromMap(base);
    EXPECT_EQ(bare.icon, "badge");
    EXPECT_EQ(bare.color, "#1C2151");
    // Identity fields are strict where modules are lenient: a missing store_id or a name that is
    // not text throws.
    Json noStore = base;
    noStore.erase("store_id");
    EXPECT_THROW(app::StoreRole::fromMap(noStore), app::RowFormatError);
    Json numericName = base;
    numericName["name"] = 5;
    EXPECT_THROW(app::StoreRole::fromMap(numericName), app::RowFormatError);
}

TEST(StoreRoleRow, ColourFromHexOrNavy) {
    struct Case {
        const char *text;
        QRgb expected;
    };
    // Expected values are opaque ARGB. The leading "#" is optional and may be doubled. "blue"
    // falls back to navy, although Qt itself knows that colour name.
    const Case cases[] = {{"#1E40AF", 0xFF1E40AF}, {"1e40af", 0xFF1E40AF}, {"##065F46", 0xFF065F46},
                          {"blue", 0xFF1C2151},    {"#zz", 0xFF1C2151}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        app::StoreRole role;
        role.color = QString::fromUtf8(c.text);
        EXPECT_EQ(role.colorValue().rgba(), c.expected);
    }
    // The writer keeps the given order and adds no spaces, which gives the same form of text that
    // fromMap reads.
    EXPECT_EQ(app::modulesJsonText({"kitchen", "ban"}), "[\"kitchen\",\"ban\"]");
}

TEST(StaffPhone, NormalisedForTheLookup) {
    struct Case {
        const char *typed;
        const char *expected;
    };
    // Spaces, hyphens and brackets go first, then the prefix is settled: " 0901 234-567 " becomes
    // 0901234567, and its leading 0 is replaced by +84. A number starting with 84 only gains the
    // plus. One with neither prefix stays as it is.
    const Case cases[] = {{" 0901 234-567 ", "+84901234567"}, {"(090) 1234567", "+84901234567"},
                          {"84901234567", "+84901234567"},    {"+84901234567", "+84901234567"},
                          {"901234567", "901234567"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(StaffService::_normalizeStaffPhone(QString::fromUtf8(c.typed)), QString::fromUtf8(c.expected));
    }
}

// Unlike canonicalRole there is no case folding here: "Cashier" with a capital gives an empty
// text, as does an unknown role.
TEST(DefaultJobDescription, ExactRoleWordsOnly) {
    EXPECT_EQ(StaffService::_defaultJobDesc("stock"), "Quản lý tồn kho, nhập hàng và kiểm tra nguyên liệu.");
    EXPECT_EQ(StaffService::_defaultJobDesc("waiter"),
              "Phục vụ tại bàn, ghi nhận order và mang đồ uống/thức ăn cho khách.");
    EXPECT_EQ(StaffService::_defaultJobDesc("Cashier"), "");
    EXPECT_EQ(StaffService::_defaultJobDesc("Barista"), "");
}
