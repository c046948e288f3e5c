-- A store's figures changed: one row per store and kind, whose version goes up once per transaction that changed
-- what the figures are summed from. Devices follow these rows (a few bytes per change) and read their figures
-- again, whichever device sold, voided or booked.
--
--   kind 'sales'     — orders and void_audit_logs (today's sales, the month, the voids, the report tabs):
--                      every member of the store reads it;
--   kind 'cash_book' — finance_records and finance_categories (the cash book's sums): only members who may read
--                      the cash book or the reports (the readers of finance_period_stats). Realtime checks the
--                      same policy, so nobody else hears that the cash book changed.
--
-- The rows are written only here. A change notes its store and kind for the transaction (no lock); the versions
-- are raised once, at commit, in a fixed order, so sales never wait on each other longer than a commit and two
-- transactions never lock these rows in opposite orders.

CREATE TABLE public.store_figure_versions (
    id         uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id   uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    kind       text NOT NULL CHECK (kind IN ('sales', 'cash_book')),
    version    bigint NOT NULL DEFAULT 1,
    changed_at timestamptz NOT NULL DEFAULT now(),
    UNIQUE (store_id, kind)
);

SELECT private.secure_store_table('public.store_figure_versions');

DROP POLICY member_insert ON public.store_figure_versions;
DROP POLICY member_update ON public.store_figure_versions;
DROP POLICY member_delete ON public.store_figure_versions;
REVOKE INSERT, UPDATE, DELETE ON public.store_figure_versions FROM authenticated;

CREATE POLICY figure_readers ON public.store_figure_versions AS RESTRICTIVE FOR SELECT TO authenticated
    USING (kind = 'sales' OR public.can_read_cash_book(store_id) OR public.can_open_module(store_id, 'report'));

-- Notes "<kind>:<store>" in the transaction's list of changed figures (velico.figure_marks).
CREATE FUNCTION private.note_figures_change() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_store uuid;
    v_mark  text;
    v_marks text;
BEGIN
    IF TG_OP = 'DELETE' THEN
        v_store := OLD.store_id;
    ELSE
        v_store := NEW.store_id;
    END IF;
    IF v_store IS NULL THEN
        RETURN NULL;
    END IF;
    v_mark := TG_ARGV[0] || ':' || v_store::text;
    v_marks := coalesce(current_setting('velico.figure_marks', true), '');
    IF position(v_mark IN v_marks) = 0 THEN
        PERFORM set_config('velico.figure_marks', v_marks || v_mark || ' ', true);
    END IF;
    IF TG_OP = 'UPDATE' AND OLD.store_id IS DISTINCT FROM NEW.store_id AND OLD.store_id IS NOT NULL THEN
        v_mark := TG_ARGV[0] || ':' || OLD.store_id::text;
        v_marks := current_setting('velico.figure_marks', true);
        IF position(v_mark IN v_marks) = 0 THEN
            PERFORM set_config('velico.figure_marks', v_marks || v_mark || ' ', true);
        END IF;
    END IF;
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION private.note_figures_change() FROM PUBLIC;

-- At commit: raises the version of every store and kind noted, in one statement sorted by store and kind; the
-- first call of a transaction does it, the others find the list empty.
CREATE FUNCTION private.raise_figure_versions() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_marks text := coalesce(current_setting('velico.figure_marks', true), '');
BEGIN
    IF v_marks = '' THEN
        RETURN NULL;
    END IF;
    PERFORM set_config('velico.figure_marks', '', true);
    INSERT INTO public.store_figure_versions AS v (store_id, kind)
    SELECT split_part(m, ':', 2)::uuid, split_part(m, ':', 1)
      FROM (SELECT DISTINCT m FROM regexp_split_to_table(btrim(v_marks), ' ') AS m WHERE m <> '') marks
     WHERE EXISTS (SELECT 1 FROM public.stores s WHERE s.id = split_part(m, ':', 2)::uuid)
     ORDER BY split_part(m, ':', 2), split_part(m, ':', 1)
    ON CONFLICT (store_id, kind) DO UPDATE SET version = v.version + 1, changed_at = now();
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION private.raise_figure_versions() FROM PUBLIC;

CREATE FUNCTION private.follow_figures(tbl regclass, kind text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
DECLARE
    v_name text := (SELECT c.relname FROM pg_class c WHERE c.oid = tbl);
BEGIN
    EXECUTE format('CREATE TRIGGER %I AFTER INSERT OR UPDATE OR DELETE ON %s FOR EACH ROW'
                   ' EXECUTE FUNCTION private.note_figures_change(%L)', v_name || '_figures_noted', tbl, kind);
    EXECUTE format('CREATE CONSTRAINT TRIGGER %I AFTER INSERT OR UPDATE OR DELETE ON %s'
                   ' DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION private.raise_figure_versions()',
                   v_name || '_figures_raised', tbl);
END
$$;
REVOKE ALL ON FUNCTION private.follow_figures(regclass, text) FROM PUBLIC;

SELECT private.follow_figures('public.orders', 'sales');
SELECT private.follow_figures('public.void_audit_logs', 'sales');
SELECT private.follow_figures('public.finance_records', 'cash_book');
SELECT private.follow_figures('public.finance_categories', 'cash_book');
