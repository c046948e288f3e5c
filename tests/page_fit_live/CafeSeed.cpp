/*
 * Fills the test backend's database with one café and hands its ids, tokens, day and names to the
 * tests as a single shared object. The data lives in six SQL scripts whose rows name each other by
 * keys between percent signs; fill() turns those keys into uuids through one map that travels from
 * script to script, so a later script can point at rows of an earlier one. Cafe::seeded() runs the
 * scripts in a fixed order on its first call, then reads the wanted ids out of that map.
 * writtenAsIs() reads one of the same scripts as plain text, so the list of texts with an
 * ampersand follows the rows themselves. Many names, labels and amounts are repeated by hand
 * between rows, and a change to one has to be carried to its copies.
 */
#include "CafeSeed.h"

#include "support/TestBackend.h"
#include "support/TextFit.h"
#include "support/TwoStores.h"

#include <QMap>
#include <QRegularExpression>

namespace pagefit {

namespace {

// Each %KEY% of the scripts stands for one new uuid, the same in every script.
QString fill(QString sql, QMap<QString, QString> &ids) {
    // Only capitals, digits and underscores directly between two percent signs make a key. That
    // leaves the café texts with markers alone: in "%1 %2" the 1 is followed by a space, in
    // "%1</b>" by a tag, and in "50%" by a quote, so none of them matches. A text holding
    // something like "%1%" would be taken for a key and overwritten with a uuid, so such a text
    // can't go into the scripts.
    static const QRegularExpression key(QStringLiteral("%([A-Z0-9_]+)%"));
    // The first pass only collects names and leaves the text unchanged, so the positions of the
    // matches hold until the loop ends. Replacing waits for the second pass, when each key of this
    // script has its uuid.
    for (auto it = key.globalMatch(sql); it.hasNext();) {
        const QString name = it.next().captured(1);
        // A name already in the map keeps its uuid, which is what ties the scripts together: STORE
        // gets its value in the first script and the other five reuse it. The reverse also holds:
        // a misspelt key isn't reported here, it just gets a fresh uuid of its own, and the row
        // then points at nothing the scripts have inserted.
        if (!ids.contains(name)) ids.insert(name, testsupport::newUuid());
    }
    // Goes through the whole map, including keys from earlier scripts that this one doesn't use;
    // for those the replacement finds nothing. Both percent signs are part of the searched text,
    // so %TB1% can't damage %TB10% or %TB11%, and the order of the keys doesn't matter. Keys are
    // replaced wherever they stand, also inside JSON such as the assigned_staff_ids lists.
    // QString::arg() would not do here, since it would take the "%1" and "%2" that belong to the
    // café's own texts.
    for (auto it = ids.begin(); it != ids.end(); ++it)
        sql.replace(QLatin1Char('%') + it.key() + QLatin1Char('%'), it.value());
    return sql;
}

// Runs first, because the other scripts build on its store, accounts, roles and shifts. A member's
// role is the role's name as text, so 'Thu ngân' or 'Bếp' must be spelt the same in store_members
// and store_roles; 'owner' and 'manager' have no store_roles row. The finance categories get no
// key and are looked up by name later. The two UPDATEs at the end put the manager on shift A and
// the other four members, the owner included, on shift B; members of later scripts carry their
// shift in their own INSERT. Shift C runs from 22 to 6, across midnight.
const char *const kPeopleAndStore = R"SQL(
INSERT INTO public.user_accounts (id, phone, display_name) VALUES
  ('%OWNER%', '+84966000001', 'Nguyễn Thị Phương Thảo Hoàng Lan'),
  ('%MANAGER%', '+84966000002', 'Trần Hoàng Bảo Ngọc Quỳnh Anh'),
  ('%CASHIER%', '+84966000003', 'Lê Thị Thu Hương Ngọc Diễm Xuân'),
  ('%WAITER%', '+84966000004', 'Phạm Minh Khôi Nguyên Văn Đạt'),
  ('%COOK%', '+84966000005', 'Võ Thị Mỹ Duyên Bếp Trưởng Ca Tối');
INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES
  ('%STORE%', 'Cà Phê Sân Vườn Hoa Sữa – Chi nhánh Bình Thạnh', 'VL-FIT1', '%OWNER%');
INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES
  ('%OWNER%', '%STORE%', 'owner', true),
  ('%MANAGER%', '%STORE%', 'manager', false),
  ('%CASHIER%', '%STORE%', 'Thu ngân', false),
  ('%WAITER%', '%STORE%', 'Pha chế trưởng ca tối cuối tuần', false),
  ('%COOK%', '%STORE%', 'Bếp', false);
INSERT INTO public.store_roles (id, store_id, name, icon, color, modules, sort_order) VALUES
  ('%ROLE_CASHIER%', '%STORE%', 'Thu ngân', 'point_of_sale', '#1E40AF', '["pos","ban","report"]', 1),
  ('%ROLE_STAFF%', '%STORE%', 'Nhân viên', 'person', '#065F46', '["ban"]', 2),
  ('%ROLE_COOK%', '%STORE%', 'Bếp', 'kitchen', '#92400E', '["kitchen","ban"]', 3),
  ('%ROLE_BAR%', '%STORE%', 'Pha chế trưởng ca tối cuối tuần', 'local_cafe', '#7C3AED',
   '["pos","ban","kitchen","kho","ops"]', 4);
INSERT INTO public.finance_categories (store_id, name, type, icon, is_system) VALUES
  ('%STORE%', 'Doanh thu bán hàng', 'income', '🛒', true), ('%STORE%', 'Thu khác', 'income', '💰', false),
  ('%STORE%', 'Nhập hàng', 'expense', '📦', true), ('%STORE%', 'Điện - Nước', 'expense', '💡', false),
  ('%STORE%', 'Thuê mặt bằng', 'expense', '🏠', false), ('%STORE%', 'Lương nhân viên', 'expense', '👷', false),
  ('%STORE%', 'Marketing', 'expense', '📣', false), ('%STORE%', 'Chi khác', 'expense', '💸', false);
INSERT INTO public.app_settings (store_id, key, value) VALUES
  ('%STORE%', 'loyalty_rate', '10000'), ('%STORE%', 'receipt_enabled', 'false'), ('%STORE%', 'tax_rate', '0'),
  ('%STORE%', 'module_config_v2', '["pos","table","kitchen","bill_printer","kho","kho_pro","finance","loyalty","staff",'
   || '"report","chamcong","tinhluong","tarq_ops","log_viewer"]');
INSERT INTO public.staff_profiles (user_id, store_id, hourly_rate, base_salary, job_desc, start_date) VALUES
  ('%MANAGER%', '%STORE%', 45000, 12345678, 'Quản lý ca sáng, kiểm kho và chốt két cuối ngày', '2023-01-15'),
  ('%CASHIER%', '%STORE%', 30000, 0, 'Thu ngân quầy chính', '2024-03-01'),
  ('%WAITER%', '%STORE%', 28000, 0, 'Pha chế và phục vụ khu sân vườn', '2024-06-10'),
  ('%COOK%', '%STORE%', 35000, 0, 'Bếp nóng', '2022-11-20');
INSERT INTO public.store_shift_configs (id, store_id, name, start_hour, end_hour, color, sort_order) VALUES
  ('%SHIFT_A%', '%STORE%', 'Ca sáng sớm mở cửa quán', 6, 14, '#F59E0B', 1),
  ('%SHIFT_B%', '%STORE%', 'Ca chiều tối đông khách nhất', 14, 22, '#6366F1', 2),
  ('%SHIFT_C%', '%STORE%', 'Ca đêm khuya dọn dẹp', 22, 6, '#0F172A', 3);
UPDATE public.store_members SET shift_config_id = '%SHIFT_A%' WHERE store_id = '%STORE%' AND user_id = '%MANAGER%';
UPDATE public.store_members SET shift_config_id = '%SHIFT_B%' WHERE store_id = '%STORE%' AND user_id <> '%MANAGER%';
)SQL";

// Products come first, since purchase items, stock movements and recipes refer to them. They cover
// the stock cases: P3 has 0 against a minimum of 10, P4 has 0 with a minimum of 0 and no sku or
// latest cost, I1 has 12.5 against 24, and I2 has a fraction, 1234.567. The order totals are the
// sums of their lines: 1234 × 320000 = 394880000, plus 839687890 gives the 1234567890 of PO, and
// 100 × 24500 gives the 2450000 of PO2. A change to a quantity or unit cost therefore means
// changing the subtotal and the total too.
const char *const kCatalogue = R"SQL(
INSERT INTO public.products (id, store_id, name, sku, category, unit, product_type, stock_qty, min_stock, sell_price,
                             cost_price, cost_price_latest, station_code, is_topping) VALUES
  ('%P1%', '%STORE%', 'Cà phê muối kem phô mai Đà Lạt size lớn đặc biệt', 'CF-MUOI-XL', 'Cà phê', 'ly', 'finished',
   123, 20, 45000, 18000, 18500, 'nong', false),
  ('%P2%', '%STORE%', 'Combo tiệc cưới trọn gói năm trăm khách mời', 'COMBO-CUOI', 'Combo sự kiện', 'gói', 'finished',
   3, 1, 1234567890, 987654321, 987654321, 'nong', false),
  ('%P3%', '%STORE%', 'Trà đào cam sả hạt chia thạch lô hội', 'TRA-DAO', 'Trà trái cây', 'ly', 'finished',
   0, 10, 39000, 12000, 12000, 'lanh', false),
  ('%P4%', '%STORE%', 'Bánh sừng bò bơ Pháp nướng giòn nhân hạnh nhân', NULL, 'Bánh ngọt', 'cái', 'finished',
   0, 0, 32000, 15000, NULL, 'nong', false),
  ('%P5%', '%STORE%', 'Bạc xỉu', 'BX', 'Cà phê', 'ly', 'finished', 1234567, 0, 29000, 9000, 9000, 'nong', false),
  ('%I1%', '%STORE%', 'Sữa đặc có đường Ông Thọ lon nhập khẩu', NULL, 'Nguyên liệu', 'lon', 'ingredient',
   12.5, 24, 0, 24500, 24500, 'nong', false),
  ('%I2%', '%STORE%', 'Hạt cà phê Robusta Cầu Đất rang mộc nguyên chất', NULL, 'Nguyên liệu', 'kg', 'ingredient',
   1234.567, 5, 0, 320000, 320000, 'nong', false),
  ('%T1%', '%STORE%', 'Trân châu hoàng kim nướng than hoa', NULL, 'Topping', 'phần', 'finished',
   50, 5, 10000, 3000, 3000, 'lanh', true);
INSERT INTO public.suppliers (id, store_id, name, phone, contact_person, email, category, payment_terms, bank_account,
                              address, note) VALUES
  ('%SUP%', '%STORE%', 'Công ty TNHH Thương mại Dịch vụ Nguyên Liệu Pha Chế Sài Gòn Xanh', '0909123456',
   'Anh Trương Công Minh Nhật', 'donhang@nguyenlieu.example', 'Nguyên liệu pha chế', 'Công nợ 30 ngày',
   'Vietcombank 0123456789012 – Chi nhánh Tân Định', '123/45 Đường Nguyễn Đình Chiểu, Phường Đa Kao, Quận 1',
   'Giao hàng trước 7 giờ sáng, gọi trước 30 phút');
INSERT INTO public.purchase_orders (id, store_id, po_number, supplier_id, supplier_name, status, total_amount, note,
                                    created_at) VALUES
  ('%PO%', '%STORE%', 'PN-FIT-000123', '%SUP%', 'Công ty TNHH Thương mại Dịch vụ Nguyên Liệu Pha Chế Sài Gòn Xanh',
   'received', 1234567890, 'Nhập hàng cho tiệc cưới cuối tuần, kiểm đủ số lượng, hoá đơn đỏ gửi sau', now()),
  ('%PO2%', '%STORE%', 'PN-FIT-000122', NULL, 'Chợ đầu mối Bình Điền', 'cancelled', 2450000,
   'Huỷ vì giao thiếu hàng', now() - interval '2 days');
UPDATE public.purchase_orders SET cancel_reason = 'Nhà cung cấp giao thiếu hàng và sai quy cách',
  cancelled_by = 'Trần Hoàng Bảo Ngọc Quỳnh Anh', cancelled_at = now() - interval '1 day' WHERE id = '%PO2%';
INSERT INTO public.purchase_items (po_id, line_no, product_id, product_name, quantity, unit_cost, subtotal) VALUES
  ('%PO%', 1, '%I2%', 'Hạt cà phê Robusta Cầu Đất rang mộc nguyên chất', 1234, 320000, 394880000),
  ('%PO%', 2, '%P2%', 'Combo tiệc cưới trọn gói năm trăm khách mời', 1, 839687890, 839687890),
  ('%PO2%', 1, '%I1%', 'Sữa đặc có đường Ông Thọ lon nhập khẩu', 100, 24500, 2450000);
INSERT INTO public.stock_movements (store_id, product_id, delta, reason, note, reference_id, created_at) VALUES
  ('%STORE%', '%I2%', 1234, 'purchase', 'Nhập hàng PN-FIT-000123', '%PO%', now() - interval '3 hours'),
  ('%STORE%', '%P1%', -12, 'sale', 'Bán hàng', NULL, now() - interval '2 hours'),
  ('%STORE%', '%P3%', -5, 'waste', 'Đổ bỏ vì hết hạn sử dụng, đá tan làm loãng trà', NULL, now() - interval '1 hour'),
  ('%STORE%', '%I1%', -3.5, 'adjustment', 'Kiểm kho cuối ngày lệch so với sổ sách', NULL, now());
INSERT INTO public.notifications (store_id, type, title, body, reference_id) VALUES
  ('%STORE%', 'po_cancelled', 'Phiếu nhập PN-FIT-000122 đã huỷ',
   'Nhà cung cấp giao thiếu hàng và sai quy cách, người huỷ: Trần Hoàng Bảo Ngọc Quỳnh Anh', '%PO2%');
INSERT INTO public.recipes (id, store_id, name, description, category, serving_size, serving_unit, pos_product_id) VALUES
  ('%R1%', '%STORE%', 'Công thức cà phê muối kem phô mai chuẩn vị cố đô Huế',
   'Pha phin 25 g, đánh kem muối riêng, rót nhẹ lên mặt', 'Cà phê', 1, 'ly', '%P1%'),
  ('%R2%', '%STORE%', 'Cốt cà phê ủ lạnh mười hai giờ', 'Ủ qua đêm trong tủ mát', 'Bán thành phẩm', 1000, 'ml', NULL);
INSERT INTO public.recipe_ingredients (recipe_id, ingredient_id, quantity, unit, note, sort_order) VALUES
  ('%R1%', '%I2%', 25, 'gram', 'Xay vừa, pha phin nhôm', 1),
  ('%R1%', '%I1%', 0.1, 'lon', NULL, 2),
  ('%R2%', '%I2%', 0.25, 'kg', 'Xay thô', 1);
INSERT INTO public.production_orders (store_id, recipe_id, recipe_name, quantity, status, scheduled_date, note) VALUES
  ('%STORE%', '%R2%', 'Cốt cà phê ủ lạnh mười hai giờ', 12, 'pending', current_date,
   'Chuẩn bị cho tiệc cưới cuối tuần, cần gấp trước 6 giờ sáng'),
  ('%STORE%', '%R2%', 'Cốt cà phê ủ lạnh mười hai giờ', 1234, 'in_progress', current_date, NULL),
  ('%STORE%', '%R1%', 'Công thức cà phê muối kem phô mai chuẩn vị cố đô Huế', 3, 'done', current_date - 1, NULL);
INSERT INTO public.coupons (id, store_id, code, description, discount_type, value, min_order_amount,
                            max_discount_amount, start_date, end_date) VALUES
  ('%C1%', '%STORE%', 'KHAITRUONG2025', 'Giảm mười phần trăm mừng khai trương chi nhánh mới cho mọi hoá đơn', 'percent',
   10, 100000, 1234567, now() - interval '1 day', now() + interval '30 days'),
  ('%C2%', '%STORE%', 'TIECCUOI', 'Giảm thẳng cho tiệc cưới trọn gói', 'fixed', 123456789, 1234567890, NULL, NULL, NULL);
INSERT INTO public.loyalty_rewards (id, store_id, name, pts_required, discount_amount) VALUES
  ('%LR1%', '%STORE%', 'Miễn phí một ly cà phê muối kem phô mai size lớn bất kỳ', 1000, 45000),
  ('%LR2%', '%STORE%', 'Voucher tiệc cưới', 1234567, 123456789);
INSERT INTO public.topup_packages (id, store_id, name, min_amount, bonus_pct, sort_order) VALUES
  ('%TP1%', '%STORE%', 'Gói nạp thành viên kim cương siêu ưu đãi', 1234567890, 10, 1),
  ('%TP2%', '%STORE%', 'Gói bạc', 500000, 5, 2);
)SQL";

