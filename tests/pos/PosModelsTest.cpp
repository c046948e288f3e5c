// Voucher and order rows as read and written, and today's orders out of a day's rows.
#include "core/models/RowReader.h"
#include "modules/pos/data/PosRepository.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// Qt::ISODateWithMs reads a time with or without milliseconds, and a trailing Z gives a UTC value.
// QDateTime compares instants, so these values can equal ones written with another offset or held
// in local time.
QDateTime at(const char *iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs); }

// A complete row that the tests copy and then spoil one column at a time, so each refusal has a
// single cause.
Json couponRow() {
    return Json::parse(R"({"id":"c1","store_id":"s1","code":"SALE10","description":null,"discount_type":"percent",
        "value":10,"min_order_amount":50000,"max_discount_amount":20000,"is_active":false,
        "start_date":"2026-03-01T00:00:00+00:00","end_date":"2026-03-31T16:59:00+00:00",
        "created_at":"2026-02-28T03:00:00.123456+00:00"})");
}

// The total is filled in here because a row without an id, time or status of its own would not
// show which of them the day filter acted on.
Json order(const char *id, const char *createdAt, const char *status = "completed") {
    Json row = Json::parse(R"({"store_id":"s1","order_number":"VL-20260305-001","total_amount":45000})");
    row["id"] = id;
    row["created_at"] = createdAt;
    row["status"] = status;
    return row;
}

} // namespace

TEST(CouponModel, ReadsDefaultsAndWritesUtcInstants) {
    const CouponModel c = CouponModel::fromMap(couponRow());
    EXPECT_EQ(c.code, QStringLiteral("SALE10"));
    EXPECT_FALSE(c.isActive);
    EXPECT_EQ(c.maxDiscountAmount, 20000);
    EXPECT_EQ(c.endDate, at("2026-03-31T16:59:00Z"));
    // The end is 16:59:00Z: one second earlier the voucher still holds, and by the next midnight
    // UTC it has run out.
    EXPECT_TRUE(c.isExpired(at("2026-04-01T00:00:00Z")));
    EXPECT_FALSE(c.isExpired(at("2026-03-31T16:58:59Z")));

    Json bare = couponRow();
    for (const char *column : {"is_active", "min_order_amount", "max_discount_amount", "start_date", "end_date"})
        bare.erase(column);
    // Absent columns do not all read alike: the minimum falls back to 0, the cap to no value at
    // all, which differs from a cap of 0, and the end date to an invalid QDateTime.
    const CouponModel b = CouponModel::fromMap(bare);
    EXPECT_TRUE(b.isActive);
    EXPECT_EQ(b.minOrderAmount, 0);
    EXPECT_EQ(b.maxDiscountAmount, std::nullopt);
    EXPECT_FALSE(b.endDate.isValid());

    // A local end date goes out as its UTC instant; created_at is the back end's.
    CouponModel w = c;
    // Built without a time zone, so it is local time: 23:59 at UTC+7 is 16:59 UTC, the text
    // expected below.
    w.endDate = QDateTime(QDate(2026, 3, 31), QTime(23, 59));
    const Json m = w.toMap();
    EXPECT_EQ(m["end_date"], "2026-03-31T16:59:00.000Z");
    EXPECT_EQ(m["value"], 10);
    EXPECT_FALSE(m.contains("created_at"));
    // toMap leaves created_at out and fromMap refuses a row without it, so the round trip has to
    // put one back.
    Json back = m;
    back["created_at"] = "2026-02-28T03:00:00Z";
    EXPECT_EQ(CouponModel::fromMap(back).endDate, w.endDate);
}

TEST(CouponModel, RowsThatCannotBeReadAreRefused) {
    for (const char *column : {"created_at", "code", "value"}) {
        // A fresh row each time, so only one column is missing when it is read.
        Json row = couponRow();
        row.erase(column);
        EXPECT_THROW(CouponModel::fromMap(row), RowFormatError) << column;
    }
    Json row = couponRow();
    // Text that is present but unreadable is refused, whereas a missing end_date is accepted as an
    // invalid date.
    row["end_date"] = "not a date";
    EXPECT_THROW(CouponModel::fromMap(row), RowFormatError);
}

