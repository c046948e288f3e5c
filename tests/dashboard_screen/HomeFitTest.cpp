// The home inside the shell, read whole by the cashier and by the owner in the windows a small screen leaves
// (800×540 and 1024×540 under a window manager's bars) and the fit sizes around them: every tile's title, the
// store's pill and the members' lock pill whole, and a page that never scrolls sideways.
#include "DashboardFixture.h"
#include "core/permissions/UserActionPerms.h"
#include "core/providers/StoreRolesProvider.h"
#include "main/shell/MainShell.h"
#include "support/TextFit.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

using namespace dashtest;
using app::ModuleTile;
using testsupport::waitUntil;

namespace {

class HomeFit : public DashboardFixture {
protected:
    HomeFit() {
        // The store's rows: the cashier's role lists what a new store gives it; other reads find nothing.
        server.onRequest = [next = server.onRequest](const testsupport::Recorded &r) {
            if (r.path.endsWith(QStringLiteral("/store_roles")))
                return testsupport::Reply::json(Json::array(
                    {{{"name", "Thu ngân"}, {"modules", Json::array({"pos", "ban", "report", "chamcong"})}}}));
            testsupport::Reply reply = next(r);
            if (reply.status == 404 && r.method == "GET" && r.path.contains(QStringLiteral("/rest/v1/")))
                return testsupport::Reply{};
            return reply;
        };
    }
    void SetUp() override {
        DashboardFixture::SetUp();
        container().overrideWith(app::storeRolesProvider, noStoreRolesProvider);
        container().overrideWith(app::userActionPermsProvider, noActionKeysProvider);
        app::MainShell::updateCheckDelayMs() = -1;
    }
    void TearDown() override {
        DashboardFixture::TearDown();
        app::MainShell::updateCheckDelayMs() = 2000;
    }

    // A long store name and a long member's name: what a narrow column has to hold.
    static app::SessionData session(const QString &role, bool owner) {
        app::SessionData s = member(role, owner);
        s.storeName = QStringLiteral("Cà Phê Sân Vườn Hoa Sữa – Chi nhánh Bình Thạnh");
        s.userName = QStringLiteral("Nguyễn Thị Thanh Hương");
        return s;
    }

    // The shell at `size` on its home, once the tiles of `keys` (in any order) are laid out.
    app::dashboard::DashboardScreen *openHome(QSize size, const QStringList &keys) {
        root = new testsupport::NavigatorWindow(size);
        root->nav->addRoute(QStringLiteral("/home"),
                            [](const platform::ui::RouteSettings &) -> QWidget * { return new app::MainShell; });
        root->nav->start(QStringLiteral("/home"));
        root->show();
        auto *shell = qobject_cast<app::MainShell *>(root->nav->currentRoute());
        app::dashboard::DashboardScreen *home = nullptr;
        const QSet<QString> wanted(keys.begin(), keys.end());
        const bool shown = waitUntil([&] {
            home = shell ? qobject_cast<app::dashboard::DashboardScreen *>(shell->page(0)) : nullptr;
            if (!home || !home->isVisible() || home->showsSpinner()) return false;
            const QStringList tiles = shownTiles(home);
            return QSet<QString>(tiles.begin(), tiles.end()) == wanted &&
                   home->moduleSection()->tiles().first()->height() > 0;
        });
        EXPECT_TRUE(shown) << "the home never showed " << keys.join(',').toStdString() << " but "
                           << (home ? shownTiles(home).join(',').toStdString() : std::string("no page"));
        return shown ? home : nullptr;
    }

