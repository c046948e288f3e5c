-- A wallet is spent only as part of a sale: complete_counter_sale calls wallet_spend inside its transaction
-- (it runs as its owner, migration 0152). A signed-in user cannot call wallet_spend on its own, so no client
-- debits a wallet without the sale behind it. Top-ups stay with wallet_top_up.

REVOKE EXECUTE ON FUNCTION public.wallet_spend(uuid, uuid, numeric) FROM authenticated;
