-- A dish's quick options (product_modifiers) are written by hand only by the members whose screens offer it: the
-- options sheet opens from the stock module's product cards, so those who may open the stock module
-- (can_open_module(store, 'kho') of the product's store: the owner, managers, roles whose modules hold "kho").
-- Anyone else's insert, change or deletion is refused with 403 (42501) and a Vietnamese message and changes
-- nothing; the order screens keep reading the options. Only a signed-in user's own writes are checked (the back
-- end's functions and a product's deletion run as their owner); a write that row security keeps from every row
-- still answers the empty 2xx.

CREATE TRIGGER product_modifiers_guard_writer BEFORE INSERT OR UPDATE OR DELETE ON public.product_modifiers
    FOR EACH ROW EXECUTE FUNCTION private.guard_module_write('kho', 'Bạn không có quyền sửa tùy chọn món của quán này',
                                                             'product_id');
