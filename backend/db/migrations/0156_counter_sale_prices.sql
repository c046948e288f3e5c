-- The counter sale checks its prices, books what the wallet paid as no income, and gives points only to a
-- customer.
--
-- complete_counter_sale: as before (migrations 0150, 0152, 0153; it must stay SECURITY DEFINER), with:
--   - each line's unit price checked, after the products are locked, against the product's price now in whole
--     đồng (round(sell_price), none: 0), the price the cart took when the line was made. A line whose product the
--     store no longer has: 409 "Món … không còn trong thực đơn, vui lòng xoá khỏi giỏ hàng". Prices that changed:
--     409 "Giá món vừa thay đổi: "…" nay … đ. Vui lòng kiểm tra lại giỏ hàng." with the hint
--     {"prices": [{line_id, product_id, unit_price}]} (the lines whose price changed, their price now), from which
--     the cart takes the new prices. A menu price below 0: 409. Nothing is written.
--   - points earned (loyalty_pts_earned) only when the sale has a customer; 0 otherwise.
--   - the wallet charged before the income is booked: the part of the total the wallet paid (real and bonus) is
--     no cash-book income (the top-up was); the rest, if any, books as before (fund "cash"). Other methods book
--     the whole total as before.

CREATE OR REPLACE FUNCTION public.complete_counter_sale(p_order_id uuid, p_store_id uuid, p_lines jsonb, p_customer_id uuid,
                                             p_coupon_id uuid, p_points_used numeric, p_payment_method text,
                                             p_note text, p_expected_total numeric, p_local_date date,
                                             p_sold_at timestamptz)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    o public.orders%ROWTYPE;
    c public.customers%ROWTYPE;
    k public.coupons%ROWTYPE;
    m record;
    v_line jsonb;
    v_at timestamptz := coalesce(p_sold_at, now());
    v_lines jsonb := '[]'::jsonb;
    v_ids uuid[] := '{}';
    v_products uuid[] := '{}';
    v_qty numeric;
    v_price numeric;
    v_cost numeric;
    v_name text;
    v_recipe uuid;
    v_subtotal numeric := 0;
    v_discount numeric := 0;
    v_points numeric := 0;
    v_requested numeric := 0;
    v_total numeric;
    v_rate_text text;
    v_rate numeric;
    v_earned numeric := 0;
    v_number text;
    v_staff uuid;
    v_note text := nullif(p_note, '');
    v_fund text;
    v_wallet jsonb;
    v_request jsonb;
    v_stored jsonb;
    v_changed jsonb;
    v_missing text;
    v_bad text;
    v_paid numeric := 0;
