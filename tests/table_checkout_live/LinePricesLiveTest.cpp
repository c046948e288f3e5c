// A table line's price is the back end's: the product with its chosen options and toppings, whatever price a
// member's own request names; the line keeps it until the table is paid, and an order without a customer earns
// no points.
#include "CheckoutWorld.h"

#include "modules/ban/repository/BanRepository.h"
#include "modules/ban/rules/DraftCart.h"

#include <QRandomGenerator>

using namespace checkoutlive;

namespace {

struct AddAnswer {
    int status = 200;
    QString message;
};

// Calls the back end's function directly rather than through BanRepository, so a test can send an
// item with any price or options it likes. A fresh request id goes with each call, keeping two
// similar items apart as separate requests.
AddAnswer addAs(BackendClient *client, const QString &store, const QString &session, Json item) {
    Json args = Json::object();
    args["p_store_id"] = store.toStdString();
    args["p_session_id"] = session.toStdString();
    args["p_items"] = Json::array({std::move(item)});
    args["p_request_id"] = testsupport::newUuid().toStdString();
    AddAnswer a;
    try {
        // The call object has a name so that it is still alive while its task runs.
        auto call = client->rpc(QStringLiteral("add_session_items"), args);
        testsupport::runSync(call.execute());
    } catch (const platform::backend::BackendError &e) {
        a.status = e.status();
        a.message = e.message();
    }
    return a;
}

class LinePrices : public CheckoutLive {
protected:
    // Unlike product(), this sets the menu price and the topping flag, which the back end needs to
    // work out a line's price.
    QString priced(const QString &name, double price, double stock = 100, bool topping = false) {
        return scalar(QStringLiteral("INSERT INTO public.products (store_id, name, sell_price, stock_qty, is_topping)"
                                     " VALUES ($1, $2, $3::numeric, $4::numeric, $5::boolean) RETURNING id"),
                      {store, name, QString::number(price, 'f', 0), QString::number(stock),
                       topping ? QStringLiteral("true") : QStringLiteral("false")});
    }
    // All options land in the one group "Thêm"; the adjustment is added to the price of each
    // piece.
    QString option(const QString &product, const QString &name, double adjust) {
        return scalar(QStringLiteral("INSERT INTO public.product_modifiers (product_id, group_name, name, price_adjust)"
                                     " VALUES ($1, 'Thêm', $2, $3::numeric) RETURNING id"),
                      {product, name, QString::number(adjust, 'f', 0)});
    }
    void link(const QString &product, const QString &topping) {
        scalar(QStringLiteral("INSERT INTO public.product_topping_links (product_id, topping_id) VALUES ($1, $2)"
                              " RETURNING product_id"),
               {product, topping});
    }
    // The stored lines "unit price × quantity", oldest first.
    QString storedLines() {
        // The id settles the order of lines that share a timestamp. The unit price printed here is
        // the stored one, not the one the member asked for.
        return scalar(QStringLiteral("SELECT string_agg(unit_price || '×' || quantity, ', ' ORDER BY added_at, id)"
                                     " FROM public.ban_session_items WHERE session_id = $1"),
                      {session});
    }
};

// The price is only what the member claims. The options travel as JSON text inside a string, not
// as a nested array, and become null when there are none.
Json handItem(const QString &product, const QString &name, double price, double quantity,
              const QString &modifiers = {}) {
    Json i = Json::object();
    i["productId"] = product.toStdString();
    i["productName"] = name.toStdString();
    i["price"] = price;
    i["quantity"] = quantity;
    i["note"] = nullptr;
    i["modifiersJson"] = modifiers.isEmpty() ? Json(nullptr) : Json(modifiers.toStdString());
    return i;
}

} // namespace

