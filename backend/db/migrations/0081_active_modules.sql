-- Adds or removes one module key in a store's active list (app_settings "module_config_v2", a compact JSON list
-- of texts) in one statement under the row's lock, so two devices changing the list at the same moment keep
-- both changes. Runs as the caller: row security decides whether the store's settings may be changed.
-- A stored value that is not a JSON list of texts is an error; nothing is written over it.

CREATE FUNCTION public.change_active_module(p_store_id uuid, p_key text, p_active boolean)
RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
DECLARE
    current_value text;
    list jsonb;
    result text;
BEGIN
    IF p_store_id IS NULL OR p_key IS NULL OR p_active IS NULL THEN
        RAISE EXCEPTION 'store, key and flag are required' USING ERRCODE = '22004';
    END IF;
    INSERT INTO public.app_settings (store_id, key, value) VALUES (p_store_id, 'module_config_v2', '[]')
    ON CONFLICT (store_id, key) DO NOTHING;
    SELECT s.value INTO current_value FROM public.app_settings s
    WHERE s.store_id = p_store_id AND s.key = 'module_config_v2' FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'store settings not reachable' USING ERRCODE = '42501';
    END IF;
    BEGIN
        list := coalesce(current_value, '[]')::jsonb;
    EXCEPTION WHEN invalid_text_representation THEN
        RAISE EXCEPTION 'stored module list is not a JSON list' USING ERRCODE = '22023';
    END;
    IF jsonb_typeof(list) <> 'array'
       OR EXISTS (SELECT 1 FROM jsonb_array_elements(list) e WHERE jsonb_typeof(e) <> 'string') THEN
        RAISE EXCEPTION 'stored module list is not a JSON list of texts' USING ERRCODE = '22023';
    END IF;
    IF p_active THEN
        IF NOT list ? p_key THEN
            list := list || jsonb_build_array(p_key);
        END IF;
    ELSE
        list := list - p_key;
    END IF;
    SELECT '[' || coalesce(string_agg(to_json(e.value #>> '{}')::text, ',' ORDER BY e.ord), '') || ']'
    INTO result
    FROM jsonb_array_elements(list) WITH ORDINALITY AS e(value, ord);
    UPDATE public.app_settings SET value = result WHERE store_id = p_store_id AND key = 'module_config_v2';
    RETURN result;
END
$$;

REVOKE ALL ON FUNCTION public.change_active_module(uuid, text, boolean) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.change_active_module(uuid, text, boolean) TO authenticated, service_role;
