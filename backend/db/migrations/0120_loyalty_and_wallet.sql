-- Loyalty and the customer wallet: rewards, top-up packages, points per sale, wallet movements, and the
-- functions that change points and balances.
--
-- loyalty_rewards: a store's catalogue of rewards (client ids); is_active null counts as inactive.
-- topup_packages: a store's wallet bonus rules (client ids); deleting sets is_active false, rows stay.
-- loyalty_transactions: one row per order with a customer, written by the checkouts (client ids; a second row
--   for the same order is refused as a duplicate).
-- balance_transactions: the wallet's movements; read by members, written only by wallet_top_up and wallet_spend.
-- customers: the wallet columns (real_balance, bonus_balance, total_topup, bonus_expires_at, bonus_cap_pct) are
--   written by no client role, only by the wallet functions; columns added to customers later need their own
--   GRANT INSERT/UPDATE for clients.
--
-- wallet_top_up(op, customer, name, amount, bonus, months): one transaction under the customer's row lock:
--   balances and total raised, the bonus expiry set to now + months × 30 days when months is given (6, 12 or
--   24), one or two movement rows, and the amount booked as cash income. A repeated op id answers the first
--   result and writes nothing.
-- wallet_spend(customer, order, bill): the same lock; the bonus pays at most the customer's cap (15 % unless
--   bonus_cap_pct says otherwise, truncated, held within 0–100) of the bill and nothing once expired, the real
--   balance the rest. A bill the wallet cannot cover (1 đ or more left) is refused with nothing written. A
--   second call for the same order charges nothing and answers the first split.
--   Both are for members of the customer's store; anybody else's customer is "not found" (404).
-- record_loyalty_sale(id, customer, order, amount, earned, used, note, at): a sale's loyalty row and the
--   customer's points, spend and visits (record_customer_purchase) together, once per order.
-- loyalty_stats(store): the loyalty screen's figures over all of the store's rows the caller may read.
-- seed_topup_packages(store, button): the five default packages while the store has no package row at all
--   (with button: no active one); serialised per store, so devices starting at once seed once.

ALTER TABLE public.customers ADD CONSTRAINT customers_store_id_id_key UNIQUE (store_id, id);

REVOKE INSERT, UPDATE ON public.customers FROM authenticated;
GRANT INSERT (id, store_id, name, phone, email, note, loyalty_pts, total_spent, visit_count, stamp_count,
              is_deleted, created_at, updated_at),
      UPDATE (id, store_id, name, phone, email, note, loyalty_pts, total_spent, visit_count, stamp_count,
              is_deleted, created_at, updated_at)
    ON public.customers TO authenticated;

