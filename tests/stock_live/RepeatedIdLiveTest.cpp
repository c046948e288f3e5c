// The stock functions keyed by a client-made id, called again with that id: nothing more is written, and the
// answer says whether the stored request equals this one and what it was. Arguments changed one at a time.
#include "StockWorld.h"

#include "core/repositories/KeptSave.h"
#include "support/MemberClient.h"

using namespace app;
using namespace stocklive;
using testsupport::runSync;

namespace {

// Calls the database functions directly by name, past the repository, so single arguments can be
// changed while the id stays the same.
class RepeatedId : public StockLive {
protected:
    // Sends as the fixture's own member unless another client is given; the tests pass Bob's to
    // try an id from outside its store.
    Json call(const char *function, const Json &args, platform::backend::BackendClient *client = nullptr) {
        return runSync((client ? client : env.client())->rpc(QString::fromLatin1(function), args).execute());
    }
    // The rows a repeat must not add to.
    QString written() {
        // Joins the three row counts of the store and the milk's stock into one text, so a single
        // comparison catches a change in any of them. Stock of other products is not in it and has
        // to be checked apart.
        return be->scalar(QStringLiteral("SELECT (SELECT count(*) FROM public.stock_movements WHERE store_id = $1) || '/' ||"
                                         " (SELECT count(*) FROM public.finance_records WHERE store_id = $1) || '/' ||"
                                         " (SELECT count(*) FROM public.purchase_orders WHERE store_id = $1) || '/' ||"
                                         " (SELECT stock_qty FROM public.products WHERE id = $2)::text"),
                          {store, milk});
    }

    // One variation of the first request: a label for failure messages, the edit made to a copy of
    // the arguments, and whether the function should still call it the same request.
    struct Change {
        const char *what;
        std::function<void(Json &)> edit;
        bool same;
    };
    // `first` once, then each change of it under the same id: created false, `same` as given, `stored` what the
    // first asked for (`stored` checked by the member `key` of `expect`), nothing written.
    void repeats(const char *function, const char *idArg, const Json &first, const QList<Change> &changes,
                 const char *key, const Json &expect) {
        // If the first call did not create anything, the rest would prove nothing. A failed
        // assertion leaves this helper only; the calling test goes on.
        const Json answer = call(function, first);
        ASSERT_EQ(answer["created"], true) << function;
        // Taken after the first call, so it includes what that call rightly wrote.
        const QString before = written();
        for (const Change &c : changes) {
            // Starts again from the first request each time, so the changes do not pile up and a
            // wrong answer points to one argument.
            Json args = first;
            c.edit(args);
            // Guards the list of changes itself: an edit that touched the id would make a new
            // request instead of a repeat.
            ASSERT_EQ(args[idArg], first[idArg]);
            const Json again = call(function, args);
            EXPECT_EQ(again["created"], false) << function << " " << c.what;
            EXPECT_EQ(again["same"], c.same) << function << " " << c.what;
            ASSERT_TRUE(again["stored"].is_object()) << function << " " << c.what;
            // Only the member named by key is compared. It must show the first request's value
            // even when this call asked for another, such as 10 after a repeat asking for 100.
            EXPECT_TRUE(rows::sameColumns(Json{{key, expect}}, again["stored"], {key}))
                << function << " " << c.what << ": " << again["stored"].dump();
            EXPECT_EQ(written(), before) << function << " " << c.what;
        }
    }

    void SetUp() override {
        // The base must be set up first, because the product is seeded into its store.
        StockLive::SetUp();
        milk = product(store, {"Sữa", "hộp", 10, 0, 0});
    }

    QString milk;
};

} // namespace

TEST_F(RepeatedId, AQuickReceiptRepeatedAnswersWhatItStored) {
    const QString foreign = product(people->s2, {"Bánh của Bob", "cái", 7, 0, 0});
    Json args = {{"p_movement_id", testsupport::newUuid().toStdString()}, {"p_store_id", store.toStdString()},
                 {"p_product_id", milk.toStdString()}, {"p_product_name", "Sữa"}, {"p_quantity", 10},
                 {"p_unit_cost", 20000}, {"p_supplier_name", "An Phát"}, {"p_note", nullptr}};
    // The comparison goes by value: 10 equals 10.0, and an empty note equals a null one. The
    // product's name is not compared at all. Quantity, cost, supplier, note and product are, and a
    // difference there gives same false, not an error.
    repeats("receive_stock", "p_movement_id", args,
            {{"the same", [](Json &) {}, true},
             {"12 = 12.0", [](Json &a) { a["p_quantity"] = 10.0; }, true},
             {"the name shown", [](Json &a) { a["p_product_name"] = "Sữa tươi"; }, true},
             {"an empty note", [](Json &a) { a["p_note"] = ""; }, true},
             {"quantity", [](Json &a) { a["p_quantity"] = 100; }, false},
             {"unit cost", [](Json &a) { a["p_unit_cost"] = 25000; }, false},
             {"supplier", [](Json &a) { a["p_supplier_name"] = nullptr; }, false},
             {"note", [](Json &a) { a["p_note"] = "Giao chiều"; }, false},
             // A check that needs the stored state would refuse it; the repeat is answered first.
             {"a product not of the store", [&](Json &a) { a["p_product_id"] = foreign.toStdString(); }, false}},
            "quantity", 10);
    // Another store's member cannot read or reuse the id.
    auto bob = testsupport::memberClient(people->bob, people->s2);
    // The store and the product are both Bob's own, so the movement id is the one thing left that
    // can be refused.
    Json other = args;
    other["p_store_id"] = people->s2.toStdString();
    other["p_product_id"] = foreign.toStdString();
    EXPECT_TRUE(errorOf([&] { call("receive_stock", other, bob.get()); }).contains(QString::fromUtf8("Mã lần nhập đã được dùng")));
    // Bob's stock is checked separately because written() covers Alice's store and the milk only.
    EXPECT_EQ(number(QStringLiteral("SELECT stock_qty FROM public.products WHERE id = $1"), {foreign}), 7);
}

