-- The product catalogue of a store, and the one way its stock changes.
--
-- products: one row per product; ids are made by the client. updated_at holds whole milliseconds since the
--   epoch (not an instant as text). Hidden products keep their row (is_deleted true, is_active false).
-- adjust_product_stock(id, delta): adds delta to stock_qty in one UPDATE, so changes from several devices at
--   the same moment all count; the result is kept within ±9,999,999 and rounded to 3 decimals (halves away
--   from zero). Runs as the caller, so row security decides which products it can reach; a product the
--   caller cannot see (or that does not exist) is left alone and the answer is null.

CREATE TABLE public.products (
    id                uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    store_id          uuid NOT NULL REFERENCES public.stores (id),
    name              text NOT NULL,
    sku               text,
    category          text,
    unit              text DEFAULT 'phần',
    product_type      text DEFAULT 'finished',
    stock_qty         numeric NOT NULL DEFAULT 0,
    min_stock         numeric DEFAULT 0,
    sell_price        numeric DEFAULT 0,
    cost_price        numeric DEFAULT 0,
    cost_price_latest numeric,
    image_url         text,
    station_code      text DEFAULT 'nong',
    is_available      boolean DEFAULT true,
    is_active         boolean DEFAULT true,
    is_deleted        boolean DEFAULT false,
    is_topping        boolean DEFAULT false,
    topping_unit      text,
    created_at        timestamptz NOT NULL DEFAULT now(),
    updated_at        bigint DEFAULT (extract(epoch FROM clock_timestamp()) * 1000)::bigint
);
CREATE INDEX products_store_name_idx ON public.products (store_id, name);

SELECT private.secure_store_table('public.products');

CREATE FUNCTION public.adjust_product_stock(p_product_id uuid, p_delta numeric) RETURNS numeric
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = pg_catalog, public AS $$
DECLARE
    new_qty numeric;
BEGIN
    IF p_product_id IS NULL OR p_delta IS NULL OR p_delta IN ('NaN', 'Infinity', '-Infinity') THEN
        RAISE EXCEPTION 'adjust_product_stock needs a product id and a finite delta' USING ERRCODE = '22023';
    END IF;
    UPDATE public.products
       SET stock_qty = trim_scale(round(least(greatest(stock_qty + p_delta, -9999999), 9999999), 3)),
           updated_at = (extract(epoch FROM clock_timestamp()) * 1000)::bigint
     WHERE id = p_product_id
    RETURNING stock_qty INTO new_qty;
    RETURN new_qty;
END
$$;

REVOKE ALL ON FUNCTION public.adjust_product_stock(uuid, numeric) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.adjust_product_stock(uuid, numeric) TO authenticated, service_role;
