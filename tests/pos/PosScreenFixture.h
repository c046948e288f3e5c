/*
 * Stands up a signed-in counter window for each test and answers the requests its screens make.
 * The canned content sits in one shared Data object that the constructor resets: the product and
 * module providers read it when they are built, so a test changes those before it pushes a screen,
 * while the server's answers read it on each request and can change midway. Row reads go through
 * OrderRows, which passes vouchers on to the recording server and returns its own list for other
 * tables. The remaining helpers find, tap and wait for widgets, passing over those marked as
 * discarded.
 */
#pragma once
// The counter's screens offscreen: fixed products (the product cell is overridden), an owner's session in one
// store, a recording server that answers the sale, the vouchers, customers, order items and settings reads, and
// in-memory printing.
#include "core/providers/SessionProvider.h"
#include "core/providers/SharedCells.h"
#include "core/theme/CartAnimationHelper.h"
#include "modules/bill_printer/models/PrinterConfig.h"
#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/providers/PosProviders.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/ui/Snack.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/HttpRecorder.h"
#include "support/NavigatorWindow.h"
#include "support/QtPrinters.h"
#include "support/Screenshot.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace posscreen {

// The session, the stored preferences and the printer key all use this id, so they must agree on
// it.
inline const QString kStore = QStringLiteral("7a0c9a52-8e4e-4f7d-9a6b-0b1c2d3e4f51");

// By default there is plenty in stock and no minimum. The cost is a third of the price, so it
// differs from the price in whatever is sent.
inline app::ProductModel product(const QString &id, const QString &name, double price,
                                 std::optional<QString> category = {}, double stock = 50, double minStock = 0) {
    app::ProductModel p;
    p.id = id;
    p.name = name;
    p.sellPrice = price;
    p.costPrice = price / 3;
    p.category = category;
    p.stockQty = stock;
    p.minStock = minStock;
    return p;
}

// What the overridden cells and the server give; set before the screen is built.
struct Data {
    // Tests pick entries by position, through p(i) or products[i], so new products belong at the
    // end. The fourth has no category, the third stands exactly at its minimum, the fifth is at 0
    // with a minimum of 5, and the sixth is at −3 with no minimum.
    QList<app::ProductModel> products = {
        product("b0000000-0000-4000-8000-000000000001", QString::fromUtf8("Cà Phê Sữa"), 29000,
                QString::fromUtf8("Đồ uống")),
        product("b0000000-0000-4000-8000-000000000002", QString::fromUtf8("Bánh mì thịt"), 25000,
                QString::fromUtf8("Đồ ăn")),
        product("b0000000-0000-4000-8000-000000000003", QString::fromUtf8("Trà đào cam sả"), 35000,
                QString::fromUtf8("Đồ uống"), 5, 5),
        product("b0000000-0000-4000-8000-000000000004", QString::fromUtf8("Khăn lạnh"), 2000),
        product("b0000000-0000-4000-8000-000000000005", QString::fromUtf8("Bánh flan"), 15000,
                QString::fromUtf8("Tráng miệng"), 0, 5),
        product("b0000000-0000-4000-8000-000000000006", QString::fromUtf8("Trà chanh"), 20000,
                QString::fromUtf8("Đồ uống"), -3, 0),
    };
    // Whether bill_printer, the one module in the overridden module list, is enabled.
    bool printerModule = true;
    Json coupons = Json::array();
    Json customers = Json::array();
    Json orderItems = Json::array();
    QString orderNumber = QStringLiteral("VL-20260305-007");
    // Delays an accepted sale only; a refusal is answered before this is looked at.
    int saleDelayMs = 0;
    QString saleRefusal;                                  // a 409 with this message
    QString activeModules = QStringLiteral(R"(["pos"])"); // the stored "module_config_v2"
};

// One object for the whole test program, so changes outlive a test until the next fixture resets
// them.
inline Data &data() {
    static Data d;
    return d;
}

// data() is read when the provider runs, not when this constant is initialised, so what a test set
// beforehand is seen.
inline const platform::state::StreamProvider<QList<app::ProductModel>> fixedProducts([](platform::state::Ref) {
    return platform::Stream<QList<app::ProductModel>>::single(data().products);
});
inline const platform::state::FutureProvider<QList<app::ModuleConfig>> fixedModules([](platform::state::Ref)
                                                                                        -> QCoro::Task<
                                                                                            QList<app::ModuleConfig>> {
    QList<app::ModuleConfig> list;
    list << app::ModuleConfig{QStringLiteral("bill_printer"), QStringLiteral("In"), QString(), 0, data().printerModule};
    co_return list;
});

