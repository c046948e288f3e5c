-- A dish's quick options (product_modifiers) are written by hand only by the members whose screens offer it: the
-- options sheet opens from the stock module's product cards, so those who may open the stock module
-- (can_open_module(store, 'kho') of the product's store: the owner, managers, roles whose modules hold "kho").
-- Anyone else's insert, change or deletion is refused with 403 (42501) and a Vietnamese message and changes
-- nothing; the order screens keep reading the options. Only a signed-in user's own writes are checked (the back
-- end's functions and a product's deletion run as their owner); a write that row security keeps from every row
-- still answers the empty 2xx.

-- Runs as the signed-in user: it calls public functions only (the product is read under row security; one the
-- user cannot see has no store, which no one may open).
CREATE FUNCTION private.guard_dish_option_write() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
BEGIN
    IF current_user = 'authenticated'
       AND ((TG_OP <> 'INSERT'
             AND NOT public.can_open_module((SELECT p.store_id FROM public.products p WHERE p.id = OLD.product_id),
                                            'kho'))
            OR (TG_OP <> 'DELETE'
             AND NOT public.can_open_module((SELECT p.store_id FROM public.products p WHERE p.id = NEW.product_id),
                                            'kho'))) THEN
        RAISE EXCEPTION 'Bạn không có quyền sửa tùy chọn món của quán này' USING ERRCODE = '42501';
    END IF;
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;

REVOKE ALL ON FUNCTION private.guard_dish_option_write() FROM PUBLIC;

CREATE TRIGGER product_modifiers_guard_writer BEFORE INSERT OR UPDATE OR DELETE ON public.product_modifiers
    FOR EACH ROW EXECUTE FUNCTION private.guard_dish_option_write();