// Goes from the outside in: zones, tables, sessions, session items, tickets, ticket items, each
// naming a row inserted before it. CU1's two transactions lead to the balances in its customer
// row, and the bonus of 123456789 is the 10 percent of package TP1 on 1234567890. For SE3 the
// price is the unit price plus the option, 39000 + 6000 = 45000, and two of them make 90000. Items
// still marked 'chua_gui' have no ticket line. Tickets and ticket items repeat table, zone and
// product names as text, so renaming one means changing those copies as well. Table sort_order
// starts again in each zone.
const char *const kCustomersAndFloor = R"SQL(
INSERT INTO public.customers (id, store_id, name, phone, email, note, loyalty_pts, total_spent, visit_count, stamp_count,
                              real_balance, bonus_balance, total_topup, bonus_expires_at) VALUES
  ('%CU1%', '%STORE%', 'Đặng Ngọc Bảo Trân Khách Quen Lâu Năm', '0912345678', 'baotran@example.com',
   'Thích ít đường, hay ngồi ban công, sinh nhật 12/08', 123456, 1234567890, 999, 9, 1234567890, 123456789,
   1234567890, now() + interval '60 days'),
  ('%CU2%', '%STORE%', 'Hồ Thị Thanh Tâm', '0987654321', NULL, NULL, 50, 450000, 7, 3, 0, 0, 0, NULL),
  ('%CU3%', '%STORE%', 'Công ty Cổ phần Truyền thông Sự kiện Ánh Dương', '02838123456', 'sukien@anhduong.example',
   'Khách doanh nghiệp, xuất hoá đơn VAT', 0, 987654321, 12, 0, 12345678, 0, 12345678, NULL);
