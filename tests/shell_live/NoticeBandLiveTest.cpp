// The shell's band for notices, in its narrow layout (560×800, 500×600) and its wide one (1280×800), over the home,
// the counter, the floor (a zone of tables, "Thêm bàn" floating at its corner) and the kitchen of a store: a short
// notice, a long one and a message in a window of its own beside the window's own stand in the band; every control and
// text of the shell keeps its place before, while and after they show, none lies under a notice, and the round centre
// button stays clear of them.
#include "ShellLiveFixture.h"

#include "main/shell/NavProviders.h"
#include "main/shell/NavTabs.h"
#include "main/shell/ShellNavigation.h"
#include "platform/ui/NoticeBand.h"
#include "platform/ui/Snack.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"

#include <QAbstractButton>
#include <QLabel>

using namespace app;
using platform::ui::Snack;
using platform::ui::SnackKind;
using testsupport::waitUntil;

namespace {

QRect onScreen(const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// Where every shown widget of the shell is, on the screen (kept by a guard: a page may redraw between two looks).
using Shapes = QList<std::pair<QPointer<QWidget>, QRect>>;
Shapes shapesOf(MainShell *shell) {
    Shapes out;
    for (QWidget *w : shell->findChildren<QWidget *>())
        if (w->isVisible()) out.append({w, onScreen(w)});
    return out;
}

// The same once the layouts have settled (the first look after a resize or a new tab may be halfway).
Shapes settledShapesOf(MainShell *shell) {
    Shapes last = shapesOf(shell);
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        Shapes now = shapesOf(shell);
        if (now == last) break;
        last = std::move(now);
    }
    return last;
}

// What changed between two looks: the widgets that moved, and those that went.
std::string moved(const Shapes &before, const Shapes &now, QWidget *root) {
    QHash<QWidget *, QRect> was;
    for (const auto &[w, r] : before)
        if (w) was.insert(w, r);
    QStringList out;
    for (const auto &[w, r] : now)
        if (w && was.value(w, r) != r) out << testsupport::widgetPath(w, root);
    for (const auto &[w, r] : before)
        if (!w) out << QStringLiteral("(a widget went)");
    return out.join(QLatin1Char('\n')).toStdString();
}

class NoticeBandLive : public shelllive::LiveShell {
protected:
    void SetUp() override {
        LiveShell::SetUp();
        const QString store = newStore();
        const QString zone = be->scalar(QStringLiteral("INSERT INTO public.ban_zones (store_id, name, sort_order)"
                                                       " VALUES ($1, 'Tầng trệt', 1) RETURNING id"),
                                        {store});
        for (int i = 1; i <= 6; ++i)
            be->scalar(QStringLiteral("INSERT INTO public.ban_dining_tables (store_id, zone_id, name, sort_order)"
                                      " VALUES ($1, $2, $3, $4::integer) RETURNING id"),
                       {store, zone, QStringLiteral("Bàn %1").arg(i), QString::number(i)});
        useStore(store);
        container().notifier(sessionProvider).setSession(session(people->lan, store, "owner", true));
    }
};

} // namespace

