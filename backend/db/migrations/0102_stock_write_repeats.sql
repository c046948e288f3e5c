-- Stock writes sent again under their id say what that id stored.
--
-- receive_stock, apply_stock_change and receive_purchase_order keep writing nothing for an id already written;
-- they now also answer `created`, `same` (the stored request equals this one) and `stored` (what the id holds),
-- so a retry sent after the user changed the form is never taken for the new values. The id is looked up after
-- the checks that need no stored state and before those that do (products, supplier): a retry always learns
-- what was stored. An id written in another store is refused (409).
--
-- receive_stock and receive_purchase_order remember their request (private.client_requests, migration 0088);
-- apply_stock_change compares with its journal row, which holds every argument it stores (the sale and loss
-- rows written by other functions add nothing).

-- ---- quick receipt

CREATE OR REPLACE FUNCTION public.receive_stock(p_movement_id uuid, p_store_id uuid, p_product_id uuid,
                                                p_product_name text, p_quantity numeric, p_unit_cost numeric,
                                                p_supplier_name text, p_note text)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_id uuid := coalesce(p_movement_id, gen_random_uuid());
    v_now timestamptz := now();
    v_note text;
    v_name text;
    v_request jsonb;
    v_seen record;
BEGIN
    IF p_store_id IS NULL OR p_product_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã quán hoặc mã sản phẩm' USING ERRCODE = '22023';
    END IF;
    PERFORM private.require_store_member(p_store_id);
    IF NOT private.is_finite(p_quantity) OR p_quantity <= 0 THEN
        RAISE EXCEPTION 'Số lượng phải lớn hơn 0' USING ERRCODE = '22023';
    END IF;
    IF NOT private.is_finite(p_unit_cost) OR p_unit_cost < 0 THEN
        RAISE EXCEPTION 'Đơn giá nhập không hợp lệ' USING ERRCODE = '22023';
    END IF;
    v_request := jsonb_build_object('product_id', p_product_id, 'quantity', p_quantity, 'unit_cost', p_unit_cost,
                                    'supplier_name', nullif(p_supplier_name, ''), 'note', nullif(p_note, ''));

    SELECT request, store_id INTO v_seen FROM private.client_requests WHERE kind = 'receive_stock' AND id = v_id;
    IF FOUND THEN
        IF v_seen.store_id IS DISTINCT FROM p_store_id THEN
            RAISE EXCEPTION 'Mã lần nhập đã được dùng' USING ERRCODE = 'PT409';
        END IF;
        RETURN (private.stock_answer(false, v_id, (v_seen.request ->> 'product_id')::uuid)::jsonb
                || private.repeat_answer(v_seen.request, v_request))::json;
    END IF;

    SELECT name INTO v_name FROM public.products WHERE id = p_product_id AND store_id = p_store_id FOR UPDATE;
    IF NOT FOUND THEN
        PERFORM private.refuse_foreign_product(p_product_name, p_product_id);
    END IF;
    v_name := coalesce(nullif(p_product_name, ''), v_name);

    v_note := CASE WHEN nullif(p_supplier_name, '') IS NOT NULL
                   THEN p_supplier_name || coalesce(' — ' || nullif(p_note, ''), '')
                   ELSE nullif(p_note, '') END;
    IF NOT private.write_stock_change(v_id, p_store_id, p_product_id, p_quantity, 'purchase', v_note, v_now) THEN
        -- Written meanwhile under this id (or before its request was remembered).
        IF EXISTS (SELECT 1 FROM public.stock_movements WHERE id = v_id AND store_id IS DISTINCT FROM p_store_id) THEN
            RAISE EXCEPTION 'Mã lần nhập đã được dùng' USING ERRCODE = 'PT409';
        END IF;
        RETURN (private.stock_answer(false, v_id,
                                     (SELECT product_id FROM public.stock_movements WHERE id = v_id))::jsonb
                || private.repeat_answer(private.repeated_request('receive_stock', v_id), v_request))::json;
    END IF;
    IF p_unit_cost > 0 THEN
        UPDATE public.products SET cost_price_latest = p_unit_cost WHERE id = p_product_id;
    END IF;
    PERFORM public.book_finance_record(gen_random_uuid(), p_store_id, 'expense', p_quantity * p_unit_cost,
                                       'Nhập hàng: ' || v_name, v_id::text, 'cash', v_now, true);
    PERFORM private.remember_request('receive_stock', v_id, p_store_id, v_request);
    RETURN (private.stock_answer(true, v_id, p_product_id)::jsonb
            || jsonb_build_object('created', true, 'same', true))::json;