CREATE TABLE public.loyalty_rewards (
    id              uuid PRIMARY KEY,
    store_id        uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    name            text NOT NULL CHECK (length(name) <= 500),
    pts_required    numeric NOT NULL CHECK (pts_required >= 0 AND pts_required < 'Infinity'),
    discount_amount numeric CHECK (discount_amount >= 0 AND discount_amount < 'Infinity'),
    is_active       boolean DEFAULT true,
    created_at      timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX loyalty_rewards_store_idx ON public.loyalty_rewards (store_id);
SELECT private.secure_store_table('public.loyalty_rewards');

CREATE TABLE public.topup_packages (
    id         uuid PRIMARY KEY,
    store_id   uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    name       text NOT NULL CHECK (length(name) <= 500),
    min_amount numeric NOT NULL CHECK (min_amount >= 0 AND min_amount < 'Infinity'),
    bonus_pct  numeric NOT NULL CHECK (bonus_pct >= 0 AND bonus_pct < 'Infinity'),
    is_active  boolean NOT NULL DEFAULT true,
    sort_order integer NOT NULL DEFAULT 0,
    created_at timestamptz DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX topup_packages_store_idx ON public.topup_packages (store_id, is_active);
SELECT private.secure_store_table('public.topup_packages');

CREATE TABLE public.loyalty_transactions (
    id          uuid PRIMARY KEY,
    store_id    uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    customer_id uuid NOT NULL,
    order_id    uuid NOT NULL,
    pts_earned  numeric NOT NULL DEFAULT 0 CHECK (pts_earned > '-Infinity' AND pts_earned < 'Infinity'),
    pts_used    numeric NOT NULL DEFAULT 0 CHECK (pts_used > '-Infinity' AND pts_used < 'Infinity'),
    note        text CHECK (length(note) <= 2000),
    created_at  timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT loyalty_transactions_order_key UNIQUE (store_id, order_id),
    FOREIGN KEY (store_id, customer_id) REFERENCES public.customers (store_id, id) ON DELETE CASCADE
);
CREATE INDEX loyalty_transactions_customer_idx ON public.loyalty_transactions (customer_id, created_at);
SELECT private.secure_store_table('public.loyalty_transactions');

CREATE TABLE public.balance_transactions (
    id            uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id      uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    customer_id   uuid NOT NULL,
    order_id      uuid,
    type          text NOT NULL CHECK (type IN ('topup_real', 'topup_bonus', 'spend_real', 'spend_bonus')),
    amount        numeric NOT NULL CHECK (amount > 0 AND amount < 'Infinity'),
    balance_after numeric NOT NULL,
    bonus_after   numeric NOT NULL,
    note          text,
    created_at    timestamptz NOT NULL DEFAULT now(),
    FOREIGN KEY (store_id, customer_id) REFERENCES public.customers (store_id, id) ON DELETE CASCADE
);
CREATE INDEX balance_transactions_customer_idx ON public.balance_transactions (customer_id, created_at);
SELECT private.secure_store_table('public.balance_transactions');
REVOKE INSERT, UPDATE, DELETE ON public.balance_transactions FROM authenticated;

-- What each wallet operation answered, by its key (a top-up's operation id, a payment's order id).
CREATE TABLE private.wallet_operations (
    store_id    uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    kind        text NOT NULL CHECK (kind IN ('topup', 'spend')),
    key         uuid NOT NULL,
    customer_id uuid NOT NULL,
    result      jsonb NOT NULL,
    created_at  timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (store_id, kind, key)
);

-- private.is_finite(numeric) comes from 0100_stock_and_purchasing.sql.

-- The customer row, locked, when the caller may use its wallet; otherwise `p_not_found` is raised (404).
CREATE FUNCTION private.lock_wallet(p_customer_id uuid, p_not_found text) RETURNS public.customers
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    c public.customers%ROWTYPE;
BEGIN
    SELECT * INTO c FROM public.customers WHERE id = p_customer_id;
    IF NOT FOUND OR (auth.role() IS DISTINCT FROM 'service_role' AND NOT public.is_store_member(c.store_id)) THEN
        RAISE EXCEPTION '%', p_not_found USING ERRCODE = 'PT404';
    END IF;
    SELECT * INTO c FROM public.customers WHERE id = p_customer_id FOR UPDATE;
    RETURN c;
END
$$;

-- What an earlier wallet operation with this key answered, or null.
CREATE FUNCTION private.wallet_answer(p_store_id uuid, p_kind text, p_key uuid) RETURNS jsonb
LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
    SELECT o.result FROM private.wallet_operations o WHERE o.store_id = p_store_id AND o.kind = p_kind AND o.key = p_key
$$;

CREATE FUNCTION public.wallet_top_up(p_op_id uuid, p_customer_id uuid, p_customer_name text, p_amount numeric,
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

    c := private.lock_wallet(p_customer_id, 'Không tìm thấy khách hàng');
    prior := private.wallet_answer(c.store_id, 'topup', p_op_id);
    IF prior IS NOT NULL THEN
        RETURN prior;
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
    RETURN result;
END
$$;
REVOKE ALL ON FUNCTION public.wallet_top_up(uuid, uuid, text, numeric, numeric, integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.wallet_top_up(uuid, uuid, text, numeric, numeric, integer)
    TO authenticated, service_role;

CREATE FUNCTION public.wallet_spend(p_customer_id uuid, p_order_id uuid, p_bill_total numeric) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    c public.customers%ROWTYPE;
    prior jsonb;
    t_now timestamptz := now();
    cap_pct numeric;
    cap numeric;
    bonus_used numeric;
    real_used numeric;
    cash_needed numeric;
    new_real numeric;
    new_bonus numeric;
    result jsonb;
BEGIN
    IF p_customer_id IS NULL OR p_order_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã khách hàng hoặc mã đơn' USING ERRCODE = '22023';
    END IF;
    IF NOT private.is_finite(p_bill_total) OR p_bill_total < 0 THEN
        RAISE EXCEPTION 'Số tiền thanh toán không hợp lệ' USING ERRCODE = '22023';
    END IF;

    c := private.lock_wallet(p_customer_id, 'Không tìm thấy khách');
    prior := private.wallet_answer(c.store_id, 'spend', p_order_id);
    IF prior IS NOT NULL THEN
        RETURN prior;
    END IF;

    cap_pct := least(greatest(coalesce(trunc(c.bonus_cap_pct), 15), 0), 100);
    cap := floor(cap_pct * p_bill_total / 100);
    bonus_used := CASE WHEN c.bonus_expires_at IS NOT NULL AND t_now > c.bonus_expires_at THEN 0
                       ELSE least(greatest(c.bonus_balance, 0), cap) END;
    real_used := least(greatest(p_bill_total - bonus_used, 0), greatest(c.real_balance, 0));
    cash_needed := greatest(p_bill_total - real_used - bonus_used, 0);
    IF cash_needed >= 1 THEN
        RAISE EXCEPTION 'Số dư ví không đủ để thanh toán' USING ERRCODE = 'PT409';
    END IF;

    new_real := trim_scale(greatest(c.real_balance - real_used, 0));
    new_bonus := trim_scale(greatest(c.bonus_balance - bonus_used, 0));
    UPDATE public.customers SET real_balance = new_real, bonus_balance = new_bonus, updated_at = t_now WHERE id = c.id;
    IF real_used > 0 THEN
        INSERT INTO public.balance_transactions (store_id, customer_id, order_id, type, amount, balance_after,
                                                 bonus_after, note, created_at)
        VALUES (c.store_id, c.id, p_order_id, 'spend_real', real_used, new_real, new_bonus, 'Thanh toán đơn', t_now);
    END IF;
    IF bonus_used > 0 THEN
        INSERT INTO public.balance_transactions (store_id, customer_id, order_id, type, amount, balance_after,
                                                 bonus_after, note, created_at)
        VALUES (c.store_id, c.id, p_order_id, 'spend_bonus', bonus_used, new_real, new_bonus, 'Dùng thưởng', t_now);
    END IF;

    result := jsonb_build_object('bonusUsed', trim_scale(bonus_used), 'realUsed', trim_scale(real_used),
                                 'paid', trim_scale(real_used + bonus_used), 'cashNeeded', trim_scale(cash_needed),
                                 'real_balance', new_real, 'bonus_balance', new_bonus);
    INSERT INTO private.wallet_operations (store_id, kind, key, customer_id, result)
    VALUES (c.store_id, 'spend', p_order_id, c.id, result);
    RETURN result;
END
$$;
REVOKE ALL ON FUNCTION public.wallet_spend(uuid, uuid, numeric) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.wallet_spend(uuid, uuid, numeric) TO authenticated, service_role;

CREATE FUNCTION public.record_loyalty_sale(p_id uuid, p_customer_id uuid, p_order_id uuid, p_amount numeric,
                                           p_pts_earned numeric, p_pts_used numeric, p_note text,
                                           p_created_at timestamptz) RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
DECLARE
    store uuid;
BEGIN
    IF p_id IS NULL OR p_customer_id IS NULL OR p_order_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã dòng, mã khách hàng hoặc mã đơn' USING ERRCODE = '22023';
    END IF;
    IF p_amount IS NULL OR p_amount IN ('NaN', 'Infinity', '-Infinity')
       OR p_pts_earned IS NULL OR p_pts_earned IN ('NaN', 'Infinity', '-Infinity')
       OR p_pts_used IS NULL OR p_pts_used IN ('NaN', 'Infinity', '-Infinity') THEN
        RAISE EXCEPTION 'Giá trị số không hợp lệ' USING ERRCODE = '22023';
    END IF;
    SELECT c.store_id INTO store FROM public.customers c WHERE c.id = p_customer_id;
    IF NOT FOUND THEN
        RETURN false;
    END IF;
    INSERT INTO public.loyalty_transactions (id, store_id, customer_id, order_id, pts_earned, pts_used, note,
                                             created_at)
    VALUES (p_id, store, p_customer_id, p_order_id, p_pts_earned, p_pts_used, p_note, coalesce(p_created_at, now()))
    ON CONFLICT DO NOTHING;
    IF NOT FOUND THEN
        RETURN false;
    END IF;
    PERFORM public.record_customer_purchase(p_customer_id, p_amount, p_pts_earned, p_pts_used);
    RETURN true;
END
$$;
REVOKE ALL ON FUNCTION public.record_loyalty_sale(uuid, uuid, uuid, numeric, numeric, numeric, text, timestamptz)
    FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.record_loyalty_sale(uuid, uuid, uuid, numeric, numeric, numeric, text, timestamptz)
    TO authenticated, service_role;

CREATE FUNCTION public.loyalty_stats(p_store_id uuid) RETURNS jsonb
LANGUAGE sql STABLE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
    SELECT jsonb_build_object(
        'customer_count', count(*),
        'customers_with_points', count(*) FILTER (WHERE c.loyalty_pts > 0),
        'active_points', coalesce(trim_scale(sum(c.loyalty_pts)), 0),
        'points_earned', (SELECT coalesce(trim_scale(sum(t.pts_earned)), 0) FROM public.loyalty_transactions t
                          WHERE t.store_id = p_store_id),
        'points_redeemed', (SELECT coalesce(trim_scale(sum(t.pts_used)), 0) FROM public.loyalty_transactions t
                            WHERE t.store_id = p_store_id))
    FROM public.customers c
    WHERE c.store_id = p_store_id AND c.is_deleted = false
$$;
REVOKE ALL ON FUNCTION public.loyalty_stats(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.loyalty_stats(uuid) TO authenticated, service_role;

CREATE FUNCTION public.seed_topup_packages(p_store_id uuid, p_button boolean) RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    t_now timestamptz := now();
BEGIN
    PERFORM private.require_store_member(p_store_id);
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
REVOKE ALL ON FUNCTION public.seed_topup_packages(uuid, boolean) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.seed_topup_packages(uuid, boolean) TO authenticated, service_role;