// The accepted and refused items all go to the same session, so the list of stored lines read
// after the loop also shows that the refused ones left nothing behind.
TEST_F(LinePrices, HandMadeItemsAreStoredAtTheMenusPriceOrRefused) {
    const QString pho = priced(QStringLiteral("Phở bò"), 50000);
    const QString tra = priced(QStringLiteral("Trà đá"), 5000);
    const QString egg = priced(QStringLiteral("Trứng"), 5000, 100, true);
    link(pho, egg);
    const QString beef = option(pho, QStringLiteral("Thêm bò"), 15000);
    // Belongs to the tea. It is sent with the soup below, so the id is a real one but wrong for
    // that dish.
    const QString otherOption = option(tra, QStringLiteral("Ít đá"), 0);
    // Dave joined with the default role (waiter); Carol is the cashier.
    const QString dave = testsupport::newUuid();
    // The random digits make it unlikely that repeated runs against the same database give two
    // accounts one phone number.
    query(QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES ($1, $2, 'Dave')"
                         " RETURNING id"),
          {dave, QStringLiteral("+8495%1").arg(QRandomGenerator::global()->bounded(10000000, 99999999))});
    query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role) VALUES ($1, $2, 'waiter')"
                         " RETURNING id"),
          {dave, store});
    // Kept in a variable for the whole test because the cases hold plain pointers to it.
    const auto daveDevice = device(be->mintUserToken(dave));
    // Both extras claim to be free here, while the menu has the beef at 15,000 and an egg at
    // 5,000. The ids are right, so only the prices are false.
    const QString withBeefAndEggs =
        QStringLiteral(R"([{"id":"%1","name":"Thêm bò","price_adjust":0},{"type":"topping","id":"%2","name":"Trứng",)"
                       R"("price":0,"qty":2,"unit":"quả"}])")
            .arg(beef, egg);
    struct Case {
        const char *what;
        BackendClient *who;
        Json item;
        int status;
        QString message;
    };
    // Two kinds of refusal are told apart: 400 for values that make no sense, such as a negative
    // price or options that are not a list, and 409 for a dish, option or topping that is not on
    // offer, where the member is asked to choose again.
    const Case cases[] = {
        {"the cashier, a 50,000 đ dish at 1 đ", carol.get(), handItem(pho, "Phở bò", 1, 1), 200, {}},
        {"a waiter, beef and two eggs on two bowls at 1 đ",
         daveDevice.get(),
         handItem(pho, "Phở bò", 1, 2, withBeefAndEggs),
         200,
         {}},
        {"the cashier, a negative price", carol.get(), handItem(tra, "Trà đá", -50000, 1), 400,
         QStringLiteral("Giá của \"Trà đá\" không hợp lệ")},
        {"a waiter, another dish's option", daveDevice.get(),
         handItem(pho, "Phở bò", 50000, 1, QStringLiteral(R"([{"id":"%1","name":"Ít đá"}])").arg(otherOption)), 409,
         QStringLiteral("Tuỳ chọn \"Ít đá\" của \"Phở bò\" không còn, vui lòng chọn lại")},
        {"the cashier, a topping the store does not have", carol.get(),
         handItem(
             pho, "Phở bò", 50000, 1,
             QStringLiteral(R"([{"type":"topping","id":"%1","name":"Vàng","qty":1}])").arg(testsupport::newUuid())),
         409, QStringLiteral("Topping \"Vàng\" của \"Phở bò\" không còn, vui lòng chọn lại")},
        {"a waiter, options that are not a list", daveDevice.get(), handItem(pho, "Phở bò", 50000, 1, "thêm bò"), 400,
         QStringLiteral("Tuỳ chọn của \"Phở bò\" không hợp lệ")},
        {"the cashier, a dish the store does not have", carol.get(), handItem(testsupport::newUuid(), "Cua", 50000, 1),
         409, QStringLiteral("Món \"Cua\" không còn trong thực đơn, vui lòng chọn lại")},
    };
    for (const Case &c : cases) {
        const AddAnswer a = addAs(c.who, store, session, c.item);
        EXPECT_EQ(a.status, c.status) << c.what;
        EXPECT_EQ(a.message, c.message) << c.what;
    }
    // 50,000 for the plain bowl; (50,000 + 15,000) × 2 + 2 × 5,000 for the two dressed ones.
    EXPECT_EQ(storedLines(), QStringLiteral("50000×1, 70000×2"));

    // The manager raises the soup: the lines keep the price they were added at, and the table pays them.
    be->exec(QStringLiteral("UPDATE public.products SET sell_price = 60000 WHERE id = '%1'").arg(pho));
    // 50,000 + 140,000. At the raised price the same lines would come to 60,000 + 160,000 =
    // 220,000, so repricing at payment would get this request refused.
    TableCheckoutRequest r = request(190000);
    const TableSale sale = checkout(r, carol.get());
    EXPECT_EQ(sale.total, 190000);
    EXPECT_EQ(sale.pointsEarned, 0) << "no customer, no points";
    // Two eggs in all, not two per bowl: 100 - 2 = 98.
    EXPECT_EQ(stockOf(egg), 98);
}

