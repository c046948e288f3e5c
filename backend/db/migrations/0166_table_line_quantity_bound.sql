-- A table line keeps the counter's bound (complete_counter_sale, migration 0156): a line's quantity is above 0,
-- at most 9,999,999, with at most three decimals. Beyond it a request is refused with 400 (22023) and a Vietnamese
-- message naming the dish, and nothing is written.
--
-- add_session_items: as before (migration 0155), for members of the tables module (migration 0165); each item's
--   quantity within the bound, and a line that an item is added onto stays within it ("Số lượng của "…" không được
--   vượt quá 9.999.999"), also when several items of one call go onto one line.
-- change_session_item_qty: as before (migration 0146); a step past the bound is refused.
-- send_takeaway_to_kitchen: as before (migration 0161), for members who open the counter ('pos'), each line's
--   quantity within the bound and its price below 10^12.
-- ban_session_items: whatever writes a line's quantity, the back end's functions included, keeps it at most
--   9,999,999 and not below 0 (trigger ban_session_items_quantity); a write that leaves a line's quantity as it is
--   is not concerned, so an older line beyond the bound can still be cancelled or removed.

CREATE FUNCTION private.line_quantity_limit() RETURNS numeric
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$ SELECT 9999999::numeric $$;

CREATE FUNCTION private.guard_line_quantity() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
BEGIN
    IF TG_OP = 'UPDATE' AND NEW.quantity IS NOT DISTINCT FROM OLD.quantity THEN
        RETURN NEW;
    END IF;
    -- NaN sorts above every number.
    IF NEW.quantity > private.line_quantity_limit() THEN
        RAISE EXCEPTION 'Số lượng của "%" không được vượt quá 9.999.999',
            left(coalesce(nullif(NEW.product_name, ''), 'món'), 200) USING ERRCODE = '22023';
    END IF;
    IF NEW.quantity < 0 THEN
        RAISE EXCEPTION 'Số lượng món phải lớn hơn 0' USING ERRCODE = '22023';
    END IF;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION private.guard_line_quantity() FROM PUBLIC;

-- Named to run after ban_session_items_guard (direct writes of a quantity are refused there first).
CREATE TRIGGER ban_session_items_quantity BEFORE INSERT OR UPDATE OF quantity ON public.ban_session_items
    FOR EACH ROW EXECUTE FUNCTION private.guard_line_quantity();

CREATE OR REPLACE FUNCTION public.add_session_items(p_store_id uuid, p_session_id uuid, p_items jsonb,
                                                    p_request_id uuid DEFAULT NULL)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_existing uuid[];
    v_added_by text;
    v_item jsonb;
    v_n integer;
    v_prices numeric[] := '{}';
    v_product uuid;
    v_price numeric;
    v_qty numeric;
    v_note text;
    v_mods text;
    v_match uuid;
    v_have numeric;
    v_name text;
    v_inserted integer := 0;
    v_updated integer := 0;
BEGIN
    IF p_store_id IS NULL OR p_session_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã quán hoặc mã phiên' USING ERRCODE = '22023';
    END IF;
    PERFORM private.require_floor_member(p_store_id);
    IF p_items IS NULL OR jsonb_typeof(p_items) <> 'array' THEN
        RAISE EXCEPTION 'Danh sách món không hợp lệ' USING ERRCODE = '22023';
    END IF;
    PERFORM 1 FROM public.ban_sessions
    WHERE id = p_session_id AND store_id = p_store_id AND status = 'open' FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Bàn này không còn mở' USING ERRCODE = 'PT409';
    END IF;
    IF p_request_id IS NOT NULL THEN
        INSERT INTO private.ban_item_requests (request_id, session_id) VALUES (p_request_id, p_session_id)
        ON CONFLICT (request_id) DO NOTHING;
        IF NOT FOUND THEN
            RETURN json_build_object('applied', false, 'inserted', 0, 'updated', 0);
        END IF;
    END IF;

    -- Every item is checked and priced before anything is written.
    FOR v_item IN SELECT e FROM jsonb_array_elements(p_items) AS e LOOP
        IF jsonb_typeof(v_item) <> 'object'
           OR jsonb_typeof(v_item -> 'productId') IS DISTINCT FROM 'string'
           OR (v_item ->> 'productId') !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
           OR jsonb_typeof(v_item -> 'price') IS DISTINCT FROM 'number'
           OR jsonb_typeof(v_item -> 'quantity') IS DISTINCT FROM 'number'
           OR coalesce(jsonb_typeof(v_item -> 'productName'), 'null') NOT IN ('string', 'null')
           OR coalesce(jsonb_typeof(v_item -> 'note'), 'null') NOT IN ('string', 'null')
           OR coalesce(jsonb_typeof(v_item -> 'modifiersJson'), 'null') NOT IN ('string', 'null')
           OR length(v_item ->> 'modifiersJson') > 20000 THEN
            RAISE EXCEPTION 'Danh sách món không hợp lệ' USING ERRCODE = '22023';
        END IF;
        v_qty := (v_item ->> 'quantity')::numeric;
        v_name := coalesce(nullif(v_item ->> 'productName', ''), 'món');
        IF v_qty <= 0 THEN
            RAISE EXCEPTION 'Số lượng món phải lớn hơn 0' USING ERRCODE = '22023';
        END IF;
        IF v_qty > private.line_quantity_limit() THEN
            RAISE EXCEPTION 'Số lượng của "%" không được vượt quá 9.999.999', left(v_name, 200) USING ERRCODE = '22023';
        END IF;
        IF v_qty <> round(v_qty, 3) THEN
            RAISE EXCEPTION 'Số lượng của "%" không hợp lệ', left(v_name, 200) USING ERRCODE = '22023';
        END IF;
        IF (v_item ->> 'price')::numeric < 0 THEN
            RAISE EXCEPTION 'Giá của "%" không hợp lệ', coalesce(nullif(v_item ->> 'productName', ''), 'món')
                USING ERRCODE = '22023';
        END IF;
        v_prices := v_prices || private.session_line_price(p_store_id, (v_item ->> 'productId')::uuid,
                                                           v_item ->> 'productName', v_item ->> 'modifiersJson',
                                                           (v_item ->> 'quantity')::numeric);
    END LOOP;

    SELECT nullif(display_name, '') INTO v_added_by FROM public.user_accounts WHERE id = auth.uid();
    SELECT coalesce(array_agg(i.id ORDER BY i.added_at, i.id), '{}') INTO v_existing
    FROM public.ban_session_items i
    WHERE i.session_id = p_session_id AND i.store_id = p_store_id
      AND (i.kitchen_status IS NULL OR i.kitchen_status IN ('chua_gui', 'pending'));

    FOR v_item, v_n IN SELECT e, n FROM jsonb_array_elements(p_items) WITH ORDINALITY AS t(e, n) LOOP
        v_product := (v_item ->> 'productId')::uuid;
        v_price := v_prices[v_n];
        v_qty := (v_item ->> 'quantity')::numeric;
        v_note := nullif(private.trimmed(v_item ->> 'note'), '');
        v_mods := nullif(private.trimmed(v_item ->> 'modifiersJson'), '');
        SELECT i.id INTO v_match
        FROM unnest(v_existing) WITH ORDINALITY AS e(id, n)
        JOIN public.ban_session_items i ON i.id = e.id
        WHERE i.product_id = v_product
          AND (i.kitchen_status IS NULL OR i.kitchen_status IN ('chua_gui', 'pending'))
          AND coalesce(nullif(private.trimmed(i.note), ''), '') = coalesce(v_note, '')
          AND private.modifier_set_key(i.modifiers_json) = private.modifier_set_key(v_mods)
          AND abs(coalesce(i.unit_price, i.price, 0) - v_price) < 0.01
        ORDER BY e.n
        LIMIT 1;
        IF FOUND THEN
            -- Added together, the line keeps the bound a line has.
            SELECT quantity, product_name INTO v_have, v_name FROM public.ban_session_items WHERE id = v_match;
            IF v_have + v_qty > private.line_quantity_limit() THEN
                RAISE EXCEPTION 'Số lượng của "%" không được vượt quá 9.999.999',
                    left(coalesce(nullif(v_name, ''), 'món'), 200) USING ERRCODE = '22023';
            END IF;
            UPDATE public.ban_session_items
               SET quantity = trim_scale(quantity + v_qty), subtotal = trim_scale(v_price * (quantity + v_qty))
             WHERE id = v_match;
            v_updated := v_updated + 1;
        ELSE
            INSERT INTO public.ban_session_items (id, store_id, session_id, product_id, product_name, unit_price,
                                                  quantity, subtotal, note, modifiers_json, added_at,
                                                  kitchen_status, added_by)
            VALUES (gen_random_uuid(), p_store_id, p_session_id, v_product, v_item ->> 'productName',
                    v_price, trim_scale(v_qty), trim_scale(v_price * v_qty), v_note, v_mods, now(),
                    'chua_gui', v_added_by);
            v_inserted := v_inserted + 1;
        END IF;
    END LOOP;
    RETURN json_build_object('applied', true, 'inserted', v_inserted, 'updated', v_updated);
END
$$;
REVOKE ALL ON FUNCTION public.add_session_items(uuid, uuid, jsonb, uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.add_session_items(uuid, uuid, jsonb, uuid) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION public.change_session_item_qty(p_item_id uuid, p_delta integer)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    i public.ban_session_items%ROWTYPE;
    s public.ban_sessions%ROWTYPE;
    v_quantity numeric;
BEGIN
    IF p_item_id IS NULL OR p_delta IS NULL OR p_delta NOT IN (-1, 1) THEN
        RAISE EXCEPTION 'Thay đổi số lượng không hợp lệ' USING ERRCODE = '22023';
    END IF;
    SELECT * INTO i FROM public.ban_session_items WHERE id = p_item_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy món' USING ERRCODE = 'PT404';
    END IF;
    s := private.lock_session(i.session_id);
    IF s.status <> 'open' THEN
        RAISE EXCEPTION 'Bàn này không còn mở' USING ERRCODE = 'PT409';
    END IF;
    SELECT * INTO i FROM public.ban_session_items WHERE id = p_item_id FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy món' USING ERRCODE = 'PT404';
    END IF;
    IF i.kitchen_status IS NOT NULL AND i.kitchen_status NOT IN ('chua_gui', 'pending') THEN
        RAISE EXCEPTION 'Món đã gửi bếp, không đổi được số lượng' USING ERRCODE = 'PT409';
    END IF;
    v_quantity := trunc(i.quantity) + p_delta;
    IF v_quantity > private.line_quantity_limit() THEN
        RAISE EXCEPTION 'Số lượng của "%" không được vượt quá 9.999.999',
            left(coalesce(nullif(i.product_name, ''), 'món'), 200) USING ERRCODE = '22023';
    END IF;
    IF v_quantity <= 0 THEN
        DELETE FROM public.ban_session_items WHERE id = i.id;
        RETURN json_build_object('id', i.id, 'quantity', 0, 'removed', true);
    END IF;
    UPDATE public.ban_session_items
       SET quantity = v_quantity, subtotal = trim_scale(coalesce(unit_price, price, 0) * v_quantity)
     WHERE id = i.id;
    RETURN json_build_object('id', i.id, 'quantity', v_quantity, 'removed', false);
END
$$;
REVOKE ALL ON FUNCTION public.change_session_item_qty(uuid, integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.change_session_item_qty(uuid, integer) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION public.send_takeaway_to_kitchen(p_store_id uuid, p_session_id uuid, p_ticket_id uuid,
                                                           p_lines jsonb, p_order_note text)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    k public.kitchen_tickets%ROWTYPE;
    v_table uuid;
    v_order_note text := nullif(private.trimmed(p_order_note), '');
    v_line jsonb;
    v_lines jsonb := '[]'::jsonb;
    v_request jsonb;
    v_item uuid;
    v_qty numeric;
    v_price numeric;
    v_name text;
    v_note text;
    v_category text;
    v_count integer := 0;
BEGIN
    IF p_store_id IS NULL OR p_session_id IS NULL OR p_ticket_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã quán, mã phiên hoặc mã phiếu bếp' USING ERRCODE = '22023';
    END IF;
    PERFORM private.require_counter_member(p_store_id);
    IF p_lines IS NULL OR jsonb_typeof(p_lines) <> 'array' OR jsonb_array_length(p_lines) = 0 THEN
        RAISE EXCEPTION 'Không có món để gửi bếp' USING ERRCODE = '22023';
    END IF;
    IF jsonb_array_length(p_lines) > 500 THEN
        RAISE EXCEPTION 'Quá nhiều món trong một lần gửi bếp' USING ERRCODE = '22023';
    END IF;
    IF length(v_order_note) > 1000 THEN
        RAISE EXCEPTION 'Ghi chú đơn quá dài' USING ERRCODE = '22023';
    END IF;

    -- ---- the lines as sent, checked and normalised
    FOR v_line IN SELECT value FROM jsonb_array_elements(p_lines) LOOP
        IF jsonb_typeof(v_line) <> 'object' THEN
            RAISE EXCEPTION 'Dòng gửi bếp không hợp lệ' USING ERRCODE = '22023';
        END IF;
        v_name := nullif(private.trimmed(v_line ->> 'product_name'), '');
        IF v_name IS NULL OR length(v_name) > 300 THEN
            RAISE EXCEPTION 'Tên món không hợp lệ' USING ERRCODE = '22023';
        END IF;
        BEGIN
            v_qty := (v_line ->> 'quantity')::numeric;
            v_price := coalesce((v_line ->> 'unit_price')::numeric, 0);
        EXCEPTION WHEN invalid_text_representation THEN
            RAISE EXCEPTION 'Số lượng hoặc giá không hợp lệ' USING ERRCODE = '22023';
        END;
        IF v_qty IS NULL OR v_qty <= 0 OR v_price < 0 THEN
            RAISE EXCEPTION 'Số lượng hoặc giá không hợp lệ' USING ERRCODE = '22023';
        END IF;
        IF v_qty > private.line_quantity_limit() THEN
            RAISE EXCEPTION 'Số lượng của "%" không được vượt quá 9.999.999', v_name USING ERRCODE = '22023';
        END IF;
        IF v_qty <> round(v_qty, 3) OR v_price >= 1e12 THEN
            RAISE EXCEPTION 'Số lượng hoặc giá không hợp lệ' USING ERRCODE = '22023';
        END IF;
        v_note := nullif(private.trimmed(v_line ->> 'note'), '');
        IF length(v_note) > 1000 THEN
            RAISE EXCEPTION 'Ghi chú món quá dài' USING ERRCODE = '22023';
        END IF;
        IF jsonb_typeof(v_line -> 'line_id') = 'string' AND length(v_line ->> 'line_id') > 64 THEN
            RAISE EXCEPTION 'Dòng gửi bếp không hợp lệ' USING ERRCODE = '22023';
        END IF;
        v_lines := v_lines || jsonb_build_array(jsonb_build_object(
            'line_id', CASE WHEN jsonb_typeof(v_line -> 'line_id') = 'string' THEN v_line ->> 'line_id' END,
            'product_id', CASE WHEN jsonb_typeof(v_line -> 'product_id') = 'string' THEN v_line ->> 'product_id' END,
            'product_name', v_name, 'quantity', v_qty, 'unit_price', v_price, 'note', v_note));
    END LOOP;
    v_request := jsonb_build_object('lines', v_lines, 'order_note', v_order_note);

    -- A retry (or a second tap) waits for the first send and then answers it.
    PERFORM pg_advisory_xact_lock(hashtextextended(p_ticket_id::text, 160));
    SELECT * INTO k FROM public.kitchen_tickets WHERE id = p_ticket_id;
    IF FOUND THEN
        IF k.store_id <> p_store_id THEN
            RAISE EXCEPTION 'Mã phiếu bếp đã được dùng' USING ERRCODE = 'PT409';
        END IF;
        RETURN (jsonb_build_object('ticket_id', k.id, 'session_id', k.session_id, 'repeated', true)
                || private.repeat_answer(private.repeated_request('takeaway_send', p_ticket_id), v_request))::json;
    END IF;
    IF EXISTS (SELECT 1 FROM public.ban_sessions WHERE id = p_session_id) THEN
        RAISE EXCEPTION 'Mã phiên đã được dùng' USING ERRCODE = 'PT409';
    END IF;

    v_table := (public.ensure_takeaway_table(p_store_id) ->> 'table_id')::uuid;
    INSERT INTO public.ban_sessions (id, store_id, table_id, status, opened_at, guest_count, is_takeaway)
    VALUES (p_session_id, p_store_id, v_table, 'open', now(), 1, true);
    INSERT INTO public.kitchen_tickets (id, store_id, session_id, table_id, table_label, zone_label, round, status,
                                        sent_at)
    VALUES (p_ticket_id, p_store_id, p_session_id, v_table, 'Mang di', 'Mang đi', 1, 'cho', now());

    FOR v_line IN SELECT value FROM jsonb_array_elements(v_lines) LOOP
        v_name := v_line ->> 'product_name';
        v_qty := (v_line ->> 'quantity')::numeric;
        v_price := (v_line ->> 'unit_price')::numeric;
        v_note := v_line ->> 'note';
        v_category := NULL;
        IF v_line ->> 'product_id' IS NOT NULL THEN
            SELECT category INTO v_category FROM public.products
             WHERE id::text = v_line ->> 'product_id' AND store_id = p_store_id;
        END IF;

        v_item := gen_random_uuid();
        INSERT INTO public.ban_session_items (id, store_id, session_id, product_id, product_name, unit_price, price,
                                              quantity, subtotal, kitchen_status, added_at)
        SELECT v_item, p_store_id, p_session_id, p.id, v_name, v_price, v_price, v_qty, v_qty * v_price, 'da_gui',
               now()
          FROM (SELECT (SELECT id FROM public.products
                         WHERE id::text = v_line ->> 'product_id' AND store_id = p_store_id) AS id) p;
        INSERT INTO public.kitchen_ticket_items (id, store_id, ticket_id, session_item_id, product_id, name,
                                                 product_name, qty, quantity, free_note, station_code, done)
        SELECT gen_random_uuid(), p_store_id, p_ticket_id, v_item, b.product_id, v_name, v_name,
               ceil(v_qty)::integer, v_qty,
               nullif(concat_ws(' | ', v_note, CASE WHEN v_order_note IS NOT NULL THEN '📋 ' || v_order_note END),
                      ''),
               CASE WHEN v_category = 'Đồ uống' THEN 'nuoc' ELSE 'nong' END, false
          FROM public.ban_session_items b WHERE b.id = v_item;
        v_count := v_count + 1;
    END LOOP;
    PERFORM private.remember_request('takeaway_send', p_ticket_id, p_store_id, v_request);
    RETURN json_build_object('ticket_id', p_ticket_id, 'session_id', p_session_id, 'repeated', false,
                             'created', true, 'lines', v_count);
END
$$;

REVOKE ALL ON FUNCTION public.send_takeaway_to_kitchen(uuid, uuid, uuid, jsonb, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.send_takeaway_to_kitchen(uuid, uuid, uuid, jsonb, text)
    TO authenticated, service_role;