TEST(OrderModel, ReadsDefaultsAndRefusesWrongKinds) {
    // Only the id is given, so everything checked below comes from the defaults.
    const OrderModel o = OrderModel::fromMap(Json::parse(R"({"id":"o1"})"));
    EXPECT_EQ(o.orderNumber, QString());
    EXPECT_EQ(o.paymentMethod, QStringLiteral("cash"));
    EXPECT_EQ(o.status, QStringLiteral("completed"));
    EXPECT_EQ(o.totalAmount, 0);
    // Kinds are not converted: a number sent as text and a text sent as a number both throw.
    EXPECT_THROW(OrderModel::fromMap(Json::parse(R"({"id":"o1","discount":"5"})")), RowFormatError);
    EXPECT_THROW(OrderModel::fromMap(Json::parse(R"({"id":"o1","note":5})")), RowFormatError);

    // The short names qty and name are read when the long ones are missing. The next row carries
    // both writings, and there quantity (2.5 over 2) and product_name win.
    const OrderItemModel i =
        OrderItemModel::fromMap(Json::parse(R"({"id":"i1","order_id":"o1","qty":2,"name":"Trà"})"));
    EXPECT_EQ(i.name, QStringLiteral("Trà"));
    EXPECT_EQ(i.quantity, 2);
    const OrderItemModel j = OrderItemModel::fromMap(
        Json::parse(R"({"id":"i1","order_id":"o1","qty":2,"quantity":2.5,"name":"x","product_name":"Trà sữa"})"));
    EXPECT_EQ(j.name, QStringLiteral("Trà sữa"));
    EXPECT_EQ(j.quantity, 2.5);
    EXPECT_THROW(OrderItemModel::fromMap(Json::parse(R"({"id":"i1","order_id":"o1","unit_price":"1"})")),
                 RowFormatError);
}

TEST(TodayOrders, KeepsTheLocalDayAsInstantsNewestFirstAndSkipsUnreadableRows) {
    // Tests run in Asia/Ho_Chi_Minh: 5 March local is 4 March 17:00 UTC to 5 March 17:00 UTC.
    const QDate day(2026, 3, 5);
    // The end is exclusive: "b" falls exactly on the start and is kept, "e" falls exactly on the
    // end and is left out.
    const QDateTime from = day.startOfDay().toUTC(), to = day.addDays(1).startOfDay().toUTC();
    QList<Json> rows{order("a", "2026-03-04T16:59:59+00:00"),         // 23:59:59 the day before
                     order("b", "2026-03-05T00:00:00+07:00"),         // 00:00 local, written with an offset
                     order("c", "2026-03-05T03:05:00.5+00:00"),       // 10:05 local
                     order("d", "2026-03-05T09:00:00Z", "cancelled"), // not completed
                     order("e", "2026-03-05T17:00:00Z"),              // next day
                     order("f", "2026-03-05T04:00:00Z")};
    // The last row is "f", 11:00 local and completed, so its total is the only thing that can keep
    // it out.
    rows.last()["total_amount"] = "lots"; // unreadable
    testsupport::LogCapture log;
    const QList<OrderModel> orders = PosRepository::todayOrders(rows, from, to);
    ASSERT_EQ(orders.size(), 2);
    // "c" is the later instant (03:05 UTC on the 5th against 17:00 UTC on the 4th for "b"), though
    // it also follows "b" in the input.
    EXPECT_EQ(orders[0].id, QStringLiteral("c"));
    EXPECT_EQ(orders[1].id, QStringLiteral("b"));
    // Exactly one message: "f" is reported, while rows outside the day or not completed are
    // dropped without this line.
    EXPECT_EQ(log.count(QStringLiteral("[PosRepository] skipped a row of orders")), 1);
    EXPECT_EQ(PosRepository::storeDayKey(QStringLiteral("s1"), day), QStringLiteral("s1/2026-03-05"));
}

TEST(SaleArguments, CarryTheCartAndTheLocalDay) {
    CounterSale sale;
    sale.orderId = QStringLiteral("o1");
    sale.lines << CartLine{QStringLiteral("l1"), QStringLiteral("p1"), QStringLiteral("Trà"), 2.5, 25000, 8000, {}, {}};
    sale.customerId = QStringLiteral("k1");
    sale.pointsUsed = 300;
    sale.paymentMethod = QStringLiteral("wallet");
    // 2.5 × 25000 is 62500, and less 300 that makes 62200. The arguments must carry this figure
    // unchanged.
    sale.expectedTotal = 62200;
    sale.soldAt = QDateTime(QDate(2026, 3, 6), QTime(0, 5)); // 00:05 local: the new day
    const Json a = PosRepository::saleArguments(sale, QStringLiteral("s1"));
    // 00:05 on the 6th at UTC+7 is 17:05 UTC on the 5th, so a date cut from the UTC instant would
    // name the wrong day.
    EXPECT_EQ(a["p_local_date"], "2026-03-06");
    EXPECT_EQ(a["p_sold_at"], "2026-03-05T17:05:00.000Z");
    // The whole array is compared, so an extra key for the line's two empty last fields would fail
    // here.
    EXPECT_EQ(a["p_lines"], Json::parse(R"([{"id":"l1","productId":"p1","productName":"Trà","quantity":2.5,
        "unitPrice":25000,"costPrice":8000}])"));
    // A voucher or note that was not set goes out as null.
    EXPECT_EQ(a["p_coupon_id"], nullptr);
    EXPECT_EQ(a["p_note"], nullptr);
    EXPECT_EQ(a["p_expected_total"], 62200);
}
