-- complete_counter_sale runs as its owner (security definer), so it may call what signed-in users may not:
-- book_finance_record (the sale's income) and wallet_spend (a wallet payment). It checks the caller's membership
-- first and filters every row it reads or writes by the sale's store; the orders trigger still checks the
-- caller's "pos.checkout" right (auth.uid() is the caller's). Any later redefinition must keep SECURITY DEFINER.

ALTER FUNCTION public.complete_counter_sale(uuid, uuid, jsonb, uuid, uuid, numeric, text, text, numeric, date,
                                            timestamptz) SECURITY DEFINER;
