-- A product's category is one name however its accents were typed: "Đồ uống" written with combining marks (some
-- keyboards, pasted text) is the drinks category too.
--
-- send_takeaway_to_kitchen: as before (migration 0166), with the station "nuoc" for a product whose category,
--   composed (NFC), is exactly "Đồ uống"; any other line goes to "nong".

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
               CASE WHEN normalize(v_category, NFC) = 'Đồ uống' THEN 'nuoc' ELSE 'nong' END, false
          FROM public.ban_session_items b WHERE b.id = v_item;
        v_count := v_count + 1;
    END LOOP;
    PERFORM private.remember_request('takeaway_send', p_ticket_id, p_store_id, v_request);
    RETURN json_build_object('ticket_id', p_ticket_id, 'session_id', p_session_id, 'repeated', false,
                             'created', true, 'lines', v_count);
END
$$;
