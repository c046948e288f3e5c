// The dashboard's figures as the back end sums them: labels and payment classes, days and hours in local time,
// top products and categories, exact sums, agreement with a plain aggregation of the same rows, other stores
// never counted, non-members and bad bounds refused.
#include "DashboardLiveFixture.h"
#include "platform/errors/AppError.h"
#include "support/SalesRows.h"

#include <QRandomGenerator>

using namespace app;
using namespace dashlive;
using testsupport::runSync;

namespace {

// Each test writes orders, items or void records straight into the database around this fixed day,
// reads them back through the repository, and compares the result with sums worked out by hand or
// by a second calculation. Periods include their start and exclude their end, so rows are placed
// right on and right before midnight to catch a shifted bound. The last test works with the
// current time instead, because today's figures follow the clock; it also switches the acting
// user's store to provoke refusals and must switch back before it tests bad bounds.
const QDate kDay(2026, 3, 7);

// A list of label and value, so comparing two of them checks the order of the labels as well.
template <typename V>
using Pairs = QList<QPair<QString, V>>;

// Turns the outcome of a call into text: the message of an AppError, or one of two markers for
// another exception or for success. A comparison with the expected message then shows what
// happened instead when it fails.
QString refusalOf(QCoro::Task<> task) {
    try {
        runSync(std::move(task));
    } catch (const platform::AppError &e) {
        return e.message();
    } catch (...) {
        return QStringLiteral("(another error)");
    }
    return QStringLiteral("(no error)");
}

} // namespace

TEST_F(DashboardLive, LabelsPaymentClassesAndCustomersOfAPeriod) {
    const QString lan = member(store, QStringLiteral("Lan"));
    const QString twinA = member(store, QStringLiteral("Trùng Tên"));
    const QString twinB = member(store, QStringLiteral("Trùng Tên"));
    const QString nameless = member(store, std::nullopt);
    // An id that belongs to no member, as if the person had been removed after the sale.
    const QString gone = testsupport::newUuid();
    const QString c1 = customer(store), c2 = customer(store);
    const auto at = [](int h, int mi) { return localTime(kDay, h, mi); };
    // No payment method counts as cash, and no staff gives the label for an unknown cashier even
    // though a waiter is set. Customer c1 also has the next two orders, yet counts once.
    order(store, {.amount = 100000, .method = std::nullopt, .waiter = lan, .customer = c1, .at = at(8, 0)});
    order(store, {.amount = 50000, .method = QStringLiteral("card"), .staff = twinA, .customer = c1, .at = at(8, 10)});
    // The method is compared with its case: "Card" is not a card payment and lands with the
    // transfers.
    order(store, {.amount = 30000, .method = QStringLiteral("Card"), .staff = twinB, .customer = c1, .at = at(8, 20)});
    // A member without a name and, on the next order, an id without a member get two different
    // labels.
    order(store, {.amount = 20000, .method = QStringLiteral("transfer"), .staff = nameless, .waiter = nameless,
                  .at = at(8, 30)});
    order(store, {.amount = 10000, .method = QStringLiteral("wallet"), .staff = gone, .waiter = gone, .at = at(8, 40)});
    order(store, {.amount = 7000, .staff = lan, .waiter = twinA, .customer = c2, .at = at(8, 50)});
    // Not counted: another status, the day before, the next day's first instant.
    order(store, {.amount = 999999, .staff = lan, .at = at(9, 0), .status = QStringLiteral("cancelled")});
    // One millisecond before the period starts; the order after it sits exactly on the excluded
    // end.
    order(store, {.amount = 888888, .staff = lan, .at = localTime(kDay.addDays(-1), 23, 59, 59, 999)});
    order(store, {.amount = 777777, .staff = lan, .at = localTime(kDay.addDays(1), 0, 0)});

    const DashboardStats s = runSync(repo.getStatsForRange(ms(at(0, 0)), ms(localTime(kDay.addDays(1), 0, 0))));
    // 100000 + 50000 + 30000 + 20000 + 10000 + 7000. Had one of the three outside orders slipped
    // in, its repeated digit would show in the sum.
    EXPECT_EQ(s.revenue, 217000);
    EXPECT_EQ(s.orderCount, 6);
    EXPECT_EQ(s.uniqueCustomers, 2);
    EXPECT_DOUBLE_EQ(s.avgPerOrder, 217000.0 / 6);
    // 100000 without a method plus the 7000 order, whose method is left at the helper's default.
    EXPECT_EQ(s.cash, 107000);
    EXPECT_EQ(s.card, 50000);
    EXPECT_EQ(s.transfer, 50000); // "Card" and "transfer"
    EXPECT_EQ(s.wallet, 10000);
    // Sorted by revenue, highest first. Cashiers are grouped by label and not by id, so the two
    // members with the same name share one entry of 50000 + 30000.
    EXPECT_EQ(s.revenueByCashier, (Pairs<double>{{QStringLiteral("Không rõ thu ngân"), 100000},
                                                 {QStringLiteral("Trùng Tên"), 80000},
                                                 {QStringLiteral("Chưa rõ"), 20000},
                                                 {QStringLiteral("Nhân viên ẩn"), 10000},
                                                 {QStringLiteral("Lan"), 7000}}));
    ASSERT_EQ(s.cashierDetails.size(), 5);
    // The values are cash, transfer, card and total, with the wallet as an optional fifth: 30000
    // by "Card" and 50000 by "card" make 80000.
    EXPECT_EQ(s.cashierDetails[1].second, (CashierDetail{0, 30000, 50000, 80000}));
    EXPECT_EQ(s.cashierDetails[0].second, (CashierDetail{100000, 0, 0, 100000}));
    // A wallet payment is in the total but in none of the three classes before it.
    EXPECT_EQ(s.cashierDetails[3].second, (CashierDetail{0, 0, 0, 10000, 10000}));
    // Orders without a waiter are left out, unlike those without a cashier. All four have one
    // order, and the tie is settled by the time of the order, from 8:00 to 8:50.
    EXPECT_EQ(s.ordersByWaiter, (Pairs<int>{{QStringLiteral("Lan"), 1},
                                            {QStringLiteral("Chưa rõ"), 1},
                                            {QStringLiteral("Nhân viên ẩn"), 1},
                                            {QStringLiteral("Trùng Tên"), 1}}));

    // A period without sales: zeros and empty lists.
    EXPECT_EQ(runSync(repo.getStatsForRange(ms(at(0, 0).addDays(-30)), ms(at(0, 0).addDays(-29)))), DashboardStats{});
}