// Follows one amount through three places: the draft's total, the stored subtotal and the sale. A
// difference in how the app and the back end count options or toppings shows up at the first place
// where they part.
TEST_F(LinePrices, TheAddItemsSheetsDraftIsStoredAndPaidAtItsOwnTotal) {
    const QString tra = priced(QStringLiteral("Trà sữa"), 30000);
    const QString pearl = priced(QStringLiteral("Trân châu"), 10000, 50, true);
    link(tra, pearl);
    option(tra, QStringLiteral("Size L"), 5000);
    option(tra, QStringLiteral("Ít đường"), 0);
    // With a rate set, the zero points further down come from the missing customer and not from a
    // missing rate.
    setting(QStringLiteral("loyalty_rate"), QStringLiteral("10000"));
    const app::ban::BanRepository waiter(carol.get());

    // The waiter's draft as the sheet builds it: the rows the options and toppings cells deliver.
    auto rows = carol->from(QStringLiteral("product_modifiers"));
    rows.select().eq(QStringLiteral("product_id"), tra.toStdString()).order(QStringLiteral("name"));
    const Json options = testsupport::runSync(rows.execute());
    ASSERT_EQ(options.size(), 2u);
    const QList<Json> toppings = testsupport::runSync(waiter.getProductToppings(tra));
    // The first topping is read below, so an empty list has to stop the test here.
    ASSERT_EQ(toppings.size(), 1);
    // The draft takes name and price from the product list handed to it, so these must agree with
    // the row seeded above.
    app::ProductModel product;
    product.id = tra;
    product.name = QStringLiteral("Trà sữa");
    product.sellPrice = 30000;
    app::ban::DraftCart draft;
    // Each add raises the quantity by one, giving three cups.
    draft.add(tra);
    draft.add(tra);
    draft.add(tra);
    // The rows must come before the toggles: toggling passes only an option's id, so its price
    // adjustment has to come from here.
    draft.setOptionRows(tra, QList<Json>(options.begin(), options.end()));
    for (const Json &o : options) draft.toggleOption(tra, app::ban::optionId(o)); // Size L and Ít đường
    draft.stepTopping(tra, toppings[0], +1);
    // (30,000 + 5,000) × 3 + 10,000: the topping once for the line.
    EXPECT_EQ(draft.total({product}), 115000);
    testsupport::runSync(waiter.addSessionItems(draft.buildItems({product}), session));
    // 115,000 over three cups is 38,333.33… each, which has no exact decimal form, so the subtotal
    // may miss by a tiny fraction and is compared with a tolerance.
    EXPECT_NEAR(scalar(QStringLiteral("SELECT subtotal FROM public.ban_session_items WHERE session_id = $1"), {session})
                    .toDouble(),
                115000, 1e-6);

    // The sheet's total is what the table pays.
    TableCheckoutRequest r = request(draft.total({product}));
    const TableSale sale = checkout(r, carol.get());
    EXPECT_EQ(sale.total, 115000);
    EXPECT_EQ(sale.pointsEarned, 0) << "no customer, no points";
    // Three cups leave 100 - 3 = 97, while the one topping for the whole line leaves 50 - 1 = 49.
    EXPECT_EQ(stockOf(tra), 97);
    EXPECT_EQ(stockOf(pearl), 49);
    EXPECT_EQ(count(QStringLiteral("loyalty_transactions"), QStringLiteral("order_id = $1"), {r.orderId}), 0);
}
