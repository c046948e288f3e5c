-- Table service writes that must not interleave, each one transaction. Every function refuses (42501) a caller
-- who is not a member of the store the rows belong to; other refusals are 4xx with a Vietnamese message.
--
-- open_table_session(session id, table id, guests): the table's open session, or a new one with the client's
--   id; openings of one table are serialised, so two devices get the same session. The opener is the token's
--   user; their staff_members row is written on the way.
-- add_session_items(store, session, items, request id): under the session's lock, each item is added to the
--   first unsent line that existed before the call with the same product, note (trimmed), option set and unit
--   price (within 0.01), or becomes a new unsent line added by the caller. A request id already applied
--   changes nothing (a retry after a lost answer).
-- send_kitchen_round(ticket id, session, line ids, table label, zone label): under the session's lock, one
--   kitchen ticket numbered after the session's tickets with one item per listed line still unsent; those lines
--   become "da_gui". Nothing left to send: nothing written. A ticket id already written answers its round.
-- transfer_table_session(session, target table): an open session onto an active, free table of its store.
-- ensure_takeaway_table(store): the store's takeaway zone and table, with ids of their own per store.

CREATE EXTENSION IF NOT EXISTS "uuid-ossp" WITH SCHEMA extensions;

CREATE FUNCTION private.require_store_member(p_store_id uuid) RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    IF p_store_id IS NULL OR NOT public.is_store_member(p_store_id) THEN
        RAISE EXCEPTION 'Bạn không phải thành viên của quán này' USING ERRCODE = '42501';
    END IF;
END
$$;

-- Text with blanks around it removed; null stays null.
CREATE FUNCTION private.trimmed(p text) RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT regexp_replace(p, '^\s+|\s+$', '', 'g')
$$;

-- One member of an option element as key text: a string as it is, another JSON value as written (2 and 2.0
-- stay apart), the fallback when missing or null.
CREATE FUNCTION private.modifier_member_text(p jsonb, p_fallback text) RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT CASE
        WHEN p IS NULL OR jsonb_typeof(p) = 'null' THEN p_fallback
        WHEN jsonb_typeof(p) = 'string' THEN p #>> '{}'
        ELSE p::text
    END
$$;

-- What decides whether two modifiers_json texts are the same choice: '' when blank; for a JSON list, the sorted
-- keys "type:id:qty" of its elements (an element that is not an object gives ''); any other text as trimmed.
CREATE FUNCTION private.modifier_set_key(p text) RETURNS text
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog AS $$
DECLARE
    t text := coalesce(private.trimmed(p), '');
    j jsonb;
BEGIN
    IF t = '' THEN
        RETURN '';
    END IF;
    BEGIN
        j := t::jsonb;
    EXCEPTION WHEN others THEN
        RETURN 'T' || t;
    END;
    IF jsonb_typeof(j) <> 'array' THEN
        RETURN 'T' || t;
    END IF;
    RETURN 'A' || coalesce((
        SELECT jsonb_agg(k ORDER BY k COLLATE "C")::text
        FROM (SELECT CASE WHEN jsonb_typeof(e) = 'object'
                          THEN private.modifier_member_text(e -> 'type', 'modifier') || ':'
                               || private.modifier_member_text(e -> 'id', '') || ':'
                               || private.modifier_member_text(e -> 'qty', '1')
                          ELSE '' END AS k
              FROM jsonb_array_elements(j) AS e) keys), '[]');
END
$$;

-- The session, locked, after the membership check of its store.
CREATE FUNCTION private.lock_session(p_session_id uuid) RETURNS public.ban_sessions
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    s public.ban_sessions%ROWTYPE;
BEGIN
    SELECT * INTO s FROM public.ban_sessions WHERE id = p_session_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy phiên bàn' USING ERRCODE = 'PT404';
    END IF;
    PERFORM private.require_store_member(s.store_id);
    SELECT * INTO s FROM public.ban_sessions WHERE id = p_session_id FOR UPDATE;
    RETURN s;
END
$$;

REVOKE ALL ON FUNCTION private.require_store_member(uuid), private.lock_session(uuid), private.trimmed(text),
    private.modifier_member_text(jsonb, text), private.modifier_set_key(text) FROM PUBLIC;

-- Applied add_session_items requests (one row per request id).
CREATE TABLE private.ban_item_requests (
    request_id uuid PRIMARY KEY,
    session_id uuid NOT NULL,
    applied_at timestamptz NOT NULL DEFAULT now()
);

