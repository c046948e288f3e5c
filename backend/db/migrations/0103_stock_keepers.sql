-- Stock is received, adjusted and given back only by the members whose screens offer it: those who may open the
-- stock module (can_open_module(store, 'kho'): the owner, managers, and roles whose modules hold "kho"). Anyone
-- else is refused with 403 and nothing is written.
--
-- The checkouts and the dish cancellations call apply_stock_change inside their own functions, for members
-- holding their own rights (checkout, approval): those calls are not checked again. The public functions are now
-- entry points that check the caller when a request calls them directly, and hand over to their former bodies,
-- moved unchanged to the private schema.
--   apply_stock_change: a direct call also writes only the manual reasons ("adjustment", "waste", "damaged",
--     "transfer"); "sale" and "loss" rows come from the checkouts and cancellations alone (400 otherwise).
--   receive_stock, receive_purchase_order, cancel_purchase_order: called by requests only.
--   adjust_product_stock (runs as the caller): a signed-in user's own call needs the stock module of the
--     product's store; the functions above reach it as their owner.

-- Whether the function calling this one was called by a request itself, not by another function of the back end
-- (a request's statement calls a public function directly: two frames, this one and its caller's).
CREATE FUNCTION private.called_from_request() RETURNS boolean
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog AS $$
DECLARE
    v_stack text;
BEGIN
    GET DIAGNOSTICS v_stack = PG_CONTEXT;
    RETURN array_length(string_to_array(v_stack, E'\n'), 1) <= 2;
END
$$;

-- A member of the store who may open `module`; otherwise 42501 (403): the membership message, or `message`.
-- A null store is left to the function's own checks.
CREATE FUNCTION private.require_module_member(p_store_id uuid, p_module text, p_message text) RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    IF p_store_id IS NULL THEN
        RETURN;
    END IF;
    PERFORM private.require_store_member(p_store_id);
    IF NOT public.can_open_module(p_store_id, p_module) THEN
        RAISE EXCEPTION '%', p_message USING ERRCODE = '42501';
    END IF;
END
$$;

CREATE FUNCTION private.require_stock_keeper(p_store_id uuid) RETURNS void
LANGUAGE sql STABLE SET search_path = pg_catalog, public AS $$
    SELECT private.require_module_member(p_store_id, 'kho', 'Bạn không có quyền nhập, xuất hay điều chỉnh kho của quán này')
$$;

REVOKE ALL ON FUNCTION private.called_from_request(), private.require_module_member(uuid, text, text),
    private.require_stock_keeper(uuid) FROM PUBLIC;

-- ---- the former bodies

ALTER FUNCTION public.apply_stock_change(uuid, uuid, uuid, numeric, text, text, text, boolean) SET SCHEMA private;
ALTER FUNCTION public.receive_stock(uuid, uuid, uuid, text, numeric, numeric, text, text) SET SCHEMA private;
ALTER FUNCTION public.receive_purchase_order(uuid, uuid, date, timestamptz, uuid, text, text, text, jsonb)
    SET SCHEMA private;
ALTER FUNCTION public.cancel_purchase_order(uuid, uuid, text) SET SCHEMA private;

REVOKE ALL ON FUNCTION private.apply_stock_change(uuid, uuid, uuid, numeric, text, text, text, boolean),
    private.receive_stock(uuid, uuid, uuid, text, numeric, numeric, text, text),
    private.receive_purchase_order(uuid, uuid, date, timestamptz, uuid, text, text, text, jsonb),
    private.cancel_purchase_order(uuid, uuid, text)
    FROM PUBLIC, authenticated, service_role;

-- ---- the entry points