INSERT INTO public.balance_transactions (store_id, customer_id, type, amount, balance_after, bonus_after, note) VALUES
  ('%STORE%', '%CU1%', 'topup_real', 1234567890, 1234567890, 0, 'Nạp gói kim cương'),
  ('%STORE%', '%CU1%', 'topup_bonus', 123456789, 1234567890, 123456789, 'Thưởng gói kim cương');
INSERT INTO public.ban_zones (id, store_id, name, color, sort_order) VALUES
  ('%Z1%', '%STORE%', 'Sân vườn tầng trệt phía sau', '#16A34A', 1),
  ('%Z2%', '%STORE%', 'Phòng lạnh VIP tầng hai', '#2563EB', 2),
  ('%Z3%', '%STORE%', 'Ban công nhìn ra sông Sài Gòn', '#EA580C', 3);
INSERT INTO public.ban_dining_tables (id, store_id, zone_id, name, capacity, seats, sort_order) VALUES
  ('%TB1%', '%STORE%', '%Z1%', 'Bàn 1', 4, 4, 1),
  ('%TB2%', '%STORE%', '%Z1%', 'Bàn dài gia đình mười hai người', 12, 12, 2),
  ('%TB3%', '%STORE%', '%Z1%', 'Bàn 3', 2, 2, 3),
  ('%TB4%', '%STORE%', '%Z1%', 'Bàn 4', 4, 4, 4),
  ('%TB5%', '%STORE%', '%Z1%', 'Bàn 5', 4, 4, 5),
  ('%TB6%', '%STORE%', '%Z1%', 'Bàn 6', 6, 6, 6),
  ('%TB7%', '%STORE%', '%Z2%', 'VIP 1', 8, 8, 1),
  ('%TB8%', '%STORE%', '%Z2%', 'VIP 2', 8, 8, 2),
  ('%TB9%', '%STORE%', '%Z3%', 'Ban công 1', 2, 2, 1);
INSERT INTO public.ban_sessions (id, store_id, table_id, status, opened_at, total_amount, guest_count, waiter_id) VALUES
  ('%SE1%', '%STORE%', '%TB1%', 'open', now() - interval '95 minutes', 139000, 3, '%WAITER%'),
  ('%SE2%', '%STORE%', '%TB2%', 'open', now() - interval '3 hours', 1235607890, 12, '%WAITER%'),
  ('%SE3%', '%STORE%', '%TB7%', 'open', now() - interval '20 minutes', 90000, 2, NULL);
INSERT INTO public.ban_session_items (id, store_id, session_id, product_id, product_name, unit_price, price, quantity,
                                      subtotal, note, modifiers_json, kitchen_status, added_at, added_by) VALUES
  ('%SI1%', '%STORE%', '%SE1%', '%P1%', 'Cà phê muối kem phô mai Đà Lạt size lớn đặc biệt', 45000, 45000, 2, 90000,
   'Ít đường, nhiều đá, không lấy ống hút nhựa', NULL, 'da_gui', now() - interval '90 minutes',
   'Nguyễn Thị Phương Thảo Hoàng Lan'),
  ('%SI2%', '%STORE%', '%SE1%', '%P4%', 'Bánh sừng bò bơ Pháp nướng giòn nhân hạnh nhân', 32000, 32000, 1, 32000,
   'Ít đường, hâm nóng lại, cắt đôi giúp khách', NULL, 'chua_gui', now() - interval '10 minutes',
   'Nguyễn Thị Phương Thảo Hoàng Lan'),
  ('%SI3%', '%STORE%', '%SE2%', '%P2%', 'Combo tiệc cưới trọn gói năm trăm khách mời', 1234567890, 1234567890, 1,
   1234567890, 'Trang trí hoa hồng trắng, bàn gallery ở sân vườn', NULL, 'da_gui', now() - interval '3 hours',
   'Phạm Minh Khôi Nguyên Văn Đạt'),
  ('%SI5%', '%STORE%', '%SE2%', '%P1%', 'Cà phê muối kem phô mai Đà Lạt size lớn đặc biệt', 45000, 45000, 12, 540000,
   'Mang ra cùng lúc với bánh', NULL, 'chua_gui', now() - interval '40 minutes', 'Phạm Minh Khôi Nguyên Văn Đạt'),
  ('%SI6%', '%STORE%', '%SE2%', '%P4%', 'Bánh sừng bò bơ Pháp nướng giòn nhân hạnh nhân', 32000, 32000, 12, 384000,
   NULL, NULL, 'chua_gui', now() - interval '35 minutes', 'Phạm Minh Khôi Nguyên Văn Đạt'),
  ('%SI7%', '%STORE%', '%SE2%', '%P5%', 'Bạc xỉu', 29000, 29000, 4, 116000, NULL, NULL, 'chua_gui',
   now() - interval '30 minutes', 'Nguyễn Thị Phương Thảo Hoàng Lan'),
  ('%SI4%', '%STORE%', '%SE3%', '%P3%', 'Trà đào cam sả hạt chia thạch lô hội', 39000, 45000, 2, 90000,
   'Thêm trân châu', '[{"name":"Trân châu hoàng kim nướng than hoa","price":6000}]', 'dang_lam',
   now() - interval '15 minutes', NULL);
