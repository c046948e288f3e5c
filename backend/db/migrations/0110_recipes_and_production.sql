-- Recipes and production: recipes with their ingredient lines, production orders and production logs, and the
-- server functions that save a recipe and take its ingredients out of stock.
--
-- recipes: hidden by is_deleted (never removed); rows and lines are written only by save_recipe, members hide a
--   recipe themselves (is_deleted, is_active).
-- recipe_ingredients: the lines of a recipe (quantity per serving in `unit`, yield_factor the usable share after
--   waste); replaced whole by every save.
-- production_orders: members create them and change their status; "done" is set by complete_production_order
--   (or directly for an order whose recipe is gone).
-- production_logs: one row per ingredient line of a completed order, written only by complete_production_order.
--
-- Units: "kg" is 1000 "gram", "lít" is 1000 "ml"; a unit converts only within its kind, any other word only to
-- itself (private.convert_unit answers null across kinds). The unit a product's stock is counted in is its own
-- unit, else the line's.
--
-- save_recipe(id, store, recipe, lines): the row (created, or updated when the id exists) and all its lines,
--   replaced, in one transaction under the recipe's row lock, so two saves of one recipe leave one set of lines
--   and a retried creation writes one recipe. An ingredient or sold product must be one of the store's.
-- deduct_recipe_ingredients(id, store, recipe, servings, reason, note, reference): reads the recipe's lines and
--   products itself; per line with an ingredient of the store and a unit of its product's kind, a movement and
--   the stock change (quantity ÷ yield × servings, converted); the cost (latest cost, else the average) as one
--   expense without a fund. Lines it cannot take (product gone, another unit kind) are skipped and listed in the
--   answer. A deduction id already applied changes nothing. Other modules' functions call it inside their own
--   transaction (a sale: reason "sale", reference the order id).
-- complete_production_order(order, store): under the order's row lock; an order already "done" writes nothing,
--   a cancelled one is refused. The deduction (reason "production"), the logs and the status together.

CREATE TABLE public.recipes (
    id             uuid PRIMARY KEY,
    store_id       uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    name           text NOT NULL,
    description    text,
    category       text,
    serving_size   numeric CHECK (serving_size > '-Infinity' AND serving_size < 'Infinity'),
    serving_unit   text,
    pos_product_id uuid,
    image_url      text,
    is_active      boolean NOT NULL DEFAULT true,
    is_deleted     boolean NOT NULL DEFAULT false,
    created_at     timestamptz NOT NULL DEFAULT now(),
    updated_at     timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT recipes_name_length CHECK (length(name) <= 500),
    CONSTRAINT recipes_store_id_id_key UNIQUE (store_id, id),
    FOREIGN KEY (store_id, pos_product_id) REFERENCES public.products (store_id, id)
        ON DELETE SET NULL (pos_product_id)
);
CREATE INDEX recipes_store_created_idx ON public.recipes (store_id, created_at);
CREATE INDEX recipes_store_product_idx ON public.recipes (store_id, pos_product_id);
SELECT private.secure_store_table('public.recipes');
REVOKE INSERT, UPDATE, DELETE ON public.recipes FROM authenticated;
GRANT UPDATE (is_deleted, is_active) ON public.recipes TO authenticated;

CREATE TABLE public.recipe_ingredients (
    id            uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    recipe_id     uuid NOT NULL REFERENCES public.recipes (id) ON DELETE CASCADE,
    ingredient_id uuid,
    sub_recipe_id uuid,
    quantity      numeric NOT NULL CHECK (quantity > '-Infinity' AND quantity < 'Infinity'),
    unit          text NOT NULL,
    note          text,
    sort_order    integer NOT NULL DEFAULT 0,
    yield_factor  numeric DEFAULT 1 CHECK (yield_factor > '-Infinity' AND yield_factor < 'Infinity')
);
CREATE INDEX recipe_ingredients_recipe_idx ON public.recipe_ingredients (recipe_id, sort_order);
SELECT private.secure_child_table('public.recipe_ingredients', 'public.recipes', 'recipe_id');
REVOKE INSERT, UPDATE, DELETE ON public.recipe_ingredients FROM authenticated;

CREATE TABLE public.production_orders (
    id             uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id       uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    recipe_id      uuid NOT NULL,
    recipe_name    text NOT NULL,
    quantity       numeric NOT NULL CHECK (quantity > '-Infinity' AND quantity < 'Infinity'),
    status         text NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'in_progress', 'done', 'cancelled')),
    scheduled_date date NOT NULL,
    note           text,
    created_at     timestamptz NOT NULL DEFAULT now(),
    completed_at   timestamptz,
    FOREIGN KEY (store_id, recipe_id) REFERENCES public.recipes (store_id, id)
);
CREATE INDEX production_orders_store_date_idx ON public.production_orders (store_id, scheduled_date);
CREATE INDEX production_orders_store_created_idx ON public.production_orders (store_id, created_at);
SELECT private.secure_store_table('public.production_orders');
REVOKE UPDATE, DELETE ON public.production_orders FROM authenticated;
GRANT UPDATE (status, completed_at) ON public.production_orders TO authenticated;

