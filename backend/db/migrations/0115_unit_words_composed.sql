-- A unit word is one word however its accents were typed: "lít" written with a combining accent is the litre.
--
-- unit_kind, unit_size, convert_unit: as before (migration 0110), on the words composed (NFC); two words that
--   differ only in how their accents were typed are the same unit.

CREATE OR REPLACE FUNCTION private.unit_kind(p_unit text) RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT CASE normalize(p_unit, NFC)
        WHEN 'kg' THEN 'mass' WHEN 'gram' THEN 'mass' WHEN 'lít' THEN 'volume' WHEN 'ml' THEN 'volume'
    END
$$;

CREATE OR REPLACE FUNCTION private.unit_size(p_unit text) RETURNS numeric
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT CASE WHEN normalize(p_unit, NFC) IN ('kg', 'lít') THEN 1000 ELSE 1 END::numeric
$$;

CREATE OR REPLACE FUNCTION private.convert_unit(p_from text, p_to text, p_qty numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT CASE
        WHEN normalize(p_from, NFC) IS NOT DISTINCT FROM normalize(p_to, NFC) THEN p_qty
        WHEN private.unit_kind(p_from) IS NOT NULL AND private.unit_kind(p_from) = private.unit_kind(p_to)
            THEN p_qty * private.unit_size(p_from) / private.unit_size(p_to)
    END
$$;
