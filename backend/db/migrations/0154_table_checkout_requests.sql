-- The table checkout remembers what it was asked; the wastage booking counts a dish by the checkouts' recipe.
--
-- checkout_table_session: as before (migration 0147), with the checks of what was sent before the session is
--   locked, and the request remembered as "table_checkout" ({payment_method, customer_id, points_used,
--   coupon_code, surcharge, items_total}). An order id already written answers that order with `created: false`,
--   `same` and `stored` (private.repeat_answer) and writes nothing. Both answers carry the items as stored
--   (private.sale_items: [{id, product_id, name, quantity, unit_price, subtotal}], the surcharge line last).
-- private.book_wastage: the dish's recipe is private.counting_recipe (its oldest recipe with ingredient lines),
--   as for both checkouts; none: the product's own stock.

CREATE OR REPLACE FUNCTION private.book_wastage(p_store_id uuid, p_product_id uuid, p_product_name text, p_quantity numeric,
                                     p_reason text, p_table_label text, p_session_id uuid) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_recipe uuid;
    v_name text := '"' || coalesce(p_product_name, '') || '"';
    v_where text := ' tại Bàn "' || coalesce(p_table_label, '') || '" (Lý do: ' || coalesce(p_reason, '') || ')';
BEGIN
    IF p_product_id IS NULL OR coalesce(p_quantity, 0) <= 0 THEN
        RETURN;
    END IF;
    v_recipe := private.counting_recipe(p_store_id, p_product_id);
    IF v_recipe IS NOT NULL THEN
        PERFORM public.deduct_recipe_ingredients(gen_random_uuid(), p_store_id, v_recipe, p_quantity, 'loss',
                                                 'Hao hụt hủy món: ' || v_name || ' x ' || round(p_quantity)::text
                                                     || v_where,
                                                 p_session_id::text);
    ELSE
        PERFORM public.apply_stock_change(gen_random_uuid(), p_store_id, p_product_id, -p_quantity, 'loss',
                                          'Hao hụt hủy món: ' || v_name || v_where, p_session_id::text, true);
    END IF;
END
$$;
REVOKE ALL ON FUNCTION private.book_wastage(uuid, uuid, text, numeric, text, text, uuid) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.checkout_table_session(p_order_id uuid, p_session_id uuid, p_payment_method text,
                                              p_customer_id uuid, p_points_used numeric, p_coupon_code text,
                                              p_surcharge numeric, p_expected_total numeric, p_local_date date)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
    s public.ban_sessions%ROWTYPE;
    o record; -- an orders row
    c public.customers%ROWTYPE;
    k record; -- the coupons row used
    v_code text; -- its code
    m record;
    l record;
    t record;
    v_at timestamptz := now();
    v_table text;
    v_items numeric;
    v_surcharge numeric;
    v_voucher numeric := 0;
    v_rate numeric;
    v_points numeric := 0;
    v_points_value numeric := 0;
    v_discount numeric;
    v_net numeric;
    v_total numeric;
    v_earned numeric := 0;
    v_number text;
    v_staff uuid;
    v_note text;
    v_products uuid[];
    v_recipe uuid;
    v_threshold numeric;
    v_request jsonb;
    v_stored jsonb;
