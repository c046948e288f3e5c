-- Recipes are written by hand only by the members whose screens offer it: those who may open the recipes and
-- production hub (can_open_module(store, 'kho_pro'): the owner, managers, and roles whose modules hold "kho_pro").
-- Anyone else is refused with 403 (42501) and a Vietnamese message, and nothing is written.
--
-- save_recipe: the hub's members only. The function's body moves unchanged to the private schema; the public
--   function checks the caller and hands over.
-- recipes: hiding and showing a recipe (is_deleted, is_active, the only columns clients update): the hub's
--   members. Only a signed-in user's own writes are checked (the back end's functions run as their owner); a
--   write that row security keeps from every row still answers the empty 2xx.
-- deduct_recipe_ingredients: a request that calls it directly needs the hub; the checkouts, the dish
--   cancellations and complete_production_order call it inside their own functions, for their own members,
--   and are not checked again (private.called_from_request, migration 0103).

CREATE FUNCTION private.require_recipe_keeper(p_store_id uuid) RETURNS void
LANGUAGE sql STABLE SET search_path = pg_catalog, public AS $$
    SELECT private.require_module_member(p_store_id, 'kho_pro', 'Bạn không có quyền sửa công thức của quán này')
$$;

REVOKE ALL ON FUNCTION private.require_recipe_keeper(uuid) FROM PUBLIC;

-- ---- the former bodies

ALTER FUNCTION public.save_recipe(uuid, uuid, jsonb, jsonb) SET SCHEMA private;
ALTER FUNCTION public.deduct_recipe_ingredients(uuid, uuid, uuid, numeric, text, text, text) SET SCHEMA private;

REVOKE ALL ON FUNCTION private.save_recipe(uuid, uuid, jsonb, jsonb),
    private.deduct_recipe_ingredients(uuid, uuid, uuid, numeric, text, text, text)
    FROM PUBLIC, authenticated, service_role;

-- ---- the entry points

CREATE FUNCTION public.save_recipe(p_id uuid, p_store_id uuid, p_recipe jsonb, p_lines jsonb)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    PERFORM private.require_recipe_keeper(p_store_id);
    RETURN private.save_recipe(p_id, p_store_id, p_recipe, p_lines);
END
$$;

CREATE FUNCTION public.deduct_recipe_ingredients(p_deduction_id uuid, p_store_id uuid, p_recipe_id uuid,
                                                 p_servings numeric, p_reason text, p_note text,
                                                 p_reference_id text DEFAULT NULL)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    IF private.called_from_request() THEN
        PERFORM private.require_module_member(p_store_id, 'kho_pro',
                                              'Bạn không có quyền trừ nguyên liệu kho của quán này');
    END IF;
    RETURN private.deduct_recipe_ingredients(p_deduction_id, p_store_id, p_recipe_id, p_servings, p_reason, p_note,
                                             p_reference_id);
END
$$;

REVOKE ALL ON FUNCTION public.save_recipe(uuid, uuid, jsonb, jsonb),
    public.deduct_recipe_ingredients(uuid, uuid, uuid, numeric, text, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.save_recipe(uuid, uuid, jsonb, jsonb),
    public.deduct_recipe_ingredients(uuid, uuid, uuid, numeric, text, text, text) TO authenticated, service_role;

-- ---- hiding a recipe

CREATE TRIGGER recipes_guard_writer BEFORE INSERT OR UPDATE OR DELETE ON public.recipes
    FOR EACH ROW EXECUTE FUNCTION private.guard_module_write('kho_pro', 'Bạn không có quyền sửa công thức của quán này');
