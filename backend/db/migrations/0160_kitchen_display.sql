-- The kitchen display's back-end part.
--
-- Starting a ticket ("dang_lam") no longer clears its items' done flags, so a start on one device keeps the ticks
-- another device (or the other station) made; "xong" still ticks every item.
--
-- send_takeaway_to_kitchen(store, session, ticket, lines, order note): the counter's takeaway send as one
--   transaction: the store's takeaway zone and table (ensure_takeaway_table), a new open session on it, the lines
--   as session items already sent ("da_gui"), one ticket "Mang di" round 1 and its items. The client makes the
--   session and ticket ids; a retry with the same ticket id writes nothing and answers the first send.
--   lines: [{product_id?, product_name, quantity, unit_price, note?}]; station "nuoc" only for the category
--   exactly "Đồ uống" of the store's product; free note "note | 📋 order note".
--   Takeaway sessions stay open until the sale is paid, several at once on the one takeaway table.

CREATE OR REPLACE FUNCTION private.apply_kitchen_status(p_ticket public.kitchen_tickets, p_status text)
RETURNS public.kitchen_tickets
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    k public.kitchen_tickets%ROWTYPE;
BEGIN
    UPDATE public.kitchen_tickets
       SET status = p_status,
           started_at = CASE WHEN p_status = 'dang_lam' THEN now() ELSE started_at END,
           done_at = CASE WHEN p_status = 'xong' THEN now() ELSE done_at END
     WHERE id = p_ticket.id
    RETURNING * INTO k;
    IF p_status = 'xong' THEN
        UPDATE public.kitchen_ticket_items SET done = true
         WHERE ticket_id = k.id AND store_id = k.store_id AND NOT done;
    END IF;
    IF p_status IN ('dang_lam', 'xong', 'huy') THEN
        PERFORM private.mirror_kitchen_status(k, p_status);
    END IF;
    RETURN k;
END
$$;

-- Takeaway sessions: several open at once on the store's takeaway table.
ALTER TABLE public.ban_sessions ADD COLUMN is_takeaway boolean NOT NULL DEFAULT false;
DROP INDEX public.ban_sessions_one_open_per_table;
CREATE UNIQUE INDEX ban_sessions_one_open_per_table ON public.ban_sessions (table_id)
    WHERE status = 'open' AND NOT is_takeaway;

CREATE FUNCTION public.send_takeaway_to_kitchen(p_store_id uuid, p_session_id uuid, p_ticket_id uuid,
                                                p_lines jsonb, p_order_note text)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    k public.kitchen_tickets%ROWTYPE;
    v_table uuid;
    v_order_note text := nullif(private.trimmed(p_order_note), '');
    v_line jsonb;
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
    PERFORM private.require_store_member(p_store_id);
    IF p_lines IS NULL OR jsonb_typeof(p_lines) <> 'array' OR jsonb_array_length(p_lines) = 0 THEN
        RAISE EXCEPTION 'Không có món để gửi bếp' USING ERRCODE = '22023';
    END IF;
    IF jsonb_array_length(p_lines) > 500 THEN
        RAISE EXCEPTION 'Quá nhiều món trong một lần gửi bếp' USING ERRCODE = '22023';
    END IF;
    IF length(v_order_note) > 1000 THEN
        RAISE EXCEPTION 'Ghi chú đơn quá dài' USING ERRCODE = '22023';
    END IF;

    -- A retry (or a second tap) waits for the first send and then answers it.
    PERFORM pg_advisory_xact_lock(hashtextextended(p_ticket_id::text, 160));
    SELECT * INTO k FROM public.kitchen_tickets WHERE id = p_ticket_id;
    IF FOUND THEN
        IF k.store_id <> p_store_id THEN
            RAISE EXCEPTION 'Mã phiếu bếp đã được dùng' USING ERRCODE = 'PT409';
        END IF;
        RETURN json_build_object('ticket_id', k.id, 'session_id', k.session_id, 'repeated', true);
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
        v_note := nullif(private.trimmed(v_line ->> 'note'), '');
        IF length(v_note) > 1000 THEN
            RAISE EXCEPTION 'Ghi chú món quá dài' USING ERRCODE = '22023';
        END IF;
        v_category := NULL;
        IF v_line ? 'product_id' AND jsonb_typeof(v_line -> 'product_id') = 'string' THEN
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
    RETURN json_build_object('ticket_id', p_ticket_id, 'session_id', p_session_id, 'repeated', false,
                             'lines', v_count);
END
$$;

REVOKE ALL ON FUNCTION public.send_takeaway_to_kitchen(uuid, uuid, uuid, jsonb, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.send_takeaway_to_kitchen(uuid, uuid, uuid, jsonb, text)
    TO authenticated, service_role;
