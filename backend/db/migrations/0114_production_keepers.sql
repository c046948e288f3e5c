-- Production orders are created, moved and completed only by the members whose screens offer it: those who may
-- open the recipes and production hub (can_open_module(store, 'kho_pro')). Anyone else is refused with 403
-- (42501) and a Vietnamese message, and nothing is written.
--
-- production_orders: a signed-in user's own inserts (clients neither update nor delete the rows, migration 0111).
-- set_production_status, complete_production_order: the bodies move unchanged to the private schema; the public
--   functions check the caller and hand over. The completion's deduction runs inside it and is not checked again.

CREATE FUNCTION private.require_production_keeper(p_store_id uuid) RETURNS void
LANGUAGE sql STABLE SET search_path = pg_catalog, public AS $$
    SELECT private.require_module_member(p_store_id, 'kho_pro',
                                         'Bạn không có quyền quản lý lệnh sản xuất của quán này')
$$;

REVOKE ALL ON FUNCTION private.require_production_keeper(uuid) FROM PUBLIC;

-- ---- the former bodies

ALTER FUNCTION public.set_production_status(uuid, uuid, text) SET SCHEMA private;
ALTER FUNCTION public.complete_production_order(uuid, uuid) SET SCHEMA private;

REVOKE ALL ON FUNCTION private.set_production_status(uuid, uuid, text), private.complete_production_order(uuid, uuid)
    FROM PUBLIC, authenticated, service_role;

-- ---- the entry points

CREATE FUNCTION public.set_production_status(p_order_id uuid, p_store_id uuid, p_status text)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    PERFORM private.require_production_keeper(p_store_id);
    RETURN private.set_production_status(p_order_id, p_store_id, p_status);
END
$$;

CREATE FUNCTION public.complete_production_order(p_order_id uuid, p_store_id uuid)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    PERFORM private.require_production_keeper(p_store_id);
    RETURN private.complete_production_order(p_order_id, p_store_id);
END
$$;

REVOKE ALL ON FUNCTION public.set_production_status(uuid, uuid, text), public.complete_production_order(uuid, uuid)
    FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.set_production_status(uuid, uuid, text), public.complete_production_order(uuid, uuid)
    TO authenticated, service_role;

-- ---- a new order

CREATE TRIGGER production_orders_guard_writer BEFORE INSERT OR UPDATE OR DELETE ON public.production_orders
    FOR EACH ROW EXECUTE FUNCTION private.guard_module_write('kho_pro',
        'Bạn không có quyền quản lý lệnh sản xuất của quán này');
