-- The cash book's categories are added, changed and removed (over REST) only by members who may open the cash
-- book (can_open_module(store, 'finance')); others are refused with 403 and a Vietnamese message. Every member
-- still reads them. The new-store defaults (seed_store_defaults, for the owner and managers) write them as the
-- function's owner.

CREATE TRIGGER finance_categories_cash_book BEFORE INSERT OR UPDATE OR DELETE ON public.finance_categories
    FOR EACH ROW EXECUTE FUNCTION private.guard_module_write('finance',
        'Bạn không có quyền sửa danh mục thu chi của quán này');
