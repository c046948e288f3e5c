// Every page of the shell, signed in as the owner of a café with a busy day's data, at 1280×720, 1024×720 and in a
// 500-px window: with every inner tab opened, no label, button, tab or drop-down cuts its text (unless it elides on
// purpose), no widget is squeezed below its minimum and no laid-out widgets overlap. Each view is saved as a
// screenshot ("fit_…"). VELICO_PAGE_FIT_ONLY="Kho,/kho/suppliers" goes through only the pages whose names start
// so (for working on one page).
#include "CafeSeed.h"

#include "core/modules/ModuleRegistry.h"
#include "core/providers/SessionProvider.h"
#include "main/shell/MainShell.h"
#include "main/shell/NavProviders.h"
#include "main/shell/NavTabs.h"
#include "modules/kho/models/PurchaseOrderModel.h"
#include "modules/kho/screens/PoDetailScreen.h"
#include "modules/settings/backup/BackupScreen.h"
#include "modules/settings/feedback/BugReportScreen.h"
#include "modules/tinhluong/models/PayrollPeriodModel.h"
#include "modules/tinhluong/models/PayrollRecordModel.h"
#include "modules/tinhluong/screens/PayrollReportScreen.h"
#include "modules/tinhluong/screens/PeriodDetailScreen.h"
#include "modules/tinhluong/screens/RecordDetailScreen.h"
#include "modules/tinhluong/screens/StaffSalaryConfigScreen.h"
#include "platform/ui/Navigator.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/TestBackend.h"
#include "support/TextFit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTabBar>
#include <gtest/gtest.h>

using namespace app;
using testsupport::FitProblem;
using testsupport::waitUntil;

namespace {

struct WindowSize {
    int width, height;
};
constexpr WindowSize kSizes[] = {{1280, 720}, {1024, 720}, {500, 720}};

QString fileSafe(QString text) {
    text = text.normalized(QString::NormalizationForm_D);
    QString out;
    for (const QChar c : text) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        if (c == QChar(0x0111))
            out += QLatin1Char('d');
        else if (c == QChar(0x0110))
            out += QLatin1Char('D');
        else
            out += c.isLetterOrNumber() && c.unicode() < 128 ? c : QLatin1Char('_');
    }
    return out;
}

class PageFitLive : public ::testing::Test {
protected:
    void SetUp() override { MainShell::updateCheckDelayMs() = -1; }
    void TearDown() override {
        delete window;
        MainShell::updateCheckDelayMs() = 2000;
    }

    MainShell *openShell() {
        env.fake().prefs["auth_store_id"] = cafe.store.toStdString();
        env.fake().prefs["phieu_nhap_enabled"] = true; // the inventory's goods-received tab
        SessionData s;
        s.userId = cafe.owner;
        s.storeId = cafe.store;
        s.role = QStringLiteral("owner");
        s.isOwner = true;
        s.userName = cafe.ownerName;
        s.storeName = cafe.storeName;
        s.storeCode = QStringLiteral("VL-FIT1");
        env.container().notifier(sessionProvider).setSession(s);
        env.container().set(navTabProvider, NavTabs::kDashboard);
        window = new testsupport::NavigatorWindow(QSize(kSizes[0].width, kSizes[0].height));
        nav = window->nav;
        nav->addRoute(QStringLiteral("/home"),
                      [](const platform::ui::RouteSettings &) -> QWidget * { return new MainShell; });
        const auto &routes = ModuleRegistry::instance().routes();
        for (auto it = routes.begin(); it != routes.end(); ++it) nav->addRoute(it.key(), it.value());
        nav->start(QStringLiteral("/home"));
        window->show();
        return qobject_cast<MainShell *>(nav->currentRoute());
    }

    // Whether the view still shows a progress ring or a loading placeholder.
    static bool loading(QWidget *view) {
        for (QWidget *w : view->findChildren<QWidget *>()) {
            if (!w->isVisible()) continue;
            if (w->inherits("app::BusyRing") || w->inherits("app::ProgressRing") ||
                w->objectName() == QStringLiteral("listLoading") || w->objectName() == QStringLiteral("figuresLoading"))
                return true;
        }
        return false;
    }

