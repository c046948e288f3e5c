// The built-in role packs as data, and the rows a pack load writes.
#include "modules/ops/presets/OpsPresetPacks.h"
#include "support/QtPrinters.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace app::ops;

TEST(PresetPacks, NineteenPacksWithTheirCountedTasks) {
    const QList<OpsPresetPack> &packs = opsPresetPacks();
    const QList<OpsPresetTask> &tasks = opsPresetTasks();
    ASSERT_EQ(packs.size(), 19);
    ASSERT_EQ(tasks.size(), 88);
    EXPECT_EQ(packs.first().name, "Tạp vụ");
    EXPECT_EQ(packs[4].name, "Bar / Pha chế");
    EXPECT_EQ(packs.last().name, "Kỹ thuật");

    // A name is added only when it differs from the one before. If a pack's tasks were split into
    // two runs, its name would appear twice and the comparison would fail.
    QStringList listOrder;  // packs in the order their tasks appear
    for (const OpsPresetTask &t : tasks)
        if (listOrder.isEmpty() || listOrder.last() != t.roleName) listOrder << t.roleName;
    // This order is not that of the packs: "Bar / Pha chế" is fifth among the packs but sixth
    // here. Neither list can stand in for the other.
    EXPECT_EQ(listOrder, QStringList({"Tạp vụ", "Thu ngân", "Phục vụ", "Bếp", "Bảo vệ", "Bar / Pha chế", "Quản lý ca",
                                      "Lễ tân", "Phụ bếp", "Rửa bát", "Shipper", "Thủ kho", "Takeaway", "Chạy bàn",
                                      "Dọn bàn", "Trưởng nhóm", "Đặt bàn", "Content", "Kỹ thuật"}));
    for (const OpsPresetPack &p : packs) {
        SCOPED_TRACE(p.name.toStdString());
        // The count in the subtitle is written by hand in the data, so it is checked against the
        // real tasks. "Bếp" has 8 tasks and its subtitle must start with "8 việc • "; adding a
        // task means changing both.
        const qsizetype count = presetTasksFor(p.name).size();
        EXPECT_TRUE(p.subtitle.startsWith(QString::number(count) + QStringLiteral(" việc • ")));
        EXPECT_FALSE(p.icon.isEmpty());
    }
}

TEST(PresetPacks, TargetTimesAndDescriptions) {
    // Hours need two digits, so "9:00" would fail. That matters because times are compared as text
    // elsewhere.
    const QRegularExpression clock(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    // Each task falls into exactly one of the three counts: 53 timed, 18 at the end of the shift
    // and 17 without a time make the 88 tasks.
    int timed = 0, endOfShift = 0, none = 0;
    QSet<QString> times, titles;
    QSet<QString> untimedPacks;
    for (const OpsPresetTask &t : opsPresetTasks()) {
        SCOPED_TRACE(t.title.toStdString());
        if (!t.targetTime) {
            ++none;
            untimedPacks << t.roleName;
        } else if (*t.targetTime == QStringLiteral("Cuối ca")) {
            ++endOfShift;
        } else {
            EXPECT_TRUE(clock.match(*t.targetTime).hasMatch());
            ++timed;
            times << *t.targetTime;
        }
        // size() counts UTF-16 code units, so these limits hold for composed text; the same words
        // in decomposed form would be longer.
        EXPECT_GE(t.description.size(), 72);
        EXPECT_LE(t.description.size(), 226);
        // In composed form "ế" is one code unit, in decomposed form three. Mixed forms look the
        // same on screen but do not compare equal.
        EXPECT_EQ(t.description, t.description.normalized(QString::NormalizationForm_C));
        // The role name is part of the key, so two packs may share a title but one pack may not
        // repeat it.
        titles << t.roleName + t.title;
    }
    EXPECT_EQ(timed, 53);
    EXPECT_EQ(endOfShift, 18);
    EXPECT_EQ(none, 17);
    EXPECT_EQ(times.size(), 14);
    // Comparing as text gives the earliest time only because all hours are zero-padded.
    EXPECT_EQ(*std::min_element(times.begin(), times.end()), "08:30");
    EXPECT_EQ(*std::max_element(times.begin(), times.end()), "17:30");
    EXPECT_EQ(untimedPacks, QSet<QString>({"Rửa bát", "Shipper", "Takeaway", "Chạy bàn", "Dọn bàn", "Đặt bàn", "Kỹ thuật"}));
    EXPECT_EQ(titles.size(), 88);
    EXPECT_EQ(presetTasksFor(QStringLiteral("Thu ngân"))[4].description,
              "Đếm toàn bộ tiền mặt. In báo cáo ca từ POS. So sánh thực tế với hệ thống. Điền phiếu chốt ca: tổng doanh "
              "thu, tiền mặt, chuyển khoản, chênh lệch (nếu có), lý do. Ký tên, ghi giờ.");
}

TEST(PresetPacks, RowsOfALoad) {
    // A counter replaces random ids and runs on through all the cases, so no id is given out
    // twice.
    int next = 0;
    const auto newId = [&] { return QStringLiteral("id-%1").arg(next++); };
    // The order matters: "bếp" comes after "BẾP" and must win for both spellings.
    const QList<OpsRoleModel> roles = {{"r-upper", "BẾP", {}}, {"r-space", "Tạp vụ ", {}}, {"r-lower", "bếp", {}}};
    struct Case {
        const char *name;
        int rows;
        Json roleId;
    };
    // Letter case is ignored when finding the pack and the store's role, but spaces are not
    // trimmed. An unknown name gives no rows, and a pack without a matching role still loads with
    // a null role id.
    const Case cases[] = {
        {"Bếp", 8, "r-lower"},  // BẾP and bếp both match; the later one read wins
        {"BẾP", 8, "r-lower"},
        {"Tạp vụ", 8, nullptr},   // the store's "Tạp vụ " (trailing space) is not the pack's role
        {"Tạp vụ ", 0, nullptr},  // nor is a name with a trailing space a pack
        {"", 0, nullptr},
        {"Bar / pha chế", 6, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Json> rows =
            presetTemplateRows(QString::fromUtf8(c.name), roles, QStringLiteral("s1"), QStringLiteral("T"), newId);
        ASSERT_EQ(rows.size(), c.rows);
        for (int i = 0; i < rows.size(); ++i) {
            const Json &row = rows[i];
            // Rows are numbered from 0 in pack order, which keeps the tasks in sequence when
            // templates are later sorted by role and sort order.
            EXPECT_EQ(row["sort_order"], i);
            EXPECT_EQ(row["store_role_id"], c.roleId);
            EXPECT_EQ(row["store_id"], "s1");
            EXPECT_EQ(row["created_at"], "T");
            EXPECT_EQ(row["is_active"], true);
            // These columns must be absent, not null. A row without them still reads with the
            // model's defaults.
            for (const char *column : {"shift_config_id", "assigned_staff_ids", "priority", "active_days", "requires_photo"})
                EXPECT_FALSE(row.contains(column)) << column;
        }
    }
    // With no roles at all the pack still loads. A task without a time is written as null, while
    // "Cuối ca" is passed on as plain text.
    const QList<Json> shipper = presetTemplateRows(QStringLiteral("Shipper"), {}, "s1", "T", newId);
    EXPECT_TRUE(shipper[1]["target_time"].is_null());
    EXPECT_EQ(shipper[3]["target_time"], "Cuối ca");
    EXPECT_NE(shipper[0]["id"], shipper[1]["id"]);
}
