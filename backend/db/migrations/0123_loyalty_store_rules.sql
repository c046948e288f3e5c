-- Who writes the loyalty module's rows. A signed-in user's own REST writes run as "authenticated"; the back end's
-- functions (the checkouts, top-ups, the package seeding) run as their owner and are not checked here.
--
-- customers: points, spend, visits and stamps (loyalty_pts, total_spent, visit_count, stamp_count, stamp_total)
--   change only inside the sales: a client inserts a customer with all of them 0 (or left out) and never changes
--   them (403). No client deletes a customer (403): hiding (is_deleted) keeps the rows of its sales and wallet.
--   Name, phone, e-mail, note and is_deleted stay with every member, as before.
-- loyalty_transactions: written only by the checkouts; any client insert, update or delete is refused (403).
-- loyalty_rewards, topup_packages: written by members who may open the loyalty module
--   (can_open_module(store, 'loyalty'): the owner and managers, or a role holding the module); anyone else 403.
--   A reward costs more than 0 points and has a name; a package has a name, a minimum above 0 and a bonus percent
--   above 0 (400), checked when the value is written.
-- record_customer_purchase, record_loyalty_sale: only inside the checkouts (403 "Bạn không có quyền thực hiện
--   thao tác này." for signed-in users).

CREATE FUNCTION private.guard_customer_counts() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
DECLARE
    v_new jsonb;
    v_old jsonb;
    k text;
BEGIN
    IF current_user <> 'authenticated' THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    IF TG_OP = 'DELETE' THEN
        RAISE EXCEPTION 'Không xoá được khách hàng; hãy ẩn khách khỏi danh sách.' USING ERRCODE = '42501';
    END IF;
    -- By name, so a column added later (stamp_total) is read the same way.
    v_new := to_jsonb(NEW);
    v_old := CASE WHEN TG_OP = 'UPDATE' THEN to_jsonb(OLD) END;
    FOREACH k IN ARRAY ARRAY['loyalty_pts', 'total_spent', 'visit_count', 'stamp_count', 'stamp_total'] LOOP
        IF (TG_OP = 'INSERT' AND coalesce(v_new -> k, '0') <> '0'::jsonb)
           OR (TG_OP = 'UPDATE' AND (v_new -> k) IS DISTINCT FROM (v_old -> k)) THEN
            RAISE EXCEPTION 'Điểm, tổng chi, số lần mua và tem của khách chỉ thay đổi khi bán hàng.'
                USING ERRCODE = '42501';
        END IF;
    END LOOP;
    RETURN NEW;
END
$$;

CREATE FUNCTION private.guard_loyalty_catalogue() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
DECLARE
    v_rewards boolean := TG_TABLE_NAME = 'loyalty_rewards';
    v_new jsonb;
    v_old jsonb;
BEGIN
    IF current_user <> 'authenticated' THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    IF NOT public.can_open_module(CASE WHEN TG_OP = 'DELETE' THEN OLD.store_id ELSE NEW.store_id END, 'loyalty')
       OR (TG_OP = 'UPDATE' AND NOT public.can_open_module(OLD.store_id, 'loyalty')) THEN
        RAISE EXCEPTION '%', CASE WHEN v_rewards THEN 'Bạn không có quyền sửa phần thưởng của quán này'
                                  ELSE 'Bạn không có quyền sửa gói nạp của quán này' END
            USING ERRCODE = '42501';
    END IF;
    IF TG_OP = 'DELETE' THEN
        RETURN OLD;
    END IF;
    -- Values as the editors accept them, checked when written (a row stored earlier may still be hidden).
    v_new := to_jsonb(NEW);
    v_old := CASE WHEN TG_OP = 'UPDATE' THEN to_jsonb(OLD) END;
    IF (v_new -> 'name') IS DISTINCT FROM (v_old -> 'name') AND btrim(coalesce(NEW.name, '')) = '' THEN
        RAISE EXCEPTION '%', CASE WHEN v_rewards THEN 'Vui lòng nhập tên phần thưởng' ELSE 'Vui lòng nhập tên gói' END
            USING ERRCODE = '22023';
    END IF;
    IF v_rewards THEN
        IF (v_new -> 'pts_required') IS DISTINCT FROM (v_old -> 'pts_required')
           AND NOT coalesce((v_new ->> 'pts_required')::numeric > 0, false) THEN
            RAISE EXCEPTION 'Điểm yêu cầu phải lớn hơn 0' USING ERRCODE = '22023';
        END IF;
    ELSE
        IF (v_new -> 'min_amount') IS DISTINCT FROM (v_old -> 'min_amount')
           AND NOT coalesce((v_new ->> 'min_amount')::numeric > 0, false) THEN
            RAISE EXCEPTION 'Số tiền nạp tối thiểu của gói phải lớn hơn 0' USING ERRCODE = '22023';
        END IF;
        IF (v_new -> 'bonus_pct') IS DISTINCT FROM (v_old -> 'bonus_pct')
           AND NOT coalesce((v_new ->> 'bonus_pct')::numeric > 0, false) THEN
            RAISE EXCEPTION '%% bonus của gói phải lớn hơn 0' USING ERRCODE = '22023';
        END IF;
    END IF;
    RETURN NEW;
END
$$;

REVOKE ALL ON FUNCTION private.guard_customer_counts(), private.guard_loyalty_catalogue() FROM PUBLIC;

CREATE TRIGGER customers_guard_counts BEFORE INSERT OR UPDATE OR DELETE ON public.customers
    FOR EACH ROW EXECUTE FUNCTION private.guard_customer_counts();
CREATE TRIGGER loyalty_transactions_guard BEFORE INSERT OR UPDATE OR DELETE ON public.loyalty_transactions
    FOR EACH ROW EXECUTE FUNCTION private.refuse_client_write('Lịch sử điểm chỉ được ghi khi bán hàng.');
CREATE TRIGGER loyalty_rewards_guard BEFORE INSERT OR UPDATE OR DELETE ON public.loyalty_rewards
    FOR EACH ROW EXECUTE FUNCTION private.guard_loyalty_catalogue();
CREATE TRIGGER topup_packages_guard BEFORE INSERT OR UPDATE OR DELETE ON public.topup_packages
    FOR EACH ROW EXECUTE FUNCTION private.guard_loyalty_catalogue();

-- The checkouts (security definer) still call them as their owner.
REVOKE EXECUTE ON FUNCTION public.record_customer_purchase(uuid, numeric, numeric, numeric) FROM authenticated;
REVOKE EXECUTE ON FUNCTION public.record_loyalty_sale(uuid, uuid, uuid, numeric, numeric, numeric, text, timestamptz)
    FROM authenticated;