TEST_F(RepeatedId, AnAdjustmentRepeatedComparesWithItsJournalRow) {
    Json args = {{"p_movement_id", testsupport::newUuid().toStdString()}, {"p_store_id", store.toStdString()},
                 {"p_product_id", milk.toStdString()}, {"p_delta", -3}, {"p_reason", "waste"},
                 {"p_note", nullptr}, {"p_reference_id", nullptr}, {"p_missing_ok", false}};
    // The delta is compared at the three decimals the journal keeps, so -3.0001 is still -3. The
    // sign counts too: 3 is not a repeat of -3.
    repeats("apply_stock_change", "p_movement_id", args,
            {{"the same", [](Json &) {}, true},
             {"-3 = -3.0001 at 3 decimals", [](Json &a) { a["p_delta"] = -3.0001; }, true},
             {"delta", [](Json &a) { a["p_delta"] = -5; }, false},
             {"direction", [](Json &a) { a["p_delta"] = 3; }, false},
             {"reason", [](Json &a) { a["p_reason"] = "damaged"; }, false},
             {"reference", [](Json &a) { a["p_reference_id"] = "order-1"; }, false}},
            "delta", -3);
    // Six repeats later the stock is still 10 - 3 = 7.
    EXPECT_DOUBLE_EQ(stockOf(milk), 7);

    // A movement id of another store's journal is refused, not answered.
    auto bob = testsupport::memberClient(people->bob, people->s2);
    const QString foreign = product(people->s2, {"Bánh của Bob", "cái", 7, 0, 0});
    Json other = args;
    other["p_store_id"] = people->s2.toStdString();
    other["p_product_id"] = foreign.toStdString();
    EXPECT_TRUE(errorOf([&] { call("apply_stock_change", other, bob.get()); })
                    .contains(QString::fromUtf8("Mã điều chỉnh tồn kho đã được dùng")));

    // The checkouts' calls inside their own functions, each with a new id, still write and answer as before.
    const Json sold = valueInsideFunction(
        people->alice,
        QStringLiteral("public.apply_stock_change(gen_random_uuid(), '%1', '%2', -1, 'sale')").arg(store, milk));
    EXPECT_EQ(sold["applied"], true);
    // One more sold from the 7 left above.
    EXPECT_EQ(sold["stock_qty"], 6);
}

TEST_F(RepeatedId, AGoodsReceivedNoteRepeatedAnswersItsLinesAndNumber) {
    const QString tea = product(store, {"Trà", "kg", 0, 0, 0});
    const QString supplier =
        be->scalar(QStringLiteral("INSERT INTO public.suppliers (store_id, name) VALUES ($1, 'An') RETURNING id"), {store});
    const Json lineA = {{"product_id", milk.toStdString()}, {"product_name", "Sữa"}, {"quantity", 2}, {"unit_cost", 1000}};
    const Json lineB = {{"product_id", tea.toStdString()}, {"product_name", "Trà"}, {"quantity", 1}, {"unit_cost", 5000}};
    Json args = {{"p_id", testsupport::newUuid().toStdString()}, {"p_store_id", store.toStdString()},
                 {"p_local_date", "2026-05-13"}, {"p_created_at", "2026-05-13T03:00:00.000Z"},
                 {"p_supplier_id", supplier.toStdString()}, {"p_supplier_name", "An"}, {"p_note", "Giao sáng"},
                 {"p_invoice_image_url", nullptr}, {"p_lines", Json::array({lineA})}};
    // The instant is compared, not its text: 10:00 at +07:00 is 03:00 UTC. The invoice's address
    // does not count, so a repeat with another photo address is still the same note. Lines,
    // supplier, note text and local day do count, and an unknown product is reported as a
    // difference instead of being refused.
    repeats("receive_purchase_order", "p_id", args,
            {{"the same", [](Json &) {}, true},
             {"the instant in another zone", [](Json &a) { a["p_created_at"] = "2026-05-13T10:00:00+07:00"; }, true},
             {"the invoice photo", [](Json &a) { a["p_invoice_image_url"] = "http://127.0.0.1/x.png"; }, true},
             {"a line added", [&](Json &a) { a["p_lines"].push_back(lineB); }, false},
             {"a quantity", [](Json &a) { a["p_lines"][0]["quantity"] = 3; }, false},
             {"a unit cost", [](Json &a) { a["p_lines"][0]["unit_cost"] = 900; }, false},
             {"the supplier", [](Json &a) { a["p_supplier_id"] = nullptr; }, false},
             {"the note", [](Json &a) { a["p_note"] = nullptr; }, false},
             {"the day", [](Json &a) { a["p_local_date"] = "2026-05-12"; }, false},
             {"a product not of the store",
              [&](Json &a) { a["p_lines"][0]["product_id"] = testsupport::newUuid().toStdString(); }, false}},
            "lines", Json::array({lineA}));
    // args was not changed by the edits above, which worked on copies, so this is one more plain
    // repeat.
    const Json again = call("receive_purchase_order", args);
    // The number is built from the local date, 260513, and the first four characters of the id in
    // upper case.
    EXPECT_EQ(again["po_number"], ("PO-260513-" + QString::fromStdString(args["p_id"]).left(4).toUpper()).toStdString());
    // The stored total, 2 × 1000, not that of any changed request: the one with a line added would
    // have come to 7000.
    EXPECT_EQ(again["total_amount"], 2000);
}
