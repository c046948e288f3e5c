-- Product pictures in the bucket `product-images`: "<store id>/<uuid>.<jpeg|png|webp>", at most 5 MB each.
--
-- Who may write and remove them comes from 0040 (the store folder: members of that store only); reading stays
-- public. On top of that (restrictive): a new or overwritten object of this bucket has that shape and a content
-- type that matches its extension, so nothing else lands there. Objects of the older shape ("<uuid>.png" at the
-- root) stay readable and removable by their creator.

UPDATE storage.buckets SET file_size_limit = 5 * 1024 * 1024, updated_at = now() WHERE id = 'product-images';

CREATE POLICY product_images_shape_insert ON storage.objects AS RESTRICTIVE FOR INSERT TO authenticated
    WITH CHECK (bucket_id <> 'product-images'
                OR (name ~ '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\.(jpeg|png|webp)$'
                    AND metadata ->> 'mimetype' = 'image/' || storage.extension(name)));
CREATE POLICY product_images_shape_update ON storage.objects AS RESTRICTIVE FOR UPDATE TO authenticated
    USING (true)
    WITH CHECK (bucket_id <> 'product-images'
                OR (name ~ '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\.(jpeg|png|webp)$'
                    AND metadata ->> 'mimetype' = 'image/' || storage.extension(name)));
