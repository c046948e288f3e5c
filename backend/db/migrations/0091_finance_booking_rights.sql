-- Automatic cash-book rows are booked only by the back end's functions that own them (sales, table checkout,
-- wallet top-ups, goods received and their cancellation, recipe costs and production, payroll payment), inside
-- their own transaction. A signed-in user cannot call book_finance_record directly, so no client books an
-- automatic row, nor takes a source's once-per-reference key before its owning function does.

REVOKE EXECUTE ON FUNCTION public.book_finance_record(uuid, uuid, text, numeric, text, text, text, timestamptz,
                                                      boolean) FROM authenticated;