TEST_F(DashboardLive, OrdersFallOnTheirLocalDayAndHour) {
    const QDateTime start = localTime(kDay, 0, 0);
    order(store, {.amount = 1000, .at = localTime(kDay, 0, 30)}); // 17:30 UTC the day before
    // The last millisecond of the day still belongs to it and to hour 23.
    order(store, {.amount = 2000, .method = QStringLiteral("card"), .at = localTime(kDay, 23, 59, 59, 999),
                  .discount = 500});
    // Exactly midnight, so it opens the next day.
    order(store, {.amount = 4000, .method = QStringLiteral("transfer"), .at = localTime(kDay.addDays(1), 0, 0)});
    order(store, {.amount = 500, .method = QStringLiteral("wallet"), .at = localTime(kDay.addDays(1), 9, 0)});
    order(store, {.amount = 8000, .at = localTime(kDay.addDays(5), 12, 0)});
    order(store, {.amount = 16000, .at = localTime(kDay.addDays(6), 10, 0)}); // in the period, past its last whole day

    // 6 days 23 h: six daily entries; the seventh, partial day is not reported.
    const QList<DailyRevenue> days =
        runSync(repo.getDailyRevenue(ms(start), ms(start.addDays(6).addSecs(23 * 3600))));
    ASSERT_EQ(days.size(), 6);
    // Days without sales are there too, so an entry's position is its distance from the first day.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(days[i].date, localTime(kDay.addDays(i), 0, 0));
    // After the date come revenue, order count, cash, card and transfer together, and the
    // discount: 1000 in cash + 2000 by card = 3000, with 500 off.
    EXPECT_EQ(days[0], (DailyRevenue{start, 3000, 2, 1000, 2000, 500}));
    EXPECT_EQ(days[1], (DailyRevenue{start.addDays(1), 4500, 2, 0, 4000, 0, 500})); // the wallet apart
    EXPECT_EQ(days[5].revenue, 8000);
    double total = 0;
    for (const DailyRevenue &d : days) total += d.revenue;
    // 3000 + 4500 + 8000. The 16000 of the partial seventh day is missing, so the daily entries
    // can add up to less than the stats of the same period.
    EXPECT_EQ(total, 15500);
    EXPECT_TRUE(runSync(repo.getDailyRevenue(ms(start), ms(start.addSecs(23 * 3600)))).isEmpty());

    // Only the date of the argument matters: asked at 15:00, the answer still covers the day from
    // midnight to midnight.
    const QList<HourlyRevenue> hours = runSync(repo.getHourlyRevenue(localTime(kDay, 15, 0)));
    ASSERT_EQ(hours.size(), 24);
    EXPECT_EQ(hours[0], (HourlyRevenue{0, 1000, 1}));
    EXPECT_EQ(hours[23], (HourlyRevenue{23, 2000, 1}));
    for (int h = 1; h < 23; ++h) EXPECT_EQ(hours[h], (HourlyRevenue{h, 0, 0}));

    // A day without sales gives 24 zero entries, not an empty list.
    const QList<HourlyRevenue> quiet = runSync(repo.getHourlyRevenue(localTime(kDay.addDays(-3), 9, 0)));
    ASSERT_EQ(quiet.size(), 24);
    for (int h = 0; h < 24; ++h) EXPECT_EQ(quiet[h], (HourlyRevenue{h, 0, 0}));
}

