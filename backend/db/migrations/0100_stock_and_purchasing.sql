-- Stock and purchasing: the stock journal, goods-received notes with their lines, notices, suppliers, and the
-- server functions through which stock changes.
--
-- stock_movements: one row per stock change, never updated or deleted; written only by the functions below
--   (and by other modules' functions that call apply_stock_change / deduct_recipe_ingredients). delta is the
--   change rounded to 3 decimals; the product gets the unrounded change through adjust_product_stock.
-- purchase_orders / purchase_items: a note and its lines. Number, status, total and lines are written only by
--   receive_purchase_order and cancel_purchase_order; members may change a note's note text, supplier name,
--   supplier link and invoice address themselves.
-- notifications: notices the functions leave (a cancelled note); read by members, written by nobody else.
-- suppliers: written by members directly; is_deleted hides a supplier (never removed).
--
-- Functions, one transaction each, run with the owner's rights after checking that the caller is a member of
-- the store (42501 otherwise, private.require_store_member of migration 0143); a product must be one of that store's (a refusal names it); null or non-finite
-- numbers are refused (400). Refusals carry a Vietnamese message and a 4xx status.
--
-- receive_purchase_order(id, store, local date, instant, supplier id, supplier name, note, invoice url, lines):
--   the note, its lines, one "purchase" movement per line, stock, the moving average cost (under the product's
--   row lock) and the latest cost, and the expense in the fund "cash". A note id already written answers that
--   note and writes nothing (a retry, or a second device sending the same note).
-- receive_stock(movement id, store, product, name, quantity, unit cost, supplier name, note): quick receipt:
--   a "purchase" movement, stock, latest cost, the expense. A movement id already written changes nothing.
-- apply_stock_change(movement id, store, product, delta, reason, note, reference, missing ok): one movement and
--   the stock change (manual adjustments; the checkouts' "sale" and "loss" rows). A movement id already written
--   changes nothing. With missing ok, a product that is not the store's writes nothing instead of refusing.
-- cancel_purchase_order(id, store, reason): under the note's row lock; a note already cancelled writes nothing.
--   Every line's stock must allow the return (else a refusal naming the first short line and nothing written);
--   then the "cancel_purchase" movements, stock, the status, the income in the fund of the note's expense and
--   a notice.
--
-- Functions of other modules that change several products in one transaction lock them first, in id order,
-- with private.lock_store_products(store, ids), so two such transactions never wait on each other in a circle.

-- ---- tables

ALTER TABLE public.products ADD CONSTRAINT products_store_id_id_key UNIQUE (store_id, id);

CREATE TABLE public.suppliers (
    id             uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id       uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    name           text NOT NULL,
    phone          text,
    contact_person text,
    email          text,
    category       text,
    payment_terms  text,
    bank_account   text,
    address        text,
    note           text,
    is_deleted     boolean NOT NULL DEFAULT false,
    created_at     timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT suppliers_name_length CHECK (length(name) <= 500),
    CONSTRAINT suppliers_store_id_id_key UNIQUE (store_id, id)
);
CREATE INDEX suppliers_store_name_idx ON public.suppliers (store_id, name);
SELECT private.secure_store_table('public.suppliers');
REVOKE DELETE ON public.suppliers FROM authenticated;

CREATE TABLE public.stock_movements (
    id           uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id     uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    product_id   uuid NOT NULL,
    delta        numeric NOT NULL CHECK (delta > '-Infinity' AND delta < 'Infinity'),
    reason       text NOT NULL CHECK (reason IN ('purchase', 'cancel_purchase', 'adjustment', 'waste', 'damaged',
                                                  'transfer', 'sale', 'loss', 'production')),
    note         text,
    reference_id text CHECK (length(reference_id) <= 200),
    created_at   timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX stock_movements_store_created_idx ON public.stock_movements (store_id, created_at);
CREATE INDEX stock_movements_product_created_idx ON public.stock_movements (product_id, created_at);
CREATE INDEX stock_movements_store_reason_created_idx ON public.stock_movements (store_id, reason, created_at);
SELECT private.secure_store_table('public.stock_movements');
REVOKE INSERT, UPDATE, DELETE ON public.stock_movements FROM authenticated;

CREATE TABLE public.purchase_orders (
    id                uuid PRIMARY KEY,
    store_id          uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    po_number         text NOT NULL,
    supplier_id       uuid,
    supplier_name     text DEFAULT '',
    status            text NOT NULL DEFAULT 'received' CHECK (status IN ('received', 'cancelled')),
    total_amount      numeric NOT NULL DEFAULT 0 CHECK (total_amount >= 0 AND total_amount < 'Infinity'),
    note              text,
    invoice_image_url text,
    created_at        timestamptz NOT NULL,
    cancel_reason     text,
    cancelled_by      text,
    cancelled_at      timestamptz,
    FOREIGN KEY (store_id, supplier_id) REFERENCES public.suppliers (store_id, id) ON DELETE SET NULL (supplier_id)
);
CREATE INDEX purchase_orders_store_created_idx ON public.purchase_orders (store_id, created_at);
SELECT private.secure_store_table('public.purchase_orders');
REVOKE INSERT, UPDATE, DELETE ON public.purchase_orders FROM authenticated;
GRANT UPDATE (note, supplier_name, supplier_id, invoice_image_url) ON public.purchase_orders TO authenticated;

CREATE TABLE public.purchase_items (
    id           uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    po_id        uuid NOT NULL REFERENCES public.purchase_orders (id) ON DELETE CASCADE,
    line_no      integer NOT NULL DEFAULT 0,
    product_id   uuid,
    product_name text NOT NULL DEFAULT '',
    quantity     numeric NOT NULL,
    unit_cost    numeric NOT NULL,
    subtotal     numeric NOT NULL
);
CREATE INDEX purchase_items_po_idx ON public.purchase_items (po_id, line_no);
SELECT private.secure_child_table('public.purchase_items', 'public.purchase_orders', 'po_id');
REVOKE INSERT, UPDATE, DELETE ON public.purchase_items FROM authenticated;

CREATE TABLE public.notifications (
    id           uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id     uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    type         text NOT NULL CHECK (type IN ('po_cancelled')),
    title        text NOT NULL,
    body         text NOT NULL,
    reference_id text CHECK (length(reference_id) <= 200),
    is_read      boolean NOT NULL DEFAULT false,
    created_at   timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX notifications_store_created_idx ON public.notifications (store_id, created_at);
SELECT private.secure_store_table('public.notifications');
REVOKE INSERT, UPDATE, DELETE ON public.notifications FROM authenticated;

-- ---- helpers

-- Whether a number is usable: not null, not NaN, not infinite.
CREATE FUNCTION private.is_finite(p numeric) RETURNS boolean
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT p IS NOT NULL AND p <> 'NaN'::numeric AND p > '-Infinity'::numeric AND p < 'Infinity'::numeric
$$;

-- A quantity as people read it: at most 3 decimals (halves away from zero), no trailing zeros (2.5, 3, 0.125).
CREATE FUNCTION private.quantity_text(p numeric) RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT trim_scale(round(p, 3))::text
$$;

-- The products of the store with these ids, locked in id order (ids of other stores are left alone).
CREATE FUNCTION private.lock_store_products(p_store_id uuid, p_ids uuid[]) RETURNS void
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public AS $$
BEGIN
    PERFORM 1 FROM public.products WHERE store_id = p_store_id AND id = ANY (p_ids) ORDER BY id FOR UPDATE;
END
$$;

-- The moving average after receiving `qty` at `unit_cost` onto `old_qty` held at `old_cost`: the line's cost when
-- nothing (or less than nothing) was held.
CREATE FUNCTION private.moving_average_cost(old_qty numeric, old_cost numeric, qty numeric, unit_cost numeric)
RETURNS numeric
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT CASE WHEN coalesce(old_qty, 0) > 0
                THEN (coalesce(old_cost, 0) * old_qty + qty * unit_cost) / (old_qty + qty)
                ELSE unit_cost END
$$;

-- One journal row and the stock change it records: the movement carries the change rounded to 3 decimals, the
-- product the unrounded one. A movement id already written changes nothing and answers false.
CREATE FUNCTION private.write_stock_change(p_movement_id uuid, p_store_id uuid, p_product_id uuid, p_delta numeric,
                                          p_reason text, p_note text, p_created_at timestamptz,
                                          p_reference_id text DEFAULT NULL) RETURNS boolean
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public AS $$
BEGIN
    INSERT INTO public.stock_movements (id, store_id, product_id, delta, reason, note, reference_id, created_at)
    VALUES (coalesce(p_movement_id, gen_random_uuid()), p_store_id, p_product_id, round(p_delta, 3), p_reason,
            p_note, p_reference_id, coalesce(p_created_at, now()))
    ON CONFLICT (id) DO NOTHING;
    IF NOT FOUND THEN
        RETURN false;
    END IF;
    PERFORM public.adjust_product_stock(p_product_id, p_delta);
    RETURN true;
END
$$;

-- The answer of a one-product stock change: whether it was written now, its movement and the product's stock.
CREATE FUNCTION private.stock_answer(p_applied boolean, p_movement_id uuid, p_product_id uuid) RETURNS json
LANGUAGE sql VOLATILE SET search_path = pg_catalog, public AS $$
    SELECT json_build_object('applied', p_applied, 'missing', false, 'movement_id', p_movement_id,
                             'stock_qty', (SELECT stock_qty FROM public.products WHERE id = p_product_id))
$$;

-- The refusal of a product that is not one of the store's, named by `label` (its name as given, else its id).
CREATE FUNCTION private.refuse_foreign_product(p_label text, p_product_id uuid) RETURNS void
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog AS $$
BEGIN
    RAISE EXCEPTION 'Sản phẩm "%" không có trong quán này', coalesce(nullif(p_label, ''), p_product_id::text)
        USING ERRCODE = 'PT404';
END
$$;

REVOKE ALL ON FUNCTION private.is_finite(numeric), private.quantity_text(numeric),
    private.lock_store_products(uuid, uuid[]), private.moving_average_cost(numeric, numeric, numeric, numeric),
    private.write_stock_change(uuid, uuid, uuid, numeric, text, text, timestamptz, text),
    private.refuse_foreign_product(text, uuid), private.stock_answer(boolean, uuid, uuid) FROM PUBLIC;

-- ---- goods-received note

CREATE FUNCTION public.receive_purchase_order(p_id uuid, p_store_id uuid, p_local_date date, p_created_at timestamptz,
                                              p_supplier_id uuid, p_supplier_name text, p_note text,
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
BEGIN
    IF p_id IS NULL OR p_store_id IS NULL OR p_local_date IS NULL OR p_created_at IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã phiếu, mã quán hoặc ngày nhập' USING ERRCODE = '22023';
    END IF;
    PERFORM private.require_store_member(p_store_id);
    IF p_lines IS NULL OR jsonb_typeof(p_lines) <> 'array' OR jsonb_array_length(p_lines) = 0 THEN
        RAISE EXCEPTION 'Phiếu nhập chưa có sản phẩm' USING ERRCODE = '22023';
    END IF;
    IF p_supplier_id IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM public.suppliers WHERE id = p_supplier_id AND store_id = p_store_id) THEN
        RAISE EXCEPTION 'Nhà cung cấp không có trong quán này' USING ERRCODE = 'PT404';
    END IF;

    -- Every line is checked before anything is written.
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
        IF NOT EXISTS (SELECT 1 FROM public.products WHERE id = v_product AND store_id = p_store_id) THEN
            PERFORM private.refuse_foreign_product(v_name, v_product);
        END IF;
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

    v_number := 'PO-' || to_char(p_local_date, 'YYMMDD') || '-' || upper(left(p_id::text, 4));
    INSERT INTO public.purchase_orders (id, store_id, po_number, supplier_id, supplier_name, status, total_amount,
                                        note, invoice_image_url, created_at)
    VALUES (p_id, p_store_id, v_number, p_supplier_id, v_supplier, 'received', v_total, p_note,
            p_invoice_image_url, p_created_at)
    ON CONFLICT (id) DO NOTHING
    RETURNING * INTO v_po;
    IF NOT FOUND THEN
        SELECT * INTO v_po FROM public.purchase_orders WHERE id = p_id;
        IF v_po.store_id IS DISTINCT FROM p_store_id THEN
            RAISE EXCEPTION 'Mã phiếu nhập đã được dùng' USING ERRCODE = 'PT409';
        END IF;
        RETURN json_build_object('id', v_po.id, 'po_number', v_po.po_number, 'created', false,
                                 'invoice_image_url', v_po.invoice_image_url, 'total_amount', v_po.total_amount);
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
    RETURN json_build_object('id', v_po.id, 'po_number', v_po.po_number, 'created', true,
                             'invoice_image_url', v_po.invoice_image_url, 'total_amount', v_po.total_amount);
END
$$;

-- ---- quick receipt and adjustment

CREATE FUNCTION public.receive_stock(p_movement_id uuid, p_store_id uuid, p_product_id uuid, p_product_name text,
                                     p_quantity numeric, p_unit_cost numeric, p_supplier_name text, p_note text)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_id uuid := coalesce(p_movement_id, gen_random_uuid());
    v_now timestamptz := now();
    v_note text;
    v_name text;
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
    SELECT name INTO v_name FROM public.products WHERE id = p_product_id AND store_id = p_store_id FOR UPDATE;
    IF NOT FOUND THEN
        PERFORM private.refuse_foreign_product(p_product_name, p_product_id);
    END IF;
    v_name := coalesce(nullif(p_product_name, ''), v_name);

    v_note := CASE WHEN nullif(p_supplier_name, '') IS NOT NULL
                   THEN p_supplier_name || coalesce(' — ' || nullif(p_note, ''), '')
                   ELSE nullif(p_note, '') END;
    IF NOT private.write_stock_change(v_id, p_store_id, p_product_id, p_quantity, 'purchase', v_note, v_now) THEN
        RETURN private.stock_answer(false, v_id, p_product_id);
    END IF;
    IF p_unit_cost > 0 THEN
        UPDATE public.products SET cost_price_latest = p_unit_cost WHERE id = p_product_id;
    END IF;
    PERFORM public.book_finance_record(gen_random_uuid(), p_store_id, 'expense', p_quantity * p_unit_cost,
                                       'Nhập hàng: ' || v_name, v_id::text, 'cash', v_now, true);
    RETURN private.stock_answer(true, v_id, p_product_id);
END
$$;

CREATE FUNCTION public.apply_stock_change(p_movement_id uuid, p_store_id uuid, p_product_id uuid, p_delta numeric,
                                          p_reason text, p_note text DEFAULT NULL, p_reference_id text DEFAULT NULL,
                                          p_missing_ok boolean DEFAULT false)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_id uuid := coalesce(p_movement_id, gen_random_uuid());
    v_applied boolean;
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
    PERFORM 1 FROM public.products WHERE id = p_product_id AND store_id = p_store_id FOR UPDATE;
    IF NOT FOUND THEN
        IF coalesce(p_missing_ok, false) THEN
            RETURN json_build_object('applied', false, 'missing', true, 'movement_id', v_id, 'stock_qty', NULL);
        END IF;
        PERFORM private.refuse_foreign_product(NULL, p_product_id);
    END IF;
    v_applied := private.write_stock_change(v_id, p_store_id, p_product_id, p_delta, p_reason, p_note, now(),
                                            p_reference_id);
    RETURN private.stock_answer(v_applied, v_id, p_product_id);
END
$$;

-- ---- cancellation

CREATE FUNCTION public.cancel_purchase_order(p_id uuid, p_store_id uuid, p_reason text DEFAULT NULL)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_po public.purchase_orders%ROWTYPE;
    v_reason text := nullif(private.trimmed(p_reason), '');
    v_number text;
    v_line record;
    v_now timestamptz;
    v_fund text;
    v_by constant text := 'Nhân viên kho';
BEGIN
    IF p_id IS NULL OR p_store_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã phiếu hoặc mã quán' USING ERRCODE = '22023';
    END IF;
    PERFORM private.require_store_member(p_store_id);
    SELECT * INTO v_po FROM public.purchase_orders WHERE id = p_id AND store_id = p_store_id FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Phiếu nhập không tồn tại' USING ERRCODE = 'PT404';
    END IF;
    IF v_po.status = 'cancelled' THEN
        RETURN json_build_object('cancelled', false, 'status', v_po.status);
    END IF;
    IF NOT EXISTS (SELECT 1 FROM public.purchase_items WHERE po_id = p_id) THEN
        RAISE EXCEPTION 'Không tìm thấy sản phẩm trong phiếu' USING ERRCODE = 'PT404';
    END IF;
    v_number := coalesce(nullif(v_po.po_number, ''), p_id::text);

    -- The stock check, before anything is written: each line against its product's stock now.
    PERFORM private.lock_store_products(p_store_id,
        ARRAY(SELECT product_id FROM public.purchase_items WHERE po_id = p_id AND product_id IS NOT NULL));
    FOR v_line IN
        SELECT i.product_name, i.quantity, p.stock_qty
        FROM public.purchase_items i JOIN public.products p ON p.id = i.product_id AND p.store_id = p_store_id
        WHERE i.po_id = p_id
        ORDER BY i.line_no
    LOOP
        IF coalesce(v_line.stock_qty, 0) - v_line.quantity < 0 THEN
            RAISE EXCEPTION '"%" chỉ còn % — không đủ để hoàn kho %', v_line.product_name,
                private.quantity_text(coalesce(v_line.stock_qty, 0)), private.quantity_text(v_line.quantity)
                USING ERRCODE = 'PT409';
        END IF;
    END LOOP;

    v_now := now();
    -- Lines whose product is no longer the store's have no stock to take back and get no movement.
    FOR v_line IN
        SELECT i.product_id, i.quantity
        FROM public.purchase_items i JOIN public.products p ON p.id = i.product_id AND p.store_id = p_store_id
        WHERE i.po_id = p_id
        ORDER BY i.line_no
    LOOP
        PERFORM private.write_stock_change(gen_random_uuid(), p_store_id, v_line.product_id, -v_line.quantity,
                                           'cancel_purchase',
                                           'Huỷ phiếu ' || v_number || coalesce(' — Lý do: ' || v_reason, ''), v_now);
    END LOOP;

    UPDATE public.purchase_orders
       SET status = 'cancelled', cancel_reason = coalesce(v_reason, cancel_reason), cancelled_by = v_by,
           cancelled_at = v_now
     WHERE id = p_id;

    SELECT CASE WHEN count(*) = 1 THEN min(fund_type) END INTO v_fund
    FROM public.finance_records
    WHERE store_id = p_store_id AND reference_id = p_id::text AND type = 'expense' AND is_auto;
    PERFORM public.book_finance_record(gen_random_uuid(), p_store_id, 'income', v_po.total_amount,
                                       'Huỷ nhập hàng ' || v_number || coalesce(' — ' || v_reason, ''),
                                       p_id::text, coalesce(v_fund, 'cash'), v_now, true);

    INSERT INTO public.notifications (store_id, type, title, body, reference_id, is_read, created_at)
    VALUES (p_store_id, 'po_cancelled', 'Phiếu nhập bị huỷ',
            v_by || ' đã huỷ phiếu ' || v_number || coalesce('. Lý do: ' || v_reason, ''), p_id::text, false, v_now);
    RETURN json_build_object('cancelled', true, 'status', 'cancelled');
END
$$;

REVOKE ALL ON FUNCTION public.receive_purchase_order(uuid, uuid, date, timestamptz, uuid, text, text, text, jsonb),
    public.receive_stock(uuid, uuid, uuid, text, numeric, numeric, text, text),
    public.apply_stock_change(uuid, uuid, uuid, numeric, text, text, text, boolean),
    public.cancel_purchase_order(uuid, uuid, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.receive_purchase_order(uuid, uuid, date, timestamptz, uuid, text, text, text, jsonb),
    public.receive_stock(uuid, uuid, uuid, text, numeric, numeric, text, text),
    public.apply_stock_change(uuid, uuid, uuid, numeric, text, text, text, boolean),
    public.cancel_purchase_order(uuid, uuid, text) TO authenticated, service_role;
