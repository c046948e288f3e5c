// Reading the checklist rows (nulls and defaults), the templates' order and the handover built by the sheet.
#include "core/models/RowReader.h"
#include "core/models/SessionData.h"
#include "modules/ops/models/OpsDailyLogModel.h"
#include "modules/ops/models/OpsShiftHandoverModel.h"
#include "modules/ops/models/OpsTaskTemplateModel.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace app::ops;

// Every nullable column is sent as an explicit null, and the last check drops those columns
// altogether. Both must give equal models, so fromMap has to treat null and absent alike.
TEST(OpsModels, ATemplateRowOfAPresetLoadReadsWithTheDefaults) {
    // What a preset load writes: no shift, members, priority, days or photo flag.
    const Json row = Json::parse(R"({"id": "t1", "store_id": "s1", "store_role_id": null, "title": "Lau bàn",
        "description": null, "target_time": null, "sort_order": null, "is_active": true, "shift_config_id": null,
        "assigned_staff_ids": null, "priority": null, "active_days": null, "requires_photo": null,
        "created_at": "2025-03-01T01:00:00+00:00"})");
    // The role map is empty, which is enough here because the row names no role to look up.
    const OpsTaskTemplateModel t = OpsTaskTemplateModel::fromMap(row, {});
    EXPECT_EQ(t.storeRoleId, std::nullopt);
    EXPECT_EQ(t.roleName, std::nullopt);
    EXPECT_EQ(t.description, std::nullopt);
    EXPECT_EQ(t.targetTime, std::nullopt);
    // Plain fields fall back to a value (0, "normal", false, an empty list), while optional ones
    // stay nullopt. Code that reads the model can use the plain fields without testing them first.
    EXPECT_EQ(t.sortOrder, 0);
    EXPECT_EQ(t.shiftConfigId, std::nullopt);
    EXPECT_TRUE(t.assignedStaffIds.isEmpty());
    EXPECT_EQ(t.priority, "normal");
    EXPECT_EQ(t.activeDays, std::nullopt);
    EXPECT_FALSE(t.requiresPhoto);
    // A row without those columns at all reads the same.
    EXPECT_EQ(OpsTaskTemplateModel::fromMap(Json{{"id", "t1"}, {"store_id", "s1"}, {"title", "Lau bàn"}}, {}), t);
}

