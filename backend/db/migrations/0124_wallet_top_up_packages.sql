-- Top-ups belong to the loyalty module and follow the store's packages.
--
-- private.package_bonus(store, amount): the top-up sheet's rule on the server. Among the store's active packages
--   whose minimum the amount reaches, the one with the largest minimum (of equal ones the first in the sheet's
--   list: sort_order, then id); the bonus is its percent of the amount rounded down to whole đồng; 0 without one.
-- wallet_top_up(op, customer, name, amount, bonus, months): as in migration 0122, for members who may open the
--   loyalty module (403 otherwise; another store's customer stays 404). The bonus is the store's: `p_bonus` says
--   what the caller showed. Null takes the packages' bonus; 0 tops up without a bonus (a sheet opened before its
--   packages had loaded); any other amount than the packages' bonus is refused (409) with nothing written. The
--   request remembered under the op id keeps its form {customer_id, amount, bonus, months}, bonus being the one
--   asked for (the packages' when null), and a repeated op id is answered before the packages are compared, so a
--   retry after a package changed still gets the first answer.
-- seed_topup_packages(store, button): the start-up seeding (button false) stays with every member, since every
--   device runs it when the shell opens; the "Tải gói mặc định" button (button true) needs the loyalty module.

CREATE FUNCTION private.package_bonus(p_store_id uuid, p_amount numeric) RETURNS numeric
LANGUAGE sql STABLE SET search_path = pg_catalog, public AS $$
    SELECT coalesce((SELECT floor(p_amount * p.bonus_pct / 100)
                     FROM public.topup_packages p
                     WHERE p.store_id = p_store_id AND p.is_active AND p.min_amount <= p_amount
                     ORDER BY p.min_amount DESC, p.sort_order, p.id
                     LIMIT 1), 0)
$$;
REVOKE ALL ON FUNCTION private.package_bonus(uuid, numeric) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.wallet_top_up(p_op_id uuid, p_customer_id uuid, p_customer_name text,
                                                p_amount numeric, p_bonus numeric, p_months integer) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    c public.customers%ROWTYPE;
    prior jsonb;
    t_now timestamptz := now();
    v_package_bonus numeric;
    bonus numeric;
    new_real numeric;
    new_bonus numeric;
    expiry timestamptz;
    who text := coalesce(nullif(p_customer_name, ''), 'Khách hàng');
    result jsonb;
    request jsonb;
BEGIN
    IF p_op_id IS NULL OR p_customer_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã thao tác hoặc mã khách hàng' USING ERRCODE = '22023';
    END IF;
    IF NOT private.is_finite(p_amount) OR p_amount <= 0 THEN
        RAISE EXCEPTION 'Số tiền nạp phải lớn hơn 0' USING ERRCODE = '22023';
    END IF;
    IF p_bonus IS NOT NULL AND (NOT private.is_finite(p_bonus) OR p_bonus < 0) THEN
        RAISE EXCEPTION 'Tiền thưởng không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF p_months IS NOT NULL AND p_months NOT IN (6, 12, 24) THEN
        RAISE EXCEPTION 'Thời hạn thưởng không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF length(who) > 500 THEN
        RAISE EXCEPTION 'Tên khách hàng quá dài' USING ERRCODE = '22023';
    END IF;

    c := private.lock_wallet(p_customer_id, 'Không tìm thấy khách hàng');
    IF auth.role() IS DISTINCT FROM 'service_role' AND NOT public.can_open_module(c.store_id, 'loyalty') THEN
        RAISE EXCEPTION 'Bạn không có quyền nạp ví cho khách của quán này' USING ERRCODE = '42501';
    END IF;
    v_package_bonus := private.package_bonus(c.store_id, p_amount);
    bonus := coalesce(p_bonus, v_package_bonus);

    request := jsonb_build_object('customer_id', p_customer_id, 'amount', p_amount, 'bonus', bonus,
                                  'months', p_months);
    prior := private.wallet_answer(c.store_id, 'topup', p_op_id);
    IF prior IS NOT NULL THEN
        RETURN prior || private.repeat_answer(private.repeated_request('wallet_top_up', p_op_id), request);
    END IF;
    IF bonus <> 0 AND bonus <> v_package_bonus THEN
        RAISE EXCEPTION 'Gói nạp của quán vừa thay đổi: số tiền này %. Vui lòng mở lại để nạp.',
            CASE WHEN v_package_bonus > 0
                 THEN 'được thưởng ' || replace(to_char(v_package_bonus, 'FM999,999,999,999,990'), ',', '.') || ' đ'
                 ELSE 'không có thưởng' END
            USING ERRCODE = 'PT409';
    END IF;

    new_real := trim_scale(c.real_balance + p_amount);
    new_bonus := trim_scale(c.bonus_balance + bonus);
    IF p_months IS NOT NULL THEN
        expiry := t_now + make_interval(days => p_months * 30);
    END IF;
    UPDATE public.customers
       SET real_balance = new_real,
           bonus_balance = new_bonus,
           total_topup = trim_scale(total_topup + p_amount),
           bonus_expires_at = CASE WHEN p_months IS NULL THEN bonus_expires_at ELSE expiry END,
           updated_at = t_now
     WHERE id = c.id
    RETURNING bonus_expires_at INTO expiry;

    INSERT INTO public.balance_transactions (store_id, customer_id, type, amount, balance_after, bonus_after, note,
                                             created_at)
    VALUES (c.store_id, c.id, 'topup_real', p_amount, new_real, new_bonus, 'Nạp tiền', t_now);
    IF bonus > 0 THEN
        INSERT INTO public.balance_transactions (store_id, customer_id, type, amount, balance_after, bonus_after,
                                                 note, created_at)
        VALUES (c.store_id, c.id, 'topup_bonus', bonus, new_real, new_bonus, 'Thưởng +' || round(bonus)::text || 'đ',
                t_now);
    END IF;

    PERFORM public.book_finance_record(gen_random_uuid(), c.store_id, 'income', p_amount,
                                       'Nạp ví: ' || who
                                           || CASE WHEN bonus > 0
                                                   THEN ' (tặng thêm ' || round(bonus)::text || 'đ bonus)'
                                                   ELSE '' END,
                                       c.id::text, 'cash', t_now, false);

    result := jsonb_build_object('customer_id', c.id, 'real_balance', new_real, 'bonus_balance', new_bonus,
                                 'bonus_expires_at', expiry, 'created_at', t_now);
    INSERT INTO private.wallet_operations (store_id, kind, key, customer_id, result)
    VALUES (c.store_id, 'topup', p_op_id, c.id, result);
    PERFORM private.remember_request('wallet_top_up', p_op_id, c.store_id, request);
    RETURN result || jsonb_build_object('created', true, 'same', true);
END
$$;

CREATE OR REPLACE FUNCTION public.seed_topup_packages(p_store_id uuid, p_button boolean) RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    t_now timestamptz := now();
BEGIN
    PERFORM private.require_store_member(p_store_id);
    IF coalesce(p_button, false) AND NOT public.can_open_module(p_store_id, 'loyalty') THEN
        RAISE EXCEPTION 'Bạn không có quyền sửa gói nạp của quán này' USING ERRCODE = '42501';
    END IF;
    PERFORM pg_advisory_xact_lock(hashtext('seed_topup_packages'), hashtext(p_store_id::text));
    IF EXISTS (SELECT 1 FROM public.topup_packages p
               WHERE p.store_id = p_store_id AND (p.is_active OR NOT coalesce(p_button, false))) THEN
        RETURN 0;
    END IF;
    INSERT INTO public.topup_packages (id, store_id, name, min_amount, bonus_pct, is_active, sort_order, created_at,
                                       updated_at)
    VALUES (gen_random_uuid(), p_store_id, 'Gói Đồng', 100000, 5, true, 0, t_now, t_now),
           (gen_random_uuid(), p_store_id, 'Gói Bạc', 200000, 10, true, 1, t_now, t_now),
           (gen_random_uuid(), p_store_id, 'Gói Vàng', 500000, 15, true, 2, t_now, t_now),
           (gen_random_uuid(), p_store_id, 'Gói Bạch Kim', 1000000, 20, true, 3, t_now, t_now),
           (gen_random_uuid(), p_store_id, 'Gói Kim Cương', 2000000, 30, true, 4, t_now, t_now);
    RETURN 5;
END
$$;