TEST_F(NoticeBandLive, NoticesStandInTheBandAndMoveNothing) {
    MainShell *shell = openShell(560);
    ASSERT_TRUE(shell);
    const QString longText =
        QStringLiteral("Phòng VIP tầng hai cạnh cửa sổ nhìn ra sông Sài Gòn 11: Món ăn đã sẵn sàng!");
    const QString printFailed = QStringLiteral("Lỗi in hoá đơn Bàn 5: Thu Ngân: Không kết nối được máy in");
    const struct {
        const char *name;
        QString text;
        QString ownWindow = {}; // a message in a window of its own beside it
    } notices[] = {
        {"short", QStringLiteral("🔇 Đã tắt tiếng chuông")},
        {"long", longText},
        {"two", QStringLiteral("🔥Đã gửi bếp Đợt 2 — 4 món"), printFailed},
    };
    const QList<int> tabs{NavTabs::kDashboard, NavTabs::kPos, NavTabs::kTables, NavTabs::kKitchen};
    // Each page once, with the time to read its data: what follows sees pages that stay still.
    for (const int tab : tabs) {
        container().set(navTabProvider, tab);
        ASSERT_TRUE(waitUntil([&] { return shell->page(tab) && shell->page(tab)->isVisible(); })) << "tab " << tab;
    }
    for (const QSize size : {QSize(560, 800), QSize(500, 600), QSize(1280, 800)}) {
        root->resize(size);
        const bool wide = size.width() >= 600;
        ASSERT_TRUE(waitUntil([&] { return shell->isWideLayout() == wide && shell->size() == size; }));
        for (const int tab : tabs) {
            container().set(navTabProvider, tab);
            ASSERT_TRUE(waitUntil([&] { return shell->page(tab) && shell->page(tab)->isVisible(); }));
            for (const auto &n : notices) {
                SCOPED_TRACE(QStringLiteral("%1×%2, tab %3, %4 notice")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(tab)
                                 .arg(QString::fromLatin1(n.name))
                                 .toStdString());
                // The page as it stays: two looks a moment apart that agree.
                Shapes before;
                ASSERT_TRUE(waitUntil([&] {
                    before = settledShapesOf(shell);
                    testsupport::settle(100);
                    return settledShapesOf(shell) == before;
                })) << "the page never kept still";
                const QRect band = onScreen(shell->noticeBand());
                QWidget *notice = Snack::show(shell->page(tab), n.text, {.durationMs = 60'000, .bold = true});
                QWidget *own = n.ownWindow.isEmpty()
                                   ? nullptr
                                   : Snack::show(shell, n.ownWindow,
                                                 {.kind = SnackKind::Error, .durationMs = 60'000, .ownWindow = true});
                ASSERT_TRUE(waitUntil([&] { return notice->isVisible() && (!own || own->isVisible()); }));
                EXPECT_TRUE(band.contains(onScreen(notice)));
                EXPECT_EQ(moved(before, settledShapesOf(shell), root), "") << "moved as the notice came";
                const QList<testsupport::FitProblem> problems = testsupport::textFitProblems(root);
                EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
                QList<QRect> shown{onScreen(notice)};
                if (own) {
                    shown << own->geometry();
                    EXPECT_TRUE(band.contains(own->geometry()));
                    EXPECT_LT(own->geometry().bottom(), onScreen(notice).top()) << "the own window's first";
                    EXPECT_EQ(Snack::currentTexts(shell), (QStringList{n.ownWindow, n.text}));
                    // Another window: what it lies over is looked at here.
                    for (const auto &[w, area] : before) {
                        const auto *label = qobject_cast<QLabel *>(w.data());
                        const bool text = label && !label->text().trimmed().isEmpty();
                        if (text || qobject_cast<QAbstractButton *>(w.data())) {
                            EXPECT_FALSE(area.intersects(own->geometry()))
                                << testsupport::widgetPath(w, root).toStdString();
                        }
                    }
                }
                if (TamuButton *centre = shell->findChild<TamuButton *>(); centre && centre->isVisible()) {
                    for (const QRect &r : shown) EXPECT_FALSE(r.intersects(onScreen(centre))) << "the centre button";
                }
                if (tab == NavTabs::kTables)
                    testsupport::saveScreenshot(root, QStringLiteral("shell_band_%1x%2_%3")
                                                          .arg(size.width())
                                                          .arg(size.height())
                                                          .arg(QString::fromLatin1(n.name)));
                Snack::hide(shell);
                ASSERT_TRUE(waitUntil([&] { return root->findChildren<QLabel *>("snackText").isEmpty(); }));
                EXPECT_EQ(moved(before, settledShapesOf(shell), root), "") << "moved as the notice went";
            }
        }
    }
}
