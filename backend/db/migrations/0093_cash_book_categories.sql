-- The cash book's categories are added, changed and removed (over REST) only by members who may open the cash
-- book (can_open_module(store, 'finance')); others are refused with 403 and a Vietnamese message. Every member
-- still reads them. The new-store defaults (seed_store_defaults, for the owner and managers) write them as the
-- function's owner.

CREATE FUNCTION private.guard_cash_book_category() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
BEGIN
    IF current_user = 'authenticated'
       AND ((TG_OP <> 'INSERT' AND NOT public.can_open_module(OLD.store_id, 'finance'))
            OR (TG_OP <> 'DELETE' AND NOT public.can_open_module(NEW.store_id, 'finance'))) THEN
        RAISE EXCEPTION 'Bạn không có quyền sửa danh mục thu chi của quán này' USING ERRCODE = '42501';
    END IF;
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;
REVOKE ALL ON FUNCTION private.guard_cash_book_category() FROM PUBLIC;

CREATE TRIGGER finance_categories_cash_book BEFORE INSERT OR UPDATE OR DELETE ON public.finance_categories
    FOR EACH ROW EXECUTE FUNCTION private.guard_cash_book_category();
