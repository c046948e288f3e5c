-- staff_shifts (position, address and photo of every clock-in): a member reads their own rows; the store's other
-- rows only members whose screens show them (can_read_shift): the owner and managers (time clock's
-- manager view), payroll managers (payroll from worked time), and members who may open the reports (attendance
-- tab) or the staff screen (who is on shift). Realtime follows the same rule.
-- staff_members (the names shown on orders and reports) are written only by the back end's functions that open a
-- table or take a payment, each with the caller's own name from their account. A signed-in user's own REST
-- insert, update or delete is refused with 403 and a Vietnamese message; members still read the rows.

-- can_read_shift(store, member): the caller's own shift, or one the caller's screens show. The policy names only
-- this public function: realtime prepares a policy's text under the server's own login, which cannot name
-- auth.uid(). PL/pgSQL resolves can_manage_payroll (payroll block) when it runs, not here.
CREATE FUNCTION public.can_read_shift(p_store_id uuid, p_user_id uuid) RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    RETURN p_user_id = auth.uid()
        OR public.can_manage_staff(p_store_id)
        OR public.can_manage_payroll(p_store_id)
        OR public.can_open_module(p_store_id, 'report')
        OR public.can_open_module(p_store_id, 'staff');
END
$$;
REVOKE ALL ON FUNCTION public.can_read_shift(uuid, uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.can_read_shift(uuid, uuid) TO authenticated, service_role;

CREATE POLICY own_or_readers_select ON public.staff_shifts AS RESTRICTIVE FOR SELECT TO authenticated
    USING (public.can_read_shift(store_id, user_id));

CREATE TRIGGER staff_members_guard BEFORE INSERT OR UPDATE OR DELETE ON public.staff_members
    FOR EACH ROW EXECUTE FUNCTION private.refuse_client_write(
        'Tên nhân viên trên đơn do hệ thống ghi khi mở bàn hoặc thanh toán, không sửa trực tiếp được.');