TEST(OpsModels, TemplateColumnsAndRoleNames) {
    // Just one role is known, so "r1" resolves to a name and any other id does not.
    const QHash<QString, OpsRoleModel> roles = rolesById({{"r1", "Bếp", QStringLiteral("#DC2626")}});
    struct Case {
        const char *json;
        std::optional<QString> roleName;
        QStringList assigned;
        // Nullopt and an empty list are different results: nullopt means no restriction on days,
        // an empty list is kept as it was stored.
        std::optional<QList<int>> days;
    };
    // In the first row the 7 among the staff ids is skipped and the strings around it are kept in
    // order, so one bad element does not cost the whole list.
    const Case cases[] = {
        {R"({"store_role_id": "r1", "assigned_staff_ids": ["u1", 7, "u2"], "active_days": [1, 7]})", "Bếp",
         {"u1", "u2"}, QList<int>{1, 7}},
        // A deleted role's id: no name. Lists of the wrong kind: empty / every day.
        {R"({"store_role_id": "r-gone", "assigned_staff_ids": "u1", "active_days": {"1": true}})", std::nullopt, {},
         std::nullopt},
        {R"({"store_role_id": "", "assigned_staff_ids": [], "active_days": []})", std::nullopt, {}, QList<int>{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        // Each case holds just the columns under test. The id, store id and title are added
        // afterwards because a row without a title is refused, as the checks after the loop show.
        Json row = Json::parse(c.json);
        row["id"] = "t";
        row["store_id"] = "s";
        row["title"] = "x";
        const OpsTaskTemplateModel t = OpsTaskTemplateModel::fromMap(row, roles);
        EXPECT_EQ(t.roleName, c.roleName);
        EXPECT_EQ(t.assignedStaffIds, c.assigned);
        EXPECT_EQ(t.activeDays, c.days);
    }
    // Lists of the wrong kind are tolerated, but a missing title or a sort order written as the
    // text "2" throws. A change that makes these lenient would let broken rows reach the
    // checklist.
    EXPECT_THROW(OpsTaskTemplateModel::fromMap(Json{{"id", "t"}, {"store_id", "s"}}, roles), app::RowFormatError);
    EXPECT_THROW(OpsTaskTemplateModel::fromMap(Json{{"id", "t"}, {"store_id", "s"}, {"title", "x"}, {"sort_order", "2"}},
                                               roles),
                 app::RowFormatError);
}

TEST(OpsModels, ALogRowReadsItsDefaults) {
    const OpsDailyLogModel log = OpsDailyLogModel::fromMap(Json::parse(
        R"({"id": "l1", "template_id": "t1", "staff_id": null, "staff_name": null, "status": null,
            "completed_at": null, "notes": null, "created_at": null, "store_id": "s1", "log_date": "2025-03-01",
            "proof_photo_url": null})"));
    // A null status counts as pending, so such a log still shows up as work to do. The null
    // creation time turns into an empty string, not nullopt.
    EXPECT_EQ(log.status, "pending");
    EXPECT_TRUE(log.isPending());
    EXPECT_FALSE(log.isCompleted());
    EXPECT_EQ(log.createdAt, "");
    EXPECT_EQ(log.staffId, std::nullopt);
    EXPECT_TRUE(OpsDailyLogModel::fromMap(Json{{"id", "l"}, {"template_id", "t"}, {"status", "missed"}}).isMissed());
    // Null is accepted for the photo address, as in the row above, but a number is not: an
    // optional column may be empty, never of another type.
    EXPECT_THROW(OpsDailyLogModel::fromMap(Json{{"id", "l"}, {"template_id", "t"}, {"proof_photo_url", 3}}),
                 app::RowFormatError);
}

TEST(OpsModels, TemplatesSortByRoleNameCodeUnitsThenSortOrder) {
    // The ids double as labels for the expected order: the role's short form, then the sort order
    // given.
    auto t = [](const char *id, std::optional<QString> role, int order) {
        OpsTaskTemplateModel m;
        m.id = QString::fromLatin1(id);
        m.roleName = std::move(role);
        m.sortOrder = order;
        return m;
    };
    // "Đ" (U+0110) lies after "zzz"; "Bếp" < "Bảo" is decided by "ế" (U+1EBF) against "ả" (U+1EA3).
    QList<OpsTaskTemplateModel> list = {t("dat-1", "Đặt bàn", 1), t("none-2", std::nullopt, 2), t("bep-1", "Bếp", 1),
                                        t("bao-0", "Bảo vệ", 0),   t("none-0", std::nullopt, 0), t("bep-0", "Bếp", 0),
                                        t("zz-5", "zzz", 5)};
    // The pairs for "Bếp" and for no role are listed with the higher sort order first, so they
    // come out right only if the second key is really compared.
    sortTemplates(list);
    QStringList ids;
    for (const auto &m : list) ids << m.id;
    // Templates without a role land between "Bếp" and "zzz". An absent name is therefore not
    // sorted as an empty string, which would put it first.
    EXPECT_EQ(ids, QStringList({"bao-0", "bep-0", "bep-1", "none-0", "none-2", "zz-5", "dat-1"}));
}

TEST(OpsModels, AHandoverKeepsTrimmedTextsAndThePendingLogsOnly) {
    // No store id is set, which is why the draft's storeId is expected to be empty further down.
    app::SessionData session;
    session.userId = QStringLiteral("u1");
    session.userName = QStringLiteral("Lan");
    auto log = [](const char *id, const char *status) {
        OpsDailyLogModel l;
        l.id = QString::fromLatin1(id);
        l.status = QString::fromLatin1(status);
        return l;
    };
    // The first text is the issues, the second the notes. Three spaces trim to nothing and become
    // nullopt; the notes lose their outer spaces and line break but keep the inner ones.
    const OpsShiftHandoverModel h = OpsShiftHandoverModel::draft(
        session, {log("a", "pending"), log("b", "completed"), log("c", "missed"), log("d", "pending")},
        QStringLiteral("   "), QStringLiteral("  Bàn 5 đặt lúc 3pm \n"), QDate(2025, 3, 1));
    EXPECT_EQ(h.storeId, "");
    EXPECT_EQ(h.issues, std::nullopt);
    EXPECT_EQ(h.notes, QStringLiteral("Bàn 5 đặt lúc 3pm"));
    // Logs are stored by id in the order given: of a, b, c and d, the completed b and the missed c
    // drop out.
    EXPECT_EQ(h.pendingTasks, QStringList({"a", "d"}));
    const Json row = h.toMap();
    // Columns without a value are still part of the nine: from_shift_id goes out as null and is
    // not left out.
    EXPECT_EQ(row.size(), 9u);
    EXPECT_EQ(row["handover_date"], "2025-03-01");
    EXPECT_TRUE(row["from_shift_id"].is_null());
    EXPECT_EQ(row["pending_tasks"], Json::parse(R"(["a", "d"])"));
    // A second draft for the same session and day gets its own id, so two handovers do not
    // collide.
    EXPECT_NE(OpsShiftHandoverModel::draft(session, {}, {}, {}, QDate(2025, 3, 1)).id, h.id);
}
