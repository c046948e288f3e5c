// The operations page offscreen: the view by session (switching at once), the information panel only above
// 700 px of body width, the manager's tabs by swipe; and the live dashboard drawn from fixed cells (summary
// pills, overdue alert, the checklist sheet with task titles).
#include "OpsSamples.h"

#include "core/modules/ModuleRegistry.h"
#include "core/providers/SessionProvider.h"
#include "main/shell/NavTabs.h"
#include "modules/ops/providers/OpsProviders.h"
#include "modules/ops/rules/OpsClock.h"
#include "modules/ops/screens/OpsRightPanel.h"
#include "modules/ops/screens/OpsScreen.h"
#include "modules/ops/screens/dashboard/ChecklistSheet.h"
#include "modules/ops/screens/dashboard/OpsManagerDashboard.h"
#include "modules/ops/screens/staff/OpsStaffScreen.h"
#include "modules/ops/screens/staff/TaskCard.h"
#include "platform/ui/WrittenText.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/NavigatorWindow.h"
#include "support/QtPrinters.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"
#include "support/WidgetProbe.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTabBar>
#include <QTest>

using namespace app::ops;
using opssamples::sampleLog;
using opssamples::sampleTemplate;
using platform::state::Ref;
using testsupport::waitUntil;

namespace {

// The role text and the owner flag are separate arguments because either one can lead to the
// manager view.
app::SessionData memberSession(const QString &role, bool owner) {
    app::SessionData s;
    s.userId = QStringLiteral("u-1");
    s.userName = QStringLiteral("Lan");
    s.role = role;
    s.isOwner = owner;
    return s;
}

// What the dashboard's three cells hold in a test.
QList<OpsDailyLogModel> g_logs;
// The providers below read these lists when they run, so a test has to fill them before the widget
// that listens is shown.
QList<OpsTaskTemplateModel> g_templates;
QList<OpsRoleModel> g_roles;

// The lambda looks up g_logs when the provider is started, not when this constant is built. That
// lets one constant serve tests with different data.
const platform::state::StreamProvider<QList<OpsDailyLogModel>> fixedLogs([](Ref) {
    return platform::Stream<QList<OpsDailyLogModel>>::single(g_logs);
});
const platform::state::StreamProvider<QList<OpsTaskTemplateModel>> fixedTemplates([](Ref) {
    return platform::Stream<QList<OpsTaskTemplateModel>>::single(g_templates);
});
// Roles come from a future and the other two cells from streams, so the dashboard may receive them
// at different moments. Tests wait for the finished state instead of assuming an order.
const platform::state::FutureProvider<QList<OpsRoleModel>> fixedRoles([](Ref) -> QCoro::Task<QList<OpsRoleModel>> {
    co_return g_roles;
});

// isHidden() looks at the label's own flag, not at its parents, so a pill counts unless it was
// itself hidden. The texts come in child order, which the dashboard test compares as the order on
// screen.
QStringList pillTexts(QWidget *root) {
    QStringList out;
    for (QLabel *l : root->findChildren<QLabel *>(QStringLiteral("summaryPill")))
        if (!l->isHidden()) out << l->text();
    return out;
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own
// environment and has to install its own provider overrides.
class OpsPage : public ::testing::Test {
protected:
    // The test clock is static and would outlast the fixture. TearDown also runs after a failed
    // ASSERT, so a fixed time cannot leak into the next test.
    void TearDown() override { OpsClock::setClockForTests(nullptr); }

    testsupport::AppEnvironment env{{.backend = testsupport::Backend::silent(), .theme = true, .instantMotion = true}};
};

} // namespace

TEST_F(OpsPage, TheViewFollowsTheSessionAndThePanelNeedsMoreThan700) {
    // The overrides go in before the screen exists, so its first read already gets the fixed
    // cells.
    env.container().overrideWith(opsLiveTodayLogsProvider, fixedLogs);
    env.container().overrideWith(opsTemplatesProvider, fixedTemplates);
    env.container().overrideWith(opsStoreRolesProvider, fixedRoles);
    auto &session = env.container().notifier(app::sessionProvider);
    session.setSession(memberSession(QStringLiteral("waiter"), true));
    // The window opens at exactly 700 px, the widest size at which the information panel must
    // still be absent.
    testsupport::NavigatorWindow window({700, 800});
    auto *screen = new OpsScreen;
    window.nav->push(screen);
    window.show();
    OpsScreenInner *inner = screen->inner();
    ASSERT_TRUE(waitUntil([&] { return inner->isVisible(); }));

    struct Case {
        const char *role;
        bool owner;
        bool manager;
    } cases[] = {{"waiter", true, true}, {"Quản lý ca", false, true}, {"Phục vụ", false, false}};
    // There is no waiting and no event processing between setting the session and the checks, so
    // the view has to switch within setSession itself. Deferring the rebuild to the event loop
    // would fail here.
    for (const Case &c : cases) {
        session.setSession(memberSession(QString::fromUtf8(c.role), c.owner));
        EXPECT_EQ(inner->isManagerView(), c.manager) << c.role;
        // Subtitle, tab bar and content are checked together, since a switch that updates just
        // some of them would leave a mixed page.
        EXPECT_EQ(inner->subtitle(), c.manager ? "Check List Công Việc" : "Nhiệm Vụ Của Tôi");
        EXPECT_EQ(inner->tabBar()->isVisible(), c.manager);
        EXPECT_EQ(qobject_cast<OpsStaffScreen *>(inner->content()) != nullptr, !c.manager);
    }
    session.clear();
    EXPECT_FALSE(inner->isManagerView()); // no session: the staff view

    // With the width confirmed as 700, the hidden panel shows that the limit is exclusive; one
    // more pixel brings it out.
    EXPECT_EQ(inner->width(), 700);
    EXPECT_FALSE(inner->rightPanel()->isVisible());
    window.resize(701, 800);
    // The resize reaches the inner page through layout events, so this check polls, unlike the
    // session checks above.
    ASSERT_TRUE(waitUntil([&] { return inner->rightPanel()->isVisible(); }));
    // The session was cleared earlier, so the role row falls back to the label for a plain member.
    EXPECT_EQ(inner->rightPanel()->rows(),
              QStringList({"Vai trò=Nhân viên", "Module=Check List", "Trạng thái=Đang hoạt động"}));
    testsupport::saveScreenshot(&window, QStringLiteral("ops_staff_view_wide"));
}

namespace app::ops {
// Declared by hand because none of the included headers is used for it. Name, namespace and
// signature must match the module's definition, or the program does not link.
void registerModule(app::ModuleRegistry &registry);
}

TEST_F(OpsPage, TheModuleGivesTab13AndTheTilesRouteWithABackButton) {
    app::ModuleRegistry registry;
    registerModule(registry);
    ASSERT_TRUE(registry.hasPage(app::NavTabs::kOps));
    // The registry hands out a factory, and the second pair of parentheses builds the page. It has
    // no parent here, so the unique_ptr deletes it.
    std::unique_ptr<QWidget> tab(registry.page(app::NavTabs::kOps)());
    EXPECT_TRUE(qobject_cast<OpsScreen *>(tab.get()));
    EXPECT_FALSE(tab->findChild<QWidget *>(QStringLiteral("opsBack")));
    ASSERT_TRUE(registry.routes().contains(QStringLiteral("/tarq_ops")));
    // The same screen class serves both ways in. As a tab it has no back button, while a page
    // opened by route needs one to return, so the two checks on "opsBack" are opposites.
    std::unique_ptr<QWidget> page(registry.routes().value(QStringLiteral("/tarq_ops"))(platform::ui::RouteSettings{}));
    EXPECT_TRUE(qobject_cast<OpsScreen *>(page.get()));
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("opsBack")));
}