INSERT INTO public.kitchen_tickets (id, store_id, session_id, table_id, zone_id, table_label, zone_label, round, status,
                                    sent_at, started_at, note, order_note, station_code) VALUES
  ('%KT1%', '%STORE%', '%SE1%', '%TB1%', '%Z1%', 'Bàn 1', 'Sân vườn tầng trệt phía sau', 1, 'cho',
   now() - interval '90 minutes', NULL, 'Khách quen, làm nhanh giúp', NULL, 'nong'),
  ('%KT2%', '%STORE%', '%SE2%', '%TB2%', '%Z1%', 'Bàn dài gia đình mười hai người', 'Sân vườn tầng trệt phía sau', 1,
   'dang_lam', now() - interval '3 hours', now() - interval '170 minutes', NULL,
   'Trang trí hoa hồng trắng, bàn gallery ở sân vườn', 'nong'),
  ('%KT3%', '%STORE%', '%SE3%', '%TB7%', '%Z2%', 'VIP 1', 'Phòng lạnh VIP tầng hai', 1, 'xong',
   now() - interval '15 minutes', now() - interval '12 minutes', NULL, NULL, 'lanh');
UPDATE public.kitchen_tickets SET done_at = now() - interval '5 minutes' WHERE id = '%KT3%';
INSERT INTO public.kitchen_ticket_items (store_id, ticket_id, session_item_id, product_id, name, product_name, qty,
                                         quantity, note, station_code) VALUES
  ('%STORE%', '%KT1%', '%SI1%', '%P1%', 'Cà phê muối kem phô mai Đà Lạt size lớn đặc biệt',
   'Cà phê muối kem phô mai Đà Lạt size lớn đặc biệt', 2, 2, 'Ít đường, nhiều đá, không lấy ống hút nhựa', 'nong'),
  ('%STORE%', '%KT2%', '%SI3%', '%P2%', 'Combo tiệc cưới trọn gói năm trăm khách mời',
   'Combo tiệc cưới trọn gói năm trăm khách mời', 1, 1, 'Trang trí hoa hồng trắng', 'nong'),
  ('%STORE%', '%KT3%', '%SI4%', '%P3%', 'Trà đào cam sả hạt chia thạch lô hội', 'Trà đào cam sả hạt chia thạch lô hội',
   2, 2, 'Thêm trân châu', 'lanh');
)SQL";

// Needs the three scripts before it: customers, products and the purchase order by key, and
// finance categories by name. The category subselects must find exactly one row: a renamed
// category would give NULL, a second one of the same name would make the statement fail. Amounts
// follow from each other: O2 is 90000 − 9000 = 81000; REC2 is 432000 seconds = 120 hours at 30000
// = 3600000 gross, less 50000 = 3550000 net, and ITEM2 repeats that 50000. O6 takes the local date
// at 00:05 and turns it back into an instant, so 00:05 on 5 May is stored as 17:05 UTC on 4 May.
const char *const kMoneyAndPeople = R"SQL(
INSERT INTO public.orders (id, store_id, order_number, customer_id, customer_name, subtotal, discount, total,
                           total_amount, payment_method, status, source_type, staff_id, note, local_date, created_at)
VALUES
  ('%O1%', '%STORE%', 'VL-FIT-0001', '%CU3%', 'Công ty Cổ phần Truyền thông Sự kiện Ánh Dương', 1234567890, 0,
   1234567890, 1234567890, 'transfer', 'completed', 'pos', '%CASHIER%', 'Tiệc cưới cuối tuần, xuất hoá đơn VAT',
   (now() AT TIME ZONE 'Asia/Ho_Chi_Minh')::date, now() - interval '2 hours'),
  ('%O2%', '%STORE%', 'VL-FIT-0002', '%CU1%', 'Đặng Ngọc Bảo Trân Khách Quen Lâu Năm', 90000, 9000, 81000, 81000,
   'wallet', 'completed', 'pos', '%CASHIER%', NULL, (now() AT TIME ZONE 'Asia/Ho_Chi_Minh')::date,
   now() - interval '90 minutes'),
  ('%O3%', '%STORE%', 'VL-FIT-0003', NULL, NULL, 29000, 0, 29000, 29000, 'cash', 'completed', 'pos', '%OWNER%', NULL,
   (now() AT TIME ZONE 'Asia/Ho_Chi_Minh')::date, now() - interval '30 minutes'),
  ('%O4%', '%STORE%', 'VL-FIT-0004', NULL, NULL, 64000, 0, 64000, 64000, 'card', 'cancelled', 'ban', '%WAITER%',
   'Khách đổi ý, huỷ bàn', (now() AT TIME ZONE 'Asia/Ho_Chi_Minh')::date, now() - interval '20 minutes'),
  -- The day's first sale, in its first hour: the report's chart has a bar at whatever hour its clock is set.
  ('%O6%', '%STORE%', 'VL-FIT-0006', NULL, NULL, 29000, 0, 29000, 29000, 'cash', 'completed', 'pos', '%OWNER%', NULL,
   (now() AT TIME ZONE 'Asia/Ho_Chi_Minh')::date,
   ((now() AT TIME ZONE 'Asia/Ho_Chi_Minh')::date + time '00:05') AT TIME ZONE 'Asia/Ho_Chi_Minh');
INSERT INTO public.order_items (store_id, order_id, product_id, name, product_name, qty, quantity, unit_price, cost_price,
                                subtotal) VALUES
  ('%STORE%', '%O1%', '%P2%', 'Combo tiệc cưới trọn gói năm trăm khách mời',
   'Combo tiệc cưới trọn gói năm trăm khách mời', 1, 1, 1234567890, 987654321, 1234567890),
  ('%STORE%', '%O2%', '%P1%', 'Cà phê muối kem phô mai Đà Lạt size lớn đặc biệt',
   'Cà phê muối kem phô mai Đà Lạt size lớn đặc biệt', 2, 2, 45000, 18000, 90000),
  ('%STORE%', '%O3%', '%P5%', 'Bạc xỉu', 'Bạc xỉu', 1, 1, 29000, 9000, 29000),
  ('%STORE%', '%O6%', '%P5%', 'Bạc xỉu', 'Bạc xỉu', 1, 1, 29000, 9000, 29000),
  ('%STORE%', '%O4%', '%P4%', 'Bánh sừng bò bơ Pháp nướng giòn nhân hạnh nhân',
   'Bánh sừng bò bơ Pháp nướng giòn nhân hạnh nhân', 2, 2, 32000, 15000, 64000);
INSERT INTO public.finance_records (store_id, type, amount, category_id, description, reference_id, is_auto,
                                    recorded_at, fund_type) VALUES
  ('%STORE%', 'income', 1234567890,
   (SELECT id FROM public.finance_categories WHERE store_id = '%STORE%' AND name = 'Doanh thu bán hàng'),
   'Doanh thu tiệc cưới trọn gói năm trăm khách – Công ty Cổ phần Truyền thông Sự kiện Ánh Dương', '%O1%', true,
   now() - interval '2 hours', 'transfer'),
  ('%STORE%', 'income', 29000,
   (SELECT id FROM public.finance_categories WHERE store_id = '%STORE%' AND name = 'Doanh thu bán hàng'),
   'Bán hàng VL-FIT-0003', '%O3%', true, now() - interval '30 minutes', 'cash'),
  ('%STORE%', 'expense', 1234567890,
   (SELECT id FROM public.finance_categories WHERE store_id = '%STORE%' AND name = 'Nhập hàng'),
   'Nhập hàng PN-FIT-000123 – Công ty TNHH Thương mại Dịch vụ Nguyên Liệu Pha Chế Sài Gòn Xanh', '%PO%', true,
   now() - interval '3 hours', 'bank'),
  ('%STORE%', 'expense', 12345678,
   (SELECT id FROM public.finance_categories WHERE store_id = '%STORE%' AND name = 'Thuê mặt bằng'),
   'Tiền thuê mặt bằng tháng này, đã bao gồm phí quản lý và gửi xe', NULL, false, now() - interval '1 hour', 'cash'),
  ('%STORE%', 'expense', 350000, NULL, 'Mua đá viên', NULL, false, now() - interval '10 minutes', 'cash');
