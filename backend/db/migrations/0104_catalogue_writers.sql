-- The catalogue and the stock module's own rows are written by hand only by the members whose screens offer it;
-- anyone else's write is refused with 42501 (403) and a Vietnamese message, and changes nothing.
--
-- products: the product editor of the stock module (can_open_module(store, 'kho')) adds, changes and hides
--   products. A member who may open the counter ("pos") adds a dish with the counter's quick form only: any
--   name, category, unit, sell and cost price, and the rest as the form leaves it (no stock, no minimum, no
--   picture, no code, station "nong", a finished product on sale, not a topping, no latest cost).
-- product_topping_links: the product editor's links: the stock module of the main product's store.
-- suppliers: the supplier screens of the stock module.
-- purchase_orders: a note's text, supplier and invoice (the note's edit sheet): the stock module.
-- storage objects under a store's folder in "product-images" (product pictures) and "invoices" (invoice photos):
--   the stock module of that store.
-- Only a signed-in user's own writes are checked (current_user is "authenticated"); the back end's functions
-- run as their owner. A write that row security keeps from every row still answers the empty 2xx. Topping links,
-- suppliers and notes go through private.guard_module_write (migration 0010).

-- The guards run as the signed-in user: they call public functions only.

CREATE FUNCTION private.guard_product_write() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
BEGIN
    IF current_user <> 'authenticated' THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    IF (TG_OP = 'INSERT' OR public.can_open_module(OLD.store_id, 'kho'))
       AND (TG_OP = 'DELETE' OR public.can_open_module(NEW.store_id, 'kho')) THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    IF TG_OP = 'INSERT' AND public.can_open_module(NEW.store_id, 'pos') THEN
        IF NEW.stock_qty = 0 AND coalesce(NEW.min_stock, 0) = 0 AND coalesce(NEW.product_type, 'finished') = 'finished'
           AND NEW.sku IS NULL AND NEW.image_url IS NULL AND coalesce(NEW.station_code, 'nong') = 'nong'
           AND NOT coalesce(NEW.is_topping, false) AND NEW.topping_unit IS NULL
           AND coalesce(NEW.cost_price_latest, 0) = 0
           AND coalesce(NEW.is_available, true) AND coalesce(NEW.is_active, true)
           AND NOT coalesce(NEW.is_deleted, false) THEN
            RETURN NEW;
        END IF;
        RAISE EXCEPTION 'Tại quầy chỉ thêm được món mới với tên, giá, danh mục và đơn vị; tồn kho, ảnh và các thông tin khác sửa trong Kho hàng'
            USING ERRCODE = '42501';
    END IF;
    RAISE EXCEPTION 'Bạn không có quyền thay đổi sản phẩm của quán này' USING ERRCODE = '42501';
END
$$;

-- Objects of the stock module's buckets under a store's folder.
CREATE FUNCTION private.guard_stock_object_write() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, storage AS $$
DECLARE
    v_store uuid;
BEGIN
    IF current_user <> 'authenticated' THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    IF TG_OP <> 'INSERT' AND OLD.bucket_id IN ('product-images', 'invoices') THEN
        v_store := storage.store_segment(OLD.name);
        IF v_store IS NOT NULL AND NOT public.can_open_module(v_store, 'kho') THEN
            RAISE EXCEPTION 'Bạn không có quyền thay đổi ảnh sản phẩm hay hoá đơn nhập của quán này'
                USING ERRCODE = '42501';
        END IF;
    END IF;
    IF TG_OP <> 'DELETE' AND NEW.bucket_id IN ('product-images', 'invoices') THEN
        v_store := storage.store_segment(NEW.name);
        IF v_store IS NOT NULL AND NOT public.can_open_module(v_store, 'kho') THEN
            RAISE EXCEPTION 'Bạn không có quyền thay đổi ảnh sản phẩm hay hoá đơn nhập của quán này'
                USING ERRCODE = '42501';
        END IF;
    END IF;
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;

REVOKE ALL ON FUNCTION private.guard_product_write(), private.guard_stock_object_write() FROM PUBLIC;

CREATE TRIGGER products_guard_writer BEFORE INSERT OR UPDATE OR DELETE ON public.products
    FOR EACH ROW EXECUTE FUNCTION private.guard_product_write();
CREATE TRIGGER product_topping_links_guard_writer BEFORE INSERT OR UPDATE OR DELETE ON public.product_topping_links
    FOR EACH ROW EXECUTE FUNCTION private.guard_module_write('kho', 'Bạn không có quyền thay đổi sản phẩm của quán này',
                                                             'product_id');
CREATE TRIGGER suppliers_guard_writer BEFORE INSERT OR UPDATE ON public.suppliers
    FOR EACH ROW EXECUTE FUNCTION private.guard_module_write('kho',
        'Bạn không có quyền thay đổi nhà cung cấp của quán này');
CREATE TRIGGER purchase_orders_guard_writer BEFORE UPDATE ON public.purchase_orders
    FOR EACH ROW EXECUTE FUNCTION private.guard_module_write('kho', 'Bạn không có quyền sửa phiếu nhập của quán này');
CREATE TRIGGER objects_guard_stock_writer BEFORE INSERT OR UPDATE OR DELETE ON storage.objects
    FOR EACH ROW EXECUTE FUNCTION private.guard_stock_object_write();