    static void settleLayouts() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    bool resizeTo(WindowSize size) {
        window->resize(size.width, size.height);
        settleLayouts();
        return window->size() == QSize(size.width, size.height);
    }

    // The window's problems. A shell page takes the width the
    // shell gives it, and from 1024 px up its height too (a narrow window scrolls a page that is taller).
    QList<FitProblem> scan() {
        QList<FitProblem> all = testsupport::textFitProblems(window);
        if (shellPage && shellPage->isVisible()) {
            QSize room = shellPage->parentWidget()->size();
            if (window->width() < 1024) room.setHeight(QWIDGETSIZE_MAX);
            if (const auto overflow = testsupport::overflowOf(shellPage, room, window)) all.append(*overflow);
        }
        return all;
    }

    void check(const QString &view, WindowSize size) {
        const QString where = QStringLiteral("%1 at %2×%3").arg(view).arg(size.width).arg(size.height);
        QElapsedTimer clock;
        clock.start();
        // Pending work runs first (a tab made when shown starts its read from the event loop).
        if (!waitUntil([&] {
                settleLayouts();
                return !loading(window);
            }))
            failures << where + QStringLiteral(": still loading");
        QList<FitProblem> problems = scan();
        // A view that lays itself out again once its data is in gets the chance to end there.
        if (!problems.isEmpty()) waitUntil([&] { return (problems = scan()).isEmpty(); });
        for (const FitProblem &p : problems) failures << where + QStringLiteral(": ") + p.toString();
        testsupport::saveScreenshot(
            window, QStringLiteral("fit_%1_%2x%3").arg(fileSafe(view)).arg(size.width).arg(size.height));
        qInfo().noquote() << "[PageFit]" << where << clock.elapsed() << "ms";
    }

    // A tab bar made again when its page rebuilds keeps its name.
    static QString barKey(const QTabBar *bar) {
        return bar->objectName().isEmpty() ? QString::number(quintptr(bar)) : bar->objectName();
    }

    // The view as it is, then each tab of each tab bar it shows (one level of nested tab bars too).
    void visit(QWidget *view, const QString &name, WindowSize size, int depth = 0) {
        check(name, size);
        if (depth >= 2) return;
        settleLayouts();
        QList<QPointer<QTabBar>> bars;
        for (QTabBar *bar : view->findChildren<QTabBar *>())
            if (bar->isVisible() && !visiting.contains(barKey(bar))) bars << bar;
        for (const QPointer<QTabBar> &bar : bars) {
            if (!bar || !bar->isVisible()) continue;
            const QString barName = barKey(bar);
            visiting << barName;
            const int start = bar->currentIndex();
            for (int i = 0; bar && i < bar->count(); ++i) {
                if (i == start || !bar->isTabEnabled(i) || !bar->isTabVisible(i)) continue;
                const QString tabName = name + QStringLiteral(" › ") + bar->tabText(i);
                bar->setCurrentIndex(i);
                visit(view, tabName, size, depth + 1);
            }
            if (bar) bar->setCurrentIndex(start);
            visiting.removeAll(barName);
            settleLayouts();
        }
    }

    static bool chosen(const QString &name) {
        const QStringList only =
            qEnvironmentVariable("VELICO_PAGE_FIT_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (only.isEmpty()) return true;
        for (const QString &prefix : only)
            if (name.startsWith(prefix)) return true;
        return false;
    }

    void visitAtEverySize(QWidget *view, const QString &name) {
        if (!chosen(name)) return;
        for (const WindowSize size : kSizes) {
            if (!resizeTo(size)) {
                failures << QStringLiteral("%1: the window cannot shrink to %2×%3 (stays %4×%5)")
                                .arg(name)
                                .arg(size.width)
                                .arg(size.height)
                                .arg(window->width())
                                .arg(window->height());
                continue;
            }
            visit(view, name, size);
        }
    }

    const pagefit::Cafe &cafe = pagefit::Cafe::seeded();
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::live(),
                                     .token = cafe.ownerToken,
                                     .theme = true,
                                     .instantMotion = true,
                                     .startService = true}};
    testsupport::NavigatorWindow *window = nullptr;
    platform::ui::Navigator *nav = nullptr;
    QPointer<QWidget> shellPage; // the shell's page being gone through
    QStringList visiting;        // the object names of the tab bars being gone through
    QStringList failures;
};

} // namespace