INSERT INTO public.staff_shifts (user_id, store_id, clock_in, clock_out, note, source, address, is_late, late_minutes)
VALUES
  ('%MANAGER%', '%STORE%', now() - interval '1 day 8 hours', now() - interval '1 day', 'Chốt két, bàn giao ca chiều',
   'manual', '208 Nguyễn Hữu Cảnh, Phường 22, Quận Bình Thạnh, Thành phố Hồ Chí Minh', false, NULL),
  ('%CASHIER%', '%STORE%', now() - interval '2 days 7 hours', now() - interval '2 days', NULL, 'manual',
   '208 Nguyễn Hữu Cảnh, Phường 22, Quận Bình Thạnh, Thành phố Hồ Chí Minh', true, 17),
  ('%WAITER%', '%STORE%', now() - interval '5 hours', NULL, NULL, 'manual', NULL, false, NULL),
  ('%COOK%', '%STORE%', now() - interval '3 days 10 hours', now() - interval '3 days', 'Tăng ca dọn bếp', 'manual',
   NULL, false, NULL);
INSERT INTO public.staff_salary_configs (store_id, user_id, staff_name, role, salary_mode, base_salary, hourly_rate,
                                         daily_rate) VALUES
  ('%STORE%', '%MANAGER%', 'Trần Hoàng Bảo Ngọc Quỳnh Anh', 'manager', 'M2', 1234567890, 0, 0),
  ('%STORE%', '%CASHIER%', 'Lê Thị Thu Hương Ngọc Diễm Xuân', 'Thu ngân', 'M1', 0, 30000, 0),
  ('%STORE%', '%WAITER%', 'Phạm Minh Khôi Nguyên Văn Đạt', 'Pha chế trưởng ca tối cuối tuần', 'M1', 0, 28000, 0),
  ('%STORE%', '%COOK%', 'Võ Thị Mỹ Duyên Bếp Trưởng Ca Tối', 'Bếp', 'M1', 0, 35000, 0);
INSERT INTO public.payroll_periods (id, store_id, name, from_date, to_date, status, total_amount, note) VALUES
  ('%PERIOD%', '%STORE%', 'Kỳ lương tháng này – nhân viên toàn thời gian và bán thời gian',
   date_trunc('month', current_date)::date, (date_trunc('month', current_date) + interval '1 month - 1 day')::date,
   'pending_review', 1234567890, 'Đã đối chiếu chấm công, chờ chủ quán duyệt');
INSERT INTO public.payroll_records (id, store_id, period_id, user_id, staff_name, role, salary_mode, base_salary,
                                    hourly_rate, total_seconds, overtime_seconds, work_days, regular_pay, overtime_pay,
                                    bonus_manual, deduction_late, allowance_total, gross_pay, net_pay, late_count,
                                    payment_status, note) VALUES
  ('%REC1%', '%STORE%', '%PERIOD%', '%MANAGER%', 'Trần Hoàng Bảo Ngọc Quỳnh Anh', 'manager', 'M2', 1234567890, 0,
   720000, 36000, 25, 1234567890, 0, 500000, 0, 0, 1235067890, 1234567890, 0, 'pending',
   'Thưởng chuyên cần và hoàn thành tiệc cưới'),
  ('%REC2%', '%STORE%', '%PERIOD%', '%CASHIER%', 'Lê Thị Thu Hương Ngọc Diễm Xuân', 'Thu ngân', 'M1', 0, 30000,
   432000, 0, 15, 3600000, 0, 0, 50000, 0, 3600000, 3550000, 1, 'paid', NULL);
INSERT INTO public.payroll_items (id, store_id, record_id, item_type, label, amount, note) VALUES
  ('%ITEM1%', '%STORE%', '%REC1%', 'bonus', 'Thưởng hoàn thành tiệc cưới năm trăm khách', 500000, NULL),
  ('%ITEM2%', '%STORE%', '%REC2%', 'deduction', 'Đi muộn', 50000, 'Muộn 17 phút');
INSERT INTO public.ops_task_templates (id, store_id, store_role_id, title, description, target_time, sort_order,
                                       shift_config_id, assigned_staff_ids, priority, requires_photo) VALUES
  ('%OT1%', '%STORE%', NULL, 'Kiểm tra nhiệt độ tủ mát và ghi sổ theo dõi vệ sinh an toàn thực phẩm',
   'Chụp ảnh nhiệt kế, ghi nhiệt độ vào sổ, báo quản lý nếu trên 5 độ', '07:30', 1, '%SHIFT_A%', '[]', 'critical',
   true),
  ('%OT2%', '%STORE%', '%ROLE_CASHIER%', 'Đếm két đầu ca', NULL, '14:00', 2, '%SHIFT_B%', '[]', 'high', false),
  ('%OT3%', '%STORE%', NULL, 'Lau bàn ghế khu sân vườn và ban công', NULL, NULL, 3, NULL,
   '["%WAITER%", "%OWNER%"]', 'normal', false);
INSERT INTO public.ops_daily_logs (store_id, template_id, log_date, staff_id, staff_name, status, completed_at, notes)
VALUES
  ('%STORE%', '%OT1%', current_date, '%MANAGER%', 'Trần Hoàng Bảo Ngọc Quỳnh Anh', 'completed', now() - interval '1 hour',
   'Tủ mát số hai lên 6 độ, đã báo thợ sửa'),
  ('%STORE%', '%OT3%', current_date, '%WAITER%', 'Phạm Minh Khôi Nguyên Văn Đạt', 'pending', NULL, NULL),
  ('%STORE%', '%OT3%', current_date, '%OWNER%', 'Nguyễn Thị Phương Thảo Hoàng Lan', 'pending', NULL, NULL);
INSERT INTO public.ops_shift_handovers (id, store_id, from_shift_id, handover_date, created_by, created_by_name, issues,
                                        notes, pending_tasks) VALUES
  ('%HO1%', '%STORE%', '%SHIFT_A%', current_date, '%MANAGER%', 'Trần Hoàng Bảo Ngọc Quỳnh Anh',
   'Tủ mát số hai lên 6 độ', 'Đã gọi thợ, hẹn 16 giờ', '["Lau bàn ghế khu sân vườn và ban công"]');
)SQL";

// Names as cafés write them, in every kind: with "&", markers ("%1 %2"), tags ("<b>", "<i>", a size "<S>"), quotes,
// a backslash and emoji. Every view shows them as written, in its texts and tool tips (testsupport::setDataTexts).
const char *const kWrittenAsIs = R"SQL(
INSERT INTO public.user_accounts (id, phone, display_name) VALUES
  ('%AMP_STAFF%', '+84966000007', 'Nguyễn Văn Tuấn & Lan "Út" %1 🌸');
INSERT INTO public.store_roles (id, store_id, name, icon, color, modules, sort_order) VALUES
  ('%ROLE_AMP%', '%STORE%', 'Pha chế & Thu ngân <b>%1</b> \ ca 2', 'local_cafe', '#0E7490', '["pos","ban"]', 5);
INSERT INTO public.store_members (user_id, store_id, role, is_owner, shift_config_id) VALUES
  ('%AMP_STAFF%', '%STORE%', 'Pha chế & Thu ngân <b>%1</b> \ ca 2', false, '%SHIFT_B%');
INSERT INTO public.staff_profiles (user_id, store_id, hourly_rate, base_salary, job_desc, start_date) VALUES
  ('%AMP_STAFF%', '%STORE%', 30000, 0, 'Pha chế & thu ngân ca chiều <i>"2/9"</i>', '2025-02-01');
