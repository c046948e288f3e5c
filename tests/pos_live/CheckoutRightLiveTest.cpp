// The back end records a counter sale only for a member whose role holds the "pos.checkout" right.
#include "PosLiveFixture.h"

using namespace app;
using namespace poslive;

// Each case sets the seller's role and stored rights, tries to sell one drink, and compares the
// orders, stock movements and stock left with a running count. A refused sale must change none of
// them.
TEST_F(PosLive, OnlyARoleHoldingTheCheckoutRightRecordsACounterSale) {
    const ProductModel tra = product({.price = 25000, .stock = 10});
    struct Case {
        const char *role;   // Carol's role; "owner": Alice sells
        const char *stored; // the role's stored "action_perms_…" list; null: none
        bool allowed;
    };
    // An empty stored list does not take the right from a cashier or manager, whereas a waiter
    // needs it listed.
    const Case cases[] = {
        {"waiter", nullptr, false},
        {"waiter", R"(["pos.apply_discount"])", false},
        {"waiter", R"(["pos.checkout"])", true},
        {"cashier", R"([])", true},
        {"manager", R"([])", true},
        {"owner", nullptr, true},
    };
    // Never reset, because the sales of earlier cases stay in the store: four allowed cases take
    // the stock from 10 to 6.
    int sales = 0;
    for (const Case &c : cases) {
        const QString role = QString::fromUtf8(c.role);
        const bool byOwner = role == QLatin1String("owner");
        if (!byOwner)
            be->query(QStringLiteral("UPDATE public.store_members SET role = $1 WHERE store_id = $2 AND user_id = $3"
                                     " RETURNING id"),
                      {role, store, people.carol});
        // Clears the lists of earlier cases, so a right granted to one role cannot carry over into
        // a later case.
        be->query(QStringLiteral("DELETE FROM public.app_settings WHERE store_id = $1 AND key LIKE 'action_perms_%'"
                                 " RETURNING id"),
                  {store});
        if (c.stored)
            be->query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1, $2, $3)"
                                     " RETURNING id"),
                      {store, QStringLiteral("action_perms_") + role, QString::fromUtf8(c.stored)});
        actAs(byOwner ? people.aliceToken : people.carolToken, store);
        // A refused checkout keeps its cart; without this the next case would sell two drinks.
        cart().clearCart();
        cart().addProduct(tra);
        const QString failure = failureText(cart().checkout(repo));
        if (c.allowed) {
            EXPECT_EQ(failure, QString()) << c.role;
            ++sales;
        } else {
            EXPECT_EQ(failure, QStringLiteral("Bạn không có quyền \"Thanh toán\".")) << c.role;
            EXPECT_FALSE(cartState().isEmpty()) << c.role; // the cart is kept for another try
        }
        EXPECT_EQ(count("orders", "store_id = $1", {store}), sales) << c.role;
        EXPECT_EQ(count("stock_movements", "store_id = $1", {store}), sales) << c.role;
        EXPECT_EQ(stockOf(tra.id), 10 - sales) << c.role;
    }
}
