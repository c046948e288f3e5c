// Suppliers, and the stock cells across a store switch, against the real back end.
#include "StockWorld.h"

#include "core/providers/SessionProvider.h"
#include "modules/kho/providers/KhoProviders.h"

using namespace app;
using namespace stocklive;
using platform::state::AsyncValue;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {
// Gives these tests a suite name of their own; each still gets a fresh store from the base
// fixture, which is why exact list sizes can be expected.
class Suppliers : public StockLive {};
} // namespace

TEST_F(Suppliers, ListedZToAWrittenWithNullsHiddenWhenDeleted) {
    SupplierFields an;
    an.name = QStringLiteral("An");
    an.phone = QStringLiteral("0901");
    // One text column holds several tags; tags() splits it at the comma and trims the space, as
    // checked below.
    an.category = QString::fromUtf8("Rau củ quả, Khác");
    const QString anId = runSync(repo.addSupplier(an)).stored->id;
    SupplierFields binh;
    binh.name = QString::fromUtf8("Bình");
    const QString binhId = runSync(repo.addSupplier(binh)).stored->id;

    QList<SupplierModel> list = runSync(repo.fetchSuppliers());
    ASSERT_EQ(list.size(), 2);
    // Z to A: Bình comes before An although it was added second.
    EXPECT_EQ(list[0].name, QString::fromUtf8("Bình"));
    EXPECT_EQ(list[1].id, anId);
    EXPECT_EQ(list[1].tags(), (QStringList{QString::fromUtf8("Rau củ quả"), QString::fromUtf8("Khác")}));
    // PostgreSQL writes false as "f" in text.
    EXPECT_EQ(be->scalar("SELECT is_deleted FROM public.suppliers WHERE id = $1", {binhId}), QStringLiteral("f"));

    // Blank optional fields clear earlier values.
    an.phone = std::nullopt;
    an.address = QStringLiteral("12 Lê Lợi");
    // The update writes the whole set of fields, not only the changed ones: a phone left without a
    // value replaces "0901".
    runSync(repo.updateSupplier(anId, an));
    const Json row = be->query("SELECT phone, address FROM public.suppliers WHERE id = $1", {anId});
    // JSON null stands for an SQL NULL here, so an empty string would fail.
    EXPECT_EQ(row[0]["phone"], nullptr);
    EXPECT_EQ(row[0]["address"], "12 Lê Lợi");

    runSync(repo.deleteSupplier(binhId));
    list = runSync(repo.fetchSuppliers());
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].id, anId);
    runSync(repo.updateSupplier(binhId, binh)); // deleted on another device: no message, still hidden
    EXPECT_EQ(runSync(repo.fetchSuppliers()).size(), 1);

    const QString none = QString::fromUtf8("Không tìm thấy nhà cung cấp");
    EXPECT_EQ(errorOf([&] { runSync(repo.updateSupplier(testsupport::newUuid(), an)); }), none);
    // An id that is not even a UUID must end in the same message as an unknown one, not in a
    // database error about its format.
    EXPECT_EQ(errorOf([&] { runSync(repo.deleteSupplier(QStringLiteral("not-an-id"))); }), none);
    actAs(people->bobToken, people->s2);
    EXPECT_EQ(errorOf([&] { runSync(repo.deleteSupplier(anId)); }), none); // another store's supplier
    // With no current store, reading gives an empty list while writing throws.
    actAs(people->aliceToken, std::nullopt);
    EXPECT_TRUE(runSync(repo.fetchSuppliers()).isEmpty());
    EXPECT_EQ(errorOf([&] { runSync(repo.addSupplier(an)); }), QString::fromUtf8("Chưa chọn quán"));
    // Counted past the client, in the database: An is still live, so neither Bob's refused delete
    // nor the refused insert changed anything; Bình is there but marked deleted.
    EXPECT_EQ(count("SELECT count(*) FROM public.suppliers WHERE store_id = $1 AND NOT is_deleted", {store}), 1);
}

TEST_F(Suppliers, StockCellsStartAgainForTheNewStoreAfterASwitch) {
    // The current store from the preferences, as the application has it.
    platform::backend::setStoreIdSource(nullptr);
    const QString other = newStore();
    // Stock 0 against a minimum of 3 puts this product on the low list.
    product(store, {"Sữa quán A", "hộp", 0, 0, 0, 3});
    // 5 kg at an average of 1000 make the stock value 5000 awaited below; a minimum of 0 keeps the
    // product off the low list.
    product(other, {"Trà quán B", "kg", 5, 1000, 0, 0});
    be->query("INSERT INTO public.suppliers (store_id, name) VALUES ($1, 'NCC A'), ($2, 'NCC B') RETURNING id",
              {store, other});
    auto &c = env.container();
    auto &session = c.notifier(sessionProvider);
    SessionData s;
    s.userId = people->alice;
    s.userName = QStringLiteral("Lan");
    s.storeId = store;
    session.setSession(s);
    runSync(session.updateStore(
        StoreMembership{store, QStringLiteral("Quán Lan"), QStringLiteral("VL-A"), QStringLiteral("owner"), true}));

    // Declared before the listeners, which write to them by reference: locals are destroyed in
    // reverse order, so the listeners go first.
    QList<StockItem> stock, low;
    QList<SupplierModel> suppliers;
    std::optional<KhoStats> stats;
    auto a = c.listen(
        allStockProvider, [&](const AsyncValue<QList<StockItem>> &v) { stock = v.valueOr({}); }, true);
    auto b = c.listen(
        lowStockKhoProvider, [&](const AsyncValue<QList<StockItem>> &v) { low = v.valueOr({}); }, true);
    auto d = c.listen(
        suppliersProvider, [&](const AsyncValue<QList<SupplierModel>> &v) { suppliers = v.valueOr({}); }, true);
    auto e = c.listen(
        khoStatsProvider,
        [&](const AsyncValue<KhoStats> &v) {
            // Values that arrive while loading are skipped, so after the switch `stats` keeps the
            // figures of store A until those of B are complete.
            if (v.hasValue() && !v.isLoading()) stats = v.value();
        },
        true);
    ASSERT_TRUE(waitUntil([&] {
        return stock.size() == 1 && low.size() == 1 && suppliers.size() == 1 && stats && stats->totalProducts == 1;
    }));
    EXPECT_EQ(stock[0].name, QString::fromUtf8("Sữa quán A"));
    EXPECT_EQ(suppliers[0].name, QStringLiteral("NCC A"));

    runSync(session.updateStore(
        StoreMembership{other, QStringLiteral("Quán B"), QStringLiteral("VL-B"), QStringLiteral("owner"), true}));
    // Checked with no wait in between: the list must already be empty when updateStore ends.
    EXPECT_TRUE(stock.isEmpty()); // nothing of store A stays on view while B loads
    // Both stores have one product and one supplier, so sizes alone could not tell them apart. The
    // value 5000 can only be B's, as A's stock is 0.
    ASSERT_TRUE(
        waitUntil([&] { return stock.size() == 1 && suppliers.size() == 1 && stats && stats->stockValue == 5000; }));
    EXPECT_EQ(stock[0].name, QString::fromUtf8("Trà quán B"));
    EXPECT_TRUE(low.isEmpty());
    EXPECT_EQ(suppliers[0].name, QStringLiteral("NCC B"));
}