TEST_F(DashboardLive, TopProductsAndCategoriesSold) {
    const QDateTime at = localTime(kDay, 10, 0);
    // The order's own amount of 1 has nothing to do with its items: product figures come from the
    // item lines.
    const QString o = order(store, {.amount = 1, .at = at});
    // 25 products of "Bánh", product i earning 1000 × (i + 1).
    for (int i = 0; i < 25; ++i) {
        const QString p = product(store, QStringLiteral("Bánh %1").arg(i), QStringLiteral("Bánh"));
        // One second apart, so each line has its own time within the period.
        item(store, o, p, QStringLiteral("Bánh %1").arg(i), QString(), 1, 1000.0 * (i + 1), at.addSecs(i));
    }
    // A drink sold twice: the earliest item names it, quantities and revenue add up.
    const QString drink = product(store, QStringLiteral("Cà phê"), QStringLiteral("Đồ uống"));
    // One minute before the other line, so its name wins over "Cà phê sữa". The sums are 1.5 + 2 =
    // 3.5 pieces and 40000 + 50000 = 90000.
    item(store, o, drink, QString(), QStringLiteral("Cà phê"), 1.5, 40000, at.addSecs(-60));
    item(store, o, drink, QStringLiteral("Cà phê sữa"), QString(), 2, 50000, at.addSecs(60));
    // A line without a product, one of an uncategorised product, one of an empty category.
    item(store, o, QString(), QStringLiteral("Phụ thu"), QString(), 1, 95000, at);
    // The small amounts of 10 and 20 keep these two out of the overall top list, so they can only
    // show up under the empty category.
    item(store, o, product(store, QStringLiteral("Khăn"), std::nullopt), QStringLiteral("Khăn"), QString(), 1, 10, at);
    item(store, o, product(store, QStringLiteral("Đá"), QStringLiteral("")), QStringLiteral("Đá"), QString(), 1, 20, at);
    // Not sold in a completed order of the period.
    const QString cancelled = order(store, {.amount = 1, .at = at, .status = QStringLiteral("cancelled")});
    // By far the highest amount, so it would lead the list if the cancelled status were ignored.
    item(store, cancelled, product(store, QStringLiteral("Kem"), QStringLiteral("Kem")), QStringLiteral("Kem"),
         QString(), 1, 999999, at);

    const qint64 from = ms(localTime(kDay, 0, 0)), to = ms(localTime(kDay.addDays(1), 0, 0));
    const QList<TopProduct> top = runSync(repo.getTopProductsForRangeCompat(from, to, std::nullopt));
    // 29 products were sold, counting the line without a product; the list stops at 20.
    ASSERT_EQ(top.size(), 20);
    EXPECT_EQ(top[0], (TopProduct{QStringLiteral("Phụ thu"), 1, 95000}));
    EXPECT_EQ(top[1], (TopProduct{QStringLiteral("Cà phê"), 3.5, 90000}));
    EXPECT_EQ(top[2], (TopProduct{QStringLiteral("Bánh 24"), 1, 25000}));
    // Two places go to "Phụ thu" and the drink, which leaves 18 for the cakes, from number 24 down
    // to number 7.
    EXPECT_EQ(top[19].name, QStringLiteral("Bánh 7"));
    for (int i = 1; i < top.size(); ++i) EXPECT_GE(top[i - 1].revenue, top[i].revenue);

    // The same figure through the variant that takes its bounds as text; the other one takes
    // milliseconds.
    const QList<TopProduct> drinks =
        runSync(repo.getTopProductsForRange(dashboard::isoBound(from), dashboard::isoBound(to),
                                            QStringLiteral("Đồ uống")));
    EXPECT_EQ(drinks, (QList<TopProduct>{{QStringLiteral("Cà phê"), 3.5, 90000}}));
    const QList<TopProduct> cakes = runSync(repo.getTopProductsForRangeCompat(from, to, QStringLiteral("Bánh")));
    // Still 20 cakes, where the list of all products had 18: the category is applied before the
    // list is cut.
    ASSERT_EQ(cakes.size(), 20);
    EXPECT_EQ(cakes[0].name, QStringLiteral("Bánh 24"));
    // An empty category asks for products with none, whether it is missing or empty, while nullopt
    // above asks for all. "Phụ thu" has no product at all and stays out.
    EXPECT_EQ(runSync(repo.getTopProductsForRangeCompat(from, to, QString())),
              (QList<TopProduct>{{QStringLiteral("Đá"), 1, 20}, {QStringLiteral("Khăn"), 1, 10}}));

    // Missing and empty categories are not listed, nor is "Kem", sold only in a cancelled order.
    EXPECT_EQ(runSync(repo.getProductCategoriesSold(from, to)),
              (QStringList{QStringLiteral("Bánh"), QStringLiteral("Đồ uống")}));
    // The day before, ending exactly where the sales day starts, has none of these categories.
    EXPECT_TRUE(runSync(repo.getProductCategoriesSold(from - 86400000, from)).isEmpty());
}