    // What the home cuts: the fit helper's problems, a page wider than its view, and a tile title not whole in its
    // tile's shape.
    QStringList problems(app::dashboard::DashboardScreen *home) {
        QStringList out;
        for (const testsupport::FitProblem &p : testsupport::textFitProblems(root)) out << p.toString();
        const QScrollBar *across = home->findChild<QScrollArea *>()->horizontalScrollBar();
        if (across->maximum() > 0) out << QStringLiteral("the page scrolls sideways by %1 px").arg(across->maximum());
        for (ModuleTile *tile : home->moduleSection()->tiles()) {
            const ModuleTile::TitleLayout &layout = tile->titleLayout();
            const QLabel *title = tile->titleLabel();
            if (!layout.fits || title->text() != tile->data().title ||
                (title->isVisible() && !layout.content.contains(title->geometry())))
                out << QStringLiteral("the tile \"%1\" (%2×%3) does not hold its title whole")
                           .arg(tile->data().title)
                           .arg(tile->width())
                           .arg(tile->height());
        }
        return out;
    }
};

} // namespace

TEST_F(HomeFit, TheCashiersAndTheOwnersHomeReadWholeInLowWindows) {
    QStringList every;
    for (const app::ModuleConfig &m : app::moduleCatalog()) every << m.id;
    const QStringList cashier{QStringLiteral("pos"), QStringLiteral("report"), QStringLiteral("table"),
                              QStringLiteral("chamcong"), QStringLiteral("tarq_ops")};
    const struct Member {
        const char *name;
        QString role;
        bool owner;
        Shift shift;
        QStringList tiles;
    } members[] = {
        {"cashier", QStringLiteral("Thu ngân"), false, Shift::None, cashier},
        {"cashier_clocked_in", QStringLiteral("Thu ngân"), false, Shift::Open, cashier},
        {"owner", QStringLiteral("owner"), true, Shift::None, {}},
    };
    // The windows a small screen leaves, the narrowest column beside the wide layout's panel (790), a phone's
    // width and a laptop's; one shell per member, resized through them.
    const QSize sizes[] = {{800, 540}, {1024, 540}, {800, 600}, {1024, 600}, {790, 540}, {600, 540}, {500, 600},
                           {1280, 720}};
    for (const Member &m : members) {
        World::get().catalog = catalogWith(m.owner ? every : QStringList{QStringLiteral("pos"), QStringLiteral("kho")});
        World::get().shift = m.shift;
        signIn(session(m.role, m.owner));
        QStringList keys = m.tiles;
        if (m.owner)
            for (const app::ModuleConfig &c : World::get().catalog)
                if (app::moduleTile(c.id)) keys << c.id;
        app::dashboard::DashboardScreen *home = openHome(sizes[0], keys);
        ASSERT_TRUE(home) << m.name;
        for (const QSize size : sizes) {
            SCOPED_TRACE(testing::Message() << m.name << " at " << size.width() << "×" << size.height());
            root->resize(size);
            for (int i = 0; i < 4; ++i) { // the layouts the resize posted
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            }
            ASSERT_EQ(root->size(), size);
            const QString shot =
                QStringLiteral("home_fit_%1_%2x%3").arg(QLatin1String(m.name)).arg(size.width()).arg(size.height());
            // Read once the page has laid itself out for its width.
            QStringList found;
            (void)waitUntil([&] { return (found = problems(home)).isEmpty(); });
            EXPECT_TRUE(found.isEmpty()) << shot.toStdString() << ":\n" << found.join('\n').toStdString();
            testsupport::saveScreenshot(root, shot);
            // The owner's edit mode: the tiles drawn as they rock, and the "+" tile.
            if (m.owner) {
                home->moduleSection()->_toggleEditMode();
                ASSERT_TRUE(waitUntil([&] { return home->moduleSection()->addTile(); }));
                QStringList editing;
                (void)waitUntil([&] { return (editing = problems(home)).isEmpty(); });
                EXPECT_TRUE(editing.isEmpty()) << "editing:\n" << editing.join('\n').toStdString();
                home->moduleSection()->_toggleEditMode();
                ASSERT_TRUE(waitUntil([&] { return !home->moduleSection()->addTile(); }));
            }
        }
        delete root;
        root = nullptr;
    }
}
