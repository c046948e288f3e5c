-- The table lines' quantity bound (trigger ban_session_items_quantity, migration 0166) holds for every caller: its
-- function reads the bound from the private schema, which the service key's role may not use, so the
-- administrator's writes of a line (a data import, a repair) failed with "permission denied for schema private"
-- instead of meeting the bound. The function now runs with its owner's rights; it judges only the row, so what it
-- refuses, and to whom, stays as it was (a quantity below 0 or above 9,999,999: 400, 22023).

ALTER FUNCTION private.guard_line_quantity() SECURITY DEFINER;
