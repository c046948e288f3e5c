// The five exports against the real back end: each file byte for byte, paging past 1,000 rows, only the current
// store's rows, and a waiter's payroll file.
#include "SettingsLiveFixture.h"

#include "modules/settings/backup/BackupTargets.h"

#include <QSet>

using namespace settingslive;
using testsupport::runSync;

namespace {

// Thirty-four characters, with only ten in the last group, so a two-character suffix completes a
// UUID: kP1 + "a2" ends in 0000000001a2. The last two digits also become a month in seedStore, so
// a new prefix must end in 01 to 12 and differ from the others, or ids and period dates collide.
const QString kP1 = QStringLiteral("00000000-0000-4000-8000-0000000001");
const QString kP2 = QStringLiteral("00000000-0000-4000-8000-0000000002");
// A full UUID, bound as an order's source_id and expected back unchanged in the "Bàn/Ref" column.
const QString kTable = QStringLiteral("00000000-0000-4000-8000-0000000000b1");

class ExportLive : public SettingsLive {
protected:
    // Rows of every exported table in `store`, and one of each in bob's S2 that must never appear.
    // Ids are "<p>a1" …, p being 34 characters of a UUID, so each test seeds rows of its own.
    void seedStore(const QString &store, const QString &p) {
        // Plain text substitution, because the ids sit inside SQL string literals, where a bound
        // $1 would not be expanded. The text is taken by value since replace edits it in place.
        const auto sql = [&p](QString text) { return text.replace(QStringLiteral("%P%"), p); };
        // The first order's 17:30 UTC on 4 March is 00:30 on 5 March at UTC+7, so a file that
        // skipped the time shift would show the wrong day. The notes and the customer name carry
        // what a CSV cell must cope with: a leading "=", quotes, a comma and a line break.
        be->query(sql(QStringLiteral(
                      "INSERT INTO public.orders (id, store_id, order_number, created_at, status, total_amount,"
                      " payment_method, source_type, source_id, customer_name, note) VALUES"
                      " ('%P%a1', $1, 'VL-20250305-001', '2025-03-04T17:30:00Z', 'completed', 35000.00, 'cash', 'pos',"
                      "  NULL, NULL, '=1+1'),"
                      " ('%P%a2', $1, 'VL-20250305-002', '2025-03-05T03:15:00.123456Z', 'completed', 12.50, 'transfer',"
                      "  'ban', $2, 'Anh \"Ba\", bàn 2', E'dòng 1\\ndòng 2'),"
                      " (gen_random_uuid(), $3, gen_random_uuid()::text, now(), 'completed', 1, 'cash', 'pos', NULL,"
                      "  'KHÁCH B', NULL) RETURNING id")),
                  {store, kTable, w.s2});
        // The descriptions start with "+" and "@", which a spreadsheet may take for a formula. One
        // amount is whole and one has a fraction, to pin how each is written.
        be->query(sql(QStringLiteral(
                      "INSERT INTO public.finance_records (id, store_id, type, amount, description, is_auto, recorded_at)"
                      " VALUES ('%P%c1', $1, 'income', 150000, '+84 chuyển khoản',"
                      "  true, '2025-03-05T01:00:00Z'),"
                      " ('%P%c2', $1, 'expense', 20000.5, '@mua đá', false,"
                      "  '2025-03-05T02:00:00Z'),"
                      " (gen_random_uuid(), $2, 'income', 1, 'THU B', false, now()) RETURNING id")),
                  {store, w.s2});
        // A prefix ending in 01 gives bob's period 2024-01-01 to 2024-01-28, one ending in 02
        // gives February. Day 28 exists in each month, so the cast to date cannot fail on a short
        // one.
        be->query(sql(QStringLiteral(
                      "INSERT INTO public.payroll_periods (id, store_id, name, from_date, to_date) VALUES"
                      " ('%P%d1', $1, 'Tháng 2/2025', '2025-02-01', '2025-02-28'),"
                      " ('%P%d2', $1, 'Tháng 3/2025', '2025-03-01', '2025-03-31'),"
                      // bob's periods may not share a day: each seed's in a month of its own
                      " ('%P%d9', $2, 'KỲ B', ('2024-' || right('%P%', 2) || '-01')::date,"
                      "  ('2024-' || right('%P%', 2) || '-28')::date)"
                      " RETURNING id")),
                  {store, w.s2});
        // Runs after the periods, whose ids d1, d2 and d9 these rows name. The row in bob's store
        // belongs to Carol herself, so a filter on the user alone would let it into her file; the
        // store has to be matched too.
        be->query(sql(QStringLiteral(
                      "INSERT INTO public.payroll_records (id, store_id, period_id, user_id, staff_name, salary_mode,"
                      " total_seconds, net_pay, payment_status, created_at) VALUES"
                      " ('%P%e1', $1, '%P%d1', $2,"
                      "  'Alice', 'M2', 28800, 5000000, 'paid', '2025-03-01T00:00:00Z'),"
                      " ('%P%e2', $1, '%P%d2', $3,"
                      "  'Carol', 'M1', 5400, 45000, 'pending', '2025-03-02T00:00:00Z'),"
                      " ('%P%e9', $4, '%P%d9', $3,"
                      "  'Carol B', 'M1', 3600, 1, 'pending', now()) RETURNING id")),
                  {store, w.alice, w.carol, w.s2});
        // Covers empty SKU, cost and category, a negative stock and an inactive product, all of
        // which belong in the file. The deleted product is still marked active, so only a check of
        // is_deleted keeps it out.
        be->query(sql(QStringLiteral(
                      "INSERT INTO public.products (id, store_id, name, sku, sell_price, cost_price, stock_qty, unit,"
                      " category, product_type, is_active, is_deleted) VALUES"
                      " ('%P%f1', $1, 'Bánh mì', NULL, 20000, NULL, -2, 'cái', NULL,"
                      "  'finished', false, false),"
                      " ('%P%f2', $1, 'Cà phê', 'CF-01', 25000.00, 8000.5, 1.250,"
                      "  'ly', 'Đồ uống', 'finished', true, false),"
                      " ('%P%f3', $1, 'Trà', NULL, 15000, 3000, 10, 'ly', 'Đồ uống',"
                      "  'finished', true, false),"
                      " (gen_random_uuid(), $1, 'Đã xoá', NULL, 1, 1, 1, 'ly', NULL, 'finished', true, true),"
                      " (gen_random_uuid(), $2, 'MÓN B', NULL, 1, 1, 1, 'ly', NULL, 'finished', true, false)"
                      " RETURNING id")),
                  {store, w.s2});
        // Pins the join time of all the store's members, so the staff file's date is known: 17:30
        // UTC becomes 05/03/2025 00:30.
        be->exec(QStringLiteral("UPDATE public.store_members SET created_at = '2025-03-04T17:30:00Z' WHERE store_id = '") +
                 store + QLatin1Char('\''));
    }
};

TEST_F(ExportLive, EachFileByteForByteWithTheCurrentStoresRowsOnly) {
    const QString store = newStore(QStringLiteral("Quán Xuất"));
    seedStore(store, kP1);
    actAs(w.aliceToken, store);

    // Newest first, so %1 is a2 and %2 is a1. Inner quotes are doubled, the line break stays
    // inside its cell, and "=1+1" gains a leading apostrophe. Amounts seeded with decimals lose
    // spare zeros but keep one place: 12.50 gives 12.5 and 35000.00 gives 35000.0.
    EXPECT_EQ(runSync(app::backup::_exportOrders(store)),
              QStringLiteral("\"ID\",\"Số đơn\",\"Thời gian\",\"Trạng thái\",\"Tổng tiền\",\"Thanh toán\",\"Kênh\","
                             "\"Bàn/Ref\",\"Khách\",\"Ghi chú\"\n"
                             "\"%1\",\"VL-20250305-002\",\"05/03/2025 10:15\",\"completed\",\"12.5\",\"transfer\",\"ban\","
                             "\"%3\",\"Anh \"\"Ba\"\", bàn 2\",\"dòng 1\ndòng 2\"\n"
                             "\"%2\",\"VL-20250305-001\",\"05/03/2025 00:30\",\"completed\",\"35000.0\",\"cash\",\"pos\","
                             "\"\",\"\",\"'=1+1\"\n")
                  .arg(kP1 + "a2", kP1 + "a1", kTable));
    // Newest first again: 02:00 UTC reads 09:00 and stands above 08:00. The whole amount stays
    // 150000, with no ".0" added.
    EXPECT_EQ(runSync(app::backup::_exportFinance(store)),
              QStringLiteral("\"ID\",\"Loại\",\"Số tiền\",\"Mô tả\",\"Tự động\",\"Thời gian\"\n"
                             "\"00000000-0000-4000-8000-0000000001c2\",\"expense\",\"20000.5\",\"'@mua đá\",\"false\","
                             "\"05/03/2025 09:00\"\n"
                             "\"00000000-0000-4000-8000-0000000001c1\",\"income\",\"150000\",\"'+84 chuyển khoản\",\"true\","
                             "\"05/03/2025 08:00\"\n"));
    // Hours are seconds over 3600 with one decimal: 5400 gives 1.5 and 28800 gives 8.0. The period
    // shows by name, the later one first.
    EXPECT_EQ(runSync(app::backup::_exportPayroll(store)),
              QStringLiteral("\"Kỳ lương\",\"Nhân viên\",\"Chế độ\",\"Tổng giờ\",\"Thực lĩnh\",\"Trạng thái thanh toán\"\n"
                             "\"Tháng 3/2025\",\"Carol\",\"M1\",\"1.5\",\"45000\",\"pending\"\n"
                             "\"Tháng 2/2025\",\"Alice\",\"M2\",\"8.0\",\"5000000\",\"paid\"\n"));
    // Null values come out as empty quoted cells. The stock of -2 gets no apostrophe, unlike text
    // that starts with "=", "+" or "@", so it stays a number. The inactive product is listed with
    // "false" and the deleted one is absent.
    EXPECT_EQ(runSync(app::backup::_exportInventory(store)),
              QStringLiteral("\"ID\",\"Tên sản phẩm\",\"SKU\",\"Giá bán\",\"Giá vốn\",\"Tồn kho\",\"Đơn vị\",\"Danh mục\","
                             "\"Loại\",\"Hoạt động\"\n"
                             "\"00000000-0000-4000-8000-0000000001f3\",\"Trà\",\"\",\"15000\",\"3000\",\"10\",\"ly\","
                             "\"Đồ uống\",\"finished\",\"true\"\n"
                             "\"00000000-0000-4000-8000-0000000001f2\",\"Cà phê\",\"CF-01\",\"25000.0\",\"8000.5\","
                             "\"1.25\",\"ly\",\"Đồ uống\",\"finished\",\"true\"\n"
                             "\"00000000-0000-4000-8000-0000000001f1\",\"Bánh mì\",\"\",\"20000\",\"\",\"-2\",\"cái\","
                             "\"\",\"finished\",\"false\"\n"));
    // Members come in the back end's order: compare the lines as a set. The role is the stored text.
    const QStringList staff = runSync(app::backup::_exportStaff(store)).split(QLatin1Char('\n'));
    // An assert, not an expect, because the lines below index up to staff[3].
    ASSERT_EQ(staff.size(), 4); // header, two members, the empty rest after the last "\n"
    EXPECT_EQ(staff[0], QStringLiteral("\"Tên\",\"SĐT\",\"Vai trò\",\"Ngày thêm\""));
    // The range covers indexes 1 and 2, the two member lines. Phone numbers start with "+", so
    // they carry the apostrophe as well.
    EXPECT_EQ(QSet<QString>(staff.begin() + 1, staff.begin() + 3),
              (QSet<QString>{QStringLiteral("\"Alice\",\"'+84970000001\",\"owner\",\"05/03/2025 00:30\""),
                             QStringLiteral("\"Carol\",\"'+84970000003\",\"cashier\",\"05/03/2025 00:30\"")}));
    EXPECT_EQ(staff[3], QString());
}

TEST_F(ExportLive, ReadsEveryPagePastAThousandRows) {
    const QString store = newStore(QStringLiteral("Quán Đông"));
    // With pages of 1,000, 2,500 rows take three reads. The n % 7 leaves just seven distinct
    // times, so some 357 orders share each one; paging sorted by time alone could repeat or skip
    // rows at a page edge.
    be->query(QStringLiteral("INSERT INTO public.orders (id, store_id, order_number, created_at, total_amount)"
                             " SELECT gen_random_uuid(), $1, 'VL-20250101-' || n, '2025-01-01T00:00:00Z'::timestamptz"
                             " + (n % 7) * interval '1 minute', n FROM generate_series(1, 2500) n RETURNING id"),
              {store});
    actAs(w.aliceToken, store);
    const QString csv = runSync(app::backup::_exportOrders(store));
    // Splitting on line breaks counts rows correctly only because these orders have no note or
    // other text with a break in it.
    const QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The header plus 2,500 orders.
    EXPECT_EQ(lines.size(), 2501);
    // The line count alone would miss one row lost and another read twice. Order numbers end in n,
    // so distinct rows give distinct lines and the set shrinks on a repeat.
    EXPECT_EQ(QSet<QString>(lines.begin() + 1, lines.end()).size(), 2500); // no row twice
}

TEST_F(ExportLive, AMembersFilesHoldOnlyWhatTheyMayOpen) {
    const QString store = newStore(QStringLiteral("Quán Lương"));
    // Seeds Alice's payslip and two cash book rows in the same store, so the short files below
    // come from Carol's rights and not from empty tables.
    seedStore(store, kP2);
    actAs(w.carolToken, store);
    // Her own payslips only; the periods are the managers' to read, yet the file names them, never by id.
    EXPECT_EQ(runSync(app::backup::_exportPayroll(store)),
              QStringLiteral("\"Kỳ lương\",\"Nhân viên\",\"Chế độ\",\"Tổng giờ\",\"Thực lĩnh\",\"Trạng thái thanh toán\"\n"
                             "\"Tháng 3/2025\",\"Carol\",\"M1\",\"1.5\",\"45000\",\"pending\"\n"));
    // A cashier does not open the cash book: the back end gives no rows even when asked directly.
    EXPECT_EQ(runSync(app::backup::_exportFinance(store)),
              QStringLiteral("\"ID\",\"Loại\",\"Số tiền\",\"Mô tả\",\"Tự động\",\"Thời gian\"\n"));
}

TEST_F(ExportLive, AnotherStoresIdReadsNothing) {
    // Alice names bob's store: membership rules leave the files with their headers alone.
    actAs(w.aliceToken, w.s2);
    const QString csv = runSync(app::backup::_exportOrders(w.s2));
    // A single line break means the header line and nothing after it; the export still finishes
    // normally instead of throwing.
    EXPECT_EQ(csv.count(QLatin1Char('\n')), 1);
}

} // namespace
