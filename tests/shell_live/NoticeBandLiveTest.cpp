// The window's band for notices above the shell, in its narrow layout (560×800, 500×600) and its wide one (1280×800;
// 800×540, a low window whose band is lower), over the home, the counter, the floor (a zone of tables, "Thêm bàn"
// floating at its corner) and the kitchen of a store: a short notice, a long one, and three that come together (a
// print error in a window of its own, a round sent to the kitchen and the staff banner) stand in the band, each whole
// in its turn (in the lower band a long one in parts); every control and text of the shell keeps its place before,
// while and after they show, none lies under a notice, and the round centre button stays clear of them.
#include "ShellLiveFixture.h"

#include "main/shell/NavProviders.h"
#include "main/shell/NavTabs.h"
#include "main/shell/ShellNavigation.h"
#include "platform/ui/Banner.h"
#include "platform/ui/NoticeBand.h"
#include "platform/ui/NoticeStage.h"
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
    const QString printFailed =
        QStringLiteral("Lỗi in phiếu bếp Bếp Nóng (Bàn 5 — 127.0.0.1:9100): Không kết nối được máy in sau 3 giây, "
                       "phiếu vẫn được lưu và có thể in lại");
    const QString sent = QStringLiteral("🔥 Đã gửi bếp Đợt 5 — 1 món");
    const QString perms = QStringLiteral("⚡ Quyền truy cập của bạn vừa được cập nhật");
    const struct {
        const char *name;
        QString text;
        bool together = false; // with the print error and the banner, all at once
    } notices[] = {
        {"short", QStringLiteral("🔇 Đã tắt tiếng chuông")},
        {"long", longText},
        {"three", sent, true},
    };
    const QList<int> tabs{NavTabs::kDashboard, NavTabs::kPos, NavTabs::kTables, NavTabs::kKitchen};
    // Each page once, with the time to read its data: what follows sees pages that stay still.
    for (const int tab : tabs) {
        container().set(navTabProvider, tab);
        ASSERT_TRUE(waitUntil([&] { return shell->page(tab) && shell->page(tab)->isVisible(); })) << "tab " << tab;
    }
    platform::ui::NoticeStage *stage = platform::ui::NoticeStage::of(root);
    for (const QSize size : {QSize(560, 800), QSize(500, 600), QSize(1280, 800), QSize(800, 540)}) {
        root->resize(size);
        // A low window (a small screen less a window manager's bars): the band is lower.
        const bool low = size.height() < platform::ui::NoticeBand::kLowWindow;
        const bool wide = size.width() >= 600;
        ASSERT_TRUE(waitUntil([&] { return shell->isWideLayout() == wide && shell->window()->size() == size; }));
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
                EXPECT_EQ(band.height(), platform::ui::NoticeBand::heightFor(root->height()));
                // What the page shows wrong by itself (the page's own fit is checked elsewhere): a notice adds
                // nothing to it.
                QStringList pageProblems;
                for (const testsupport::FitProblem &p : testsupport::textFitProblems(root)) pageProblems << p.toString();
                Snack::show(shell->page(tab), n.text, {.durationMs = 60'000, .bold = true});
                QStringList texts{n.text};
                if (n.together) {
                    Snack::show(shell, printFailed, {.kind = SnackKind::Error, .durationMs = 60'000, .ownWindow = true});
                    platform::ui::Banner::show(shell, perms, {.durationMs = 60'000});
                    texts = QStringList{perms, printFailed, n.text}; // the last one first, then back in turn
                }
                // Each in its turn, alone in the band and whole.
                for (const QString &text : std::as_const(texts)) {
                    QWidget *notice = stage->onShow();
                    ASSERT_TRUE(notice);
                    ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
                    const QRect area = notice->isWindow() ? notice->geometry() : onScreen(notice);
                    EXPECT_TRUE(band.contains(area));
                    auto *label = notice->findChild<QLabel *>(QStringLiteral("snackText"));
                    if (!label) label = notice->findChild<QLabel *>(QStringLiteral("bannerText"));
                    ASSERT_TRUE(label);
                    if (const int parts = label->property("parts").toInt(); low && parts > 1) {
                        // The lower band: a long one shows in parts, each whole, the first one first.
                        const QString mark = QStringLiteral(" (1/%1)").arg(parts);
                        EXPECT_TRUE(label->text().endsWith(mark)) << label->text().toStdString();
                        EXPECT_TRUE(text.startsWith(label->text().chopped(mark.size()).trimmed()));
                    } else {
                        EXPECT_EQ(label->text(), text) << "whole, in one part";
                    }
                    EXPECT_FALSE(label->property("elides").toBool());
                    EXPECT_GE(QFontInfo(label->font()).pixelSize(), 10);
                    for (QWidget *other : stage->notices()) {
                        if (other != notice) {
                            EXPECT_FALSE(other->isVisible()) << "one at a time";
                        }
                    }
                    EXPECT_EQ(moved(before, settledShapesOf(shell), root), "") << "moved as the notice came";
                    QList<testsupport::FitProblem> problems = testsupport::textFitProblems(root);
                    if (low) problems.removeIf([&](const testsupport::FitProblem &p) {
                        return pageProblems.contains(p.toString());
                    });
                    EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
                    if (notice->isWindow()) {
                        // Another window: what it lies over is looked at here.
                        for (const auto &[w, shape] : before) {
                            const auto *l = qobject_cast<QLabel *>(w.data());
                            const bool shown = l && !l->text().trimmed().isEmpty();
                            if (shown || qobject_cast<QAbstractButton *>(w.data())) {
                                EXPECT_FALSE(shape.intersects(area)) << testsupport::widgetPath(w, root).toStdString();
                            }
                        }
                    }
                    if (TamuButton *centre = shell->findChild<TamuButton *>(); centre && centre->isVisible()) {
                        EXPECT_FALSE(area.intersects(onScreen(centre))) << "the centre button";
                    }
                    if (tab == NavTabs::kTables)
                        testsupport::saveScreenshot(root, QStringLiteral("shell_band_%1x%2_%3_%4")
                                                              .arg(size.width())
                                                              .arg(size.height())
                                                              .arg(QString::fromLatin1(n.name))
                                                              .arg(texts.indexOf(text)));
                    if (notice == platform::ui::Banner::current(shell))
                        platform::ui::Banner::hideCurrent(shell);
                    else
                        Snack::hide(shell);
                }
                ASSERT_TRUE(waitUntil([&] {
                    return root->findChildren<QLabel *>("snackText").isEmpty() && !platform::ui::Banner::current(shell);
                }));
                EXPECT_EQ(moved(before, settledShapesOf(shell), root), "") << "moved as the notice went";
            }
        }
    }
}