TEST_F(OpsPage, ADragSidewaysChangesTheManagersTab) {
    env.container().overrideWith(opsLiveTodayLogsProvider, fixedLogs);
    env.container().overrideWith(opsTemplatesProvider, fixedTemplates);
    env.container().overrideWith(opsStoreRolesProvider, fixedRoles);
    env.container().notifier(app::sessionProvider).setSession(memberSession(QStringLiteral("owner"), true));
    testsupport::NavigatorWindow window({420, 800});
    auto *screen = new OpsScreen;
    window.nav->push(screen);
    window.show();
    OpsScreenInner *inner = screen->inner();
    // The content may not exist yet on the first polls, hence the null test before isVisible().
    ASSERT_TRUE(waitUntil([&] { return inner->content() && inner->content()->isVisible(); }));
    EXPECT_EQ(inner->tabIndex(), 0);
    // Plays a whole gesture: press in the middle, one move half way, release at the full distance.
    // The few pixels downwards imitate a real finger and must not stop the drag from counting as
    // sideways.
    const auto drag = [&](int dx) {
        // Fetched anew for each drag, because changing the tab can replace the content widget and
        // an older pointer might then dangle.
        QWidget *target = inner->content();
        const QPoint from = target->rect().center();
        QTest::mousePress(target, Qt::LeftButton, {}, from);
        QTest::mouseMove(target, from + QPoint(dx / 2, 5));
        QTest::mouseRelease(target, Qt::LeftButton, {}, from + QPoint(dx, 8));
        QApplication::processEvents();
    };
    // Dragging left goes to the next tab, dragging right to the previous one. The tab bar must
    // follow too, not just the page's own index.
    drag(-150);
    EXPECT_EQ(inner->tabIndex(), 1);
    EXPECT_EQ(inner->tabBar()->currentIndex(), 1);
    drag(-150);
    drag(-150); // past the last tab: stays
    EXPECT_EQ(inner->tabIndex(), 2);
    drag(150);
    EXPECT_EQ(inner->tabIndex(), 1);
    drag(-30); // too short
    EXPECT_EQ(inner->tabIndex(), 1);
}

