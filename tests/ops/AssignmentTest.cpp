// Which templates are the member's now, the current shift, and when the checklist must be worked out again.
#include "modules/ops/rules/OpsAssignment.h"
#include "modules/ops/rules/OpsSchedule.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace app::ops;
using app::SessionData;
using app::ShiftConfig;

namespace {

// The helper uses the id as the name too, since the tests here compare ids. The two pairs are the
// start and end time of day, with no date, so an end earlier than the start stands for a shift
// that runs past midnight.
ShiftConfig shift(const char *id, int sh, int sm, int eh, int em) {
    ShiftConfig s;
    s.id = QString::fromLatin1(id);
    s.name = s.id;
    s.startHour = sh;
    s.startMinute = sm;
    s.endHour = eh;
    s.endMinute = em;
    return s;
}

// An argument left out, or given as {}, leaves role, shift or days unset (nullopt). That differs
// from QList<int>{}, which sets the days to an empty list; the "no-days" template below depends on
// the difference.
OpsTaskTemplateModel tmpl(const char *id, std::optional<QString> role = {}, std::optional<QString> shiftId = {},
                          std::optional<QList<int>> days = {}, QStringList assigned = {}) {
    OpsTaskTemplateModel t;
    t.id = QString::fromLatin1(id);
    t.title = t.id;
    t.storeRoleId = std::move(role);
    t.shiftConfigId = std::move(shiftId);
    t.activeDays = std::move(days);
    t.assignedStaffIds = std::move(assigned);
    return t;
}

// 2025-03-03 is a Monday (weekday 1).
QDateTime at(int day, int h, int m, int sec = 0) { return QDateTime(QDate(2025, 3, day), QTime(h, m, sec)); }

} // namespace

