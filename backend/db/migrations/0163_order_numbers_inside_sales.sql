-- Order numbers are drawn only inside the functions that record a sale: checkout_table_session and
-- complete_counter_sale, both SECURITY DEFINER (migrations 0154, 0156), call next_order_number as their owner. A
-- signed-in user's own call is refused (403, "Bạn không có quyền thực hiện thao tác này."), so no member makes
-- the store's next sale skip numbers. A caller that runs as the signed-in user (SECURITY INVOKER) cannot draw one.
REVOKE EXECUTE ON FUNCTION public.next_order_number(uuid, date) FROM authenticated;