TEST_F(DashboardLive, FifteenHundredOrdersOfADaySumExactly) {
    const QDateTime start = localTime(kDay, 0, 0);
    // Amounts of up to 9 digits, spread over the day; the sum is far past what a float adds exactly.
    be->exec(QStringLiteral("INSERT INTO public.orders (id, store_id, total_amount, payment_method, created_at)"
                            " SELECT gen_random_uuid(), '%1', 100000000 + (i * 7919) %% 99991,"
                            " CASE WHEN i %% 3 = 0 THEN 'card' ELSE 'cash' END,"
                            " '%2'::timestamptz + (i * 57) * interval '1 second'"
                            " FROM generate_series(1, 1500) AS i")
                 .arg(store, utcText(start))
                 .replace(QStringLiteral("%%"), QStringLiteral("%")));
    // Whole numbers, worked out apart from the database with the same formula as the INSERT; if
    // one changes, the other must follow.
    qint64 expected = 0, card = 0;
    QList<qint64> perHour(24, 0);
    for (qint64 i = 1; i <= 1500; ++i) {
        const qint64 amount = 100000000 + (i * 7919) % 99991;
        expected += amount;
        if (i % 3 == 0) card += amount;
        // Order i falls 57 × i seconds after midnight. Order 63 at 3591 s is the last of hour 0,
        // and order 1500 at 85500 s is 23:45, so the index stays below 24.
        perHour[int(i * 57 / 3600)] += amount;
    }
    const DashboardStats s = runSync(repo.getStatsForRange(ms(start), ms(start.addDays(1))));
    EXPECT_EQ(s.orderCount, 1500);
    // Revenue is a double, which holds whole numbers of this size exactly, so the conversion loses
    // nothing and the comparison needs no tolerance.
    EXPECT_EQ(qint64(s.revenue), expected);
    EXPECT_EQ(qint64(s.card), card);
    // The rows are either card or cash, so cash is simply the rest.
    EXPECT_EQ(qint64(s.cash), expected - card);
    const QList<DailyRevenue> days = runSync(repo.getDailyRevenue(ms(start), ms(start.addDays(1))));
    // Exactly 24 hours from midnight is one whole day.
    ASSERT_EQ(days.size(), 1);
    EXPECT_EQ(qint64(days[0].revenue), expected);
    const QList<HourlyRevenue> hours = runSync(repo.getHourlyRevenue(start));
    for (int h = 0; h < 24; ++h) EXPECT_EQ(qint64(hours[h].revenue), perHour[h]) << h;
}