// The back end's answer to a sale: every line sold, the order with the confirmed total.
inline Json saleAnswer(const Json &args) {
    Json items = Json::array();
    // A double, because quantities can be fractions, as in 2.5 × 25000 = 62500.
    double subtotal = 0;
    for (const Json &l : args["p_lines"]) {
        items.push_back({{"id", l["id"]},
                         {"product_id", l["productId"]},
                         {"name", l["productName"]},
                         {"quantity", l["quantity"]},
                         {"unit_price", l["unitPrice"]},
                         {"subtotal", l["quantity"].get<double>() * l["unitPrice"].get<double>()}});
        subtotal += l["quantity"].get<double>() * l["unitPrice"].get<double>();
    }
    // The total is the one the client expected, not a sum of the lines: lines worth 62500 sent
    // with 62200 come back as subtotal 62500 and total 62200. Points earned are one for each full
    // 10000 of that total, here 6.
    const double total = args["p_expected_total"].get<double>();
    Json order = {{"id", args["p_order_id"]},
                  {"store_id", args["p_store_id"]},
                  {"order_number", data().orderNumber.toStdString()},
                  {"subtotal", subtotal},
                  {"discount", 0},
                  {"total", total},
                  {"total_amount", total},
                  {"payment_method", args["p_payment_method"]},
                  {"loyalty_pts_earned", std::floor(total / 10000)},
                  {"loyalty_pts_used", args["p_points_used"]},
                  {"status", "completed"},
                  {"created_at", args["p_sold_at"]}};
    Json wallet = nullptr;
    // The two parts add up to the total: 62200 splits into 57200 and 5000. Other payment methods
    // get a null wallet.
    if (args["p_payment_method"] == "wallet") wallet = {{"realUsed", total - 5000}, {"bonusUsed", 5000}};
    return {{"created", true}, {"order", order}, {"items", items}, {"wallet", wallet}};
}

// Today's orders for the recent orders sheet, and the vouchers as the server answers them; the live feed never
// reports a change.
class OrderRows : public platform::backend::RowSource {
public:
    // Returned as they stand whatever the filter says, so a test lists just the rows it wants
    // seen.
    QList<Json> rows;
    QCoro::Task<QList<Json>> fetchRows(QString table, platform::backend::RowFilter filter) override {
        // Vouchers are fetched from the server so that the request is recorded and data().coupons
        // answers it.
        if (table == QLatin1String("coupons")) {
            const std::shared_ptr<platform::backend::RowSource> server = platform::backend::backendRowSource();
            const QList<Json> read = co_await server->fetchRows(table, filter);
            co_return read;
        }
        co_return QList<Json>(rows); // a copy: the rows stay for the next read
    }
    platform::Stream<QList<Json>> watchRows(QString, platform::backend::RowFilter) override {
        return platform::Stream<QList<Json>>([](platform::StreamSink<QList<Json>>) {});
    }
};

class PosScreenTest : public ::testing::Test {
protected:
    // The members already exist when this body runs. The overrides and preferences are put in
    // place before the window is shown and before a test can push a screen that reads them.
    explicit PosScreenTest(QSize size = {420, 860}) : window(size) {
        data() = Data{};
        // These defaults are shared by the whole program, so the destructor has to take the source
        // out again.
        platform::backend::RobustStreamOptions::defaults().source = orders;
        // Short flights let tests wait for a landing without slowing down; the destructor sets
        // 1300 again.
        app::CartAnimationHelper::flightDurationMs = 30;
        auto &c = env.container();
        c.overrideWith(app::allProductsProvider, fixedProducts);
        c.overrideWith(app::allModulesProvider, fixedModules);
        env.fake().prefs["auth_store_id"] = kStore.toStdString();
        env.fake().prefs[("vl_station_printers_global@" + kStore).toStdString()] =
            app::bill_printer::StationPrintersState::initial().toJsonText().toStdString();
        signIn(QStringLiteral("owner"), true);
        server.onRequest = [](const testsupport::Recorded &r) { return answer(r); };
        window.show();
    }
    ~PosScreenTest() override {
        platform::backend::RobustStreamOptions::defaults().source = nullptr;
        app::CartAnimationHelper::flightDurationMs = 1300;
    }