TEST_F(PageFitLive, EveryPageShowsItsTextsWholeFrom1024PixelsUpAndInANarrowWindow) {
    MainShell *shell = openShell();
    ASSERT_TRUE(shell);
    ASSERT_TRUE(waitUntil([&] { return !shell->allowedTabs().isEmpty(); }));
    for (const int tab : NavTabs::sorted(shell->allowedTabs())) {
        env.container().set(navTabProvider, tab);
        ASSERT_TRUE(waitUntil([&] { return !shell->gateShown() && shell->page(tab) && shell->page(tab)->isVisible(); }))
            << "tab " << tab;
        shellPage = shell->page(tab);
        visitAtEverySize(shellPage, NavTabs::tab(tab).label);
    }
    shellPage = nullptr;
    env.container().set(navTabProvider, NavTabs::kDashboard);
    for (const QString &route : {QStringLiteral("/kho/phieu_nhap"), QStringLiteral("/kho/suppliers"),
                                 QStringLiteral("/discount_management"), QStringLiteral("/bill_printer")}) {
        if (!chosen(route)) continue;
        resizeTo(kSizes[0]);
        nav->pushNamed(route);
        ASSERT_TRUE(waitUntil([&] { return nav->currentName() == route && nav->currentRoute()->isVisible(); }))
            << route.toStdString();
        visitAtEverySize(nav->currentRoute(), route);
        nav->pop();
        ASSERT_TRUE(waitUntil([&] { return nav->depth() == 1; })) << route.toStdString();
    }
    // Pages the shell's pages open: the payroll's period, payslip, report and salary settings, the settings' backup
    // and feedback, a goods-received note.
    auto &be = testsupport::TestBackend::instance();
    const auto row = [&be](const QString &table, const QString &id) {
        return be.query(QStringLiteral("SELECT * FROM public.%1 WHERE id = $1").arg(table), {id}).at(0);
    };
    const tinhluong::PayrollPeriodModel period =
        tinhluong::PayrollPeriodModel::fromMap(row("payroll_periods", cafe.period));
    const tinhluong::PayrollRecordModel record =
        tinhluong::PayrollRecordModel::fromMap(row("payroll_records", cafe.record));
    Json note = row("purchase_orders", cafe.purchaseOrder);
    note["__items"] = be.query(QStringLiteral("SELECT * FROM public.purchase_items WHERE po_id = $1 ORDER BY line_no"),
                               {cafe.purchaseOrder});
    const PurchaseOrderModel po = PurchaseOrderModel::fromMap(note);
    const QList<std::pair<QString, std::function<QWidget *()>>> opened = {
        {QStringLiteral("Tính lương › Kỳ lương"), [&] { return new tinhluong::PeriodDetailScreen(period); }},
        {QStringLiteral("Tính lương › Phiếu lương"), [&] { return new tinhluong::RecordDetailScreen(record, period); }},
        {QStringLiteral("Tính lương › Báo cáo"), [] { return new tinhluong::PayrollReportScreen; }},
        {QStringLiteral("Tính lương › Cấu hình lương"), [] { return new tinhluong::StaffSalaryConfigScreen; }},
        {QStringLiteral("Cài đặt › Sao lưu"), [] { return new settings::BackupScreen; }},
        {QStringLiteral("Cài đặt › Gửi phản hồi"), [] { return new settings::BugReportScreen; }},
        {QStringLiteral("Kho › Phiếu nhập PN-FIT-000123"), [&] { return new PoDetailScreen(po); }},
    };
    for (const auto &[name, make] : opened) {
        if (!chosen(name)) continue;
        resizeTo(kSizes[0]);
        nav->push(make());
        ASSERT_TRUE(waitUntil([&] { return nav->depth() == 2 && nav->currentRoute()->isVisible(); }))
            << name.toStdString();
        visitAtEverySize(nav->currentRoute(), name);
        nav->pop();
        ASSERT_TRUE(waitUntil([&] { return nav->depth() == 1; })) << name.toStdString();
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " problems:\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}