TEST_F(OpsPage, DashboardPillsAlertAndTheChecklistSheetWithTitles) {
    // At 09:00 a task due at 08:00 is an hour late, well past the 15 minutes of grace. Setting the
    // clock before the dashboard is built keeps the result independent of when the test runs.
    OpsClock::setClockForTests([] { return QDateTime(QDate(2025, 3, 5), QTime(9, 0)); });
    OpsTaskTemplateModel wipe = sampleTemplate("t-wipe", "08:00", "r-pv", "Phục vụ");
    wipe.title = QStringLiteral("Lau bàn");
    // "Cuối ca" is no clock time, so this task can be pending without ever being overdue.
    OpsTaskTemplateModel trash = sampleTemplate("t-trash", "Cuối ca", "r-pv", "Phục vụ");
    trash.title = QStringLiteral("Đổ rác");
    g_templates = {wipe, trash};
    g_roles = {{"r-pv", "Phục vụ", QStringLiteral("#065F46")}};
    OpsDailyLogModel noted = sampleLog("t-wipe", "completed", "u-binh", "Bình");
    noted.notes = QStringLiteral("Bàn 3 trầy");
    // Only An's log should raise the alert: Bình's wipe is completed, his trash task has no clock
    // time, and Chi's wipe is missed, which is no longer pending.
    g_logs = {noted, sampleLog("t-trash", "pending", "u-binh", "Bình"), sampleLog("t-wipe", "missed", "u-chi", "Chi"),
              sampleLog("t-wipe", "pending", "u-an", "An")};
    env.container().overrideWith(opsLiveTodayLogsProvider, fixedLogs);
    env.container().overrideWith(opsTemplatesProvider, fixedTemplates);
    env.container().overrideWith(opsStoreRolesProvider, fixedRoles);

    testsupport::NavigatorWindow window({420, 860});
    auto *dashboard = new OpsManagerDashboard;
    window.nav->push(dashboard);
    window.show();
    // The list state alone could be reached before all logs are counted, so the wait also asks for
    // a total of 4.
    ASSERT_TRUE(waitUntil([&] { return dashboard->bodyState() == "list" && dashboard->data().total == 4; }));
    // The two in progress are Bình's trash task and An's wipe; with one completed and one missed
    // they add up to the 4 logs.
    EXPECT_EQ(pillTexts(dashboard), QStringList({"4 Tổng", "1 Xong", "2 Đang làm", "1 Bỏ sót"}));
    auto *alert = testsupport::newestVisible<QLabel>(dashboard, QStringLiteral("overdueAlertText"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), "1 nhân viên có việc quá giờ: An");

    // Staff rows are looked for only after their role group is opened.
    dashboard->toggleRole(QStringLiteral("r-pv"));
    QWidget *binhRow = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Rows share one object name, so the right one is picked by its staffName property, and
        // only once it is visible and can be clicked.
        for (QWidget *row : dashboard->findChildren<QWidget *>(QStringLiteral("staffRow")))
            if (row->isVisible() && row->property("staffName").toString() == "Bình") binhRow = row;
        return binhRow != nullptr;
    }));
    testsupport::saveScreenshot(&window, QStringLiteral("ops_dashboard_offline"));
    testsupport::clickWidget(binhRow);
    ChecklistSheet *sheet = nullptr;
    // The lambda stores the sheet as it polls, so the pointer is set once the wait succeeds. The
    // search starts from the window because the sheet is not looked for inside the dashboard.
    ASSERT_TRUE(waitUntil([&] { return (sheet = testsupport::newestVisible<ChecklistSheet>(&window)) != nullptr; }));
    // Just Bình's two logs are listed, in the order of g_logs, and each shows its template's
    // title, not the template id.
    EXPECT_EQ(sheet->titles(), QStringList({"Lau bàn", "Đổ rác"}));
    testsupport::saveScreenshot(&window, QStringLiteral("ops_checklist_sheet"));
}

