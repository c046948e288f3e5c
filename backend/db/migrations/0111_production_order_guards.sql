-- Production orders: a quantity above 0, and status changes that touch only an order still open.
--
-- set_production_status(order, store, status): "in_progress", "done" (stamps completed_at, no stock) or
-- "cancelled", applied only while the order is "pending" or "in_progress" (under its row lock); an order done
-- or cancelled elsewhere is refused with 409. Direct updates of the status are no longer granted.

ALTER TABLE public.production_orders
    ADD CONSTRAINT production_orders_quantity_positive CHECK (quantity > 0) NOT VALID;

REVOKE UPDATE (status, completed_at) ON public.production_orders FROM authenticated;

CREATE FUNCTION public.set_production_status(p_order_id uuid, p_store_id uuid, p_status text)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_status text;
BEGIN
    IF p_order_id IS NULL OR p_store_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã lệnh sản xuất hoặc mã quán' USING ERRCODE = '22023';
    END IF;
    IF p_status IS NULL OR p_status NOT IN ('in_progress', 'done', 'cancelled') THEN
        RAISE EXCEPTION 'Trạng thái không hợp lệ' USING ERRCODE = '22023';
    END IF;
    PERFORM private.require_store_member(p_store_id);
    SELECT status INTO v_status FROM public.production_orders
        WHERE id = p_order_id AND store_id = p_store_id FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy lệnh sản xuất' USING ERRCODE = 'PT404';
    END IF;
    IF v_status NOT IN ('pending', 'in_progress') THEN
        RAISE EXCEPTION 'Lệnh sản xuất đã được cập nhật trên thiết bị khác' USING ERRCODE = 'PT409';
    END IF;
    UPDATE public.production_orders
       SET status = p_status,
           completed_at = CASE WHEN p_status = 'done' THEN now() ELSE completed_at END
     WHERE id = p_order_id;
    RETURN json_build_object('status', p_status);
END
$$;

REVOKE ALL ON FUNCTION public.set_production_status(uuid, uuid, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.set_production_status(uuid, uuid, text) TO authenticated, service_role;
