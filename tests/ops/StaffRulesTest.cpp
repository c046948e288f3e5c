// The rules of the operations page and of the member's checklist: which view, labels, time groups, overdue
// cards, description bullets and the header's date.
#include "OpsSamples.h"

#include "modules/ops/rules/OpsStaffRules.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace app::ops;
using opssamples::sampleLog;
using opssamples::sampleTemplate;

TEST(OpsView, ManagerByOwnerFlagOrARoleThatMapsToManager) {
    struct Case {
        const char *role;
        bool owner;
        bool manager;
    } cases[] = {
        {"waiter", true, true},      // the owner flag wins over the role text
        {"Quản lý ca", false, true}, // "quản lý" inside the text
        {"Chủ quán", false, false},  {"manager", false, true},   {"Phục vụ", false, false},
        {"", false, false},          {"Thu ngân", false, false},
    };
    for (const Case &c : cases) {
        app::SessionData s;
        s.role = QString::fromUtf8(c.role);
        s.isOwner = c.owner;
        EXPECT_EQ(isOpsManager(s), c.manager) << c.role << " owner=" << c.owner;
    }
    EXPECT_FALSE(isOpsManager(std::nullopt));
}

TEST(OpsStaffRules, RoleLabels) {
    EXPECT_EQ(roleLabel("OWNER"), "Chủ quán");
    EXPECT_EQ(roleLabel("waiter"), "Phục vụ");
    EXPECT_EQ(roleLabel("bar"), "Bartender");
    EXPECT_EQ(roleLabel("cleaner"), "Vệ sinh");
    EXPECT_EQ(roleLabel("Pha Chế"), "Pha Chế"); // any other text unchanged
    EXPECT_EQ(roleLabel(""), "Nhân viên");
}

TEST(OpsStaffRules, TimeGroupsInOrderWithOtherAndEndOfShiftLast) {
    QHash<QString, OpsTaskTemplateModel> mine;
    for (const auto &t : {sampleTemplate("a", "9:00"), sampleTemplate("b", "13:00"), sampleTemplate("c", "Cuối ca"),
                          sampleTemplate("d"), sampleTemplate("e", "09:00"), sampleTemplate("f", "13:00")})
        mine.insert(t.id, t);
    const QList<OpsDailyLogModel> logs = {sampleLog("c"),    sampleLog("a"), sampleLog("d"), sampleLog("f"),
                                          sampleLog("gone"), sampleLog("b"), sampleLog("e")};
    const QList<OpsTimeGroup> groups = groupByTime(logs, mine);
    QStringList keys;
    for (const OpsTimeGroup &g : groups) keys << g.key;
    EXPECT_EQ(keys, QStringList({"09:00", "13:00", "9:00", "Khác", "Cuối ca"}));
    // Within a group the logs keep their order; the log of a template that is not the member's is left out.
    ASSERT_EQ(groups[1].logs.size(), 2);
    EXPECT_EQ(groups[1].logs[0].templateId, "f");
    EXPECT_EQ(groups[1].logs[1].templateId, "b");
    EXPECT_LT(compareTime("Khác", "Cuối ca"), 0);
    EXPECT_GT(compareTime("Khác", "23:59"), 0);
}

TEST(OpsStaffRules, OverdueFifteenMinutesAfterTheTargetTime) {
    struct Case {
        const char *target; // nullptr: no time
        const char *status;
        QTime now;
        bool overdue;
    } cases[] = {
        {"09:00", "pending", QTime(9, 15), false},    {"09:00", "pending", QTime(9, 16), true},
        {"09:00", "pending", QTime(9, 16, 59), true}, {"09:00", "completed", QTime(23, 0), false},
        {"09:00", "missed", QTime(23, 0), false}, // missed: red card, but never "Quá giờ!"
        {"0900", "pending", QTime(23, 0), false}, // no ":"
        {"9:xx", "pending", QTime(9, 16), true},  // the minute is not a number: minute 0
        {"Cuối ca", "pending", QTime(23, 59), false}, {"Khác", "pending", QTime(23, 59), false},
        {nullptr, "pending", QTime(23, 59), false},
    };
    for (const Case &c : cases) {
        const OpsTaskTemplateModel t =
            sampleTemplate("t", c.target ? std::optional<QString>(QString::fromUtf8(c.target)) : std::nullopt);
        EXPECT_EQ(isOverdue(sampleLog("t", c.status), &t, c.now), c.overdue)
            << (c.target ? c.target : "(none)") << ' ' << c.status << ' ' << c.now.toString().toStdString();
    }
    EXPECT_FALSE(isOverdue(sampleLog("t"), nullptr, QTime(23, 59))); // the template is unknown
}

TEST(OpsStaffRules, DescriptionBullets) {
    struct Case {
        const char *text;
        QStringList bullets;
    } cases[] = {
        {"Lau mặt bàn. Xếp ghế gọn; Kiểm tra 1.5 lít nước", {"Lau mặt bàn", "Xếp ghế gọn", "Kiểm tra 1.5 lít nước"}},
        {"Đổ rác.\n\nThay túi mới.", {"Đổ rác", "Thay túi mới."}}, // the last full stop stays
        {"Một dòng", {"Một dòng"}},
        {" ; . ", {"; ."}}, // nothing left: the whole text, trimmed
    };
    for (const Case &c : cases) EXPECT_EQ(descriptionBullets(QString::fromUtf8(c.text)), c.bullets) << c.text;
}

TEST(OpsStaffRules, DatesTimesAndPercentages) {
    EXPECT_EQ(viLongDate(QDate(2025, 3, 5)), "Thứ Tư, 5/3/2025");
    EXPECT_EQ(viLongDate(QDate(2025, 3, 9)), "Chủ Nhật, 9/3/2025");
    EXPECT_EQ(fmtTime("2025-03-05T02:07:00.123456+00:00"), "09:07"); // tests run at UTC+7
    EXPECT_EQ(fmtTime("2025-03-05T02:07:00Z"), "09:07");
    EXPECT_EQ(fmtTime("hôm qua"), "");
    EXPECT_EQ(wholePercent(shareOf(2, 3)), 67);
    EXPECT_EQ(wholePercent(shareOf(1, 8)), 13); // 12.5 → 13, halves away from zero
    EXPECT_EQ(wholePercent(shareOf(0, 0)), 0);
}
