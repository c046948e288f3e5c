-- The cash book's rows are read, written by hand and removed only by members who may open the cash book
-- (can_open_module(store, 'finance')); payroll managers also read them (the payroll report sums the income).
-- Automatic rows are still booked by the back end's own functions, which run as their owner: these policies and
-- the check below apply to signed-in clients only. A manual row from anyone else is refused in Vietnamese.

-- can_read_cash_book(store): the cash book's readers. PL/pgSQL resolves can_manage_payroll (payroll block) when
-- it runs, not here.
CREATE FUNCTION public.can_read_cash_book(p_store_id uuid) RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    RETURN public.can_open_module(p_store_id, 'finance') OR public.can_manage_payroll(p_store_id);
END
$$;
REVOKE ALL ON FUNCTION public.can_read_cash_book(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.can_read_cash_book(uuid) TO authenticated, service_role;

CREATE POLICY cash_book_select ON public.finance_records AS RESTRICTIVE FOR SELECT TO authenticated
    USING (public.can_read_cash_book(store_id));
CREATE POLICY cash_book_delete ON public.finance_records AS RESTRICTIVE FOR DELETE TO authenticated
    USING (public.can_open_module(store_id, 'finance'));

CREATE FUNCTION private.guard_cash_book_insert() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
BEGIN
    IF current_user = 'authenticated' AND NOT public.can_open_module(NEW.store_id, 'finance') THEN
        RAISE EXCEPTION 'Bạn không có quyền ghi sổ thu chi của quán này' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;

CREATE TRIGGER finance_records_cash_book_insert BEFORE INSERT ON public.finance_records
    FOR EACH ROW EXECUTE FUNCTION private.guard_cash_book_insert();