CREATE FUNCTION public.open_table_session(p_session_id uuid, p_table_id uuid, p_guest_count integer)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    t public.ban_dining_tables%ROWTYPE;
    s public.ban_sessions%ROWTYPE;
    m record;
    v_waiter uuid;
BEGIN
    IF p_session_id IS NULL OR p_table_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã phiên hoặc mã bàn' USING ERRCODE = '22023';
    END IF;
    SELECT * INTO t FROM public.ban_dining_tables WHERE id = p_table_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy bàn' USING ERRCODE = 'PT404';
    END IF;
    PERFORM private.require_store_member(t.store_id);
    PERFORM 1 FROM public.ban_dining_tables WHERE id = p_table_id FOR UPDATE;

    SELECT * INTO s FROM public.ban_sessions WHERE table_id = p_table_id AND status = 'open';
    IF FOUND THEN
        RETURN to_json(s);
    END IF;
    SELECT * INTO s FROM public.ban_sessions WHERE id = p_session_id;
    IF FOUND THEN
        IF s.store_id <> t.store_id OR s.table_id <> t.id THEN
            RAISE EXCEPTION 'Mã phiên đã được dùng cho bàn khác' USING ERRCODE = 'PT409';
        END IF;
        RETURN to_json(s);
    END IF;

    SELECT sm.id, sm.role, a.display_name, a.phone INTO m
    FROM public.store_members sm JOIN public.user_accounts a ON a.id = sm.user_id
    WHERE sm.store_id = t.store_id AND sm.user_id = auth.uid();
    IF FOUND THEN
        v_waiter := m.id;
        INSERT INTO public.staff_members AS x (id, store_id, name, role, phone, is_active, updated_at)
        VALUES (m.id, t.store_id, coalesce(nullif(m.display_name, ''), 'Waiter'), coalesce(nullif(m.role, ''), 'waiter'),
                m.phone, true, (extract(epoch FROM clock_timestamp()) * 1000)::bigint)
        ON CONFLICT (id) DO UPDATE
            SET name = EXCLUDED.name, role = EXCLUDED.role, phone = EXCLUDED.phone, is_active = true,
                updated_at = EXCLUDED.updated_at
            WHERE x.store_id = EXCLUDED.store_id;
    END IF;

    INSERT INTO public.ban_sessions (id, store_id, table_id, status, opened_at, total_amount, guest_count, waiter_id)
    VALUES (p_session_id, t.store_id, t.id, 'open', now(), 0, coalesce(p_guest_count, 1), v_waiter)
    RETURNING * INTO s;
    RETURN to_json(s);
END
$$;

CREATE FUNCTION public.add_session_items(p_store_id uuid, p_session_id uuid, p_items jsonb,
                                         p_request_id uuid DEFAULT NULL)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_existing uuid[];
    v_added_by text;
    v_item jsonb;
    v_product uuid;
    v_price numeric;
    v_qty numeric;
    v_note text;
    v_mods text;
    v_match uuid;
    v_inserted integer := 0;
    v_updated integer := 0;
BEGIN
    IF p_store_id IS NULL OR p_session_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã quán hoặc mã phiên' USING ERRCODE = '22023';
    END IF;
    PERFORM private.require_store_member(p_store_id);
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

    -- Every item is checked before anything is written.
    FOR v_item IN SELECT e FROM jsonb_array_elements(p_items) AS e LOOP
        IF jsonb_typeof(v_item) <> 'object'
           OR jsonb_typeof(v_item -> 'productId') IS DISTINCT FROM 'string'
           OR (v_item ->> 'productId') !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
           OR jsonb_typeof(v_item -> 'price') IS DISTINCT FROM 'number'
           OR jsonb_typeof(v_item -> 'quantity') IS DISTINCT FROM 'number'
           OR coalesce(jsonb_typeof(v_item -> 'productName'), 'null') NOT IN ('string', 'null')
           OR coalesce(jsonb_typeof(v_item -> 'note'), 'null') NOT IN ('string', 'null')
           OR coalesce(jsonb_typeof(v_item -> 'modifiersJson'), 'null') NOT IN ('string', 'null') THEN
            RAISE EXCEPTION 'Danh sách món không hợp lệ' USING ERRCODE = '22023';
        END IF;
        IF (v_item ->> 'quantity')::numeric <= 0 THEN
            RAISE EXCEPTION 'Số lượng món phải lớn hơn 0' USING ERRCODE = '22023';
        END IF;
    END LOOP;

    SELECT nullif(display_name, '') INTO v_added_by FROM public.user_accounts WHERE id = auth.uid();
    SELECT coalesce(array_agg(i.id ORDER BY i.added_at, i.id), '{}') INTO v_existing
    FROM public.ban_session_items i
    WHERE i.session_id = p_session_id AND i.store_id = p_store_id
      AND (i.kitchen_status IS NULL OR i.kitchen_status IN ('chua_gui', 'pending'));

    FOR v_item IN SELECT e FROM jsonb_array_elements(p_items) AS e LOOP
        v_product := (v_item ->> 'productId')::uuid;
        v_price := (v_item ->> 'price')::numeric;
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
            UPDATE public.ban_session_items
               SET quantity = trim_scale(quantity + v_qty), subtotal = trim_scale(v_price * (quantity + v_qty))
             WHERE id = v_match;
            v_updated := v_updated + 1;
        ELSE
            INSERT INTO public.ban_session_items (id, store_id, session_id, product_id, product_name, unit_price,
                                                  quantity, subtotal, note, modifiers_json, added_at,
                                                  kitchen_status, added_by)
            VALUES (gen_random_uuid(), p_store_id, p_session_id, v_product, v_item ->> 'productName',
                    trim_scale(v_price), trim_scale(v_qty), trim_scale(v_price * v_qty), v_note, v_mods, now(),
                    'chua_gui', v_added_by);
            v_inserted := v_inserted + 1;
        END IF;
    END LOOP;
    RETURN json_build_object('applied', true, 'inserted', v_inserted, 'updated', v_updated);
