// The figures of a device that did not sell, in the whole shell against a real back end: another device of the
// store sells, voids and books an expense, and this device's home and report figures (header, revenue tab, finance
// tab, void tab, side panels) follow without the refresh button, for the owner and for a member whose role
// ("Thu ngân") may open the reports but not the cash book. The refresh then reads every figure for that member
// even with the store's feed stopped.
#include "ReportsLiveFixture.h"

#include "main/shell/MainShell.h"
#include "main/shell/NavTabs.h"
#include "modules/dashboard/screens/DashboardScreen.h"
#include "modules/dashboard/widgets/DashboardCards.h"
#include "modules/dashboard/widgets/DashboardHeader.h"
#include "modules/reports/finance/FinanceTab.h"
#include "modules/reports/revenue/RevenueReportTab.h"
#include "modules/reports/screens/ReportRightPanel.h"
#include "modules/reports/screens/ReportScreen.h"
#include "modules/reports/voids/VoidAuditTab.h"
#include "modules/reports/widgets/ReportPieces.h"
#include "support/EnterStore.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

using namespace app;
using namespace reportslive;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

Json saleArgs(const QString &store, const QString &product, double price) {
    const QDateTime now = QDateTime::currentDateTime();
    Json line = Json::object();
    line["id"] = testsupport::newUuid().toStdString();
    line["productId"] = product.toStdString();
    line["productName"] = "Trà đào";
    line["quantity"] = 1;
    line["unitPrice"] = price;
    Json a = Json::object();
    a["p_order_id"] = testsupport::newUuid().toStdString();
    a["p_store_id"] = store.toStdString();
    a["p_lines"] = Json::array({line});
    a["p_customer_id"] = nullptr;
    a["p_coupon_id"] = nullptr;
    a["p_points_used"] = 0;
    a["p_payment_method"] = "cash";
    a["p_note"] = nullptr;
    a["p_expected_total"] = price;
    a["p_local_date"] = now.date().toString(Qt::ISODate).toStdString();
    a["p_sold_at"] = now.toUTC().toString(Qt::ISODateWithMs).toStdString();
    return a;
}

struct Viewpoint {
    const char *who;
    bool cashier; // this device is Hoa's ("Thu ngân"); else Lan's (the owner)
};

class FiguresFollowLive : public ReportsLive, public ::testing::WithParamInterface<Viewpoint> {
protected:
    FiguresFollowLive() : ReportsLive({.theme = true, .instantMotion = true}) {}
    void SetUp() override {
        ReportsLive::SetUp();
        MainShell::updateCheckDelayMs() = -1;
        platform::backend::setStoreIdSource(nullptr);
        // The seeded cashier role: the counter, the tables, the reports and the time clock, not the cash book.
        be->query(QStringLiteral("INSERT INTO public.store_roles (store_id, name, modules) VALUES ($1, 'Thu ngân',"
                                 " '[\"pos\",\"ban\",\"report\",\"chamcong\"]') RETURNING id"),
                  {store});
        be->query(QStringLiteral("UPDATE public.store_members SET role = 'Thu ngân' WHERE store_id = $1 AND"
                                 " user_id = $2 RETURNING id"),
                  {store, people->hoa});
        // Hoa is on shift, so the shell opens its pages for her.
        be->query(QStringLiteral("INSERT INTO public.staff_shifts (user_id, store_id, clock_in) VALUES ($1, $2, now())"
                                 " RETURNING id"),
                  {people->hoa, store});
        lanDevice = testsupport::memberClient(people->lan, store);
        hoaDevice = testsupport::memberClient(people->hoa, store);
    }
    void TearDown() override {
        delete window;
        window = nullptr;
        MainShell::updateCheckDelayMs() = 2000;
        ReportsLive::TearDown();
    }

    bool cashier() const { return GetParam().cashier; }
    // The other device: it sells and voids (Hoa's for the owner's view, Lan's for Hoa's view).
    platform::backend::BackendClient *other() const { return cashier() ? lanDevice.get() : hoaDevice.get(); }

