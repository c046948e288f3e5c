-- A store's customers: contact details, loyalty points, spend and visits, and the wallet and stamp columns
-- that the loyalty and table-service modules keep on the same rows.
--
-- record_customer_purchase(id, amount, earned, used): credits one purchase in one UPDATE (points never below
--   0, spend + amount, one more visit), so purchases completed at the same moment on several devices all
--   count. Runs as the caller under row security; the answer says whether a customer was updated.

CREATE TABLE public.customers (
    id               uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id         uuid NOT NULL REFERENCES public.stores (id),
    name             text NOT NULL,
    phone            text,
    email            text,
    note             text,
    loyalty_pts      numeric NOT NULL DEFAULT 0,
    total_spent      numeric NOT NULL DEFAULT 0,
    visit_count      integer NOT NULL DEFAULT 0,
    stamp_count      integer NOT NULL DEFAULT 0,
    real_balance     numeric NOT NULL DEFAULT 0,
    bonus_balance    numeric NOT NULL DEFAULT 0,
    total_topup      numeric NOT NULL DEFAULT 0,
    bonus_expires_at timestamptz,
    bonus_cap_pct    numeric,
    is_deleted       boolean DEFAULT false,
    created_at       timestamptz NOT NULL DEFAULT now(),
    updated_at       timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX customers_store_phone_idx ON public.customers (store_id, phone);

SELECT private.secure_store_table('public.customers');

CREATE FUNCTION public.record_customer_purchase(p_customer_id uuid, p_amount numeric, p_points_earned numeric,
                                                p_points_used numeric) RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
BEGIN
    IF p_customer_id IS NULL
       OR p_amount IS NULL OR p_amount IN ('NaN', 'Infinity', '-Infinity')
       OR p_points_earned IS NULL OR p_points_earned IN ('NaN', 'Infinity', '-Infinity')
       OR p_points_used IS NULL OR p_points_used IN ('NaN', 'Infinity', '-Infinity') THEN
        RAISE EXCEPTION 'record_customer_purchase needs a customer id and finite numbers' USING ERRCODE = '22023';
    END IF;
    UPDATE public.customers
       SET loyalty_pts = trim_scale(greatest(loyalty_pts + p_points_earned - p_points_used, 0)),
           total_spent = trim_scale(total_spent + p_amount),
           visit_count = visit_count + 1,
           updated_at = now()
     WHERE id = p_customer_id;
    RETURN FOUND;
END
$$;

REVOKE ALL ON FUNCTION public.record_customer_purchase(uuid, numeric, numeric, numeric) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.record_customer_purchase(uuid, numeric, numeric, numeric)
    TO authenticated, service_role;
