// The back end records a table's sale only for a member whose role holds the "pos.checkout" right.
#include "CheckoutWorld.h"

using namespace checkoutlive;

// All cases run in order against one store, so each starts from what the one before left: a
// refused case leaves its session and line for the next, an allowed one has to open a new table
// session.
TEST_F(CheckoutLive, OnlyARoleHoldingTheCheckoutRightRecordsTheTablesSale) {
    const QString tra = product(QStringLiteral("Trà đào"), 10);
    line({.product = tra});
    struct Case {
        const char *role; // Carol's role; "owner": Alice pays
        const char *stored; // the role's stored "action_perms_…" list; null: none
        bool allowed;
    };
    // A stored list can give a waiter the right, but a cashier whose list lacks it and a manager
    // with an empty list still pass.
    const Case cases[] = {
        {"waiter", nullptr, false},
        {"Bếp", nullptr, false},
        {"waiter", R"(["pos.view_history"])", false},
        {"waiter", R"(["pos.view_history","pos.checkout"])", true},
        {"cashier", R"(["pos.view_history"])", true},
        {"Thu ngân", nullptr, true},
        {"Quản lý", R"([])", true},
        {"owner", nullptr, true},
    };
    double stock = 10;
    for (const Case &c : cases) {
        const QString role = QString::fromUtf8(c.role);
        const bool byOwner = role == QLatin1String("owner");
        if (!byOwner)
            query(QStringLiteral("UPDATE public.store_members SET role = $1 WHERE store_id = $2 AND user_id = $3"
                                 " RETURNING id"),
                  {role, store, people.carol});
        // Lists stored by earlier cases would otherwise still count: the waiter appears three
        // times with different lists.
        be->query(QStringLiteral("DELETE FROM public.app_settings WHERE store_id = $1 AND key LIKE 'action_perms_%'"
                                 " RETURNING id"),
                  {store});
        if (c.stored) setting(QStringLiteral("action_perms_") + role, QString::fromUtf8(c.stored));
        const QString before = sessionStatus();
        const TableCheckoutRequest r = request(45000);
        // This value stands unless the checkout throws.
        int status = 200;
        QString message;
        try {
            checkout(r, byOwner ? alice.get() : carol.get());
        } catch (const platform::backend::BackendError &e) {
            status = e.status();
            message = e.message();
        }
        if (c.allowed) {
            EXPECT_EQ(status, 200) << c.role << ": " << message.toStdString();
            EXPECT_EQ(count(QStringLiteral("orders"), QStringLiteral("id = $1"), {r.orderId}), 1) << c.role;
            // Each allowed case sells one piece, so the five of them bring the expected stock from
            // 10 down to 5.
            stock -= 1;
            // A paid session cannot be paid again. The new id must be assigned before the line is
            // added, because line() writes to the current session.
            session = openSession();
            line({.product = tra});
        } else {
            EXPECT_EQ(status, 403) << c.role;
            EXPECT_EQ(message, QStringLiteral("Bạn không có quyền \"Thanh toán\".")) << c.role;
            EXPECT_EQ(count(QStringLiteral("orders"), QStringLiteral("id = $1"), {r.orderId}), 0) << c.role;
            EXPECT_EQ(sessionStatus(), before) << c.role; // still open
        }
        EXPECT_EQ(stockOf(tra), stock) << c.role;
    }
}
