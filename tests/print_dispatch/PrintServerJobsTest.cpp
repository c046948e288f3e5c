// What the print server prints for a kitchen ticket and for an order: codes, table, option lines, notes, and the
// order's own subtotal, discount and quantities.
#include "modules/bill_printer/server/PrintServer.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace app::bill_printer;

// Checks how the print server turns the JSON of kitchen tickets and orders into print jobs,
// calling its conversion functions directly, with no server running and nothing printed. The
// option line is tested first because the ticket's notes are built in the same format. The ticket
// and order tests then feed in records with missing or alternative fields to pin down the defaults
// and which field wins.
TEST(PrintServerJobs, OptionLines) {
    // An empty text or array gives no line at all. In an array, toppings get a "+", a quantity of
    // 2 shows as "×2" while 1.7 shows no count, plain strings are taken as they are, and a topping
    // without a name leaves a bare "+". Anything that is not an array passes through unchanged.
    const struct {
        const char *options;
        std::optional<QString> line;
    } cases[] = {
        {"", std::nullopt},
        {"[]", std::nullopt},
        {R"([{"name":"Trân châu","type":"topping","qty":2},{"name":"Ít đá"}])",
         QStringLiteral("+ Thêm món: +Trân châu ×2, Ít đá")},
        {R"([{"name":"Thạch","type":"topping","qty":1.7},"Size L",{"type":"topping"}])",
         QStringLiteral("+ Thêm món: +Thạch, Size L, +")},
        {R"({"name":"x"})", QStringLiteral(R"({"name":"x"})")},
        {"không hành", QStringLiteral("không hành")},
    };
    for (const auto &c : cases) EXPECT_EQ(PrintServer::optionsLine(QString::fromUtf8(c.options)), c.line) << c.options;
}

TEST(PrintServerJobs, KitchenTicketJob) {
    const Json ticket = {{"id", "t1"}, {"zone_label", "Tầng 1"}, {"note", "Lan"}};
    // The first item uses one set of field names, the second the alternative ones, and the empty
    // third shows the defaults.
    const QList<Json> items{
        {{"product_name", "Phở"}, {"quantity", 2.9}, {"modifiers_json", "[]"}, {"free_note", "  ít cay "}},
        {{"name", "Trà"},
         {"qty", 1},
         {"station_code", "bep_bar"},
         {"kitchen_note", "[{\"name\":\"Ít đá\"}]"},
         {"free_note", "   "}},
        Json::object(),
    };
    const BillData job = PrintServer::ticketJob(ticket, items);
    // A ticket without a round counts as round 1, and one without a table label is a takeaway.
    EXPECT_EQ(job.code, "Bep-1");
    EXPECT_EQ(job.tableLabel, QStringLiteral("Mang về"));
    EXPECT_EQ(job.zoneLabel, QStringLiteral("Tầng 1"));
    EXPECT_EQ(job.staffName, QStringLiteral("Lan"));
    EXPECT_EQ(job.type, BillType::kitchen);
    ASSERT_EQ(job.items.size(), 3);
    // A ticket's quantity is cut to a whole number, not rounded: 2.9 gives 2.
    EXPECT_EQ(job.items[0].qty, 2);
    EXPECT_EQ(job.items[0].stationCode, "bep_nong");
    // The empty option array adds no line, so the trimmed free note stands alone.
    EXPECT_EQ(job.items[0].note, QStringLiteral("Ghi chú: ít cay"));
    // A kitchen note holding a JSON array is read as options, and the blank free note adds
    // nothing.
    EXPECT_EQ(job.items[1].note, QStringLiteral("+ Thêm món: Ít đá"));
    EXPECT_EQ(job.items[2].qty, 1);
    EXPECT_EQ(job.items[2].note, std::nullopt);
    EXPECT_EQ(PrintServer::ticketJob({{"round", 3}, {"table_label", "Bàn 2"}}, {}).code, "Bep-3");
}

TEST(PrintServerJobs, OrderReceiptUsesTheOrdersFigures) {
    const Json order = {{"id", "3f2a9c1e-0000-4000-8000-000000000001"},
                        {"subtotal", 200000},
                        {"discount", 20000},
                        {"total", 180000},
                        {"note", "Giao nhanh"}};
    const QList<Json> items{
        {{"name", "Cơm"}, {"qty", 1}, {"quantity", 1.5}, {"unit_price", 100000}, {"note", "ít cơm"}},
        {{"product_name", "Canh"}, {"unit_price", 50000}}};
    const BillData job = PrintServer::orderJob(order, items, "Quán Một", "Bàn 4");
    // The first eight characters of the id, in capitals.
    EXPECT_EQ(job.code, "3F2A9C1E"); // no number: the id's first characters
    // A copy, because the order without a number is used again below.
    Json numbered = order;
    numbered["order_number"] = "VL-20261215-002";
    EXPECT_EQ(PrintServer::orderJob(numbered, items, "Quán Một", "Bàn 4").code, "VL-20261215-002"); // the books' number
    PrintServer::ReceiptExtras extras;
    extras.cashierName = QStringLiteral("Lan");
    extras.waiterName = QStringLiteral("Tuấn");
    const BillData served = PrintServer::orderJob(order, items, "Quán Một", "Bàn 4", extras);
    EXPECT_EQ(served.staffName, QStringLiteral("Lan"));
    EXPECT_EQ(served.waiterName, QStringLiteral("Tuấn"));
    EXPECT_EQ(job.subtotal, 200000);
    EXPECT_EQ(job.discount, 20000);
    EXPECT_EQ(job.total, 180000);
    EXPECT_EQ(job.shopName, "Quán Một");
    EXPECT_EQ(job.tableLabel, QStringLiteral("Bàn 4"));
    ASSERT_EQ(job.items.size(), 2);
    // "quantity" wins over "qty", and unlike on a ticket the fraction stays: 1.5 × 100000 + 1 ×
    // 50000 gives the order's subtotal of 200000.
    EXPECT_EQ(job.items[0].qty, 1.5);
    // Order lines carry the cashier's code, which belongs to the receipt and to no kitchen ticket.
    EXPECT_EQ(job.items[0].stationCode, "thu_ngan");
    EXPECT_EQ(job.items[1].name, "Canh");
    EXPECT_EQ(job.items[1].qty, 1);
    // Without a subtotal the total stands for it.
    EXPECT_EQ(PrintServer::orderJob({{"id", "a"}, {"total", 5000}}, {}, "X", "Mang về").subtotal, 5000);
}
