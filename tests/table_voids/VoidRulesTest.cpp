// The cancellation and transfer rules by themselves: which tables a party may move to, the dialogs' texts and
// when a table cancellation takes the stricter road.
#include "modules/ban/rules/VoidRules.h"

#include <gtest/gtest.h>

using namespace app::ban;

namespace {

// Only the id, the zone and the name are filled; the other fields keep the model's defaults, so
// the expectations below rest on these three alone.
BanTableModel tableIn(const QString &id, const QString &zoneId, const QString &name) {
    BanTableModel t;
    t.id = id;
    t.zoneId = zoneId;
    t.name = name;
    return t;
}

BanZoneModel zoneOf(const QString &id) {
    BanZoneModel z;
    z.id = id;
    z.name = id;
    return z;
}

// Keeps the order it is given, so comparing the result checks the sorting as well as the
// membership.
QStringList names(const QList<BanTableModel> &tables) {
    QStringList out;
    for (const BanTableModel &t : tables) out << t.name;
    return out;
}

TEST(VoidRules, TransferTargetsAreTheFloorsOtherTablesInNaturalOrder) {
    // "Bàn 10" is put before "Bàn 2" on purpose: comparing the names as plain text would leave 10
    // first, while the natural order wants 2 before 10.
    const QList<BanTableModel> tables{tableIn("t10", "in", "Bàn 10"), tableIn("t2", "in", "Bàn 2"),
                                      tableIn("t1", "in", "Bàn 1"),   tableIn("g1", "out", "Sân 1"),
                                      tableIn("ta", "takeaway", "Mang đi"), tableIn("old", "removed", "Bàn cũ")};
    const QList<BanZoneModel> zones{zoneOf("in"), zoneOf("out")}; // the floor's zones: no takeaway, no removed zone
    const struct {
        QString current, filter;
        QStringList expected;
    } cases[] = {
        {"t1", kAllZones, {"Bàn 2", "Bàn 10", "Sân 1"}},
        {"t1", "in", {"Bàn 2", "Bàn 10"}},
        {"g1", "out", {}},
        {"zz", "removed", {}},
    };
    // From "t1" with all zones, t1 itself drops out, and so do "ta" and "old", whose zones are not
    // in the list. "zz" matches no table, so its empty answer comes from the "removed" zone alone.
    for (const auto &c : cases) {
        SCOPED_TRACE((c.current + " " + c.filter).toStdString());
        EXPECT_EQ(names(transferTargets(tables, zones, c.current, c.filter)), c.expected);
    }
    EXPECT_TRUE(transferTargets({tableIn("t1", "in", "Bàn 1")}, zones, "t1", kAllZones).isEmpty())
        << "a store with one table offers nothing";
    EXPECT_EQ(occupiedTargetText("Bàn 3"), "⚠️ Bàn Bàn 3 đang có khách, không thể chuyển sang.");
}

TEST(VoidRules, TextsOfTheReasonDialogs) {
    EXPECT_EQ(decreaseSummary(3, 1), "3 → 1 phần");
    // A target of 0 switches to the cancelling wording. Here 2.5 is shown as 3, while the done
    // text below cuts the same 2.5 down to 2.
    EXPECT_EQ(decreaseSummary(2.5, 0), "Huỷ 3 phần");
    EXPECT_EQ(decreaseDoneText("Phở", 2.5, 1), "✏️ \"Phở\": 2 → 1 phần") << "the whole part of the current quantity";
    EXPECT_EQ(commitmentText("Bếp làm sai món / hỏng đồ"),
              "[HAO PHÍ - Bếp làm sai món / hỏng đồ] Đã ký cam kết chịu trách nhiệm");
    EXPECT_EQ(itemVoidReasons(), (QStringList{"Khách đổi ý", "Nhân viên nhập nhầm", "Hết món", "Khác"}));
    EXPECT_EQ(tableCancelReasons(), (QStringList{"Khách đổi ý", "Mở nhầm bàn", "Gộp/Chuyển bàn", "Khác"}));
    EXPECT_EQ(wastageReasons().size(), 5);
}

TEST(VoidRules, ATableIsCookingWhenAnActiveDishWasStarted) {
    auto item = [](const QString &status) {
        BanSessionItemModel i;
        i.kitchenStatus = status;
        return i;
    };
    EXPECT_FALSE(tableIsCooking({}));
    // Waiting and sent dishes do not count as cooking. A finished one does, even beside a waiting
    // one, and a cancelled one no longer does.
    EXPECT_FALSE(tableIsCooking({item("chua_gui"), item("da_gui")}));
    EXPECT_TRUE(tableIsCooking({item("chua_gui"), item("xong")}));
    EXPECT_TRUE(tableIsCooking({item("dang_lam")}));
    EXPECT_FALSE(tableIsCooking({item("huy")}));
}

} // namespace