END
$$;

-- ---- one stock change

-- What a journal row of apply_stock_change holds, in the shape of its request.
CREATE OR REPLACE FUNCTION private.stock_change_request(p_product_id uuid, p_delta numeric, p_reason text,
                                                        p_note text, p_reference_id text) RETURNS jsonb
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT jsonb_build_object('product_id', p_product_id, 'delta', round(p_delta, 3), 'reason', p_reason,
                              'note', p_note, 'reference_id', p_reference_id)
$$;
REVOKE ALL ON FUNCTION private.stock_change_request(uuid, numeric, text, text, text) FROM PUBLIC;

-- The answer to a movement id already in the journal: its product's stock now and what the row holds. 409 when
-- the row is another store's.
CREATE OR REPLACE FUNCTION private.stock_change_repeat(p_movement_id uuid, p_store_id uuid, p_request jsonb)
RETURNS json
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public AS $$
DECLARE
    m public.stock_movements%ROWTYPE;
BEGIN
    SELECT * INTO m FROM public.stock_movements WHERE id = p_movement_id;
    IF m.store_id IS DISTINCT FROM p_store_id THEN
        RAISE EXCEPTION 'Mã điều chỉnh tồn kho đã được dùng' USING ERRCODE = 'PT409';
    END IF;
    RETURN (private.stock_answer(false, p_movement_id, m.product_id)::jsonb
            || private.repeat_answer(private.stock_change_request(m.product_id, m.delta, m.reason, m.note,
                                                                  m.reference_id), p_request))::json;
END
$$;
REVOKE ALL ON FUNCTION private.stock_change_repeat(uuid, uuid, jsonb) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.apply_stock_change(p_movement_id uuid, p_store_id uuid, p_product_id uuid,
                                                     p_delta numeric, p_reason text, p_note text DEFAULT NULL,
                                                     p_reference_id text DEFAULT NULL,
                                                     p_missing_ok boolean DEFAULT false)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_id uuid := coalesce(p_movement_id, gen_random_uuid());
    v_request jsonb;
BEGIN
    IF p_store_id IS NULL OR p_product_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã quán hoặc mã sản phẩm' USING ERRCODE = '22023';
    END IF;
    PERFORM private.require_store_member(p_store_id);
    IF NOT private.is_finite(p_delta) THEN
        RAISE EXCEPTION 'Số lượng thay đổi không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF p_reason IS NULL OR p_reason NOT IN ('adjustment', 'waste', 'damaged', 'transfer', 'sale', 'loss') THEN
        RAISE EXCEPTION 'Lý do thay đổi tồn kho không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF length(p_reference_id) > 200 THEN
        RAISE EXCEPTION 'Mã tham chiếu quá dài' USING ERRCODE = '22023';
    END IF;
    v_request := private.stock_change_request(p_product_id, p_delta, p_reason, p_note, p_reference_id);
    IF p_movement_id IS NOT NULL AND EXISTS (SELECT 1 FROM public.stock_movements WHERE id = v_id) THEN
        RETURN private.stock_change_repeat(v_id, p_store_id, v_request);
    END IF;
    PERFORM 1 FROM public.products WHERE id = p_product_id AND store_id = p_store_id FOR UPDATE;
    IF NOT FOUND THEN
        IF coalesce(p_missing_ok, false) THEN
            RETURN json_build_object('applied', false, 'missing', true, 'movement_id', v_id, 'stock_qty', NULL);
        END IF;
        PERFORM private.refuse_foreign_product(NULL, p_product_id);
    END IF;
    IF NOT private.write_stock_change(v_id, p_store_id, p_product_id, p_delta, p_reason, p_note, now(),
                                      p_reference_id) THEN
        -- Written meanwhile under this id.
        RETURN private.stock_change_repeat(v_id, p_store_id, v_request);
    END IF;
    RETURN (private.stock_answer(true, v_id, p_product_id)::jsonb
            || jsonb_build_object('created', true, 'same', true))::json;
