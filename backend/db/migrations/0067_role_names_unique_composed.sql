-- A store role is one name however its accents were typed: a store holds at most one role per composed name
-- (NFC), so "Pha chế" typed composed is refused (23505, as a byte-equal name is) where an older device stored it
-- with combining marks, and the other way round.
--
-- store_roles_store_composed_name_key: unique (store_id, normalize(name, NFC)); the byte-wise unique constraint
--   stays (the seeding's ON CONFLICT names it), a subset of this one. The name's bound is migration 0082's
--   store_roles_name_length (length(name) <= 200).
-- Twins already stored (one composed name in two forms): nothing is deleted, since members, action keys and
--   checklist templates refer to roles by name or id. The one stored composed (else the oldest) keeps its name,
--   which the composed lookups (0066, 0213) already chose for the members of either form; each other one is
--   renamed to its composed name followed by " (2)", " (3)", … (the first that is free), so both stay readable
--   and the owner can merge or delete them.
-- seed_store_defaults(store): as before (migration 0065), and a default category or role already stored in another
--   accent form counts as there: no second "Điện - Nước" or "Thu ngân".

DO $$
DECLARE
    t record;
    v_base text;
    v_name text;
    n integer;
BEGIN
    FOR t IN
        SELECT x.id, x.store_id, x.composed
          FROM (SELECT r.id, r.store_id, r.created_at, normalize(r.name, NFC) AS composed,
                       row_number() OVER (PARTITION BY r.store_id, normalize(r.name, NFC)
                                          ORDER BY r.name = normalize(r.name, NFC) DESC, r.created_at, r.id) AS k
                  FROM public.store_roles r) x
         WHERE x.k > 1
         ORDER BY x.store_id, x.created_at, x.id
    LOOP
        v_base := left(t.composed, 190);
        n := 2;
        LOOP
            v_name := v_base || ' (' || n || ')';
            EXIT WHEN NOT EXISTS (SELECT 1 FROM public.store_roles
                                  WHERE store_id = t.store_id AND normalize(name, NFC) = v_name);
            n := n + 1;
        END LOOP;
        RAISE NOTICE 'store role % of store % renamed to "%" (its name was another''s)', t.id, t.store_id, v_name;
        UPDATE public.store_roles SET name = v_name WHERE id = t.id;
    END LOOP;
END
$$;

CREATE UNIQUE INDEX store_roles_store_composed_name_key ON public.store_roles (store_id, normalize(name, NFC));

CREATE OR REPLACE FUNCTION public.seed_store_defaults(p_store_id uuid) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    r record;
BEGIN
    IF p_store_id IS NULL OR NOT public.can_manage_staff(p_store_id) THEN
        RAISE EXCEPTION 'only the store''s owner or a manager may seed it' USING ERRCODE = '42501';
    END IF;
    PERFORM pg_advisory_xact_lock(hashtext('seed_store_defaults'), hashtext(p_store_id::text));
    BEGIN
        FOR r IN SELECT * FROM (VALUES
                (1, 'Doanh thu bán hàng', 'income', '🛒', true),
                (2, 'Thu khác', 'income', '💰', false),
                (3, 'Nhập hàng', 'expense', '📦', true),
                (4, 'Điện - Nước', 'expense', '💡', false),
                (5, 'Thuê mặt bằng', 'expense', '🏠', false),
                (6, 'Lương nhân viên', 'expense', '👷', false),
                (7, 'Marketing', 'expense', '📣', false),
                (8, 'Chi khác', 'expense', '💸', false)) AS v(n, name, type, icon, is_system) ORDER BY n
        LOOP
            INSERT INTO public.finance_categories (store_id, name, type, icon, is_system, created_at)
            SELECT p_store_id, r.name, r.type, r.icon, r.is_system, clock_timestamp()
            WHERE NOT EXISTS (SELECT 1 FROM public.finance_categories c
                              WHERE c.store_id = p_store_id AND normalize(c.name, NFC) = r.name
                                AND c.type = r.type);
        END LOOP;
    EXCEPTION WHEN OTHERS THEN
        RAISE WARNING 'seed_store_defaults categories: %', SQLERRM;
    END;
    BEGIN
        INSERT INTO public.app_settings (store_id, key, value)
        VALUES (p_store_id, 'loyalty_rate', '10000'),
               (p_store_id, 'receipt_enabled', 'false'),
               (p_store_id, 'tax_rate', '0')
        ON CONFLICT ON CONSTRAINT app_settings_store_id_key_key DO NOTHING;
    EXCEPTION WHEN OTHERS THEN
        RAISE WARNING 'seed_store_defaults settings: %', SQLERRM;
    END;
    BEGIN
        FOR r IN SELECT * FROM (VALUES
                (1, 'Thu ngân', 'point_of_sale', '#1E40AF', '["pos","ban","report","chamcong"]'),
                (2, 'Nhân viên', 'person', '#065F46', '["ban","chamcong"]'),
                (3, 'Bếp', 'kitchen', '#92400E', '["kitchen","ban","chamcong"]')) AS v(n, name, icon, color, modules) ORDER BY n
        LOOP
            INSERT INTO public.store_roles (store_id, name, icon, color, modules, created_at)
            VALUES (p_store_id, r.name, r.icon, r.color, r.modules, clock_timestamp())
            ON CONFLICT DO NOTHING;
        END LOOP;
    EXCEPTION WHEN OTHERS THEN
        RAISE WARNING 'seed_store_defaults roles: %', SQLERRM;
    END;
END
$$;