    // Replaces the whole session, so a test can call it again before opening a screen to become
    // another role in the same store.
    void signIn(const QString &role, bool owner) {
        app::SessionData s;
        s.userId = QStringLiteral("u1");
        s.userName = QStringLiteral("Thu Hà");
        s.storeId = kStore;
        s.role = role;
        s.isOwner = owner;
        env.container().notifier(app::sessionProvider).setSession(s);
    }

    // Matched on the end of the path and, for some, on the method or query; the first match wins.
    // Anything else gets a default Reply.
    static testsupport::Reply answer(const testsupport::Recorded &r) {
        if (r.path.endsWith(QStringLiteral("/rpc/complete_counter_sale"))) {
            if (!data().saleRefusal.isEmpty())
                return testsupport::Reply::json({{"code", "PT409"}, {"message", data().saleRefusal.toStdString()}},
                                                409);
            testsupport::Reply reply = testsupport::Reply::json(saleAnswer(r.json()));
            reply.delayMs = data().saleDelayMs;
            return reply;
        }
        if (r.path.endsWith(QStringLiteral("/coupons")) && r.method == "GET")
            return testsupport::Reply::json(data().coupons);
        if (r.path.endsWith(QStringLiteral("/customers"))) return testsupport::Reply::json(data().customers);
        if (r.path.endsWith(QStringLiteral("/order_items"))) return testsupport::Reply::json(data().orderItems);
        if (r.path.endsWith(QStringLiteral("/products")) && r.method == "POST") return {201, "[]"};
        // The value is the setting's JSON as text inside the row, not a nested array.
        if (r.path.endsWith(QStringLiteral("/app_settings")) && r.method == "GET" &&
            r.query.contains(QStringLiteral("module_config_v2")))
            return testsupport::Reply::json(Json::array({{{"value", data().activeModules.toStdString()}}}));
        return {};
    }

    app::CartNotifier &cart() { return env.container().notifier(app::cartProvider); }
    // A copy of the state at this moment: read it again after each change.
    app::CartState cartState() { return env.container().read(app::cartProvider); }
    // Refers into the shared list, so it is good only until that list is changed.
    const app::ProductModel &p(int i) const { return data().products[i]; }

    // The click is delivered to the given widget itself, whatever may lie over its centre.
    static void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    template <typename T>
    T *opened() {
        T *found = nullptr;
        // On a timeout this records a failure without ending the test, and null is returned.
        EXPECT_TRUE(testsupport::waitUntil([&] { return (found = live<T>()) != nullptr; }));
        return found;
    }
    template <typename T>
    T *live() {
        // A widget marked discarded can still be among the children, so finding one by type alone
        // does not mean it is open.
        for (T *w : window.findChildren<T *>())
            if (!w->property("discarded").toBool()) return w;
        return nullptr;
    }
    template <typename T>
    bool closed() {
        // Also true when no such widget was ever opened, so check that it opened first.
        return testsupport::waitUntil([&] { return live<T>() == nullptr; });
    }
    // A child by name that is not discarded nor hidden on purpose (new children of a shown widget show a moment
    // later).
    template <typename T = QWidget>
    T *named(QWidget *root, const QString &name) {
        for (T *w : root->findChildren<T *>(name)) {
            // isHidden() is about the widget itself, so a child inside a hidden parent is still
            // found. It is also true before a first show, which is why the explicit flag is
            // needed.
            const bool hidden = w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
            if (!w->property("discarded").toBool() && !hidden) return w;
        }
        return nullptr;
    }
    void shot(const QString &name) { testsupport::saveSettledScreenshot(&window, name); }
    QString snack() { return platform::ui::Snack::currentText(&window); }
    QList<testsupport::Recorded> sent(const QString &name) const { return server.sentTo(name); }

    std::shared_ptr<OrderRows> orders = std::make_shared<OrderRows>();
    // Declared before env, whose initialiser needs its address. The window comes last and so is
    // destroyed first, while the container and the server its widgets use still exist.
    testsupport::HttpRecorder server;
    testsupport::AppEnvironment env{
        {.backend = testsupport::Backend::at(server.url()), .theme = true, .instantMotion = true}};
    testsupport::NavigatorWindow window;
};

} // namespace posscreen