INSERT INTO public.staff_salary_configs (store_id, user_id, staff_name, role, salary_mode, base_salary, hourly_rate,
                                         daily_rate) VALUES
  ('%STORE%', '%AMP_STAFF%', 'Nguyễn Văn Tuấn & Lan "Út" %1 🌸', 'Pha chế & Thu ngân <b>%1</b> \ ca 2', 'M1', 0, 30000,
   0);
INSERT INTO public.products (id, store_id, name, sku, category, unit, product_type, stock_qty, min_stock, sell_price,
                             cost_price, cost_price_latest, station_code, is_topping) VALUES
  ('%P_AMP%', '%STORE%', 'Trà sữa & Trân châu %1 %2 "đường đen" 🧋', 'TS-TC', 'Trà & Trà sữa <i>%1</i> 🍵', 'ly',
   'finished', 40, 5, 42000, 14000, 14000, 'lanh', false),
  ('%P_AMP2%', '%STORE%', 'Trà ô long & Đào size <S> <b>đậm</b> \ ít ngọt', NULL, 'Trà & Trà sữa <i>%1</i> 🍵', 'ly',
   'finished', 30, 5, 39000, 12000, 12000, 'lanh', false),
  ('%T_AMP%', '%STORE%', 'Kem cheese & Muối hồng <i>mặn</i> "béo" 🧀', NULL, 'Topping', 'phần', 'finished', 20, 5,
   8000, 2500, 2500, 'lanh', true);
INSERT INTO public.product_topping_links (product_id, topping_id) VALUES ('%P_AMP%', '%T_AMP%');
INSERT INTO public.product_modifiers (product_id, group_name, name, price_adjust, sort_order) VALUES
  ('%P_AMP%', 'Đá & Đường <b>%1</b>', 'Ít đá & ít đường "50%"', 0, 1),
  ('%P_AMP%', 'Đá & Đường <b>%1</b>', 'Thêm kem & muối <i>%1</i> \ 🧂', 5000, 2);
INSERT INTO public.suppliers (id, store_id, name, phone, category) VALUES
  ('%SUP_AMP%', '%STORE%', 'Hạt & Hương ''Rang Xay'' <b>Sài Gòn</b> %1', '0909765432',
   'Đồ uống & Nước giải khát \ 🥤');
INSERT INTO public.customers (id, store_id, name, phone, note, loyalty_pts, total_spent, visit_count) VALUES
  ('%CU_AMP%', '%STORE%', 'Công ty Hoa & Lá <i>%1 %2</i> "VIP" 💐', '0909111222',
   'Giao hàng & xuất hoá đơn <b>gấp</b> \ VAT', 10, 420000, 4);
INSERT INTO public.recipes (id, store_id, name, description, category, serving_size, serving_unit) VALUES
  ('%R_AMP%', '%STORE%', 'Súp gà & Nấm hương %1 <b>"đặc biệt"</b> 🍲', 'Nấu nhừ & nêm vừa <i>ít muối</i> \ 2 giờ',
   'Súp & Cháo', 1, 'tô');
INSERT INTO public.recipe_ingredients (recipe_id, ingredient_id, quantity, unit, note, sort_order) VALUES
  ('%R_AMP%', '%I1%', 0.05, 'lon', 'Pha loãng & khuấy đều "%1" 🥄', 1);
INSERT INTO public.ban_zones (id, store_id, name, color, sort_order) VALUES
  ('%Z_AMP%', '%STORE%', 'Sân thượng & Quầy bar <i>%1</i> 🌃', '#0E7490', 4);
INSERT INTO public.ban_dining_tables (id, store_id, zone_id, name, capacity, seats, sort_order) VALUES
  ('%TB_AMP%', '%STORE%', '%Z_AMP%', 'Bàn 7 & 8 <b>%1</b> "VIP" 🍷', 6, 6, 1);
INSERT INTO public.ban_sessions (id, store_id, table_id, status, opened_at, total_amount, guest_count, waiter_id) VALUES
  ('%SE_AMP%', '%STORE%', '%TB_AMP%', 'open', now() - interval '25 minutes', 55000, 2, '%AMP_STAFF%');
INSERT INTO public.ban_session_items (id, store_id, session_id, product_id, product_name, unit_price, price, quantity,
                                      subtotal, note, modifiers_json, kitchen_status, added_at, added_by) VALUES
  ('%SI_AMP%', '%STORE%', '%SE_AMP%', '%P_AMP%', 'Trà sữa & Trân châu %1 %2 "đường đen" 🧋', 42000, 55000, 1, 55000,
   'Ít đá & ít đường <b>%1</b> "nhanh" 🧊',
   '[{"name":"Kem cheese & Muối hồng <i>mặn</i> \"béo\" 🧀","price":8000},'
   || '{"name":"Thêm kem & muối <i>%1</i> \\ 🧂","price":5000}]',
   'chua_gui', now() - interval '20 minutes', 'Nguyễn Văn Tuấn & Lan "Út" %1 🌸');
INSERT INTO public.orders (id, store_id, order_number, customer_id, customer_name, subtotal, discount, total,
                           total_amount, payment_method, status, source_type, staff_id, note, local_date, created_at)
VALUES
  ('%O_AMP%', '%STORE%', 'VL-FIT-0005', '%CU_AMP%', 'Công ty Hoa & Lá <i>%1 %2</i> "VIP" 💐', 42000, 0, 42000, 42000,
   'cash', 'completed', 'pos', '%AMP_STAFF%', 'Giao hàng & xuất hoá đơn <b>gấp</b> \ VAT',
   (now() AT TIME ZONE 'Asia/Ho_Chi_Minh')::date, now() - interval '40 minutes');
INSERT INTO public.order_items (store_id, order_id, product_id, name, product_name, qty, quantity, unit_price, cost_price,
                                subtotal) VALUES
  ('%STORE%', '%O_AMP%', '%P_AMP%', 'Trà sữa & Trân châu %1 %2 "đường đen" 🧋',
   'Trà sữa & Trân châu %1 %2 "đường đen" 🧋', 1, 1, 42000, 14000, 42000);
INSERT INTO public.finance_categories (id, store_id, name, type, icon, is_system) VALUES
  ('%FC_AMP%', '%STORE%', 'Sửa chữa & Bảo trì <i>%1</i> 🔧', 'expense', '🔧', false);
INSERT INTO public.finance_records (store_id, type, amount, category_id, description, is_auto, recorded_at, fund_type)
VALUES
  ('%STORE%', 'expense', 180000, '%FC_AMP%', 'Thay ron & vòi máy pha <b>%1</b> "gấp" \ 🔧', false,
   now() - interval '5 minutes', 'cash');
INSERT INTO public.staff_shifts (user_id, store_id, clock_in, clock_out, note, source, address, is_late, late_minutes)
VALUES
  ('%AMP_STAFF%', '%STORE%', now() - interval '2 hours', NULL, 'Kiểm kho & chốt sổ <i>%1</i>', 'manual',
   '12 Lê Lợi & Nguyễn Huệ <b>Tầng 2</b> "Lầu" 🏢', false, NULL);
INSERT INTO public.ops_task_templates (id, store_id, store_role_id, title, description, target_time, sort_order,
                                       shift_config_id, assigned_staff_ids, priority, requires_photo) VALUES
  ('%OT_AMP%', '%STORE%', NULL, 'Lau quầy & Máy pha <b>%1</b> "sáng" 🧽',
   'Khăn <i>ướt</i> & khăn khô %1 \ lau hai lần, "không" dùng cồn', NULL, 4, NULL, '["%OWNER%"]', 'normal', false);
INSERT INTO public.ops_daily_logs (store_id, template_id, log_date, staff_id, staff_name, status, completed_at, notes)
VALUES
  ('%STORE%', '%OT_AMP%', current_date, '%OWNER%', 'Nguyễn Thị Phương Thảo Hoàng Lan', 'pending', NULL, NULL);
)SQL";

