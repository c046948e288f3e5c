// Route stack operations, awaited results, going back and guards.
#include "UiFixture.h"

#include "support/Async.h"

#include <QPushButton>
#include <QTest>

using platform::ui::Navigator;
using platform::ui::resultAs;
using platform::ui::RouteSettings;
using testsupport::waitUntil;
using uitest::track;

namespace {

// Drives the navigator through pushes, replacements, pops and removals, and compares the stack of
// route names, bottom first, after each step. Stack changes are checked directly after the call,
// while results and page deletion arrive later and are awaited with waitUntil. track() keeps the
// outcome of a push, so a test can tell which waiter was completed, with what value, and which one
// still waits.
class NavigatorTest : public uitest::UiTest {};

TEST_F(NavigatorTest, NamedRoutesPushReplaceAndClear) {
    ASSERT_TRUE(nav->start("/"));
    nav->pushReplacementNamed("/auth");
    EXPECT_EQ(nav->routeNames(), QStringList{"/auth"});
    nav->pushNamed("/store_picker");
    nav->pushNamed("/detail");
    EXPECT_EQ(nav->routeNames(), (QStringList{"/auth", "/store_picker", "/detail"}));

    // Routes are taken off the top until the predicate holds: /detail and /store_picker go, /auth
    // matches and stays, /home lands on it.
    nav->pushNamedAndRemoveUntil("/home", Navigator::withName("/auth"));
    EXPECT_EQ(nav->routeNames(), (QStringList{"/auth", "/home"}));
    // A predicate that never holds empties the whole stack, so /auth is the only route left.
    nav->pushNamedAndRemoveUntil("/auth", [](const platform::ui::RouteInfo &) { return false; });
    EXPECT_EQ(nav->routeNames(), QStringList{"/auth"});
    EXPECT_FALSE(nav->pop());  // the first route stays

    // Only the top page is visible; the ones below stay alive, hidden.
    QWidget *auth = nav->currentRoute();
    nav->pushNamed("/home");
    QWidget *home = nav->currentRoute();
    ASSERT_TRUE(auth && home);
    EXPECT_FALSE(auth->isVisible());
    EXPECT_TRUE(home->isVisible());
    EXPECT_EQ(Navigator::of(home), nav);
    nav->pop();
    EXPECT_TRUE(auth->isVisible());
    // pop() leaves the page alive until events run, so the plain pointer may still be wrapped
    // here.
    QPointer<QWidget> popped(home);
    ASSERT_TRUE(waitUntil([&] { return popped.isNull(); }));  // a popped page is deleted
}

TEST_F(NavigatorTest, UnknownRouteChangesNothing) {
    nav->start("/");
    auto r = track(nav->pushNamed("/nope"));
    ASSERT_TRUE(waitUntil([&] { return r->done; }));
    // A failed push completes with an empty value, so its caller isn't left waiting.
    EXPECT_FALSE(r->value->has_value());
    EXPECT_EQ(nav->routeNames(), QStringList{"/"});
}

TEST_F(NavigatorTest, AwaitedResultsAndArguments) {
    nav->addRoute("/editor", [](const RouteSettings &s) {
        auto *w = uitest::page("/editor");
        // any_cast throws unless the type matches exactly, so the push below has to pass a
        // std::string, not a plain literal.
        w->setProperty("arg", QString::fromStdString(std::any_cast<std::string>(s.arguments)));
        return w;
    });
    nav->start("/home");
    auto edited = track(nav->pushNamed("/editor", std::string("p-1")));
    QWidget *editor = root->findChild<QWidget *>("/editor");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->property("arg").toString(), "p-1");
    EXPECT_EQ(std::any_cast<std::string>(Navigator::settingsOf(editor).arguments), "p-1");
    EXPECT_TRUE(nav->isCurrent(editor));

    auto child = new QPushButton("Lưu");
    auto pushed = track(nav->push(child, {"/inner", {}}));
    EXPECT_FALSE(nav->isCurrent(editor));
    // Replacing the top route completes it with the given result.
    auto replaced = track(nav->pushReplacementNamed("/detail", {}, 7));
    ASSERT_TRUE(waitUntil([&] { return pushed->done; }));
    // The 7 goes to whoever pushed /inner, the route that was replaced. /editor lies below and its
    // waiter must stay open.
    EXPECT_EQ(resultAs<int>(*pushed->value), 7);
    EXPECT_FALSE(edited->done);

    nav->pop(QString("xong"));  // /detail
    ASSERT_TRUE(waitUntil([&] { return replaced->done; }));
    EXPECT_EQ(resultAs<QString>(*replaced->value), "xong");
    // Closing a route that is not on top, and popping until the first one: no result.
    nav->pushNamed("/detail");
    // The stack is /home, /editor, /detail here: the editor is taken out of the middle and /detail
    // stays on top.
    nav->closeRoute(editor, true);
    ASSERT_TRUE(waitUntil([&] { return edited->done; }));
    EXPECT_EQ(resultAs<bool>(*edited->value), true);
    nav->pushNamed("/auth");
    // isFirst holds for the bottom route, so /auth and /detail both go.
    nav->popUntil(Navigator::isFirst);
    EXPECT_EQ(nav->routeNames(), QStringList{"/home"});
}

TEST_F(NavigatorTest, EscapeGoesBackUnlessTheRouteGuardSaysNo) {
    nav->start("/home");
    nav->pushNamed("/detail");
    QWidget *detail = root->findChild<QWidget *>("/detail");
    bool busy = true;
    // The guard reads busy by reference at each attempt, so changing the flag is enough to let the
    // next Escape through.
    Navigator::setBackGuard(detail, [&] { return !busy; });
    QTest::keyClick(detail, Qt::Key_Escape);
    EXPECT_EQ(nav->currentName(), "/detail");
    busy = false;
    QTest::keyClick(detail, Qt::Key_Escape);
    EXPECT_EQ(nav->currentName(), "/home");
    QTest::keyClick(nav->currentRoute(), Qt::Key_Escape);  // nothing to go back to
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(NavigatorTest, DestroyingNavigatorOrPageCompletesWaiters) {
    nav->start("/home");
    auto *page = uitest::page("gone");
    auto r1 = track(nav->push(page));
    // Deleted directly, not popped: the navigator has to drop the route itself and still complete
    // its waiter.
    delete page;
    ASSERT_TRUE(waitUntil([&] { return r1->done; }));
    EXPECT_EQ(nav->routeNames(), QStringList{"/home"});

    auto r2 = track(nav->pushNamed("/detail"));
    // The navigator goes with the window, so from here on only r2 may be used, not nav.
    root.reset();
    ASSERT_TRUE(waitUntil([&] { return r2->done; }));
    EXPECT_FALSE(r2->value->has_value());
}

} // namespace