END
$$;

-- ---- goods-received note

-- The answer to a note id already written: the note and what it was asked to hold. 409 when it is another store's.
CREATE OR REPLACE FUNCTION private.purchase_order_repeat(p_id uuid, p_store_id uuid, p_request jsonb) RETURNS json
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public AS $$
DECLARE
    v_po public.purchase_orders%ROWTYPE;
BEGIN
    SELECT * INTO v_po FROM public.purchase_orders WHERE id = p_id;
    IF v_po.store_id IS DISTINCT FROM p_store_id THEN
        RAISE EXCEPTION 'Mã phiếu nhập đã được dùng' USING ERRCODE = 'PT409';
    END IF;
    RETURN (jsonb_build_object('id', v_po.id, 'po_number', v_po.po_number,
                               'invoice_image_url', v_po.invoice_image_url, 'total_amount', v_po.total_amount)
            || private.repeat_answer(private.repeated_request('receive_purchase_order', p_id), p_request))::json;
END
$$;
REVOKE ALL ON FUNCTION private.purchase_order_repeat(uuid, uuid, jsonb) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.receive_purchase_order(p_id uuid, p_store_id uuid, p_local_date date,
                                                         p_created_at timestamptz, p_supplier_id uuid,
                                                         p_supplier_name text, p_note text,
                                                         p_invoice_image_url text, p_lines jsonb)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_line jsonb;
    v_no bigint;
    v_lines jsonb := '[]'::jsonb;
    v_product uuid;
    v_name text;
    v_qty numeric;
    v_cost numeric;
    v_total numeric := 0;
    v_number text;
    v_supplier text := coalesce(p_supplier_name, '');
    v_po public.purchase_orders%ROWTYPE;
    p public.products%ROWTYPE;
    v_old_cost numeric;
    v_average numeric;
    v_request jsonb;
