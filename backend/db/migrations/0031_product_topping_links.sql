-- Which toppings a main product offers: one row per (product, topping) pair, written by upsert on the pair.
-- The rows belong to a store through their main product; the topping must be a product of the same store.

CREATE TABLE public.product_topping_links (
    product_id uuid NOT NULL REFERENCES public.products (id) ON DELETE CASCADE,
    topping_id uuid NOT NULL REFERENCES public.products (id) ON DELETE CASCADE,
    CONSTRAINT product_topping_links_pkey PRIMARY KEY (product_id, topping_id)
);
CREATE INDEX product_topping_links_topping_idx ON public.product_topping_links (topping_id);

SELECT private.secure_child_table('public.product_topping_links', 'public.products', 'product_id');

-- Restrictive: on top of the membership policies, a link never names another store's product as its topping.
CREATE POLICY topping_same_store_insert ON public.product_topping_links AS RESTRICTIVE FOR INSERT TO authenticated
    WITH CHECK (EXISTS (SELECT 1 FROM public.products p JOIN public.products t ON t.store_id = p.store_id
                        WHERE p.id = product_topping_links.product_id AND t.id = product_topping_links.topping_id));
CREATE POLICY topping_same_store_update ON public.product_topping_links AS RESTRICTIVE FOR UPDATE TO authenticated
    USING (true)
    WITH CHECK (EXISTS (SELECT 1 FROM public.products p JOIN public.products t ON t.store_id = p.store_id
                        WHERE p.id = product_topping_links.product_id AND t.id = product_topping_links.topping_id));