// The longest texts of each kind a café really has: a 50-letter product in a category with "&", a long option, role,
// zone and tables (occupied, their kitchen tickets ready), a member in the long role; the family table's session and
// the counter's cart of six lines.
const char *const kLongestTexts = R"SQL(
INSERT INTO public.products (id, store_id, name, sku, category, unit, product_type, stock_qty, min_stock, sell_price,
                             cost_price, cost_price_latest, station_code, is_topping) VALUES
  ('%P6%', '%STORE%', 'Trà sữa ô long nướng kem phô mai trân châu hoàng kim', 'TS-OLONG-XL',
   'Trà & Trà sữa <i>%1</i> 🍵', 'ly', 'finished', 48, 10, 9876543210, 12000, 12000, 'lanh', false);
INSERT INTO public.product_modifiers (product_id, group_name, name, price_adjust, sort_order) VALUES
  ('%P6%', 'Mức đường và đá', 'Ít đường, nhiều đá, thêm một phần kem phô mai mặn', 15000, 1),
  ('%P2%', 'Trang trí', 'Hoa hồng trắng và nến thơm cho bàn gallery sân vườn', 1234567, 1);
INSERT INTO public.user_accounts (id, phone, display_name) VALUES
  ('%LEAD%', '+84966000006', 'Tôn Nữ Hoàng Bảo Ngọc Phương Thảo Minh Khai');
INSERT INTO public.store_roles (id, store_id, name, icon, color, modules, sort_order) VALUES
  ('%ROLE_LEAD%', '%STORE%', 'Trưởng nhóm pha chế và kiểm kho ca tối cuối tuần', 'local_cafe', '#0E7490',
   '["pos","ban","kitchen","kho"]', 5);
INSERT INTO public.store_members (user_id, store_id, role, is_owner, shift_config_id) VALUES
  ('%LEAD%', '%STORE%', 'Trưởng nhóm pha chế và kiểm kho ca tối cuối tuần', false, '%SHIFT_B%');
INSERT INTO public.staff_profiles (user_id, store_id, hourly_rate, base_salary, job_desc, start_date) VALUES
  ('%LEAD%', '%STORE%', 52000, 0, 'Trưởng nhóm pha chế, kiểm kho cuối ca tối', '2021-05-01');
INSERT INTO public.customers (id, store_id, name, phone, loyalty_pts, total_spent, visit_count, real_balance,
                              bonus_balance, total_topup) VALUES
  ('%CU4%', '%STORE%', 'Nguyễn Hoàng Bảo Ngọc Phương Thảo Thị Minh Khai', '0901234567', 9876543, 9876543210, 1234,
   9876543210, 0, 9876543210);
INSERT INTO public.ban_zones (id, store_id, name, color, sort_order) VALUES
  ('%Z4%', '%STORE%', 'Sân thượng view toàn cảnh thành phố về đêm', '#9333EA', 4);
INSERT INTO public.ban_dining_tables (id, store_id, zone_id, name, capacity, seats, sort_order) VALUES
  ('%TB10%', '%STORE%', '%Z3%', 'Ban công 7', 4, 4, 7),
  ('%TB11%', '%STORE%', '%Z4%', 'Sân thượng 10', 6, 6, 10),
  ('%TB12%', '%STORE%', '%Z2%', 'Phòng VIP tầng hai 11', 10, 10, 11);
INSERT INTO public.ban_sessions (id, store_id, table_id, status, opened_at, total_amount, guest_count, waiter_id) VALUES
  ('%SE4%', '%STORE%', '%TB10%', 'open', now() - interval '25 minutes', 9876543210, 4, '%LEAD%'),
  ('%SE5%', '%STORE%', '%TB11%', 'open', now() - interval '50 minutes', 78000, 6, '%LEAD%'),
  ('%SE6%', '%STORE%', '%TB12%', 'open', now() - interval '70 minutes', 45000, 10, NULL);
INSERT INTO public.ban_session_items (id, store_id, session_id, product_id, product_name, unit_price, price, quantity,
                                      subtotal, note, modifiers_json, kitchen_status, added_at, added_by) VALUES
  ('%SI8%', '%STORE%', '%SE4%', '%P6%', 'Trà sữa ô long nướng kem phô mai trân châu hoàng kim', 9876543210,
   9876543210, 1, 9876543210, NULL, '[{"name":"Ít đường, nhiều đá, thêm một phần kem phô mai mặn","price":15000}]',
   'xong', now() - interval '20 minutes', 'Tôn Nữ Hoàng Bảo Ngọc Phương Thảo Minh Khai'),
  ('%SI9%', '%STORE%', '%SE5%', '%P3%', 'Trà đào cam sả hạt chia thạch lô hội', 39000, 39000, 2, 78000, NULL, NULL,
   'xong', now() - interval '45 minutes', 'Tôn Nữ Hoàng Bảo Ngọc Phương Thảo Minh Khai'),
  ('%SI10%', '%STORE%', '%SE6%', '%P1%', 'Cà phê muối kem phô mai Đà Lạt size lớn đặc biệt', 45000, 45000, 1, 45000,
   NULL, NULL, 'dang_lam', now() - interval '65 minutes', NULL),
  ('%SI11%', '%STORE%', '%SE2%', '%P6%', 'Trà sữa ô long nướng kem phô mai trân châu hoàng kim', 9876543210,
   9876543210, 1, 9876543210, 'Ít đá, mang ra sau cùng', NULL, 'chua_gui', now() - interval '25 minutes',
   'Tôn Nữ Hoàng Bảo Ngọc Phương Thảo Minh Khai'),
  ('%SI12%', '%STORE%', '%SE2%', '%P3%', 'Trà đào cam sả hạt chia thạch lô hội', 39000, 39000, 6, 234000, NULL, NULL,
   'chua_gui', now() - interval '20 minutes', 'Phạm Minh Khôi Nguyên Văn Đạt');
INSERT INTO public.kitchen_tickets (id, store_id, session_id, table_id, zone_id, table_label, zone_label, round, status,
                                    sent_at, started_at, note, order_note, station_code) VALUES
  ('%KT4%', '%STORE%', '%SE4%', '%TB10%', '%Z3%', 'Ban công 7', 'Ban công nhìn ra sông Sài Gòn', 1, 'dang_lam',
   now() - interval '20 minutes', now() - interval '18 minutes', NULL, NULL, 'lanh'),
  ('%KT5%', '%STORE%', '%SE6%', '%TB12%', '%Z2%', 'Phòng VIP tầng hai 11', 'Phòng lạnh VIP tầng hai', 1, 'cho',
   now() - interval '65 minutes', NULL, NULL, NULL, 'nong'),
  ('%KT6%', '%STORE%', '%SE5%', '%TB11%', '%Z4%', 'Sân thượng 10', 'Sân thượng view toàn cảnh thành phố về đêm', 1,
   'cho', now() - interval '45 minutes', NULL, NULL, NULL, 'lanh');
INSERT INTO public.kitchen_ticket_items (store_id, ticket_id, session_item_id, product_id, name, product_name, qty,
                                         quantity, note, station_code) VALUES
  ('%STORE%', '%KT4%', '%SI8%', '%P6%', 'Trà sữa ô long nướng kem phô mai trân châu hoàng kim',
   'Trà sữa ô long nướng kem phô mai trân châu hoàng kim', 1, 1, 'Ít đường, nhiều đá, thêm một phần kem phô mai mặn',
   'lanh'),
  ('%STORE%', '%KT5%', '%SI10%', '%P1%', 'Cà phê muối kem phô mai Đà Lạt size lớn đặc biệt',
   'Cà phê muối kem phô mai Đà Lạt size lớn đặc biệt', 1, 1, NULL, 'nong'),
  ('%STORE%', '%KT6%', '%SI9%', '%P3%', 'Trà đào cam sả hạt chia thạch lô hội', 'Trà đào cam sả hạt chia thạch lô hội',
   2, 2, NULL, 'lanh');
)SQL";

} // namespace

