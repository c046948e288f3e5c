-- A period's salaries are booked in the cash book per fund they were paid from: what was paid "cash" as one
-- expense of the cash fund, what was paid by "transfer" or "momo" as one of the bank fund (the fund the counter
-- uses for money that is not cash). Before, the whole sum went to the bank fund.
--
-- pay_payroll_record(record, method): as before; the payment that makes the period paid books those rows
--   ("Chi lương: <name>", reference the period id), unless the period has an automatic expense already. A fund
--   with nothing paid books nothing. Once: the period's row lock and its one change to "paid".

-- {record, period, period_closed, expense_booked}: the paid record, its period afterwards, whether this payment
-- made the period paid, and whether that booked the cash-book expense (false when one existed already).
CREATE OR REPLACE FUNCTION public.pay_payroll_record(p_record_id uuid, p_method text) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    period public.payroll_periods%ROWTYPE;
    rec public.payroll_records%ROWTYPE;
    fund record;
    closed boolean := false;
    booked boolean := false;
BEGIN
    period := private.lock_payroll_period(private.period_of_record(p_record_id));
    SELECT * INTO rec FROM public.payroll_records WHERE id = p_record_id FOR UPDATE;
    IF rec.payment_status = 'paid' THEN
        RETURN jsonb_build_object('record', to_jsonb(rec), 'period', to_jsonb(period), 'period_closed', false,
                                  'expense_booked', false);
    END IF;
    IF period.status <> 'approved' THEN
        RAISE EXCEPTION 'Chỉ trả lương khi kỳ lương đã được duyệt' USING ERRCODE = 'PT409';
    END IF;
    IF p_method IS NULL OR p_method NOT IN ('cash', 'transfer', 'momo') THEN
        RAISE EXCEPTION 'Phương thức thanh toán không hợp lệ' USING ERRCODE = '22023';
    END IF;
    UPDATE public.payroll_records SET payment_status = 'paid', payment_method = p_method, paid_at = now(),
                                      updated_at = now()
    WHERE id = rec.id RETURNING * INTO rec;
    IF NOT EXISTS (SELECT 1 FROM public.payroll_records WHERE period_id = period.id AND payment_status <> 'paid') THEN
        PERFORM private.refresh_period_total(period.id);
        UPDATE public.payroll_periods SET status = 'paid', locked_at = now(), paid_at = now()
        WHERE id = period.id RETURNING * INTO period;
        IF NOT EXISTS (SELECT 1 FROM public.finance_records
                       WHERE store_id = period.store_id AND reference_id = period.id::text AND type = 'expense'
                         AND is_auto) THEN
            FOR fund IN
                SELECT CASE WHEN payment_method = 'cash' THEN 'cash' ELSE 'bank' END AS fund_type,
                       sum(net_pay) AS amount
                FROM public.payroll_records WHERE period_id = period.id
                GROUP BY 1 HAVING sum(net_pay) > 0 ORDER BY 1 DESC
            LOOP
                booked := public.book_finance_record(gen_random_uuid(), period.store_id, 'expense', fund.amount,
                                                     'Chi lương: ' || period.name, period.id::text, fund.fund_type,
                                                     now(), false) OR booked;
            END LOOP;
        END IF;
        closed := true;
    END IF;
    RETURN jsonb_build_object('record', to_jsonb(rec), 'period', to_jsonb(period), 'period_closed', closed,
                              'expense_booked', booked);
END
$$;
