-- Using a recipe's ingredients (a sale, waste, production) books nothing in the cash book. The ingredients
-- left the store's money when they were received (the goods-received expense); a second "Giá vốn NL" row
-- counted them twice, and without a fund it made the cash and bank funds no longer add up to all funds. The
-- cost stays in the answer ("cost"), the stock movements, production_logs.total_cost and order_items.cost_price.
-- Rows booked before this change stay as they are.
--
-- deduct_recipe_ingredients(id, store, recipe, servings, reason, note, reference): as before, without the
--   expense; `reference` is still checked and otherwise unused.

CREATE OR REPLACE FUNCTION public.deduct_recipe_ingredients(p_deduction_id uuid, p_store_id uuid, p_recipe_id uuid,
                                                            p_servings numeric, p_reason text, p_note text,
                                                            p_reference_id text DEFAULT NULL)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    r public.recipes%ROWTYPE;
    v_line record;
    v_now timestamptz := now();
    v_target text;
    v_qty numeric;
    v_cost numeric := 0;
    v_skipped jsonb := '[]'::jsonb;
    v_deducted integer := 0;
BEGIN
    IF p_store_id IS NULL OR p_recipe_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã quán hoặc mã công thức' USING ERRCODE = '22023';
    END IF;
    PERFORM private.require_store_member(p_store_id);
    IF NOT private.is_finite(p_servings) OR p_servings <= 0 THEN
        RAISE EXCEPTION 'Số phần phải lớn hơn 0' USING ERRCODE = '22023';
    END IF;
    IF p_reason IS NULL OR p_reason NOT IN ('sale', 'loss', 'production') THEN
        RAISE EXCEPTION 'Lý do trừ kho không hợp lệ' USING ERRCODE = '22023';
    END IF;
    IF length(p_reference_id) > 200 THEN
        RAISE EXCEPTION 'Mã tham chiếu quá dài' USING ERRCODE = '22023';
    END IF;
    SELECT * INTO r FROM public.recipes WHERE id = p_recipe_id AND store_id = p_store_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy công thức' USING ERRCODE = 'PT404';
    END IF;
    IF p_deduction_id IS NOT NULL THEN
        INSERT INTO private.recipe_deductions (id, store_id, recipe_id) VALUES (p_deduction_id, p_store_id, p_recipe_id)
        ON CONFLICT (id) DO NOTHING;
        IF NOT FOUND THEN
            RETURN json_build_object('applied', false, 'deducted', 0, 'cost', 0, 'skipped', '[]'::json);
        END IF;
    END IF;

    PERFORM private.lock_store_products(p_store_id,
        ARRAY(SELECT ingredient_id FROM public.recipe_ingredients
              WHERE recipe_id = p_recipe_id AND ingredient_id IS NOT NULL));
    FOR v_line IN
        SELECT l.ingredient_id, l.quantity, l.unit, l.yield_factor, p.id AS product_id, p.name AS product_name,
               coalesce(nullif(p.unit, ''), l.unit) AS product_unit,
               CASE WHEN coalesce(p.cost_price_latest, 0) > 0 THEN p.cost_price_latest
                    ELSE coalesce(p.cost_price, 0) END AS unit_cost
        FROM public.recipe_ingredients l
        LEFT JOIN public.products p ON p.id = l.ingredient_id AND p.store_id = p_store_id
        WHERE l.recipe_id = p_recipe_id AND l.ingredient_id IS NOT NULL
        ORDER BY l.sort_order, l.id
    LOOP
        IF v_line.product_id IS NULL THEN
            v_skipped := v_skipped || jsonb_build_array(jsonb_build_object(
                'ingredient_id', v_line.ingredient_id, 'name', NULL, 'unit', v_line.unit, 'why', 'missing'));
            CONTINUE;
        END IF;
        v_target := v_line.product_unit;
        v_qty := private.convert_unit(v_line.unit, v_target,
                                      private.gross_quantity(v_line.quantity, v_line.yield_factor) * p_servings);
        IF v_qty IS NULL THEN
            v_skipped := v_skipped || jsonb_build_array(jsonb_build_object(
                'ingredient_id', v_line.ingredient_id, 'name', v_line.product_name, 'unit', v_line.unit,
                'product_unit', v_target, 'why', 'unit'));
            CONTINUE;
        END IF;
        PERFORM private.write_stock_change(gen_random_uuid(), p_store_id, v_line.product_id, -v_qty, p_reason, p_note,
                                           v_now);
        v_deducted := v_deducted + 1;
        IF v_line.unit_cost > 0 THEN
            v_cost := v_cost + v_qty * v_line.unit_cost;
        END IF;
    END LOOP;

    RETURN json_build_object('applied', true, 'deducted', v_deducted, 'cost', v_cost, 'skipped', v_skipped);
END
$$;