// Lists the texts that contain an ampersand, found by scanning kWrittenAsIs itself rather than
// kept as a second list, so a new row there is picked up without a change here. Only that script
// is scanned. The one such text in kLongestTexts, the category of P6, is covered because the same
// category stands in kWrittenAsIs; a new text with "&" in another script would be missed unless it
// also appears there. The script is read before fill() has touched it, so a text mixing an
// ampersand with a key would be listed with the key still in it.
QStringList writtenAsIs() {
    // Every quoted text of the script with an "&" (a doubled quote in it is one), but the lists of options, and the
    // recipes' built-in category.
    static const QRegularExpression quoted(QStringLiteral("'((?:[^']|'')*)'"));
    // Put in by hand, so the recipes' category stays in the list even if the R_AMP recipe, whose
    // row now brings the same text, is changed or removed. While both are there,
    // removeDuplicates() drops the second one.
    QStringList texts{QStringLiteral("Súp & Cháo")};
    // The pattern finds literals by pairing quotes from the start of the script, so it relies on
    // each single quote belonging to a literal. An apostrophe in an SQL comment, as
    // kMoneyAndPeople has one, would shift the pairing here: from there on the text between two
    // literals would be caught instead of the literals. The script must be decoded as UTF-8, the
    // same way seeded() decodes it, or the Vietnamese letters and emoji would not compare equal to
    // what is stored.
    for (auto it = quoted.globalMatch(QString::fromUtf8(kWrittenAsIs)); it.hasNext();) {
        QString text = it.next().captured(1);
        // Undoes SQL's quoting, since the list must hold the text as the database stores it. The
        // supplier written as Hạt & Hương ''Rang Xay'' in the script becomes Hạt & Hương 'Rang
        // Xay'. The pattern had to accept the doubled quote as part of the literal, or this name
        // would have been cut after "Hương ". Backslashes need nothing: the raw string literal
        // keeps them, and the scan takes them as they stand.
        text.replace(QStringLiteral("''"), QStringLiteral("'"));
        // The modifiers_json value of SI_AMP is written as two literals joined with ||, one
        // starting with "[" and the other with "{", which is why both are tested. They are pieces
        // of JSON with escaped quotes and backslashes, not texts as a reader sees them. Nothing is
        // lost by leaving them out: the two option names inside come in unescaped from the T_AMP
        // product and the product_modifiers rows. Keys, dates, statuses and the like fall out
        // because they have no ampersand. A plain café text that itself began with a bracket or
        // brace would be dropped as well.
        if (text.contains(QLatin1Char('&')) && !text.startsWith(QLatin1Char('[')) && !text.startsWith(QLatin1Char('{')))
            texts << text;
    }
    // The same text often stands in several rows: the name of P_AMP, for one, is in the product,
    // the session item and twice in the order item. The first occurrence is kept, so the list is
    // in the order of the script, after the category put in by hand.
    texts.removeDuplicates();
    return texts;
}

// Returns the one café of the process, building it on the first call. The rows are written then
// and there, so the times in them, such as a table opened 95 minutes ago, count from that first
// call and age as the tests run on. Callers share the same object and the same rows: a test that
// changes the data changes it for the tests after it, and the object won't show it, since its
// fields are filled once.
const Cafe &Cafe::seeded() {
    // The object is made with new and not deleted, so references handed out stay valid until the
    // process ends, whatever the order in which other statics are destroyed.
    static Cafe *cafe = nullptr;
    // Keeps the scripts from running twice. The map of ids is local, so a second run would draw
    // new uuids and try to insert a whole second store with the same store code, phone numbers and
    // order numbers. The check takes no lock and the pointer is set before the scripts have run,
    // so it counts on calls coming one after the other from a single thread.
    if (cafe) return *cafe;
    auto &be = testsupport::TestBackend::instance();
    cafe = new Cafe;
    // One map for all six scripts, handed to fill() by reference. A new map for each script would
    // give STORE a different uuid every time, and the rows of the later scripts would belong to a
    // store that doesn't exist.
    QMap<QString, QString> ids;
    // The order matters to the database, not to fill(), which gives out uuids in any order.
    // kPeopleAndStore has to lead, and kMoneyAndPeople has to follow it for its category lookups
    // to find a row. kWrittenAsIs uses the ingredient I1 and shift B. kLongestTexts comes last and
    // reaches back furthest: it adds an option to P2, tables to zones Z2 and Z3, and two more
    // lines to session SE2, which with the four from kCustomersAndFloor make six. A new script
    // belongs after those whose keys it refers to.
    for (const char *script :
         {kPeopleAndStore, kCatalogue, kCustomersAndFloor, kMoneyAndPeople, kWrittenAsIs, kLongestTexts})
        be.exec(fill(QString::fromUtf8(script), ids));
    // Done as part of seeding, so whoever holds a Cafe can count on the list having been handed
    // over. It comes from the same script that was just run, which keeps the registered texts and
    // the stored rows in step.
    testsupport::setDataTexts(writtenAsIs());
    // The names in brackets are the script keys without their percent signs. The map isn't const,
    // so operator[] doesn't fail on a name it lacks: it adds that name with an empty value and
    // returns it. If a key is renamed in a script and not here, the field silently becomes an
    // empty id, and the trouble shows up only where a test uses it.
    cafe->store = ids["STORE"];
    cafe->owner = ids["OWNER"];
    cafe->period = ids["PERIOD"];
    // REC1 is the manager's row in the payroll period above, the one with payment_status 'pending'
    // and a bonus item of 500000. The cashier's row, REC2, is already 'paid' and can be had
    // through ids.
    cafe->record = ids["REC1"];
    // PO is the received purchase order with two lines. The cancelled one, which has no supplier
    // id but a cancel reason, is PO2 in ids.
    cafe->purchaseOrder = ids["PO"];
    // Gives tests each remaining key, for instance ids["SE2"] for the family table's session,
    // without a field for each. It is the whole map after the last script, so keys first met in
    // any of the six are in it.
    cafe->ids = ids;
    // By now the scripts with this account and its owner membership have been run, so the token is
    // made for a user the store already knows. Tests that need the owner's view of the store use
    // this one, and cashierToken serves for a member with fewer modules.
    cafe->ownerToken = be.mintUserToken(cafe->owner);
    cafe->cashier = ids["CASHIER"]; // a member in the role "Thu ngân" (the counter, the floor and the reports)
    // The cashier's access comes from the role 'Thu ngân', whose modules in store_roles are "pos",
    // "ban" and "report". Changing that row changes what this token stands for in the tests.
    cafe->cashierToken = be.mintUserToken(cafe->cashier);
    // The café's day is asked from the database with the same expression the orders use for
    // local_date, so the two agree whatever clock or time zone the test machine has. At 18:30 UTC
    // on 4 May it is 01:30 on 5 May in Ho Chi Minh City, and the day is 5 May. The cast to text
    // gives the year-month-day form that Qt::ISODate reads; a result that can't be read would
    // leave an invalid QDate, without an error here.
    cafe->day = QDate::fromString(
        be.scalar(QStringLiteral("SELECT (now() AT TIME ZONE 'Asia/Ho_Chi_Minh')::date::text")), Qt::ISODate);
    // These three names are copies, not read back from the database, so they must match
    // kPeopleAndStore letter for letter. The owner's name also stands as text in session items and
    // daily logs, and the cashier's in the salary and payroll rows, so a rename has to reach those
    // too.
    cafe->ownerName = QStringLiteral("Nguyễn Thị Phương Thảo Hoàng Lan");
    cafe->cashierName = QStringLiteral("Lê Thị Thu Hương Ngọc Diễm Xuân");
    // The dash before "Chi nhánh" is an en dash, as in the stores row; a plain hyphen here would
    // make comparisons with the shown name fail.
    cafe->storeName = QStringLiteral("Cà Phê Sân Vườn Hoa Sữa – Chi nhánh Bình Thạnh");
    return *cafe;
}

} // namespace pagefit