    // One dish at `price` (the menu's price: a dish of its own for each price).
    void sell(double price) {
        if (!dishes.contains(price))
            dishes[price] = be->scalar(QStringLiteral("INSERT INTO public.products (store_id, name, sell_price) VALUES"
                                                      " ($1, 'Trà đào', $2::numeric) RETURNING id"),
                                       {store, QString::number(price, 'f', 0)});
        runSync(other()->rpc(QStringLiteral("complete_counter_sale"), saleArgs(store, dishes[price], price)).execute());
    }
    // A cancelled table of the other device (written as the table service's functions write it).
    void voidTable(double amount) { voidLog(store, QDateTime::currentDateTime(), amount, QStringLiteral("Bàn 2")); }
    // Lan books it (only the cash book's readers may).
    void bookExpense(double amount) {
        Json row = Json::object();
        row["store_id"] = store.toStdString();
        row["type"] = "expense";
        row["amount"] = amount;
        row["fund_type"] = "cash";
        row["description"] = "Mua đá";
        row["recorded_at"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
        runSync(lanDevice->from(QStringLiteral("finance_records")).insert(row).execute());
    }

    MainShell *openShell() {
        if (cashier()) {
            actAs(people->hoaToken, store);
            testsupport::enterStore(env.container(),
                                    {people->hoa, QStringLiteral("Hoa"), QStringLiteral("Thu ngân"), false}, store);
        } else {
            actAs(people->lanToken, store);
            testsupport::enterStore(env.container(),
                                    {people->lan, QStringLiteral("Lan"), QStringLiteral("owner"), true}, store);
        }
        platform::backend::setStoreIdSource(nullptr);
        window = new testsupport::NavigatorWindow(QSize(1280, 900));
        window->nav->addRoute(QStringLiteral("/home"),
                              [](const platform::ui::RouteSettings &) -> QWidget * { return new MainShell; });
        window->nav->start(QStringLiteral("/home"));
        window->show();
        shell = qobject_cast<MainShell *>(window->nav->currentRoute());
        return shell;
    }
    void showTab(int tab) {
        shell->_setTab(tab);
        ASSERT_TRUE(waitUntil([&] { return shell->page(tab) && shell->page(tab)->isVisible(); })) << tab;
    }
    dashboard::DashboardScreen *home() const {
        return qobject_cast<dashboard::DashboardScreen *>(shell->page(NavTabs::kDashboard));
    }
    ReportScreen *reports() const { return qobject_cast<ReportScreen *>(shell->page(NavTabs::kReports)); }

    // What the home shows of today.
    QStringList homeFigures() const {
        dashboard::DashboardScreen *h = home();
        if (!h) return {};
        QStringList out{h->header()->revenueText(), h->header()->pillTexts().value(0)};
        if (dashboard::TodayStat *voids = h->todayCard()->stat(QStringLiteral("Huỷ Bàn / Huỷ Bill")))
            out << voids->value();
        if (h->rightPanel()) out << h->rightPanel()->rowValue(QStringLiteral("Doanh thu"));
        return out;
    }
    // The report's header and side panel: today's revenue and orders, the month, today's expense, and the panel's
    // revenue, orders, expense, voids and month rows.
    QStringList reportFigures() const {
        ReportScreen *r = reports();
        if (!r) return {};
        QStringList out{r->header()->todayCard()->value(), r->header()->todayCard()->note(),
                        r->header()->monthCard()->value(), r->header()->smallStatText(0)};
        for (const char *label : {"Doanh thu", "Số đơn", "Chi phí", "Hôm nay", "Doanh thu lũy kế"})
            out << panelRow(label);
        return out;
    }
    QString panelRow(const char *label) const {
        const QString prefix = QString::fromUtf8(label) + QStringLiteral(": ");
        for (const QString &row : reports()->rightPanel()->rowTexts())
            if (row.startsWith(prefix)) return row.mid(prefix.size());
        return {};
    }
    static QString statementValue(QWidget *tab, const QString &item) {
        for (QLabel *l : tab->findChildren<QLabel *>()) {
            const QString name = l->objectName();
            if (!name.startsWith(QLatin1String("statementCell_")) || !name.endsWith(QLatin1String("_0")) ||
                l->text() != item)
                continue;
            const QString row = name.section(QLatin1Char('_'), 1, 1);
            if (auto *v = tab->findChild<QLabel *>(QStringLiteral("statementCell_%1_1").arg(row))) return v->text();
        }
        return {};
    }
    template <typename F>
    void expectFollows(const char *what, F now, const QStringList &expected) {
        const bool reached = waitUntil([&] { return now() == expected; });
        EXPECT_TRUE(reached) << GetParam().who << ", " << what << ": "
                             << now().join(QStringLiteral(" | ")).toStdString();
    }

    QMap<double, QString> dishes;
    std::unique_ptr<platform::backend::BackendClient> lanDevice, hoaDevice;
    testsupport::NavigatorWindow *window = nullptr;
    MainShell *shell = nullptr;
};

} // namespace