// A task's description, cut to one line on its card, reads whole and as written in its tool tip: tags, markers,
// quotes and its line break as they are.
TEST_F(OpsPage, ATaskDescriptionReadsAsWrittenInItsToolTip) {
    OpsTaskTemplateModel tmpl = sampleTemplate(QStringLiteral("t-wipe"));
    // Each odd piece catches a different mistake: the tags and "&" one of rich text, "%1" one of
    // passing the text through arg(), and the line break one of flattening it.
    const QString description = QStringLiteral("Khăn <i>ướt</i> & khăn khô %1\nlau hai lần, \"không\" dùng cồn");
    tmpl.description = description;
    TaskCard card(sampleLog(tmpl.id), tmpl, {});
    auto *line = card.findChild<QLabel *>(QStringLiteral("taskDescriptionLine"));
    ASSERT_TRUE(line);
    // The card's single line differs from the description only in the line break, which becomes a
    // space.
    EXPECT_EQ(line->text(), QString(description).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    // The tool tip is read back through readToolTip before comparing, so the test is on what the
    // user reads, not on how the text is stored.
    EXPECT_EQ(platform::ui::readToolTip(line->toolTip()), description);
}

// Ticked, a card keeps the height it had open at every width (the cards under it stay under the finger ticking
// them in turn), its texts whole: the check mark and the time in the button's place, the arrow's and the
// "Quá giờ!" line's room kept.
TEST_F(OpsPage, ACompletedCardKeepsItsOpenHeightAtEveryWidth) {
    struct Case {
        const char *name;
        const char *title;
        const char *description; // empty: none
        const char *note;        // empty: none
        TaskCard::State open;
    } cases[] = {
        {"short", "Đổ rác", "", "", {}},
        {"long title", "Kiểm tra nhiệt độ tủ mát và ghi sổ theo dõi vệ sinh an toàn thực phẩm", "", "", {}},
        {"description",
         "Lau quầy & Máy pha <b>%1</b> \"sáng\" 🧽",
         "Khăn <i>ướt</i> & khăn khô %1 \\ lau hai lần, \"không\" dùng cồn",
         "",
         {}},
        {"expanded", "Lau quầy", "Lau hai lần. Không dùng cồn; phơi khăn", "", {.expanded = true}},
        {"overdue", "Mở cửa", "Bật đèn, mở khoá cửa sau", "", {.overdue = true}},
        {"overdue, short", "Mở cửa", "", "", {.overdue = true}},
        {"note", "Kiểm tra toilet", "Xả nước, thay giấy", "Toilet bị tắc, đã báo quản lý và gọi thợ sửa chiều nay", {}},
    };
    for (const Case &c : cases) {
        OpsTaskTemplateModel tmpl = sampleTemplate(QStringLiteral("t-") + QString::fromUtf8(c.name));
        tmpl.title = QString::fromUtf8(c.title);
        // An empty entry leaves the field at nullopt instead of setting an empty string, so the
        // card is tested without a description at all.
        if (*c.description) tmpl.description = QString::fromUtf8(c.description);
        OpsDailyLogModel log = sampleLog(tmpl.id);
        if (*c.note) log.notes = QString::fromUtf8(c.note);
        // Copied from the open log, so the two cards differ only by what ticking changes.
        OpsDailyLogModel done = log;
        done.status = QStringLiteral("completed");
        done.completedAt = QStringLiteral("2025-03-01T02:05:00Z");
        // Starts from the open state so that an expanded card stays expanded when ticked;
        // otherwise the heights would differ for that reason alone.
        TaskCard::State after = c.open;
        after.overdue = false; // a completed task is not overdue
        // An open card with {.overdue = true} becomes overdue false and lateRoom true: the warning
        // goes, its space stays. Without it the ticked card would be shorter and the cards below
        // would move up.
        after.lateRoom = c.open.overdue;
        TaskCard open(log, tmpl, c.open);
        TaskCard ticked(done, tmpl, after);
        // Tries 34 widths, from 240 to 900 px in steps of 20, since a difference may show only
        // where a title or note wraps to another line.
        for (int width = 240; width <= 900; width += 20) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << width << " px");
            const int height = open.heightForWidth(width);
            // A widget without height-for-width answers -1. Two such cards would compare equal, so
            // this check has to come before the next one.
            ASSERT_GT(height, 0);
            EXPECT_EQ(ticked.heightForWidth(width), height);
            // The card gets exactly the height it asked for, and is shown so that its layout runs.
            // Text that does not fit in that height is then reported.
            ticked.resize(width, height);
            ticked.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(testsupport::describe(testsupport::textFitProblems(&ticked)), QString());
            ticked.hide();
        }
        EXPECT_TRUE(ticked.texts().contains(QStringLiteral("09:05"))) << c.name; // 02:05 UTC in Asia/Ho_Chi_Minh
        EXPECT_FALSE(ticked.texts().contains(QStringLiteral("Quá giờ!"))) << c.name;
        // The button is gone from the finished card, so it cannot be completed twice from there.
        EXPECT_FALSE(ticked.completeButton());
    }
}