END
$$;

CREATE FUNCTION public.send_kitchen_round(p_ticket_id uuid, p_session_id uuid, p_item_ids uuid[],
                                          p_table_label text, p_zone_label text)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    s public.ban_sessions%ROWTYPE;
    k public.kitchen_tickets%ROWTYPE;
    v_lines uuid[];
    v_round integer;
    v_note text;
BEGIN
    IF p_ticket_id IS NULL OR p_session_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã phiếu bếp hoặc mã phiên' USING ERRCODE = '22023';
    END IF;
    s := private.lock_session(p_session_id);

    SELECT * INTO k FROM public.kitchen_tickets WHERE id = p_ticket_id;
    IF FOUND THEN
        IF k.store_id <> s.store_id OR k.session_id IS DISTINCT FROM s.id THEN
            RAISE EXCEPTION 'Mã phiếu bếp đã được dùng' USING ERRCODE = 'PT409';
        END IF;
        RETURN json_build_object('ticket_id', k.id, 'round', k.round, 'lines', (
            SELECT coalesce(json_agg(json_build_object('session_item_id', ti.session_item_id,
                                                       'product_name', ti.product_name, 'quantity', ti.quantity,
                                                       'note', ti.free_note, 'station_code', ti.station_code)
                                     ORDER BY i.added_at, i.id), '[]'::json)
            FROM public.kitchen_ticket_items ti
            LEFT JOIN public.ban_session_items i ON i.id = ti.session_item_id
            WHERE ti.ticket_id = k.id));
    END IF;
    IF s.status <> 'open' THEN
        RAISE EXCEPTION 'Bàn này không còn mở' USING ERRCODE = 'PT409';
    END IF;

    SELECT array_agg(i.id ORDER BY x.n) INTO v_lines
    FROM (SELECT id, min(n) AS n FROM unnest(p_item_ids) WITH ORDINALITY AS u(id, n) GROUP BY id) x
    JOIN public.ban_session_items i ON i.id = x.id
    WHERE i.session_id = s.id AND i.store_id = s.store_id
      AND (i.kitchen_status IS NULL OR i.kitchen_status IN ('chua_gui', 'pending'));
    IF v_lines IS NULL THEN
        RETURN json_build_object('ticket_id', NULL, 'round', NULL, 'lines', '[]'::json);
    END IF;

    -- After the rounds already written (their count; past the highest number should one be missing).
    SELECT greatest(count(*), coalesce(max(round), 0)) + 1 INTO v_round
    FROM public.kitchen_tickets WHERE session_id = s.id;
    SELECT nullif(display_name, '') INTO v_note FROM public.user_accounts WHERE id = auth.uid();

    INSERT INTO public.kitchen_tickets (id, store_id, session_id, table_label, zone_label, round, status, sent_at, note)
    VALUES (p_ticket_id, s.store_id, s.id, p_table_label, p_zone_label, v_round, 'cho', now(), v_note);
    INSERT INTO public.kitchen_ticket_items (id, store_id, ticket_id, session_item_id, product_id, name, product_name,
                                             qty, quantity, free_note, kitchen_note, modifiers_json, station_code,
                                             done)
    SELECT gen_random_uuid(), s.store_id, p_ticket_id, i.id, i.product_id, i.product_name, i.product_name,
           ceil(i.quantity)::integer, i.quantity, i.note, i.modifiers_json, i.modifiers_json,
           coalesce(nullif(p.station_code, ''), 'bep_nong'), false
    FROM unnest(v_lines) WITH ORDINALITY AS x(id, n)
    JOIN public.ban_session_items i ON i.id = x.id
    LEFT JOIN public.products p ON p.id = i.product_id AND p.store_id = s.store_id
    ORDER BY x.n;
    UPDATE public.ban_session_items SET kitchen_status = 'da_gui' WHERE id = ANY (v_lines);

    RETURN json_build_object('ticket_id', p_ticket_id, 'round', v_round, 'lines', (
        SELECT json_agg(json_build_object('session_item_id', i.id, 'product_name', i.product_name,
                                          'quantity', i.quantity, 'note', i.note,
                                          'station_code', coalesce(nullif(p.station_code, ''), 'bep_nong'))
                        ORDER BY x.n)
        FROM unnest(v_lines) WITH ORDINALITY AS x(id, n)
        JOIN public.ban_session_items i ON i.id = x.id
        LEFT JOIN public.products p ON p.id = i.product_id AND p.store_id = s.store_id));