BEGIN
    IF p_id IS NULL OR p_store_id IS NULL OR p_local_date IS NULL OR p_created_at IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã phiếu, mã quán hoặc ngày nhập' USING ERRCODE = '22023';
    END IF;
    PERFORM private.require_store_member(p_store_id);
    IF p_lines IS NULL OR jsonb_typeof(p_lines) <> 'array' OR jsonb_array_length(p_lines) = 0 THEN
        RAISE EXCEPTION 'Phiếu nhập chưa có sản phẩm' USING ERRCODE = '22023';
    END IF;

    -- Every line's shape and numbers, before the stored state is looked at.
    FOR v_line IN SELECT e FROM jsonb_array_elements(p_lines) AS e LOOP
        IF jsonb_typeof(v_line) <> 'object'
           OR jsonb_typeof(v_line -> 'product_id') IS DISTINCT FROM 'string'
           OR (v_line ->> 'product_id') !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
           OR coalesce(jsonb_typeof(v_line -> 'product_name'), 'null') NOT IN ('string', 'null')
           OR jsonb_typeof(v_line -> 'quantity') IS DISTINCT FROM 'number'
           OR jsonb_typeof(v_line -> 'unit_cost') IS DISTINCT FROM 'number' THEN
            RAISE EXCEPTION 'Dòng phiếu nhập không hợp lệ' USING ERRCODE = '22023';
        END IF;
        v_product := (v_line ->> 'product_id')::uuid;
        v_name := coalesce(v_line ->> 'product_name', '');
        v_qty := (v_line ->> 'quantity')::numeric;
        v_cost := (v_line ->> 'unit_cost')::numeric;
        IF v_qty <= 0 THEN
            RAISE EXCEPTION 'Số lượng của "%" phải lớn hơn 0', v_name USING ERRCODE = '22023';
        END IF;
        IF v_cost < 0 THEN
            RAISE EXCEPTION 'Đơn giá của "%" không được âm', v_name USING ERRCODE = '22023';
        END IF;
        v_total := v_total + v_qty * v_cost;
        v_lines := v_lines || jsonb_build_array(jsonb_build_object(
            'product_id', v_product, 'product_name', v_name, 'quantity', v_qty, 'unit_cost', v_cost));
    END LOOP;
    v_request := jsonb_build_object('local_date', p_local_date, 'created_at', p_created_at AT TIME ZONE 'UTC',
                                    'supplier_id', p_supplier_id, 'supplier_name', v_supplier, 'note', p_note,
                                    'lines', v_lines);

    -- A note id already written: that note, and what it was asked to hold.
    IF EXISTS (SELECT 1 FROM public.purchase_orders WHERE id = p_id) THEN
        RETURN private.purchase_order_repeat(p_id, p_store_id, v_request);
    END IF;

    IF p_supplier_id IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM public.suppliers WHERE id = p_supplier_id AND store_id = p_store_id) THEN
        RAISE EXCEPTION 'Nhà cung cấp không có trong quán này' USING ERRCODE = 'PT404';
    END IF;
    FOR v_line IN SELECT e FROM jsonb_array_elements(v_lines) AS e LOOP
        v_product := (v_line ->> 'product_id')::uuid;
        IF NOT EXISTS (SELECT 1 FROM public.products WHERE id = v_product AND store_id = p_store_id) THEN
            PERFORM private.refuse_foreign_product(v_line ->> 'product_name', v_product);
        END IF;
    END LOOP;

    v_number := 'PO-' || to_char(p_local_date, 'YYMMDD') || '-' || upper(left(p_id::text, 4));
    INSERT INTO public.purchase_orders (id, store_id, po_number, supplier_id, supplier_name, status, total_amount,
                                        note, invoice_image_url, created_at)
    VALUES (p_id, p_store_id, v_number, p_supplier_id, v_supplier, 'received', v_total, p_note,
            p_invoice_image_url, p_created_at)
    ON CONFLICT (id) DO NOTHING
    RETURNING * INTO v_po;
    IF NOT FOUND THEN
        -- Written meanwhile under this id.
        RETURN private.purchase_order_repeat(p_id, p_store_id, v_request);
    END IF;

    PERFORM private.lock_store_products(p_store_id,
        ARRAY(SELECT (e ->> 'product_id')::uuid FROM jsonb_array_elements(v_lines) AS e));
    FOR v_line, v_no IN SELECT e, n FROM jsonb_array_elements(v_lines) WITH ORDINALITY AS t (e, n) LOOP
        v_product := (v_line ->> 'product_id')::uuid;
        v_qty := (v_line ->> 'quantity')::numeric;
        v_cost := (v_line ->> 'unit_cost')::numeric;
        INSERT INTO public.purchase_items (po_id, line_no, product_id, product_name, quantity, unit_cost, subtotal)
        VALUES (p_id, v_no - 1, v_product, v_line ->> 'product_name', v_qty, v_cost, v_qty * v_cost);

        -- The average over the stock before this line (read under the lock, so receipts never interleave).
        SELECT * INTO p FROM public.products WHERE id = v_product;
        v_old_cost := CASE WHEN coalesce(p.cost_price, 0) > 0 THEN p.cost_price ELSE coalesce(p.cost_price_latest, 0) END;
        v_average := private.moving_average_cost(p.stock_qty, v_old_cost, v_qty, v_cost);

        PERFORM private.write_stock_change(gen_random_uuid(), p_store_id, v_product, v_qty, 'purchase',
                                           'Phiếu ' || v_number, p_created_at);
        IF v_cost > 0 THEN
            UPDATE public.products SET cost_price = round(v_average, 2), cost_price_latest = v_cost WHERE id = v_product;
        END IF;
    END LOOP;

    PERFORM public.book_finance_record(gen_random_uuid(), p_store_id, 'expense', v_total,
                                       'Nhập hàng ' || v_number || coalesce(' — ' || nullif(v_supplier, ''), ''),
                                       p_id::text, 'cash', p_created_at, true);
    PERFORM private.remember_request('receive_purchase_order', p_id, p_store_id, v_request);
    RETURN json_build_object('id', v_po.id, 'po_number', v_po.po_number, 'created', true, 'same', true,
                             'invoice_image_url', v_po.invoice_image_url, 'total_amount', v_po.total_amount);
END
$$;