TEST_P(FiguresFollowLive, AnotherDevicesSalesVoidsAndExpensesReachTheOpenPages) {
    bookExpense(200000);
    openShell();
    ASSERT_TRUE(shell);
    ASSERT_TRUE(waitUntil([&] { return home() && home()->isVisible(); }));
    expectFollows("home before", [&] { return homeFigures(); }, {"0 đ", "0 Số đơn", "0 lượt", "0 Đ"});

    // The home stays open while the other device sells.
    sell(20000);
    expectFollows("home after a sale", [&] { return homeFigures(); }, {"20.000 đ", "1 Số đơn", "0 lượt", "20 K Đ"});
    sell(30000);
    expectFollows("home after two sales", [&] { return homeFigures(); }, {"50.000 đ", "2 Số đơn", "0 lượt", "50 K Đ"});
    voidTable(45000);
    expectFollows("home after a void", [&] { return homeFigures(); }, {"50.000 đ", "2 Số đơn", "1 lượt", "50 K Đ"});

    // The reports: the revenue tab is shown; a sale reaches its figures, the header and the panel.
    showTab(NavTabs::kReports);
    auto *revenue = qobject_cast<reports::RevenueReportTab *>(reports()->page());
    ASSERT_TRUE(revenue);
    expectFollows("report on show", [&] { return reportFigures(); },
                  {"50 K Đ", "2 đơn", "50 K Đ", "200 K Đ", "50 K Đ", "2", "200 K Đ", "1 lượt", "50 K Đ"});
    sell(40000);
    expectFollows("report after a sale", [&] { return reportFigures(); },
                  {"90 K Đ", "3 đơn", "90 K Đ", "200 K Đ", "90 K Đ", "3", "200 K Đ", "1 lượt", "90 K Đ"});
    ASSERT_TRUE(waitUntil([&] { return revenue->figures().revenue == 90000; })) << revenue->figures().revenue;
    // Read again in place: the page never went back to the ring.
    EXPECT_NE(qobject_cast<QStackedWidget *>(revenue->bodyArea())->currentWidget()->objectName(),
              QStringLiteral("reportLoading"));

    // The void tab and the panel count the same cancellations.
    reports()->selectTab(4);
    auto *voids = qobject_cast<VoidAuditTab *>(reports()->page());
    ASSERT_TRUE(voids);
    expectFollows("voids shown",
                  [&] {
                      return QStringList{voids->bannerCount(), panelRow("Hôm nay")};
                  },
                  {"1 lượt huỷ", "1 lượt"});
    voidTable(15000);
    expectFollows("voids after a void",
                  [&] {
                      return QStringList{voids->bannerCount(), panelRow("Hôm nay")};
                  },
                  {"2 lượt huỷ", "2 lượt"});

    // The finance tab and the header follow an expense booked on another device.
    reports()->selectTab(2);
    auto *finance = qobject_cast<FinanceTab *>(reports()->page());
    ASSERT_TRUE(finance);
    ASSERT_TRUE(waitUntil([&] { return finance->shownState() == QLatin1String("content"); }));
    expectFollows("finance shown", [&] { return QStringList{statementValue(finance, QStringLiteral("II. Chi phí"))}; },
                  {"200.000 đ"});
    bookExpense(10000);
    expectFollows("finance after an expense",
                  [&] {
                      return QStringList{statementValue(finance, QStringLiteral("II. Chi phí")),
                                         reports()->header()->smallStatText(0)};
                  },
                  {"210.000 đ", "210 K Đ"});
    testsupport::saveScreenshot(window, QStringLiteral("figures_follow_") + QString::fromLatin1(GetParam().who));

    // With the store's feed stopped, the refresh alone reads every figure of the page again.
    QObject *feed = shell->findChild<QObject *>(QStringLiteral("storeFiguresWatch"));
    ASSERT_TRUE(feed && QMetaObject::invokeMethod(feed, "stop"));
    bookExpense(10000);
    sell(10000);
    testsupport::settle(300);
    // (The owner's cash book follows its own rows' feed.)
    if (cashier()) { EXPECT_EQ(statementValue(finance, QStringLiteral("II. Chi phí")), QStringLiteral("210.000 đ")); }
    EXPECT_EQ(reports()->header()->todayCard()->value(), QStringLiteral("90 K Đ"));
    reports()->header()->refreshButton()->click();
    expectFollows("refresh",
                  [&] {
                      return QStringList{statementValue(finance, QStringLiteral("II. Chi phí")),
                                         reports()->header()->smallStatText(0),
                                         reports()->header()->todayCard()->value(), panelRow("Chi phí")};
                  },
                  {"220.000 đ", "220 K Đ", "100 K Đ", "220 K Đ"});
}

INSTANTIATE_TEST_SUITE_P(Viewpoints, FiguresFollowLive,
                         ::testing::Values(Viewpoint{"owner", false}, Viewpoint{"cashier", true}),
                         [](const ::testing::TestParamInfo<Viewpoint> &info) { return std::string(info.param.who); });