BEGIN
    IF p_order_id IS NULL OR p_session_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã đơn hoặc mã phiên bàn' USING ERRCODE = '22023';
    END IF;

    -- ---- what was sent
    IF p_payment_method IS NULL OR p_payment_method NOT IN ('cash', 'transfer', 'card') THEN
        RAISE EXCEPTION 'Phương thức thanh toán không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF p_points_used IS NOT NULL AND NOT (p_points_used >= 0 AND p_points_used < 1e12) THEN
        RAISE EXCEPTION 'Số điểm dùng không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF p_surcharge IS NOT NULL AND NOT (p_surcharge >= 0 AND p_surcharge < 1e12) THEN
        RAISE EXCEPTION 'Phí dịch vụ không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF p_expected_total IS NULL OR NOT (p_expected_total > '-Infinity' AND p_expected_total < 'Infinity') THEN
        RAISE EXCEPTION 'Thiếu tổng tiền đã xác nhận' USING ERRCODE = '22023';
    END IF;
    IF p_local_date IS NULL THEN
        RAISE EXCEPTION 'Thiếu ngày của đơn hàng' USING ERRCODE = '22023';
    END IF;
    IF length(p_coupon_code) > 64 THEN
        RAISE EXCEPTION 'Mã voucher không hợp lệ' USING ERRCODE = '22023';
    END IF;
    v_surcharge := round(coalesce(p_surcharge, 0));

    -- What this call asks for, compared with what an earlier call under this order id stored.
    v_request := jsonb_build_object('payment_method', p_payment_method, 'customer_id', p_customer_id,
                                    'points_used', floor(coalesce(p_points_used, 0)),
                                    'coupon_code', nullif(btrim(p_coupon_code), ''), 'surcharge', v_surcharge,
                                    'items_total', round(p_expected_total));

    -- The session, locked: checkouts of one table (and retries of one order) run one after the other.
    SELECT * INTO s FROM public.ban_sessions WHERE id = p_session_id FOR UPDATE;
    IF NOT FOUND OR NOT public.is_store_member(s.store_id) THEN
        RAISE EXCEPTION 'Không tìm thấy phiên bàn' USING ERRCODE = 'PT404';
    END IF;
    SELECT * INTO o FROM public.orders WHERE id = p_order_id;
    IF FOUND THEN
        IF o.store_id <> s.store_id OR o.source_id IS DISTINCT FROM s.table_id OR o.source_type <> 'ban' THEN
            RAISE EXCEPTION 'Mã đơn đã được dùng cho đơn khác' USING ERRCODE = 'PT409';
        END IF;
        v_stored := private.repeated_request('table_checkout', p_order_id);
        RETURN jsonb_build_object('order', to_jsonb(o), 'items', private.sale_items(o.id, NULL))
            || private.repeat_answer(v_stored, v_request);
    END IF;
    IF s.status <> 'open' THEN
        RAISE EXCEPTION 'Bàn này đã được thanh toán hoặc huỷ trên thiết bị khác.' USING ERRCODE = 'PT409';
    END IF;

    -- ---- the stored lines (not cancelled) must still give what the cashier saw
    CREATE TEMP TABLE IF NOT EXISTS pg_temp.checkout_lines (
        n integer, product_id uuid, name text, price numeric, quantity numeric, note text, modifiers text,
        merge_key text) ON COMMIT DROP;
    TRUNCATE pg_temp.checkout_lines;
    INSERT INTO pg_temp.checkout_lines
    SELECT row_number() OVER (ORDER BY i.added_at, i.id), i.product_id, coalesce(i.product_name, ''),
           coalesce(i.unit_price, i.price, 0), i.quantity, btrim(coalesce(i.note, '')), i.modifiers_json,
           coalesce(i.product_id::text, '') || '_' || to_char(coalesce(i.unit_price, i.price, 0), 'FM999999999999990.00')
               || '_' || btrim(coalesce(i.note, '')) || '_' || btrim(coalesce(i.modifiers_json, ''))
    FROM public.ban_session_items i
    WHERE i.session_id = s.id AND i.store_id = s.store_id AND i.kitchen_status IS DISTINCT FROM 'huy';
    SELECT round(coalesce(sum(price * quantity), 0)) INTO v_items FROM pg_temp.checkout_lines;
    IF NOT EXISTS (SELECT 1 FROM pg_temp.checkout_lines) OR v_items <> round(p_expected_total) THEN
        RAISE EXCEPTION 'Món của bàn vừa thay đổi, vui lòng kiểm tra lại.' USING ERRCODE = 'PT409';
    END IF;
    SELECT coalesce(nullif(name, ''), nullif(label, ''), '') INTO v_table
    FROM public.ban_dining_tables WHERE id = s.table_id;

    -- ---- locks: the products sold, their toppings and every ingredient, in id order; the customer
    SELECT coalesce(array_agg(DISTINCT x), '{}') INTO v_products FROM (
        SELECT product_id AS x FROM pg_temp.checkout_lines WHERE product_id IS NOT NULL
        UNION SELECT e.id FROM pg_temp.checkout_lines, private.topping_entries(modifiers) e) p;
    SELECT v_products || coalesce(array_agg(ri.ingredient_id), '{}') INTO v_products
    FROM unnest(v_products) AS p(id)
    JOIN public.recipe_ingredients ri ON ri.recipe_id = private.counting_recipe(s.store_id, p.id)
    WHERE ri.ingredient_id IS NOT NULL;
    PERFORM private.lock_store_products(s.store_id, v_products);

    IF p_customer_id IS NOT NULL THEN
        SELECT * INTO c FROM public.customers WHERE id = p_customer_id AND store_id = s.store_id FOR UPDATE;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Không tìm thấy khách hàng' USING ERRCODE = 'PT404';
        END IF;
    END IF;

    -- ---- the figures
    IF nullif(btrim(p_coupon_code), '') IS NOT NULL THEN
        SELECT * INTO k FROM public.coupons
        WHERE store_id = s.store_id AND code = btrim(p_coupon_code)
        ORDER BY is_active DESC, created_at DESC LIMIT 1 FOR SHARE;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Voucher không còn tồn tại, vui lòng chọn lại' USING ERRCODE = 'PT409';
        END IF;
        v_code := k.code;
        IF NOT k.is_active THEN
            RAISE EXCEPTION 'Voucher "%" đã bị tắt', k.code USING ERRCODE = 'PT409';
        ELSIF k.start_date IS NOT NULL AND k.start_date > now() THEN
            RAISE EXCEPTION 'Voucher "%" chưa đến ngày áp dụng', k.code USING ERRCODE = 'PT409';
        ELSIF k.end_date IS NOT NULL AND k.end_date < now() THEN
            RAISE EXCEPTION 'Voucher "%" đã hết hạn', k.code USING ERRCODE = 'PT409';
        ELSIF v_items < k.min_order_amount THEN
            RAISE EXCEPTION 'Đơn chưa đạt mức tối thiểu % đ của voucher "%"',
                replace(to_char(k.min_order_amount, 'FM999,999,999,999,990'), ',', '.'), k.code
                USING ERRCODE = 'PT409';
        END IF;
        IF k.discount_type = 'percent' THEN
            v_voucher := round(v_items * round(k.value, 4) / 100);
            IF k.max_discount_amount IS NOT NULL THEN
                v_voucher := least(v_voucher, greatest(round(k.max_discount_amount), 0));
            END IF;
        ELSE
            v_voucher := round(k.value);
        END IF;
        v_voucher := least(greatest(v_voucher, 0), v_items);
    END IF;

    v_rate := private.positive_whole_setting(s.store_id, 'loyalty_redeem_rate', 1000);
    v_points := floor(coalesce(p_points_used, 0));
    IF v_points > 0 THEN
        IF p_customer_id IS NULL OR v_points > floor(greatest(c.loyalty_pts, 0)) THEN
            RAISE EXCEPTION 'Khách chỉ còn % điểm, vui lòng kiểm tra lại',
                CASE WHEN p_customer_id IS NULL THEN 0 ELSE floor(greatest(c.loyalty_pts, 0)) END
                USING ERRCODE = 'PT409';
        END IF;
        v_points := least(v_points, floor((v_items - v_voucher) / v_rate));
    END IF;
    v_points_value := v_points * v_rate;
    v_discount := v_voucher + v_points_value;
    v_net := greatest(v_items - v_discount, 0);
    v_total := v_net + v_surcharge;
    IF p_customer_id IS NOT NULL THEN
        SELECT coalesce((SELECT btrim(st.value)::numeric FROM public.app_settings st
                         WHERE st.store_id = s.store_id AND st.key = 'loyalty_rate'
                           AND btrim(st.value) ~ '^\+?([0-9]{1,15}(\.[0-9]{0,6})?|\.[0-9]{1,6})$'
                           AND btrim(st.value)::numeric > 0), 10000) INTO v_rate;
        v_earned := floor(v_total / v_rate);
    END IF;

    -- ---- the writes
    v_number := public.next_order_number(s.store_id, p_local_date);

    SELECT sm.id, sm.role, a.display_name, a.phone INTO m
    FROM public.store_members sm LEFT JOIN public.user_accounts a ON a.id = sm.user_id
    WHERE sm.store_id = s.store_id AND sm.user_id = auth.uid();
    IF FOUND THEN
        v_staff := m.id;
        INSERT INTO public.staff_members AS x (id, store_id, name, role, phone, is_active, updated_at)
        VALUES (m.id, s.store_id, coalesce(nullif(m.display_name, ''), 'Cashier'), coalesce(nullif(m.role, ''), 'cashier'),
                m.phone, true, (extract(epoch FROM clock_timestamp()) * 1000)::bigint)
        ON CONFLICT (id) DO UPDATE
            SET name = EXCLUDED.name, role = EXCLUDED.role, phone = EXCLUDED.phone, is_active = true,
                updated_at = EXCLUDED.updated_at
            WHERE x.store_id = EXCLUDED.store_id;
    END IF;

    v_note := nullif(concat_ws(' ',
        CASE WHEN v_code IS NOT NULL THEN '[Voucher: ' || v_code || ']' END,
        CASE WHEN v_surcharge > 0
             THEN '[Phí dịch vụ/ship: ' || replace(to_char(v_surcharge, 'FM999,999,999,999,990'), ',', '.') || ' đ]'
        END), '');

    PERFORM set_config('velico.sale_order', p_order_id::text, true);
    INSERT INTO public.orders (id, store_id, order_number, customer_id, customer_name, subtotal, discount, tax, total,
                               total_amount, payment_method, loyalty_pts_earned, loyalty_pts_used, status,
                               source_type, source_id, staff_id, waiter_id, note, receipt_printed, local_date,
                               created_at)
    VALUES (p_order_id, s.store_id, v_number, p_customer_id, nullif(c.name, ''), v_net + v_discount + v_surcharge,
            v_discount, 0, v_total, v_total, p_payment_method, v_earned, v_points, 'completed', 'ban', s.table_id,
            v_staff, s.waiter_id, v_note, false, p_local_date, v_at)
    RETURNING * INTO o;

    INSERT INTO public.order_items (id, store_id, order_id, product_id, name, product_name, qty, quantity, unit_price,
                                    cost_price, subtotal, modifiers_json, created_at)
    SELECT gen_random_uuid(), s.store_id, p_order_id, g.product_id, g.name, g.name, trunc(g.quantity)::integer,
           g.quantity, g.price, coalesce(p.cost_price_latest, 0), round(g.price * g.quantity), g.modifiers, v_at
    FROM (SELECT (array_agg(product_id ORDER BY n))[1] AS product_id, (array_agg(name ORDER BY n))[1] AS name,
                 (array_agg(price ORDER BY n))[1] AS price, (array_agg(modifiers ORDER BY n))[1] AS modifiers,
                 sum(quantity) AS quantity, min(n) AS first
          FROM pg_temp.checkout_lines GROUP BY merge_key) g
    LEFT JOIN public.products p ON p.id = g.product_id AND p.store_id = s.store_id
    ORDER BY g.first;
    IF v_surcharge > 0 THEN
        INSERT INTO public.order_items (id, store_id, order_id, product_id, name, product_name, qty, quantity,
                                        unit_price, cost_price, subtotal, modifiers_json, created_at)
        VALUES (gen_random_uuid(), s.store_id, p_order_id, NULL, 'Phí dịch vụ / Ship', 'Phí dịch vụ / Ship', 1, 1,
                v_surcharge, 0, v_surcharge, NULL, v_at);
    END IF;

    -- ---- stock: each line's product or its recipe, then its toppings
    FOR l IN SELECT * FROM pg_temp.checkout_lines ORDER BY n LOOP
        IF l.product_id IS NOT NULL AND l.quantity > 0 THEN
            v_recipe := private.counting_recipe(s.store_id, l.product_id);
            IF v_recipe IS NOT NULL THEN
                PERFORM public.deduct_recipe_ingredients(gen_random_uuid(), s.store_id, v_recipe, l.quantity, 'sale',
                    'Bàn "' || v_table || '" bán "' || l.name || '" × ' || round(l.quantity)::text
                        || ' (Đơn ' || v_number || ')',
                    p_order_id::text);
            ELSE
                PERFORM public.apply_stock_change(gen_random_uuid(), s.store_id, l.product_id, -l.quantity, 'sale',
                                                  'Bán bàn ' || v_number, p_order_id::text, true);
            END IF;
        END IF;
        FOR t IN SELECT * FROM private.topping_entries(l.modifiers) LOOP
            v_recipe := private.counting_recipe(s.store_id, t.id);
            IF v_recipe IS NOT NULL THEN
                PERFORM public.deduct_recipe_ingredients(gen_random_uuid(), s.store_id, v_recipe, t.qty, 'sale',
                    'Topping "' || t.name || '" × ' || to_char(t.qty, 'FM999999990.0') || ' (Đơn ' || v_number || ')',
                    p_order_id::text);
            ELSE
                PERFORM public.apply_stock_change(gen_random_uuid(), s.store_id, t.id, -t.qty, 'sale',
                                                  'Topping "' || t.name || '" (Đơn ' || v_number || ')',
                                                  p_order_id::text, true);
            END IF;
        END LOOP;
    END LOOP;

    PERFORM public.book_finance_record(gen_random_uuid(), s.store_id, 'income', v_total, 'Doanh thu bàn ' || v_number,
                                       p_order_id::text,
                                       CASE WHEN p_payment_method IN ('transfer', 'card') THEN 'bank' ELSE 'cash' END,
                                       v_at, true);

    IF p_customer_id IS NOT NULL THEN
        IF v_earned > 0 OR v_points >= 1 THEN
            PERFORM public.record_loyalty_sale(gen_random_uuid(), p_customer_id, p_order_id, v_net + v_discount,
                v_earned, v_points,
                'Ban ' || v_number || CASE WHEN v_points >= 1 THEN ' (dùng ' || v_points || ' điểm giảm giá)' ELSE '' END,
                v_at);
        ELSE
            PERFORM public.record_customer_purchase(p_customer_id, v_net + v_discount, 0, 0);
        END IF;
        v_threshold := private.positive_whole_setting(s.store_id, 'stamp_threshold', 10);
        UPDATE public.customers
           SET stamp_count = CASE WHEN stamp_count + 1 < v_threshold THEN stamp_count + 1 ELSE 0 END,
               stamp_total = stamp_total + 1
         WHERE id = p_customer_id;
    END IF;

    UPDATE public.ban_sessions SET status = 'closed', closed_at = v_at, total_amount = v_total WHERE id = s.id;

    PERFORM private.remember_request('table_checkout', p_order_id, s.store_id, v_request);

    RETURN jsonb_build_object('created', true, 'order', to_jsonb(o), 'items', private.sale_items(o.id, NULL));
END
$$;
REVOKE ALL ON FUNCTION public.checkout_table_session(uuid, uuid, text, uuid, numeric, text, numeric, numeric, date)
    FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.checkout_table_session(uuid, uuid, text, uuid, numeric, text, numeric, numeric, date)
    TO authenticated, service_role;