TEST_F(DashboardLive, ServerFiguresEqualAPlainAggregationOfTheSameRows) {
    QList<QString> staff;
    // A nameless member is entered with an empty name, while the removed one added below is not
    // entered at all, so the plain aggregation can tell the two apart.
    QHash<QString, QString> names;
    // "Lan" appears twice, so the random rows also exercise the merging of equal names.
    for (const std::optional<QString> &name :
         {std::optional<QString>(QStringLiteral("Lan")), std::optional<QString>(QStringLiteral("Minh")),
          std::optional<QString>(QStringLiteral("Lan")), std::optional<QString>()}) {
        const QString id = member(store, name);
        staff << id;
        names.insert(id, name.value_or(QString()));
    }
    staff << testsupport::newUuid() << QString(); // a member no longer there, and none
    // The empty entry stands for an order without a customer, which must not raise the number of
    // different customers.
    QList<QString> customers{QString(), customer(store), customer(store), customer(store)};
    const QStringList methods{QString(), QStringLiteral("cash"), QStringLiteral("card"), QStringLiteral("Card"),
                              QStringLiteral("transfer"), QStringLiteral("wallet")};
    const QDateTime start = localTime(kDay, 0, 0);
    // A fixed seed repeats the same draws, so a mismatch can be reproduced.
    QRandomGenerator random(20261215);
    QStringList values;
    for (int i = 0; i < 2000; ++i) {
        const auto pick = [&random](const QStringList &from) { return from[int(random.bounded(from.size()))]; };
        // Empty values become a bare NULL, since quotes would make them an empty text or an
        // invalid uuid. The others get an explicit type cast.
        const auto sqlOf = [](const QString &v, const char *type) {
            return v.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'::%2").arg(v, QLatin1String(type));
        };
        // Spread over four days to the millisecond, which is wider than the period asked for, so
        // some rows fall outside it on both sides.
        const QDateTime at = start.addMSecs(qint64(random.bounded(4 * 86400)) * 1000 + random.bounded(1000));
        // The call with six values fills placeholders 3 to 8 in one go, so the order of the
        // arguments must match the column list of the INSERT. Amounts run from 1000 to 1999000,
        // and about one order in ten is cancelled.
        values << QStringLiteral("(gen_random_uuid(), '%1', %2, %3, %4, %5, %6, '%7', '%8', %9)")
                      .arg(store)
                      .arg(random.bounded(1, 2000) * 1000)
                      .arg(sqlOf(pick(methods), "text"), sqlOf(pick(staff), "uuid"), sqlOf(pick(staff), "uuid"),
                           sqlOf(pick(customers), "uuid"), utcText(at),
                           random.bounded(10) == 0 ? QStringLiteral("cancelled") : QStringLiteral("completed"))
                      .arg(random.bounded(5) * 1000);
    }
    be->exec(QStringLiteral("INSERT INTO public.orders (id, store_id, total_amount, payment_method, staff_id,"
                            " waiter_id, customer_id, created_at, status, discount) VALUES ") +
             values.join(QLatin1Char(',')));

    // From 05:00 on the first day to 20:00 on the fourth: 3 days and 15 hours, cut in mid-day at
    // both ends.
    const QDateTime from = start.addSecs(3600 * 5), to = start.addDays(3).addSecs(3600 * 20);
    // Repeats the period rule in SQL, with the start included and the end excluded. The order by
    // time matters, because ties between labels depend on it.
    const Json rows = be->query(
        QStringLiteral("SELECT created_at, total_amount, payment_method, discount, staff_id, waiter_id, customer_id"
                       " FROM public.orders WHERE store_id = $1 AND status = 'completed' AND created_at >= $2"
                       " AND created_at < $3 ORDER BY created_at, id"),
        {store, utcText(from), utcText(to)});
    // Guards against two empty results agreeing; about 1600 rows are expected.
    ASSERT_GT(rows.size(), 1000u);
    const DashboardStats server = runSync(repo.getStatsForRange(ms(from), ms(to)));
    // The second calculation works on the fetched rows alone, so the two share the data but not
    // the summing.
    const DashboardStats plain = testsupport::statsFromRows(rows, names);
    EXPECT_EQ(server.revenue, plain.revenue);
    EXPECT_EQ(server.orderCount, plain.orderCount);
    EXPECT_EQ(server.uniqueCustomers, plain.uniqueCustomers);
    EXPECT_EQ(server.cash, plain.cash);
    EXPECT_EQ(server.transfer, plain.transfer);
    EXPECT_EQ(server.card, plain.card);
    EXPECT_EQ(server.wallet, plain.wallet);
    EXPECT_EQ(server.revenueByCashier, plain.revenueByCashier);
    // Compared as whole lists, so labels, their order and the split by payment must all agree.
    EXPECT_EQ(server.cashierDetails, plain.cashierDetails);
    EXPECT_EQ(server.ordersByWaiter, plain.ordersByWaiter);

    const QList<DailyRevenue> days = runSync(repo.getDailyRevenue(ms(from), ms(to)));
    QList<QDateTime> dayBounds = dashboard::dailyBounds(ms(from), ms(to));
    // The bounds start at midnight but the period at 05:00, so the first bucket is shortened to
    // match.
    dayBounds.first() = from;
    // The hours of the fourth day up to 20:00 are in the stats above but in no daily entry.
    EXPECT_EQ(days.size(), 3);
    QList<DailyRevenue> plainDays = testsupport::bucketsFromRows(rows, dayBounds);
    // The repository dates an entry by its day's midnight even when the period starts later, so
    // the shortened bucket gets that date back.
    plainDays.first().date = dashboard::dailyBounds(ms(from), ms(to)).first();
    EXPECT_EQ(days, plainDays);

    // The second of the four days, filled with orders from midnight to midnight.
    const QDate day = kDay.addDays(1);
    // No time limit here: the rows of all four days are fetched, and the hour bounds pick out
    // those of the chosen day.
    const Json dayRows = be->query(
        QStringLiteral("SELECT created_at, total_amount, payment_method, discount FROM public.orders"
                       " WHERE store_id = $1 AND status = 'completed' ORDER BY created_at, id"),
        {store});
    const QList<DailyRevenue> plainHours = testsupport::bucketsFromRows(dayRows, dashboard::hourBounds(day));
    const QList<HourlyRevenue> hours = runSync(repo.getHourlyRevenue(localTime(day, 12, 0)));
    // The hourly figure has just revenue and order count, so these two are taken from the fuller
    // bucket.
    for (int h = 0; h < 24; ++h)
        EXPECT_EQ(hours[h], (HourlyRevenue{h, plainHours[h].revenue, plainHours[h].orderCount})) << h;
}

