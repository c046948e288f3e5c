-- wallet_top_up remembers what it was asked (customer, amount, bonus, months) under its op id. A repeated op id
-- writes nothing and answers the first result with `created: false`, `same` (this call asks for the same top-up)
-- and `stored` (what the first call asked for), so a retry sent after the amount was changed is not reported as
-- topped up. A first call answers `created: true, same: true` next to the balances.

CREATE OR REPLACE FUNCTION public.wallet_top_up(p_op_id uuid, p_customer_id uuid, p_customer_name text, p_amount numeric,
                                     p_bonus numeric, p_months integer) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    c public.customers%ROWTYPE;
    prior jsonb;
    t_now timestamptz := now();
    bonus numeric := coalesce(p_bonus, 0);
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
    IF NOT private.is_finite(bonus) OR bonus < 0 THEN
        RAISE EXCEPTION 'Tiền thưởng không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF p_months IS NOT NULL AND p_months NOT IN (6, 12, 24) THEN
        RAISE EXCEPTION 'Thời hạn thưởng không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF length(who) > 500 THEN
        RAISE EXCEPTION 'Tên khách hàng quá dài' USING ERRCODE = '22023';
    END IF;

    request := jsonb_build_object('customer_id', p_customer_id, 'amount', p_amount, 'bonus', bonus,
                                  'months', p_months);
    c := private.lock_wallet(p_customer_id, 'Không tìm thấy khách hàng');
    prior := private.wallet_answer(c.store_id, 'topup', p_op_id);
    IF prior IS NOT NULL THEN
        RETURN prior || private.repeat_answer(private.repeated_request('wallet_top_up', p_op_id), request);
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
REVOKE ALL ON FUNCTION public.wallet_top_up(uuid, uuid, text, numeric, numeric, integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.wallet_top_up(uuid, uuid, text, numeric, numeric, integer)
    TO authenticated, service_role;