CREATE FUNCTION public.apply_stock_change(p_movement_id uuid, p_store_id uuid, p_product_id uuid, p_delta numeric,
                                          p_reason text, p_note text DEFAULT NULL, p_reference_id text DEFAULT NULL,
                                          p_missing_ok boolean DEFAULT false)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    IF private.called_from_request() THEN
        PERFORM private.require_stock_keeper(p_store_id);
        IF p_reason IN ('sale', 'loss') THEN
            RAISE EXCEPTION 'Lý do thay đổi tồn kho không hợp lệ' USING ERRCODE = '22023';
        END IF;
    END IF;
    RETURN private.apply_stock_change(p_movement_id, p_store_id, p_product_id, p_delta, p_reason, p_note,
                                      p_reference_id, p_missing_ok);
END
$$;

CREATE FUNCTION public.receive_stock(p_movement_id uuid, p_store_id uuid, p_product_id uuid, p_product_name text,
                                     p_quantity numeric, p_unit_cost numeric, p_supplier_name text, p_note text)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    PERFORM private.require_stock_keeper(p_store_id);
    RETURN private.receive_stock(p_movement_id, p_store_id, p_product_id, p_product_name, p_quantity, p_unit_cost,
                                 p_supplier_name, p_note);
END
$$;

CREATE FUNCTION public.receive_purchase_order(p_id uuid, p_store_id uuid, p_local_date date, p_created_at timestamptz,
                                              p_supplier_id uuid, p_supplier_name text, p_note text,
                                              p_invoice_image_url text, p_lines jsonb)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    PERFORM private.require_stock_keeper(p_store_id);
    RETURN private.receive_purchase_order(p_id, p_store_id, p_local_date, p_created_at, p_supplier_id,
                                          p_supplier_name, p_note, p_invoice_image_url, p_lines);
END
$$;

CREATE FUNCTION public.cancel_purchase_order(p_id uuid, p_store_id uuid, p_reason text DEFAULT NULL)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    PERFORM private.require_stock_keeper(p_store_id);
    RETURN private.cancel_purchase_order(p_id, p_store_id, p_reason);
END
$$;

REVOKE ALL ON FUNCTION public.apply_stock_change(uuid, uuid, uuid, numeric, text, text, text, boolean),
    public.receive_stock(uuid, uuid, uuid, text, numeric, numeric, text, text),
    public.receive_purchase_order(uuid, uuid, date, timestamptz, uuid, text, text, text, jsonb),
    public.cancel_purchase_order(uuid, uuid, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.apply_stock_change(uuid, uuid, uuid, numeric, text, text, text, boolean),
    public.receive_stock(uuid, uuid, uuid, text, numeric, numeric, text, text),
    public.receive_purchase_order(uuid, uuid, date, timestamptz, uuid, text, text, text, jsonb),
    public.cancel_purchase_order(uuid, uuid, text) TO authenticated, service_role;

-- ---- a stock change by a delta, without a movement

CREATE OR REPLACE FUNCTION public.adjust_product_stock(p_product_id uuid, p_delta numeric) RETURNS numeric
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
DECLARE
    new_qty numeric;
    v_store uuid;
BEGIN
    IF p_product_id IS NULL OR p_delta IS NULL OR p_delta IN ('NaN', 'Infinity', '-Infinity') THEN
        RAISE EXCEPTION 'adjust_product_stock needs a product id and a finite delta' USING ERRCODE = '22023';
    END IF;
    -- A signed-in user's own call (inside the back end's functions the caller is their owner).
    IF current_user = 'authenticated' THEN
        SELECT store_id INTO v_store FROM public.products WHERE id = p_product_id;
        IF FOUND AND NOT public.can_open_module(v_store, 'kho') THEN
            RAISE EXCEPTION 'Bạn không có quyền nhập, xuất hay điều chỉnh kho của quán này' USING ERRCODE = '42501';
        END IF;
    END IF;
    UPDATE public.products
       SET stock_qty = trim_scale(round(least(greatest(stock_qty + p_delta, -9999999), 9999999), 3)),
           updated_at = (extract(epoch FROM clock_timestamp()) * 1000)::bigint
     WHERE id = p_product_id
    RETURNING stock_qty INTO new_qty;
    RETURN new_qty;
END
$$;
