-- The cash book: one row per income or expense record of a store.
--
-- finance_records: ids are made by the client (a retry re-sends the same id). Manual entries (is_auto false) are
--   written by members directly and are the only rows a client may delete; no client updates a row. Automatic
--   rows (sales, wallet top-ups, goods received, recipe costs, payroll) land only through
--   book_finance_record, which other modules' SQL functions may also call inside their own transaction.
--   category_id names a category of the same store (or none); fund_type is 'cash', 'bank', 'transfer', 'all'
--   or null.
-- book_finance_record(...): writes one automatic row and answers whether it did. A repeated id writes nothing;
--   with p_once nothing is written when the store already has an automatic row of that reference and type
--   (checked under a per-store lock, so two devices booking the same source at once write one row).

ALTER TABLE public.finance_categories ADD CONSTRAINT finance_categories_store_id_id_key UNIQUE (store_id, id);

CREATE TABLE public.finance_records (
    id           uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id     uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    type         text NOT NULL CHECK (type IN ('income', 'expense')),
    amount       numeric NOT NULL CHECK (amount >= 0 AND amount < 'Infinity'),
    category_id  uuid,
    description  text,
    reference_id text CHECK (length(reference_id) <= 200),
    is_auto      boolean NOT NULL DEFAULT false,
    recorded_at  timestamptz NOT NULL,
    fund_type    text CHECK (fund_type IN ('cash', 'bank', 'transfer', 'all')),
    created_at   timestamptz NOT NULL DEFAULT now(),
    FOREIGN KEY (store_id, category_id) REFERENCES public.finance_categories (store_id, id)
        ON DELETE SET NULL (category_id)
);
CREATE INDEX finance_records_store_recorded_idx ON public.finance_records (store_id, recorded_at);
CREATE INDEX finance_records_store_reference_idx ON public.finance_records (store_id, reference_id, type);

SELECT private.secure_store_table('public.finance_records');
REVOKE UPDATE ON public.finance_records FROM authenticated;
CREATE POLICY manual_insert ON public.finance_records AS RESTRICTIVE FOR INSERT TO authenticated
    WITH CHECK (NOT is_auto);
CREATE POLICY manual_delete ON public.finance_records AS RESTRICTIVE FOR DELETE TO authenticated
    USING (NOT is_auto);

CREATE FUNCTION public.book_finance_record(p_id uuid, p_store_id uuid, p_type text, p_amount numeric,
                                           p_description text, p_reference_id text, p_fund_type text,
                                           p_recorded_at timestamptz, p_once boolean) RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    IF p_id IS NULL OR p_store_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã phiếu hoặc mã quán' USING ERRCODE = '22023';
    END IF;
    IF p_type IS NULL OR p_type NOT IN ('income', 'expense') THEN
        RAISE EXCEPTION 'Loại phiếu không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF p_amount IS NULL OR NOT (p_amount >= 0 AND p_amount < 'Infinity') THEN
        RAISE EXCEPTION 'Số tiền không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF p_fund_type IS NOT NULL AND p_fund_type NOT IN ('cash', 'bank', 'transfer', 'all') THEN
        RAISE EXCEPTION 'Quỹ không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF length(p_reference_id) > 200 THEN
        RAISE EXCEPTION 'Mã tham chiếu quá dài' USING ERRCODE = '22023';
    END IF;
    IF auth.role() IS DISTINCT FROM 'service_role' AND NOT public.is_store_member(p_store_id) THEN
        RAISE EXCEPTION 'Bạn không có quyền ghi sổ quỹ của quán này' USING ERRCODE = '42501';
    END IF;

    IF coalesce(p_once, false) AND p_reference_id IS NOT NULL THEN
        PERFORM pg_advisory_xact_lock(hashtext('book_finance_record'), hashtext(p_store_id::text));
        IF EXISTS (SELECT 1 FROM public.finance_records
                   WHERE store_id = p_store_id AND reference_id = p_reference_id AND type = p_type AND is_auto) THEN
            RETURN false;
        END IF;
    END IF;

    INSERT INTO public.finance_records (id, store_id, type, amount, description, reference_id, is_auto, recorded_at,
                                        fund_type)
    VALUES (p_id, p_store_id, p_type, p_amount, p_description, p_reference_id, true,
            coalesce(p_recorded_at, now()), p_fund_type)
    ON CONFLICT (id) DO NOTHING;
    RETURN FOUND;
END
$$;
REVOKE ALL ON FUNCTION public.book_finance_record(uuid, uuid, text, numeric, text, text, text, timestamptz, boolean)
    FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.book_finance_record(uuid, uuid, text, numeric, text, text, text, timestamptz, boolean)
    TO authenticated, service_role;