TEST(TemplatesForMember, RoleShiftWeekdayAndAssignmentCases) {
    // "r-bep" is stored with spaces around its name, so the cases with "bếp" and "Bếp" pass only
    // if the stored name is trimmed as well as the session's role.
    const QList<OpsRoleModel> roles = {{"r-pv", "Phục vụ", {}}, {"r-bep", " Bếp ", {}}, {"r-waiter", "waiter", {}}};
    // Morning 06–14, evening 14–22; nothing from 22:00 to 06:00.
    const QList<ShiftConfig> shifts = {shift("s-am", 6, 0, 14, 0), shift("s-pm", 14, 0, 22, 0)};
    // The order matters, because the expected ids are compared as a list in this same order.
    // "lan-only" names a role and a shift that don't exist here and a Sunday, so assignment to
    // u-lan is the one way it can appear. "others" is assigned to u-x yet expected for everybody:
    // with no role, shift or days set, an assignment adds a person and shuts nobody out.
    const QList<OpsTaskTemplateModel> all = {
        tmpl("any"),
        tmpl("pv", QStringLiteral("r-pv")),
        tmpl("bep", QStringLiteral("r-bep")),
        tmpl("am", {}, QStringLiteral("s-am")),
        tmpl("pm-bep", QStringLiteral("r-bep"), QStringLiteral("s-pm")),
        tmpl("mon-wed", {}, {}, QList<int>{1, 3}),
        tmpl("no-days", {}, {}, QList<int>{}),
        tmpl("lan-only", QStringLiteral("r-gone"), QStringLiteral("s-gone"), QList<int>{7}, {"u-lan"}),
        tmpl("others", {}, {}, {}, {"u-x"}),
    };
    struct Case {
        const char *what;
        const char *user;
        const char *role;
        QDateTime now;
        QStringList expected;
    };
    // Days 3, 4 and 5 are Monday, Tuesday and Wednesday, so "mon-wed" drops out on day 4.
    // "no-days" stays in throughout: an empty day list means no day limit, as an unset one does.
    // At 14:00 on day 4 the morning shift has ended and the evening one has begun, so "pm-bep" is
    // in. At 03:00 no shift is running, yet u-lan still gets "lan-only".
    const Case cases[] = {
        {"Phục vụ in the morning, Monday", "u-an", "Phục vụ", at(3, 9, 0), {"any", "pv", "am", "mon-wed", "no-days", "others"}},
        {"role matched trimmed and any case", "u-an", "  phục VỤ ", at(3, 9, 0), {"any", "pv", "am", "mon-wed", "no-days", "others"}},
        {"a store role named waiter is the one", "u-an", "waiter", at(4, 9, 0), {"any", "am", "no-days", "others"}},
        {"unknown role: only templates without one", "u-an", "Thu ngân", at(4, 15, 0), {"any", "no-days", "others"}},
        {"Bếp in the evening, Wednesday", "u-bo", "bếp", at(5, 21, 59), {"any", "bep", "pm-bep", "mon-wed", "no-days", "others"}},
        {"gap between shifts drops every shift-bound one", "u-bo", "Bếp", at(5, 23, 0), {"any", "bep", "mon-wed", "no-days", "others"}},
        {"shift end is not inside", "u-bo", "Bếp", at(4, 14, 0), {"any", "bep", "pm-bep", "no-days", "others"}},
        {"assigned by id: any role, shift and day", "u-lan", "", at(4, 3, 0), {"any", "no-days", "lan-only", "others"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SessionData session;
        session.userId = QString::fromLatin1(c.user);
        // Role names hold Vietnamese letters, so they are read as UTF-8; fromLatin1 would turn
        // each multi-byte letter into several wrong characters and no accented role would match.
        session.role = QString::fromUtf8(c.role);
        QStringList ids;
        for (const auto &t : templatesForMember(all, session, roles, shifts, c.now)) ids << t.id;
        EXPECT_EQ(ids, c.expected);
    }
}

// With no store role named "waiter", that session role falls back to "Nhân viên" and brings in
// "nv". Once "Phục vụ" is added it takes precedence, and the result changes from "nv" to "pv"
// rather than holding both.
TEST(TemplatesForMember, TheDefaultRoleCountsAsTheStoreRoleItStandsFor) {
    // The roles a new store starts with.
    QList<OpsRoleModel> roles = {{"r-tn", "Thu ngân", {}}, {"r-nv", "Nhân viên", {}}, {"r-bep", "Bếp", {}}};
    const QList<OpsTaskTemplateModel> all = {tmpl("any"), tmpl("tn", QStringLiteral("r-tn")),
                                             tmpl("nv", QStringLiteral("r-nv")), tmpl("bep", QStringLiteral("r-bep")),
                                             tmpl("pv", QStringLiteral("r-pv"))};
    // The lambda captures roles by reference, so the call after the append sees the added role.
    // The shift list is empty, which is harmless as none of these templates is tied to a shift.
    const auto mine = [&](const char *role) {
        SessionData session;
        session.userId = QStringLiteral("u-new");
        session.role = QString::fromUtf8(role);
        QStringList ids;
        for (const auto &t : templatesForMember(all, session, roles, {}, at(3, 9, 0))) ids << t.id;
        return ids;
    };
    EXPECT_EQ(mine("waiter"), (QStringList{"any", "nv"})); // joined by the store's code
    EXPECT_EQ(mine("cashier"), QStringList{"any"}); // only the default role stands for another
    EXPECT_EQ(mine("Bảo vệ"), QStringList{"any"});
    roles.append(OpsRoleModel{"r-pv", "Phục vụ", {}});
    EXPECT_EQ(mine("waiter"), (QStringList{"any", "pv"}));
}

TEST(TemplatesForMember, OvernightAndAllDayShifts) {
    const QList<OpsRoleModel> roles;
    SessionData session;
    session.userId = QStringLiteral("u");
    const QList<OpsTaskTemplateModel> all = {tmpl("night", {}, QStringLiteral("s-night")),
                                             tmpl("sun", {}, {}, QList<int>{7}), tmpl("mon", {}, {}, QList<int>{1})};
    // The end, 06:00, is earlier than the start, 22:00, so the shift covers 22:00 to midnight and
    // midnight to 06:00. The weekday still comes from the calendar date: at 00:30 on Monday
    // "night" stays while "sun" gives way to "mon". At 06:00 the shift is over and "mon" is left
    // alone.
    const QList<ShiftConfig> overnight = {shift("s-night", 22, 0, 6, 0)};
    struct Case {
        QDateTime now;
        QStringList expected;
    };
    // Sunday 2 March 23:30, then past midnight: Monday's tasks, still the night shift.
    const Case cases[] = {{at(2, 23, 30), {"night", "sun"}}, {at(3, 0, 30), {"night", "mon"}},
                          {at(3, 5, 59), {"night", "mon"}},  {at(3, 6, 0), {"mon"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now.toString().toStdString());
        QStringList ids;
        for (const auto &t : templatesForMember(all, session, roles, overnight, c.now)) ids << t.id;
        EXPECT_EQ(ids, c.expected);
    }
    // A shift whose start equals its end is always current.
    EXPECT_EQ(detectCurrentShift({shift("s-all", 8, 0, 8, 0)}, at(3, 3, 0)), QStringLiteral("s-all"));
    // The first current shift in the given order wins.
    EXPECT_EQ(detectCurrentShift({shift("b", 10, 0, 12, 0), shift("a", 6, 0, 14, 0)}, at(3, 11, 0)), QStringLiteral("b"));
    // The end is excluded and no other shift takes over at 14:00, so there is no current shift,
    // which is reported as nullopt.
    EXPECT_EQ(detectCurrentShift({shift("a", 6, 0, 14, 0)}, at(3, 14, 0)), std::nullopt);
}

// The change must lie strictly after now: at 06:00 exactly the answer is 14:00, not 06:00 again.
// Returning the present moment would leave a caller waiting for the next change with no time to
// wait. Midnight always competes with the shift times, because the weekday, and with it the
// templates, can change then.
TEST(Schedule, NextChangeIsMidnightOrTheNextShiftStartOrEnd) {
    const QList<ShiftConfig> shifts = {shift("am", 6, 0, 14, 0), shift("pm", 14, 0, 22, 0), shift("night", 22, 0, 6, 0)};
    struct Case {
        QDateTime now;
        QList<ShiftConfig> shifts;
        QDateTime expected;
    };
    // At 22:00:30 the night shift's end at 06:00 is later than midnight, so midnight wins. In the
    // last case the start equals now and is passed over, which leaves the end at 09:45.
    const Case cases[] = {
        {at(3, 9, 15), {}, at(4, 0, 0)},
        {at(3, 23, 59, 59), shifts, at(4, 0, 0)},
        {at(3, 0, 0), shifts, at(3, 6, 0)},
        {at(3, 5, 59, 59), shifts, at(3, 6, 0)},
        {at(3, 6, 0), shifts, at(3, 14, 0)},
        {at(3, 21, 0), shifts, at(3, 22, 0)},
        {at(3, 22, 0, 30), shifts, at(4, 0, 0)},
        {at(3, 9, 15), {shift("x", 9, 15, 9, 45)}, at(3, 9, 45)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now.toString().toStdString());
        EXPECT_EQ(nextScheduleChange(c.now, c.shifts), c.expected);
    }
    // Periods are equal while day and shift agree, whatever the moment.
    EXPECT_EQ(OpsPeriod::at(at(3, 7, 0), shifts), OpsPeriod::at(at(3, 13, 59), shifts));
    // Same day, but 13:59 belongs to "am" and 14:00 to "pm".
    EXPECT_FALSE(OpsPeriod::at(at(3, 13, 59), shifts) == OpsPeriod::at(at(3, 14, 0), shifts));
    // Both moments fall in the "night" shift, so the date alone makes these periods differ.
    EXPECT_FALSE(OpsPeriod::at(at(3, 23, 0), shifts) == OpsPeriod::at(at(4, 0, 10), shifts));
}