TEST_F(DashboardLive, OtherStoresNeverCountAndNonMembersAreRefused) {
    // The current time, because getTodayStats takes its day from the clock and no test clock is
    // set here.
    const QDateTime at = QDateTime::currentDateTime();
    order(store, {.amount = 5000, .at = at});
    // A larger sale next door, with an item and a category, so each kind of figure would show a
    // leak.
    const QString theirs = order(neighbour, {.amount = 70000, .at = at});
    item(neighbour, theirs, product(neighbour, QStringLiteral("Trà"), QStringLiteral("Trà")), QStringLiteral("Trà"),
         QString(), 1, 70000, at);
    voidRow(store, 12000);
    voidRow(store, 3000, QStringLiteral("cancel_order"));
    voidRow(neighbour, 50000);
    // Every void record counts: a voided or reduced dish too.
    voidRow(store, 7000, QStringLiteral("void_item"));

    const DashboardStats today = runSync(repo.getTodayStats());
    EXPECT_EQ(today.revenue, 5000);
    EXPECT_EQ(today.orderCount, 1);
    // 12000 + 3000 + 7000 over three records; the neighbour's 50000 is left out.
    EXPECT_EQ(runSync(repo.getTodayVoidStats()), (VoidStats{22000, 3}));
    const dashboard::DayBounds b = dashboard::todayBounds(at);
    // This store's order has no item lines, so anything listed here could only be the neighbour's
    // "Trà".
    EXPECT_TRUE(runSync(repo.getTopProductsForRangeCompat(ms(b.start), ms(b.end), std::nullopt)).isEmpty());
    EXPECT_TRUE(runSync(repo.getProductCategoriesSold(ms(b.start), ms(b.end))).isEmpty());

    // Alice asking about Bob's store gets a refusal from every figure, never zeros.
    actAs(world->aliceToken, neighbour);
    const QString notMember = QStringLiteral("Bạn không phải thành viên của quán này");
    const qint64 from = ms(b.start), to = ms(b.end);
    // The calls return different types, so the inner coroutine awaits each one and drops its
    // result to give refusalOf a single task type. It takes the call as a parameter and captures
    // nothing: parameters live in the coroutine's frame, while captures would go away with the
    // temporary lambda.
    const auto refusal = [&](auto call) {
        return refusalOf([](auto c) -> QCoro::Task<> { co_await c(); }(call));
    };
    // A plain pointer that the small lambdas can copy.
    DashboardRepository *r = &repo;
    EXPECT_EQ(refusal([r] { return r->getTodayStats(); }), notMember);
    EXPECT_EQ(refusal([r] { return r->getTodayVoidStats(); }), notMember);
    EXPECT_EQ(refusal([r, from, to] { return r->getDailyRevenue(from, to); }), notMember);
    EXPECT_EQ(refusal([r, at] { return r->getHourlyRevenue(at); }), notMember);
    EXPECT_EQ(refusal([r, from, to] { return r->getTopProductsForRangeCompat(from, to, std::nullopt); }), notMember);
    EXPECT_EQ(refusal([r, from, to] { return r->getProductCategoriesSold(from, to); }), notMember);

    // Bounds the functions refuse.
    actAs(world->aliceToken, store);
    // Start and end swapped. The user is back in the own store, so it is the bounds that are
    // refused and not the membership.
    EXPECT_EQ(refusal([r, from, to] { return r->getStatsForRange(to, from); }),
              QStringLiteral("Khoảng thời gian không hợp lệ"));
    // One day over the limit. The LL keeps the product in 64 bits, as 401 × 86400000 does not fit
    // an int.
    EXPECT_EQ(refusal([r, to] { return r->getStatsForRange(to - 401LL * 86400000, to); }),
              QStringLiteral("Khoảng thời gian quá dài (tối đa 400 ngày)"));
    // Here the number of entries is limited and not the length, hence the other message: 402 whole
    // days from midnight would need 402 entries.
    EXPECT_EQ(refusal([r, to] { return r->getDailyRevenue(to - 402LL * 86400000, to); }),
              QStringLiteral("Quá nhiều khoảng thời gian (tối đa 400)"));
}