END
$$;

CREATE FUNCTION public.transfer_table_session(p_session_id uuid, p_target_table_id uuid)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    s public.ban_sessions%ROWTYPE;
    t public.ban_dining_tables%ROWTYPE;
BEGIN
    IF p_session_id IS NULL OR p_target_table_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã phiên hoặc mã bàn' USING ERRCODE = '22023';
    END IF;
    s := private.lock_session(p_session_id);
    IF s.status <> 'open' THEN
        RAISE EXCEPTION 'Bàn này không còn mở' USING ERRCODE = 'PT409';
    END IF;
    IF s.table_id = p_target_table_id THEN
        RETURN to_json(s);
    END IF;
    SELECT * INTO t FROM public.ban_dining_tables
    WHERE id = p_target_table_id AND store_id = s.store_id AND is_active FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy bàn muốn chuyển đến' USING ERRCODE = 'PT404';
    END IF;
    IF EXISTS (SELECT 1 FROM public.ban_sessions WHERE table_id = t.id AND status = 'open') THEN
        RAISE EXCEPTION 'Bàn muốn chuyển đến đang có khách' USING ERRCODE = 'PT409';
    END IF;
    UPDATE public.ban_sessions SET table_id = t.id WHERE id = s.id RETURNING * INTO s;
    RETURN to_json(s);
END
$$;

CREATE FUNCTION public.ensure_takeaway_table(p_store_id uuid)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_zone uuid;
    v_table uuid;
BEGIN
    PERFORM private.require_store_member(p_store_id);
    v_zone := extensions.uuid_generate_v5('00000000-0000-0000-0001-000000000001'::uuid, p_store_id::text);
    v_table := extensions.uuid_generate_v5('00000000-0000-0000-0001-000000000002'::uuid, p_store_id::text);
    INSERT INTO public.ban_zones (id, store_id, name, color_value, sort_order, is_active)
    VALUES (v_zone, p_store_id, 'Bán mang đi', 4293418272, 99, true)
    ON CONFLICT (id) DO UPDATE
        SET name = EXCLUDED.name, color_value = EXCLUDED.color_value, sort_order = EXCLUDED.sort_order,
            is_active = true;
    INSERT INTO public.ban_dining_tables (id, store_id, zone_id, name, label, seats, shape, is_active)
    VALUES (v_table, p_store_id, v_zone, 'Mang đi', 'Mang đi', 1, 'rect', true)
    ON CONFLICT (id) DO UPDATE
        SET zone_id = EXCLUDED.zone_id, name = EXCLUDED.name, label = EXCLUDED.label, seats = EXCLUDED.seats,
            shape = EXCLUDED.shape, is_active = true;
    RETURN json_build_object('zone_id', v_zone, 'table_id', v_table);
END
$$;

REVOKE ALL ON FUNCTION public.open_table_session(uuid, uuid, integer),
    public.add_session_items(uuid, uuid, jsonb, uuid),
    public.send_kitchen_round(uuid, uuid, uuid[], text, text),
    public.transfer_table_session(uuid, uuid),
    public.ensure_takeaway_table(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.open_table_session(uuid, uuid, integer),
    public.add_session_items(uuid, uuid, jsonb, uuid),
    public.send_kitchen_round(uuid, uuid, uuid[], text, text),
    public.transfer_table_session(uuid, uuid),
    public.ensure_takeaway_table(uuid) TO authenticated, service_role;
