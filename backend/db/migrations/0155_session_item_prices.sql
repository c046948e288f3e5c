-- A table line's price is the back end's: the product's price with the chosen options and toppings, read from
-- what the store keeps, never the price a request carries.
--
-- private.session_line_price(store, product, name, options text, quantity): the unit price as the add-items sheet
--   computes it: the product's sell_price (none: 0) + the price_adjust of each option element (an object without
--   "type" "topping": a product_modifiers row of that product, by "id") + Σ topping sell_price × "qty" (missing:
--   1; above 0, at most 9999) ÷ quantity (toppings count once per line). Refusals: the product or a topping not
--   among the store's products, an option not among the product's (409, the list changed: choose again); options
--   that are not a list of objects, a topping without an id or with a bad count (400); a result below 0 (409).
-- add_session_items: as before (migration 0143), with each item priced by session_line_price; the item's "price"
--   must still be a number of at least 0 (400 otherwise) and is not stored. Lines merge when their server prices
--   are within 0.01.
-- Takeaway rows: the counter's takeaway send writes its lines together with their new takeaway session; for a
--   signed-in caller each such line gets the product's whole-đồng price (round(sell_price); a product the store
--   does not have: 0), the counter cart's rule, whatever unit_price the request named (trigger
--   ban_session_items_price; the takeaway column comes with migration 0160).

CREATE FUNCTION private.session_line_price(p_store_id uuid, p_product_id uuid, p_name text, p_modifiers text,
                                           p_quantity numeric) RETURNS numeric
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public AS $$
DECLARE
    v_name text := coalesce(nullif(p_name, ''), 'món');
    v_base numeric;
    v_options numeric := 0;
    v_toppings numeric := 0;
    v_value numeric;
    v_qty numeric;
    v_price numeric;
    j jsonb;
    e jsonb;
BEGIN
    SELECT coalesce(p.sell_price, 0) INTO v_base FROM public.products p
    WHERE p.id = p_product_id AND p.store_id = p_store_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Món "%" không còn trong thực đơn, vui lòng chọn lại', v_name USING ERRCODE = 'PT409';
    END IF;
    IF coalesce(btrim(p_modifiers), '') <> '' THEN
        BEGIN
            j := p_modifiers::jsonb;
        EXCEPTION WHEN others THEN
            j := NULL;
        END;
        IF j IS NULL OR jsonb_typeof(j) <> 'array' OR jsonb_array_length(j) > 200 THEN
            RAISE EXCEPTION 'Tuỳ chọn của "%" không hợp lệ', v_name USING ERRCODE = '22023';
        END IF;
        FOR e IN SELECT x FROM jsonb_array_elements(j) AS x LOOP
            IF jsonb_typeof(e) <> 'object' OR jsonb_typeof(e -> 'id') IS DISTINCT FROM 'string'
               OR (e ->> 'id') !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' THEN
                RAISE EXCEPTION 'Tuỳ chọn của "%" không hợp lệ', v_name USING ERRCODE = '22023';
            END IF;
            IF e ->> 'type' IS NOT DISTINCT FROM 'topping' THEN
                IF e -> 'qty' IS NULL OR jsonb_typeof(e -> 'qty') = 'null' THEN
                    v_qty := 1;
                ELSIF jsonb_typeof(e -> 'qty') = 'number' AND (e ->> 'qty')::numeric > 0
                      AND (e ->> 'qty')::numeric <= 9999 THEN
                    v_qty := round((e ->> 'qty')::numeric, 3);
                ELSE
                    RAISE EXCEPTION 'Số lượng topping của "%" không hợp lệ', v_name USING ERRCODE = '22023';
                END IF;
                SELECT coalesce(p.sell_price, 0) INTO v_value FROM public.products p
                WHERE p.id = (e ->> 'id')::uuid AND p.store_id = p_store_id;
                IF NOT FOUND THEN
                    RAISE EXCEPTION 'Topping "%" của "%" không còn, vui lòng chọn lại',
                        coalesce(CASE WHEN jsonb_typeof(e -> 'name') = 'string' THEN left(e ->> 'name', 200) END, ''),
                        v_name USING ERRCODE = 'PT409';
                END IF;
                v_toppings := v_toppings + v_value * v_qty;
            ELSE
                SELECT coalesce(m.price_adjust, 0) INTO v_value FROM public.product_modifiers m
                WHERE m.id = (e ->> 'id')::uuid AND m.product_id = p_product_id;
                IF NOT FOUND THEN
                    RAISE EXCEPTION 'Tuỳ chọn "%" của "%" không còn, vui lòng chọn lại',
                        coalesce(CASE WHEN jsonb_typeof(e -> 'name') = 'string' THEN left(e ->> 'name', 200) END, ''),
                        v_name USING ERRCODE = 'PT409';
                END IF;
                v_options := v_options + v_value;
            END IF;
        END LOOP;
    END IF;
    v_price := v_base + v_options + v_toppings / p_quantity;
    IF v_price < 0 OR v_price >= 1e12 THEN
        RAISE EXCEPTION 'Giá của "%" không hợp lệ, vui lòng kiểm tra lại thực đơn', v_name USING ERRCODE = 'PT409';
    END IF;
    RETURN trim_scale(v_price);
END
$$;
REVOKE ALL ON FUNCTION private.session_line_price(uuid, uuid, text, text, numeric) FROM PUBLIC;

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
        IF (v_item ->> 'quantity')::numeric <= 0 THEN
            RAISE EXCEPTION 'Số lượng món phải lớn hơn 0' USING ERRCODE = '22023';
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

-- The lines of a takeaway session written in the transaction that opened it (the counter's takeaway send).
CREATE FUNCTION private.price_takeaway_item() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_price numeric;
BEGIN
    IF auth.uid() IS NULL OR NOT EXISTS (
        SELECT 1 FROM public.ban_sessions s
        WHERE s.id = NEW.session_id AND s.store_id = NEW.store_id AND s.is_takeaway AND s.opened_at = now()) THEN
        RETURN NEW;
    END IF;
    SELECT round(coalesce(p.sell_price, 0)) INTO v_price FROM public.products p
    WHERE p.id = NEW.product_id AND p.store_id = NEW.store_id;
    v_price := coalesce(v_price, 0);
    IF v_price < 0 OR v_price >= 1e12 THEN
        RAISE EXCEPTION 'Giá của "%" không hợp lệ, vui lòng kiểm tra lại thực đơn', coalesce(NEW.product_name, 'món')
            USING ERRCODE = 'PT409';
    END IF;
    NEW.unit_price := v_price;
    NEW.price := v_price;
    NEW.subtotal := trim_scale(v_price * NEW.quantity);
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION private.price_takeaway_item() FROM PUBLIC;

-- Named to run after ban_session_items_guard.
CREATE TRIGGER ban_session_items_price BEFORE INSERT ON public.ban_session_items
    FOR EACH ROW EXECUTE FUNCTION private.price_takeaway_item();