BEGIN
    IF p_order_id IS NULL OR p_store_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã đơn hoặc mã quán' USING ERRCODE = '22023';
    END IF;
    IF NOT public.is_store_member(p_store_id) THEN
        RAISE EXCEPTION 'Bạn không phải thành viên của quán này' USING ERRCODE = '42501';
    END IF;

    -- ---- what was sent
    IF p_lines IS NULL OR jsonb_typeof(p_lines) <> 'array' THEN
        RAISE EXCEPTION 'Danh sách món không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF jsonb_array_length(p_lines) = 0 THEN
        RAISE EXCEPTION 'Giỏ hàng trống' USING ERRCODE = '22023';
    END IF;
    IF jsonb_array_length(p_lines) > 500 THEN
        RAISE EXCEPTION 'Đơn có quá nhiều món' USING ERRCODE = '22023';
    END IF;
    FOR v_line IN SELECT e FROM jsonb_array_elements(p_lines) AS e LOOP
        IF jsonb_typeof(v_line) <> 'object'
           OR jsonb_typeof(v_line -> 'id') IS DISTINCT FROM 'string'
           OR (v_line ->> 'id') !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
           OR jsonb_typeof(v_line -> 'productId') IS DISTINCT FROM 'string'
           OR (v_line ->> 'productId') !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
           OR coalesce(jsonb_typeof(v_line -> 'productName'), 'null') NOT IN ('string', 'null')
           OR jsonb_typeof(v_line -> 'quantity') IS DISTINCT FROM 'number'
           OR jsonb_typeof(v_line -> 'unitPrice') IS DISTINCT FROM 'number'
           OR coalesce(jsonb_typeof(v_line -> 'costPrice'), 'null') NOT IN ('number', 'null') THEN
            RAISE EXCEPTION 'Danh sách món không hợp lệ' USING ERRCODE = '22023';
        END IF;
        v_qty := (v_line ->> 'quantity')::numeric;
        v_price := round((v_line ->> 'unitPrice')::numeric);
        v_cost := coalesce((v_line ->> 'costPrice')::numeric, 0);
        v_name := coalesce(v_line ->> 'productName', '');
        IF v_qty <= 0 OR v_qty > 9999999 OR v_qty <> round(v_qty, 3) THEN
            RAISE EXCEPTION 'Số lượng của "%" không hợp lệ', v_name USING ERRCODE = '22023';
        END IF;
        IF v_price < 0 OR v_price >= 1e12 OR v_cost < 0 OR v_cost >= 1e12 THEN
            RAISE EXCEPTION 'Giá của "%" không hợp lệ', v_name USING ERRCODE = '22023';
        END IF;
        IF length(v_name) > 500 THEN
            RAISE EXCEPTION 'Tên món quá dài' USING ERRCODE = '22023';
        END IF;
        IF (v_line ->> 'id')::uuid = ANY (v_ids) THEN
            RAISE EXCEPTION 'Danh sách món không hợp lệ' USING ERRCODE = '22023';
        END IF;
        v_ids := v_ids || (v_line ->> 'id')::uuid;
        v_products := v_products || (v_line ->> 'productId')::uuid;
        v_lines := v_lines || jsonb_build_array(jsonb_build_object(
            'id', v_line ->> 'id', 'product_id', v_line ->> 'productId', 'name', v_name, 'quantity', v_qty,
            'unit_price', v_price, 'cost_price', v_cost, 'amount', round(v_qty * v_price)));
        v_subtotal := v_subtotal + round(v_qty * v_price);
    END LOOP;
    IF p_payment_method IS NULL OR p_payment_method NOT IN ('cash', 'transfer', 'card', 'wallet') THEN
        RAISE EXCEPTION 'Phương thức thanh toán không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF p_payment_method = 'wallet' AND p_customer_id IS NULL THEN
        RAISE EXCEPTION 'Thanh toán bằng ví cần chọn khách hàng' USING ERRCODE = '22023';
    END IF;
    IF p_points_used IS NOT NULL AND (p_points_used < 0 OR p_points_used >= 'Infinity') THEN
        RAISE EXCEPTION 'Số điểm dùng không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF p_expected_total IS NULL OR NOT (p_expected_total > '-Infinity' AND p_expected_total < 'Infinity') THEN
        RAISE EXCEPTION 'Thiếu tổng tiền đã xác nhận' USING ERRCODE = '22023';
    END IF;
    IF p_local_date IS NULL THEN
        RAISE EXCEPTION 'Thiếu ngày của đơn hàng' USING ERRCODE = '22023';
    END IF;
    IF length(v_note) > 1800 THEN
        RAISE EXCEPTION 'Ghi chú đơn hàng quá dài' USING ERRCODE = '22023';
    END IF;

    -- What this call asks for, compared with what an earlier call under this order id stored.
    v_request := jsonb_build_object(
        'lines', (SELECT jsonb_agg(jsonb_build_object('id', (l ->> 'id')::uuid, 'product_id', (l ->> 'product_id')::uuid,
                                                      'quantity', l -> 'quantity', 'unit_price', l -> 'unit_price')
                                   ORDER BY n)
                  FROM jsonb_array_elements(v_lines) WITH ORDINALITY AS t(l, n)),
        'customer_id', p_customer_id, 'coupon_id', p_coupon_id, 'points_used', floor(coalesce(p_points_used, 0)),
        'payment_method', p_payment_method, 'note', v_note, 'expected_total', round(p_expected_total));

    -- One attempt per order id at a time; a later one finds what the first wrote and writes nothing.
    PERFORM pg_advisory_xact_lock(hashtext('complete_counter_sale'), hashtext(p_order_id::text));
    SELECT * INTO o FROM public.orders WHERE id = p_order_id AND store_id = p_store_id;
    IF FOUND THEN
        v_stored := private.repeated_request('counter_sale', p_order_id);
        RETURN jsonb_build_object(
            'order', to_jsonb(o),
            'items', private.sale_items(o.id, v_stored -> 'lines'),
            'wallet', (SELECT CASE WHEN count(*) = 0 THEN NULL ELSE jsonb_build_object(
                                  'realUsed', coalesce(sum(b.amount) FILTER (WHERE b.type = 'spend_real'), 0),
                                  'bonusUsed', coalesce(sum(b.amount) FILTER (WHERE b.type = 'spend_bonus'), 0))
                              END
                       FROM public.balance_transactions b WHERE b.order_id = o.id AND b.store_id = o.store_id))
            || private.repeat_answer(v_stored, v_request);
    END IF;

    -- ---- each product's counting recipe, then the locks: the products sold and the ingredients, in id order
    FOR v_line IN SELECT e FROM jsonb_array_elements(v_lines) AS e LOOP
        v_recipe := private.counting_recipe(p_store_id, (v_line ->> 'product_id')::uuid);
        v_lines := jsonb_set(v_lines, ARRAY[(array_position(v_ids, (v_line ->> 'id')::uuid) - 1)::text, 'recipe_id'],
                             coalesce(to_jsonb(v_recipe), 'null'::jsonb));
        IF v_recipe IS NOT NULL THEN
            v_products := v_products || ARRAY(SELECT ri.ingredient_id FROM public.recipe_ingredients ri
                                               WHERE ri.recipe_id = v_recipe AND ri.ingredient_id IS NOT NULL);
        END IF;
    END LOOP;
    PERFORM 1 FROM public.products WHERE store_id = p_store_id AND id = ANY (v_products) ORDER BY id FOR UPDATE;

    IF p_customer_id IS NOT NULL THEN
        SELECT * INTO c FROM public.customers WHERE id = p_customer_id AND store_id = p_store_id FOR UPDATE;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Không tìm thấy khách hàng' USING ERRCODE = 'PT404';
        END IF;
    END IF;

    -- ---- each line at the product's price now (the price the cart takes when a line is made)
    SELECT string_agg('"' || (l ->> 'name') || '"', ', ' ORDER BY n) FILTER (WHERE p.price IS NULL),
           string_agg('"' || (l ->> 'name') || '"', ', ' ORDER BY n) FILTER (WHERE p.price < 0),
           jsonb_agg(jsonb_build_object('line_id', l ->> 'id', 'product_id', l ->> 'product_id',
                                        'name', l ->> 'name', 'unit_price', p.price) ORDER BY n)
               FILTER (WHERE p.price >= 0 AND p.price <> (l ->> 'unit_price')::numeric)
    INTO v_missing, v_bad, v_changed
    FROM jsonb_array_elements(v_lines) WITH ORDINALITY AS t(l, n)
    LEFT JOIN LATERAL (SELECT round(coalesce(x.sell_price, 0)) AS price FROM public.products x
                       WHERE x.id = (l ->> 'product_id')::uuid AND x.store_id = p_store_id) p ON true;
    IF v_missing IS NOT NULL THEN
        RAISE EXCEPTION 'Món % không còn trong thực đơn, vui lòng xoá khỏi giỏ hàng', v_missing
            USING ERRCODE = 'PT409';
    END IF;
    IF v_bad IS NOT NULL THEN
        RAISE EXCEPTION 'Giá của % trong thực đơn không hợp lệ, vui lòng kiểm tra lại thực đơn', v_bad
            USING ERRCODE = 'PT409';
    END IF;
    IF v_changed IS NOT NULL THEN
        RAISE EXCEPTION 'Giá món vừa thay đổi: %. Vui lòng kiểm tra lại giỏ hàng.',
            (SELECT string_agg('"' || (chg ->> 'name') || '" nay '
                               || replace(to_char((chg ->> 'unit_price')::numeric, 'FM999,999,999,999,990'), ',', '.')
                               || ' đ', ', ' ORDER BY n)
             FROM jsonb_array_elements(v_changed) WITH ORDINALITY AS u(chg, n))
            USING ERRCODE = 'PT409',
                  HINT = jsonb_build_object('prices', (SELECT jsonb_agg(chg - 'name' ORDER BY n)
                                                       FROM jsonb_array_elements(v_changed)
                                                            WITH ORDINALITY AS u(chg, n)))::text;
    END IF;

    -- ---- the figures
    IF p_coupon_id IS NOT NULL THEN
        SELECT * INTO k FROM public.coupons WHERE id = p_coupon_id AND store_id = p_store_id FOR SHARE;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Voucher không còn tồn tại, vui lòng chọn lại' USING ERRCODE = 'PT409';
        ELSIF NOT k.is_active THEN
            RAISE EXCEPTION 'Voucher "%" đã bị tắt', k.code USING ERRCODE = 'PT409';
        ELSIF k.start_date IS NOT NULL AND k.start_date > now() THEN
            RAISE EXCEPTION 'Voucher "%" chưa đến ngày áp dụng', k.code USING ERRCODE = 'PT409';
        ELSIF k.end_date IS NOT NULL AND k.end_date < now() THEN
            RAISE EXCEPTION 'Voucher "%" đã hết hạn', k.code USING ERRCODE = 'PT409';
        ELSIF v_subtotal < k.min_order_amount THEN
            RAISE EXCEPTION 'Đơn chưa đạt mức tối thiểu % đ của voucher "%"',
                replace(to_char(k.min_order_amount, 'FM999,999,999,999,990'), ',', '.'), k.code
                USING ERRCODE = 'PT409';
        END IF;
        IF k.discount_type = 'percent' THEN
            v_discount := round(v_subtotal * round(k.value, 4) / 100);
            IF k.max_discount_amount IS NOT NULL THEN
                v_discount := least(v_discount, greatest(round(k.max_discount_amount), 0));
            END IF;
        ELSE
            v_discount := round(k.value);
        END IF;
        v_discount := least(greatest(v_discount, 0), v_subtotal);
    END IF;

    v_requested := floor(coalesce(p_points_used, 0));
    IF v_requested > 0 THEN
        IF p_customer_id IS NULL OR v_requested > floor(greatest(c.loyalty_pts, 0)) THEN
            RAISE EXCEPTION 'Khách chỉ còn % điểm, vui lòng kiểm tra lại',
                CASE WHEN p_customer_id IS NULL THEN 0 ELSE floor(greatest(c.loyalty_pts, 0)) END
                USING ERRCODE = 'PT409';
        END IF;
        v_points := least(v_requested, greatest(v_subtotal - v_discount, 0));
    END IF;
    v_total := greatest(v_subtotal - v_discount - v_points, 0);
    IF v_total <> round(p_expected_total) THEN
        RAISE EXCEPTION 'Tổng tiền đơn đã thay đổi (% đ), vui lòng kiểm tra lại',
            replace(to_char(v_total, 'FM999,999,999,999,990'), ',', '.') USING ERRCODE = 'PT409';
    END IF;

    SELECT s.value INTO v_rate_text FROM public.app_settings s WHERE s.store_id = p_store_id AND s.key = 'loyalty_rate';
    IF v_rate_text IS NULL OR btrim(v_rate_text) = '' THEN
        v_rate := 10000;
    ELSIF btrim(v_rate_text) ~ '^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)$' AND length(btrim(v_rate_text)) <= 30 THEN
        v_rate := btrim(v_rate_text)::numeric;
    END IF;
    IF p_customer_id IS NOT NULL AND v_rate > 0 THEN
        v_earned := floor(v_total / v_rate);
    END IF;

    -- ---- the writes
    v_number := public.next_order_number(p_store_id, p_local_date);

    SELECT sm.id, sm.role, a.display_name, a.phone INTO m
    FROM public.store_members sm LEFT JOIN public.user_accounts a ON a.id = sm.user_id
    WHERE sm.store_id = p_store_id AND sm.user_id = auth.uid();
    IF FOUND THEN
        v_staff := m.id;
        INSERT INTO public.staff_members AS x (id, store_id, name, role, phone, is_active, updated_at)
        VALUES (m.id, p_store_id, coalesce(nullif(m.display_name, ''), 'Thu ngân'), coalesce(nullif(m.role, ''), 'cashier'),
                m.phone, true, (extract(epoch FROM clock_timestamp()) * 1000)::bigint)
        ON CONFLICT (id) DO UPDATE
            SET name = EXCLUDED.name, role = EXCLUDED.role, phone = EXCLUDED.phone, is_active = true,
                updated_at = EXCLUDED.updated_at
            WHERE x.store_id = EXCLUDED.store_id;
    END IF;

    IF p_coupon_id IS NOT NULL THEN
        v_note := CASE WHEN v_note IS NULL THEN '' ELSE v_note || ' | ' END || '[Voucher: ' || k.code || ']';
    END IF;

    PERFORM set_config('velico.sale_order', p_order_id::text, true);
    INSERT INTO public.orders (id, store_id, order_number, customer_id, customer_name, subtotal, discount, tax, total,
                               total_amount, payment_method, loyalty_pts_earned, loyalty_pts_used, status,
                               source_type, source_id, staff_id, note, receipt_printed, local_date, created_at)
    VALUES (p_order_id, p_store_id, v_number, p_customer_id, nullif(c.name, ''), v_subtotal, v_discount, 0, v_total,
            v_total, p_payment_method, v_earned, v_points, 'completed', 'pos', NULL, v_staff, v_note, false,
            p_local_date, v_at)
    RETURNING * INTO o;

    INSERT INTO public.order_items (id, store_id, order_id, product_id, name, product_name, qty, quantity, unit_price,
                                    cost_price, subtotal, created_at)
    SELECT (l ->> 'id')::uuid, p_store_id, p_order_id, (l ->> 'product_id')::uuid, l ->> 'name', l ->> 'name',
           trunc((l ->> 'quantity')::numeric)::integer, (l ->> 'quantity')::numeric, (l ->> 'unit_price')::numeric,
           (l ->> 'cost_price')::numeric, (l ->> 'amount')::numeric, v_at
    FROM jsonb_array_elements(v_lines) WITH ORDINALITY AS t(l, n)
    ORDER BY n;

    FOR v_line IN SELECT e FROM jsonb_array_elements(v_lines) AS e LOOP
        v_qty := (v_line ->> 'quantity')::numeric;
        IF v_line ->> 'recipe_id' IS NOT NULL THEN
            PERFORM public.deduct_recipe_ingredients(gen_random_uuid(), p_store_id, (v_line ->> 'recipe_id')::uuid,
                                                     v_qty, 'sale',
                                                     'POS bán "' || (v_line ->> 'name') || '" × ' || round(v_qty)::text
                                                         || ' (Đơn ' || v_number || ')',
                                                     p_order_id::text);
        ELSE
            PERFORM public.apply_stock_change(gen_random_uuid(), p_store_id, (v_line ->> 'product_id')::uuid, -v_qty,
                                              'sale', 'Bán hàng #' || v_number, p_order_id::text, true);
        END IF;
    END LOOP;

    -- What the wallet pays came in as its top-up: only the rest of the sale is income.
    IF p_payment_method = 'wallet' THEN
        v_wallet := public.wallet_spend(p_customer_id, p_order_id, v_total);
        v_paid := coalesce((v_wallet ->> 'realUsed')::numeric, 0) + coalesce((v_wallet ->> 'bonusUsed')::numeric, 0);
        v_wallet := jsonb_build_object('realUsed', v_wallet -> 'realUsed', 'bonusUsed', v_wallet -> 'bonusUsed');
    END IF;
    v_fund := CASE WHEN p_payment_method IN ('transfer', 'card') THEN 'bank' ELSE 'cash' END;
    IF p_payment_method <> 'wallet' OR v_total - v_paid > 0 THEN
        PERFORM public.book_finance_record(gen_random_uuid(), p_store_id, 'income', greatest(v_total - v_paid, 0),
                                           'Bán hàng #' || v_number, p_order_id::text, v_fund, v_at, true);
    END IF;

    IF p_customer_id IS NOT NULL THEN
        PERFORM public.record_loyalty_sale(gen_random_uuid(), p_customer_id, p_order_id, v_total, v_earned, v_points,
                                           'Mua hàng #' || v_number, v_at);
    END IF;

    PERFORM private.remember_request('counter_sale', p_order_id, p_store_id, v_request);

    RETURN jsonb_build_object(
        'created', true,
        'order', to_jsonb(o),
        'items', private.sale_items(o.id, v_request -> 'lines'),
        'wallet', v_wallet);
END
$$;
REVOKE ALL ON FUNCTION public.complete_counter_sale(uuid, uuid, jsonb, uuid, uuid, numeric, text, text, numeric, date,
                                                    timestamptz) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.complete_counter_sale(uuid, uuid, jsonb, uuid, uuid, numeric, text, text, numeric,
                                                       date, timestamptz) TO authenticated, service_role;
