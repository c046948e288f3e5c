-- Order numbers "VL-yyyyMMdd-NNN": one counter per store and local day, taken in one statement, so two devices
-- (table checkout, counter) never get the same number. The sequence has at least three digits and is never
-- cut ("-1000" after "-999").
--
-- next_order_number(store, local date): the next number of that store's day, for its members.

CREATE TABLE private.order_number_counters (
    store_id    uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    local_date  date NOT NULL,
    last_number integer NOT NULL,
    CONSTRAINT order_number_counters_pkey PRIMARY KEY (store_id, local_date)
);

CREATE FUNCTION public.next_order_number(p_store_id uuid, p_local_date date)
RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    n integer;
BEGIN
    PERFORM private.require_store_member(p_store_id);
    IF p_local_date IS NULL THEN
        RAISE EXCEPTION 'Thiếu ngày của đơn hàng' USING ERRCODE = '22023';
    END IF;
    INSERT INTO private.order_number_counters AS c (store_id, local_date, last_number)
    VALUES (p_store_id, p_local_date, 1)
    ON CONFLICT (store_id, local_date) DO UPDATE SET last_number = c.last_number + 1
    RETURNING last_number INTO n;
    RETURN 'VL-' || to_char(p_local_date, 'YYYYMMDD') || '-' || CASE WHEN n < 1000 THEN lpad(n::text, 3, '0')
                                                                     ELSE n::text END;
END
$$;

REVOKE ALL ON FUNCTION public.next_order_number(uuid, date) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.next_order_number(uuid, date) TO authenticated, service_role;
