// What the screens only hide is never deleted for good: a client's DELETE of a product, a zone, a table, a shift
// definition, a top-up package or a checklist template is refused with the table's message and the row stays; the
// hide the screens write is still taken.
#include "StoreRowsWorld.h"

#include "support/TwoStores.h"

#include <gtest/gtest.h>

using namespace storerows;
using testsupport::HttpResult;

namespace {

// Gives the whole row as JSON text, so one comparison covers every column. The table name is put
// in with arg because SQL cannot bind an identifier; the id is bound as $1.
QString rowText(const QString &table, const QString &id) {
    return db().scalar(QStringLiteral("SELECT to_jsonb(t)::text FROM public.%1 t WHERE id = $1").arg(table), {id});
}

} // namespace

// Each table gets its DELETE before its PATCH, on the same row of café A. The loose row is asked
// for so that a refusal does not come from a seeded child's foreign key instead of the table's own
// rule.
TEST(HiddenRows, TheOwnersDeleteIsRefusedAndTheScreensHideIsTaken) {
    const World &w = World::get();
    // The hide object serves twice, as the PATCH body and as the list of columns to check
    // afterwards. Its values must be booleans, since the check reads them with get<bool>().
    const struct {
        const char *table;
        const char *message;
        Json hide; // what the screen writes to hide a row
    } tables[] = {
        {"products", "Không xoá hẳn được sản phẩm; hãy ẩn sản phẩm thay vì xoá.",
         Json{{"is_deleted", true}, {"is_active", false}}},
        {"ban_zones", "Không xoá hẳn được khu vực; hãy ẩn khu vực thay vì xoá.", Json{{"is_active", false}}},
        {"ban_dining_tables", "Không xoá hẳn được bàn; hãy ẩn bàn thay vì xoá.", Json{{"is_active", false}}},
        {"store_shift_configs", "Không xoá hẳn được ca làm; hãy ẩn ca thay vì xoá.", Json{{"is_active", false}}},
        {"topup_packages", "Không xoá hẳn được gói nạp; hãy ẩn gói thay vì xoá.", Json{{"is_active", false}}},
        {"ops_task_templates", "Không xoá hẳn được công việc mẫu; hãy ẩn công việc thay vì xoá.",
         Json{{"is_active", false}}},
    };
    for (const auto &t : tables) {
        SCOPED_TRACE(t.table);
        const QString table = QString::fromLatin1(t.table);
        const QString id = QString::fromStdString(seededRow(table, w.a, Seeded::Loose).at("id").get<std::string>());
        const QString before = rowText(table, id);
        const HttpResult r = rest("DELETE", table + QStringLiteral("?id=eq.") + id, w.owner, w.a);
        // The status is needed beside the unchanged row: PostgREST answers a DELETE that reaches
        // no row with a success, and the row's text would be equal then too.
        EXPECT_EQ(r.status, 403) << r.body.constData();
        EXPECT_EQ(messageOf(r), t.message);
        EXPECT_EQ(rowText(table, id), before);

        // The hide is not undone, so the seeded row stays hidden in the database for whatever runs
        // later in the same World.
        const HttpResult hidden = rest("PATCH", table + QStringLiteral("?id=eq.") + id, w.owner, w.a, t.hide);
        EXPECT_EQ(hidden.status, 200) << hidden.body.constData();
        // An uncast boolean reads back as t or f: for products, is_deleted is expected as t and
        // is_active as f.
        for (const auto &[column, value] : t.hide.items())
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT %1 FROM public.%2 WHERE id = $1")
                                      .arg(QString::fromStdString(column), table),
                                  {id}),
                      value.get<bool>() ? "t" : "f");
    }
}

// The caller is a member under a custom role, not the owner. The test makes its own product, so
// the movement count starts from nothing.
TEST(HiddenRows, AStockKeepersProductDeleteKeepsTheProductAndItsStock) {
    const World &w = World::get();
    const Person &k = w.keeper;
    const QString milk = db().scalar(QStringLiteral("INSERT INTO public.products (store_id, name, stock_qty)"
                                                    " VALUES ($1, 'Sữa tươi', 20) RETURNING id"),
                                     {w.a});
    // The product already starts at 20, so the later check of its stock relies on this insert
    // leaving stock_qty alone.
    db().exec(QStringLiteral("INSERT INTO public.stock_movements (store_id, product_id, delta, reason)"
                             " VALUES ('%1', '%2', 20, 'purchase')")
                  .arg(w.a, milk));

    const HttpResult r = rest("DELETE", QStringLiteral("products?id=eq.") + milk, k, w.a);
    EXPECT_EQ(r.status, 403) << r.body.constData();
    EXPECT_EQ(messageOf(r), "Không xoá hẳn được sản phẩm; hãy ẩn sản phẩm thay vì xoá.");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT stock_qty FROM public.products WHERE id = $1"), {milk}), "20");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM public.stock_movements WHERE product_id = $1"), {milk}),
              "1");

    // The product editor's "Xoá" hides it.
    const HttpResult hidden = rest("PATCH", QStringLiteral("products?id=eq.") + milk, k, w.a,
                                   Json{{"is_deleted", true}, {"is_active", false}});
    EXPECT_EQ(hidden.status, 200) << hidden.body.constData();
    // The cast turns t into true, and joining it to the stock gives one value, so a hide that
    // changed the quantity would show here as well.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT is_deleted::text || stock_qty FROM public.products WHERE id = $1"),
                          {milk}),
              "true20");
}
