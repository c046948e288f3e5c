-- The roles a new store starts with include the time clock ("chamcong"): their members must clock in before
-- they work, so the time clock is part of their job.
--
-- seed_store_defaults as before, with "chamcong" in each default role's modules. Roles of existing stores that
-- still hold exactly the old default list get it too; a list the store has changed is left as it is.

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
                              WHERE c.store_id = p_store_id AND c.name = r.name AND c.type = r.type);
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
            ON CONFLICT ON CONSTRAINT store_roles_store_name_key DO NOTHING;
        END LOOP;
    EXCEPTION WHEN OTHERS THEN
        RAISE WARNING 'seed_store_defaults roles: %', SQLERRM;
    END;
END
$$;
REVOKE ALL ON FUNCTION public.seed_store_defaults(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.seed_store_defaults(uuid) TO authenticated, service_role;

UPDATE public.store_roles r SET modules = v.new_modules
FROM (VALUES ('Thu ngân', '["pos","ban","report"]', '["pos","ban","report","chamcong"]'),
             ('Nhân viên', '["ban"]', '["ban","chamcong"]'),
             ('Bếp', '["kitchen","ban"]', '["kitchen","ban","chamcong"]')) AS v(name, old_modules, new_modules)
WHERE r.name = v.name AND r.modules = v.old_modules;