CREATE TABLE public.production_logs (
    id                  uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    production_order_id uuid NOT NULL REFERENCES public.production_orders (id) ON DELETE CASCADE,
    store_id            uuid NOT NULL REFERENCES public.stores (id) ON DELETE CASCADE,
    ingredient_id       uuid,
    ingredient_name     text NOT NULL DEFAULT '',
    qty_used            numeric NOT NULL,
    unit                text NOT NULL,
    cost_at_time        numeric NOT NULL DEFAULT 0,
    total_cost          numeric NOT NULL DEFAULT 0,
    created_at          timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX production_logs_store_created_idx ON public.production_logs (store_id, created_at);
CREATE INDEX production_logs_order_idx ON public.production_logs (production_order_id);
SELECT private.secure_store_table('public.production_logs');
REVOKE INSERT, UPDATE, DELETE ON public.production_logs FROM authenticated;

-- Deductions applied (one row per deduction id).
CREATE TABLE private.recipe_deductions (
    id         uuid PRIMARY KEY,
    store_id   uuid NOT NULL,
    recipe_id  uuid NOT NULL,
    applied_at timestamptz NOT NULL DEFAULT now()
);

-- ---- units

-- The kind and size of a unit word: "kg"/"gram" are mass (1000 / 1), "lít"/"ml" volume (1000 / 1); any other
-- word has no kind and converts only to itself.
CREATE FUNCTION private.unit_kind(p_unit text) RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT CASE p_unit WHEN 'kg' THEN 'mass' WHEN 'gram' THEN 'mass' WHEN 'lít' THEN 'volume' WHEN 'ml' THEN 'volume' END
$$;

CREATE FUNCTION private.unit_size(p_unit text) RETURNS numeric
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT CASE WHEN p_unit IN ('kg', 'lít') THEN 1000 ELSE 1 END::numeric
$$;

-- `p_qty` of `p_from` in `p_to`; null when the two are of different kinds.
CREATE FUNCTION private.convert_unit(p_from text, p_to text, p_qty numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT CASE
        WHEN p_from IS NOT DISTINCT FROM p_to THEN p_qty
        WHEN private.unit_kind(p_from) IS NOT NULL AND private.unit_kind(p_from) = private.unit_kind(p_to)
            THEN p_qty * private.unit_size(p_from) / private.unit_size(p_to)
    END
$$;

-- The quantity a line takes per serving: quantity ÷ yield factor when that is above 0.
CREATE FUNCTION private.gross_quantity(p_quantity numeric, p_yield numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT CASE WHEN coalesce(p_yield, 1) > 0 THEN p_quantity / coalesce(p_yield, 1) ELSE p_quantity END
$$;

-- A number written with at least one decimal and no trailing zeros beyond it (5 → "5.0", 2.5 → "2.5").
CREATE FUNCTION private.decimal_text(p numeric) RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT CASE WHEN position('.' IN t) > 0 THEN t ELSE t || '.0' END FROM (SELECT trim_scale(p)::text AS t) x
$$;

REVOKE ALL ON FUNCTION private.unit_kind(text), private.unit_size(text), private.convert_unit(text, text, numeric),
    private.gross_quantity(numeric, numeric), private.decimal_text(numeric) FROM PUBLIC;

-- ---- save_recipe

-- p_recipe: {name, description, category, serving_size, serving_unit, pos_product_id}; on an update description
-- and category change only when their keys are present. p_lines: [{ingredient_id, sub_recipe_id, quantity, unit,
-- note, yield_factor}] in order; every save gives the lines new ids and their positions as sort_order.
CREATE FUNCTION public.save_recipe(p_id uuid, p_store_id uuid, p_recipe jsonb, p_lines jsonb)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_name text;
    v_size numeric;
    v_unit text;
    v_product uuid;
    v_line jsonb;
    v_ingredient uuid;
    v_sub uuid;
    v_qty numeric;
    v_yield numeric;
    v_store uuid;
    v_created boolean;
    uuid_re constant text := '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$';
BEGIN
    IF p_id IS NULL OR p_store_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã công thức hoặc mã quán' USING ERRCODE = '22023';
    END IF;
    PERFORM private.require_store_member(p_store_id);
    IF p_recipe IS NULL OR jsonb_typeof(p_recipe) <> 'object'
       OR jsonb_typeof(p_recipe -> 'name') IS DISTINCT FROM 'string'
       OR coalesce(jsonb_typeof(p_recipe -> 'description'), 'null') NOT IN ('string', 'null')
       OR coalesce(jsonb_typeof(p_recipe -> 'category'), 'null') NOT IN ('string', 'null')
       OR coalesce(jsonb_typeof(p_recipe -> 'serving_size'), 'null') NOT IN ('number', 'null')
       OR coalesce(jsonb_typeof(p_recipe -> 'serving_unit'), 'null') NOT IN ('string', 'null')
       OR coalesce(jsonb_typeof(p_recipe -> 'pos_product_id'), 'null') NOT IN ('string', 'null') THEN
        RAISE EXCEPTION 'Công thức không hợp lệ' USING ERRCODE = '22023';
    END IF;
    v_name := p_recipe ->> 'name';
    IF private.trimmed(v_name) = '' THEN
        RAISE EXCEPTION 'Tên công thức không được để trống' USING ERRCODE = '22023';
    END IF;
    v_size := (p_recipe ->> 'serving_size')::numeric;
    v_unit := p_recipe ->> 'serving_unit';
    IF nullif(p_recipe ->> 'pos_product_id', '') IS NOT NULL THEN
        IF (p_recipe ->> 'pos_product_id') !~* uuid_re THEN
            RAISE EXCEPTION 'Công thức không hợp lệ' USING ERRCODE = '22023';
        END IF;
        v_product := (p_recipe ->> 'pos_product_id')::uuid;
        IF NOT EXISTS (SELECT 1 FROM public.products WHERE id = v_product AND store_id = p_store_id) THEN
            PERFORM private.refuse_foreign_product(NULL, v_product);
        END IF;
    END IF;
    IF p_lines IS NULL OR jsonb_typeof(p_lines) <> 'array' THEN
        RAISE EXCEPTION 'Danh sách nguyên liệu không hợp lệ' USING ERRCODE = '22023';
    END IF;
    FOR v_line IN SELECT e FROM jsonb_array_elements(p_lines) AS e LOOP
        IF jsonb_typeof(v_line) <> 'object'
           OR coalesce(jsonb_typeof(v_line -> 'ingredient_id'), 'null') NOT IN ('string', 'null')
           OR coalesce(jsonb_typeof(v_line -> 'sub_recipe_id'), 'null') NOT IN ('string', 'null')
           OR jsonb_typeof(v_line -> 'quantity') IS DISTINCT FROM 'number'
           OR jsonb_typeof(v_line -> 'unit') IS DISTINCT FROM 'string'
           OR coalesce(jsonb_typeof(v_line -> 'note'), 'null') NOT IN ('string', 'null')
           OR coalesce(jsonb_typeof(v_line -> 'yield_factor'), 'null') NOT IN ('number', 'null')
           OR coalesce(nullif(v_line ->> 'ingredient_id', ''), '00000000-0000-0000-0000-000000000000') !~* uuid_re
           OR coalesce(nullif(v_line ->> 'sub_recipe_id', ''), '00000000-0000-0000-0000-000000000000') !~* uuid_re THEN
            RAISE EXCEPTION 'Dòng nguyên liệu không hợp lệ' USING ERRCODE = '22023';
        END IF;
        v_ingredient := nullif(v_line ->> 'ingredient_id', '')::uuid;
        IF v_ingredient IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM public.products WHERE id = v_ingredient AND store_id = p_store_id) THEN
            PERFORM private.refuse_foreign_product(NULL, v_ingredient);
        END IF;
    END LOOP;

    INSERT INTO public.recipes (id, store_id, name, description, category, serving_size, serving_unit,
                                pos_product_id, image_url, is_active, is_deleted, created_at, updated_at)
    VALUES (p_id, p_store_id, v_name, p_recipe ->> 'description', p_recipe ->> 'category', v_size, v_unit,
            v_product, '', true, false, now(), now())
    ON CONFLICT (id) DO NOTHING;
    v_created := FOUND;
    -- Saves of one recipe follow each other: the second waits here for the first to commit.
    SELECT store_id INTO v_store FROM public.recipes WHERE id = p_id FOR UPDATE;
    IF v_store IS DISTINCT FROM p_store_id THEN
        RAISE EXCEPTION 'Mã công thức đã được dùng' USING ERRCODE = 'PT409';
    END IF;
    IF NOT v_created THEN
        UPDATE public.recipes
           SET name = v_name, serving_size = v_size, serving_unit = v_unit, pos_product_id = v_product,
               description = CASE WHEN p_recipe ? 'description' THEN p_recipe ->> 'description' ELSE description END,
               category = CASE WHEN p_recipe ? 'category' THEN p_recipe ->> 'category' ELSE category END,
               updated_at = now()
         WHERE id = p_id;
    END IF;

    DELETE FROM public.recipe_ingredients WHERE recipe_id = p_id;
    INSERT INTO public.recipe_ingredients (recipe_id, ingredient_id, sub_recipe_id, quantity, unit, note, sort_order,
                                           yield_factor)
    SELECT p_id, nullif(e ->> 'ingredient_id', '')::uuid, nullif(e ->> 'sub_recipe_id', '')::uuid,
           (e ->> 'quantity')::numeric, e ->> 'unit', e ->> 'note', (n - 1)::integer,
           coalesce((e ->> 'yield_factor')::numeric, 1)
    FROM jsonb_array_elements(p_lines) WITH ORDINALITY AS t (e, n);
    RETURN json_build_object('id', p_id, 'created', v_created);
END
$$;

-- ---- deduction

CREATE FUNCTION public.deduct_recipe_ingredients(p_deduction_id uuid, p_store_id uuid, p_recipe_id uuid,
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

    IF v_cost > 0 THEN
        PERFORM public.book_finance_record(gen_random_uuid(), p_store_id, 'expense', round(v_cost),
                                           'Giá vốn NL: ' || r.name || ' × ' || round(p_servings)::text || ' phần',
                                           coalesce(p_reference_id, ''), NULL, v_now, false);
    END IF;
    RETURN json_build_object('applied', true, 'deducted', v_deducted, 'cost', v_cost, 'skipped', v_skipped);
END
$$;

-- ---- production

CREATE FUNCTION public.complete_production_order(p_order_id uuid, p_store_id uuid)
RETURNS json
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    o public.production_orders%ROWTYPE;
    r public.recipes%ROWTYPE;
    v_now timestamptz := now();
    v_answer json;
BEGIN
    IF p_order_id IS NULL OR p_store_id IS NULL THEN
        RAISE EXCEPTION 'Thiếu mã lệnh sản xuất hoặc mã quán' USING ERRCODE = '22023';
    END IF;
    PERFORM private.require_store_member(p_store_id);
    SELECT * INTO o FROM public.production_orders WHERE id = p_order_id AND store_id = p_store_id FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy lệnh sản xuất' USING ERRCODE = 'PT404';
    END IF;
    IF o.status = 'done' THEN
        RETURN json_build_object('completed', false, 'status', o.status, 'skipped', '[]'::json);
    END IF;
    IF o.status = 'cancelled' THEN
        RAISE EXCEPTION 'Lệnh sản xuất đã được cập nhật trên thiết bị khác' USING ERRCODE = 'PT409';
    END IF;
    SELECT * INTO r FROM public.recipes WHERE id = o.recipe_id AND store_id = p_store_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Không tìm thấy công thức' USING ERRCODE = 'PT404';
    END IF;

    -- The order's id is the deduction's: the order's stock is taken once.
    v_answer := public.deduct_recipe_ingredients(o.id, p_store_id, r.id, o.quantity, 'production',
                                                 'Lệnh SX: ' || o.recipe_name || ' × ' || private.decimal_text(o.quantity)
                                                 || ' phần', NULL);

    INSERT INTO public.production_logs (production_order_id, store_id, ingredient_id, ingredient_name, qty_used, unit,
                                        cost_at_time, total_cost, created_at)
    SELECT o.id, p_store_id, l.ingredient_id, coalesce(p.name, ''), q.used, l.unit,
           coalesce(c.per_unit / private.unit_size(c.product_unit), 0),
           coalesce(private.convert_unit(l.unit, c.product_unit, q.used) * c.per_unit, 0),
           v_now
    FROM public.recipe_ingredients l
    LEFT JOIN public.products p ON p.id = l.ingredient_id AND p.store_id = p_store_id
    CROSS JOIN LATERAL (SELECT private.gross_quantity(l.quantity, l.yield_factor) * o.quantity AS used) q
    CROSS JOIN LATERAL (
        SELECT coalesce(nullif(p.unit, ''), l.unit) AS product_unit,
               CASE WHEN p.id IS NULL THEN NULL
                    WHEN coalesce(p.cost_price_latest, 0) > 0 THEN p.cost_price_latest
                    ELSE coalesce(p.cost_price, 0) END AS per_unit) c
    WHERE l.recipe_id = r.id AND l.ingredient_id IS NOT NULL
    ORDER BY l.sort_order, l.id;

    UPDATE public.production_orders SET status = 'done', completed_at = v_now WHERE id = o.id;
    RETURN json_build_object('completed', true, 'status', 'done', 'skipped', v_answer -> 'skipped');
END
$$;

REVOKE ALL ON FUNCTION public.save_recipe(uuid, uuid, jsonb, jsonb),
    public.deduct_recipe_ingredients(uuid, uuid, uuid, numeric, text, text, text),
    public.complete_production_order(uuid, uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.save_recipe(uuid, uuid, jsonb, jsonb),
    public.deduct_recipe_ingredients(uuid, uuid, uuid, numeric, text, text, text),
    public.complete_production_order(uuid, uuid) TO authenticated, service_role;
