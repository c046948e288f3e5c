// Generation from the time clock's shifts and the salary configurations, the server's pay computation, the
// period list and period creation.
#include "PayrollWorld.h"
#include "payroll/PayrollCases.h"

#include "modules/tinhluong/repositories/StaffSalaryConfigRepo.h"
#include "modules/tinhluong/rules/PayrollScreenText.h"
#include "platform/errors/AppError.h"
#include "support/LogCapture.h"
#include "PayrollLiveHelpers.h"

using namespace payrolllive;
using namespace app::tinhluong;
using testsupport::runSync;
using testsupport::waitUntil;

// Each shared case goes through two server paths, the bare pay function and a saved record, and
// both are held to the expected figures in c.out. Adding a case to the table therefore also
// changes the sum checked at the end.
TEST_F(PayrollLive, ServerAndAppComputeAlike) {
    const PayrollPeriodModel p =
        period(QStringLiteral("2025-01-01"), QStringLiteral("2025-01-31"), QStringLiteral("T1"));
    for (const payrollcases::PayCase &c : payrollcases::payCases()) {
        const PayrollInput &in = c.in;
        // The arguments are bound by position and passed as text, so their order here must follow
        // the function's parameters. Swapping two numeric ones would still run and only show up as
        // wrong pay.
        const Json pay =
            db().query(QStringLiteral("SELECT * FROM private.payroll_pay($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)"),
                       {in.salaryMode, QString::number(in.baseSalary), QString::number(in.hourlyRate),
                        QString::number(in.totalSeconds), QString::number(in.overtimeSeconds),
                        QString::number(in.workDays), QString::number(in.absentDays), QString::number(in.lateCount),
                        QString::number(in.latePenalty), QString::number(in.otMultiplierHundredths)});
        // This has to be an ASSERT, because at(0) below needs a row to read. The case name is
        // streamed along since the loop gives all cases the same line number.
        ASSERT_EQ(pay.size(), 1u) << c.name;
        EXPECT_EQ(pay.at(0).at("regular_pay").get<qint64>(), c.out.regularPay) << c.name;
        EXPECT_EQ(pay.at(0).at("overtime_pay").get<qint64>(), c.out.overtimePay) << c.name;
        EXPECT_EQ(pay.at(0).at("deduction_late").get<qint64>(), c.out.lateDeduction) << c.name;
        EXPECT_EQ(pay.at(0).at("deduction_absent").get<qint64>(), c.out.absentDeduction) << c.name;

        // Saved as a record, its gross and net are the app's.
        PayrollInput member = in;
        // A fresh member per case gives each case a record of its own in the one period. The
        // closing total relies on that, because it adds every case's net pay exactly once.
        member.userId = testsupport::newUuid();
        member.staffName = QString::fromLatin1(c.name);
        const QString id = runSync(repo.upsertRecord(member, p.id));
        const Json row =
            db().query(QStringLiteral("SELECT gross_pay, net_pay FROM public.payroll_records WHERE id = $1"), {id});
        EXPECT_EQ(row.at(0).at("gross_pay").get<qint64>(), c.out.grossPay) << c.name;
        EXPECT_EQ(row.at(0).at("net_pay").get<qint64>(), c.out.netPay) << c.name;
    }
    qint64 sum = 0;
    for (const payrollcases::PayCase &c : payrollcases::payCases()) sum += c.out.netPay;
    // No call here asks for a total: saving the records is expected to have kept the period's
    // stored total_amount equal to the sum of their net pay.
    EXPECT_EQ(scalar(QStringLiteral("SELECT total_amount FROM public.payroll_periods WHERE id = $1"), {p.id}),
              QString::number(sum));
}

// The figures come from one configured and one unconfigured member, surrounded by shifts that must
// stay out. Each excluded shift would change an hour, day or pay figure asserted below, so a
// window that is too wide fails the test.
TEST_F(PayrollLive, GenerationPaysTheWindowsClosedShifts) {
    // A monthly salary of 7,800,000 over 26 days makes a day worth 300,000 and, at 8 hours a day,
    // an hour worth 37,500. The figures expected for Chi build on these two rates.
    config(p.chi, QStringLiteral("Chi"), QStringLiteral("M2"), 7800000, 0, 0, 26);
    // Bình: no configuration, paid by the hour at 25,000; 9 h 30 and 7 h 59 min 59 s, one late arrival.
    shift(p.binh, local(2025, 3, 3, 8), local(2025, 3, 3, 17, 30), true, 7);
    // The odd 59 seconds test the rounding: the shift counts as 7 h 59 min, so the two shifts make
    // 17 h 29 min and not 17 h 30.
    shift(p.binh, local(2025, 3, 4, 8), local(2025, 3, 4, 15, 59, 59));
    // Chi: 2 hours of overtime in one shift.
    shift(p.chi, local(2025, 3, 31, 8), local(2025, 3, 31, 18));
    // Outside the window, or still open: not counted.
    shift(p.chi, local(2025, 2, 28, 23, 30), local(2025, 3, 1, 7, 30));
    // This one begins ten minutes after the window's last local midnight, so an end bound taken in
    // a zone behind local time would let it in. The February shift above tests the other edge: it
    // ends inside March but is left out, because the clock-in decides.
    shift(p.binh, local(2025, 4, 1, 0, 10), local(2025, 4, 1, 8));
    // The row is inserted directly and names no clock_out, which is what leaves the shift open.
    // Counting it would raise Chi's work days from 1 to 2.
    db().query(QStringLiteral("INSERT INTO public.staff_shifts (user_id, store_id, clock_in) VALUES ($1, $2, $3)"
                              " RETURNING id"),
               {p.chi, store, QStringLiteral("2025-03-10T01:00:00Z")});

    const PayrollPeriodModel p3 =
        period(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31"), QStringLiteral("Tháng 3/2025"));
    // The store stands between the two dates in this call. Only members with a counted shift come
    // back, so the size is 2 although the store has other people.
    const MemberSummaries members = runSync(repo.aggregateShifts(p3.fromDate, store, p3.toDate));
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(runSync(repo.generateForPeriod(p3)), 2);

    const Json binh = recordOf(p3.id, p.binh);
    EXPECT_EQ(binh.at("staff_name"), "Bình");
    EXPECT_EQ(binh.at("salary_mode"), "M1");
    // The unconfigured member gets a record with a null role, and M1 as the mode, instead of being
    // skipped. Configured Chi carries a role below.
    EXPECT_TRUE(binh.at("role").is_null());
    // Regular time stops at 8 hours per shift: 8 h + 7 h 59 min = 959 minutes, and 959 / 60 ×
    // 25,000 = 399,583.33, stored without the fraction.
    EXPECT_EQ(binh.at("regular_pay").get<qint64>(), 399583);
    // Only the first shift passes 8 hours, by 1.5 h: 1.5 × 25,000 × 1.5 = 56,250. Splitting the
    // summed hours instead of each shift would give another figure.
    EXPECT_EQ(binh.at("overtime_pay").get<qint64>(), 56250);
    EXPECT_EQ(binh.at("late_count").get<int>(), 1);
    EXPECT_EQ(binh.at("deduction_late").get<qint64>(), 50000);
    EXPECT_EQ(binh.at("absent_days").get<int>(), 0); // M1 deducts nothing for absence: none is counted
    EXPECT_EQ(binh.at("deduction_absent").get<qint64>(), 0);
    // 399,583 + 56,250 − 50,000 for the late arrival = 405,833.
    EXPECT_EQ(binh.at("net_pay").get<qint64>(), 405833);

    const Json chi = recordOf(p3.id, p.chi);
    EXPECT_EQ(chi.at("salary_mode"), "M2");
    EXPECT_EQ(chi.at("role"), "Pha chế");
    EXPECT_EQ(chi.at("work_days").get<int>(), 1);
    // 26 expected days less the 1 worked. With the excluded February shift or the open one
    // counted, this would drop to 24 or less.
    EXPECT_EQ(chi.at("absent_days").get<int>(), 25);
    // 2 h × 37,500 × 1.5 = 112,500, with the hourly rate derived from the monthly salary.
    EXPECT_EQ(chi.at("overtime_pay").get<qint64>(), 112500);
    EXPECT_EQ(chi.at("deduction_absent").get<qint64>(), 7500000);
    // 7,800,000 + 112,500 − 25 × 300,000 = 412,500. The full salary is the starting point and
    // absence is taken off it, so pay is not built up from the days worked.
    EXPECT_EQ(chi.at("net_pay").get<qint64>(), 412500);
    EXPECT_EQ(scalar(QStringLiteral("SELECT total_amount FROM public.payroll_periods WHERE id = $1"), {p3.id}),
              QString::number(405833 + 412500));

    const QList<PayrollRecordModel> records = runSync(repo.fetchRecords(p3.id));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].staffName, "Chi"); // Z to A
    // 1,049 whole minutes / 60. The last shift's 59 seconds are missing here too, so the hours
    // shown agree with the hours paid. The index relies on the Z to A order, which puts Bình
    // second.
    EXPECT_NEAR(records[1].totalHours, 17.483333, 1e-6);
}

// A week's records: absent days out of the days a week expects, and only where pay deducts them; the hours
// shown are the ones paid.
TEST_F(PayrollLive, AWeeksRecordsCountTheAbsenceThePayUses) {
    config(p.chi, QStringLiteral("Chi"), QStringLiteral("M2"), 2600000, 0, 0, 26);
    shift(p.binh, local(2026, 12, 15, 8), local(2026, 12, 15, 8, 57)); // no configuration: by the hour
    // 57 minutes are still a whole worked day when absence is counted, while an hourly member is
    // paid just 0.95 h for the same shift.
    shift(p.chi, local(2026, 12, 15, 8), local(2026, 12, 15, 8, 57));
    const PayrollPeriodModel week =
        period(QStringLiteral("2026-12-14"), QStringLiteral("2026-12-20"), QStringLiteral("Tuần 14/12"));
    EXPECT_EQ(runSync(repo.generateForPeriod(week)), 2);

    const Json binh = recordOf(week.id, p.binh);
    EXPECT_EQ(binh.at("absent_days").get<int>(), 0);
    EXPECT_EQ(binh.at("regular_pay").get<qint64>(), 23750); // 0.95 h × 25,000
    const Json chi = recordOf(week.id, p.chi);
    EXPECT_EQ(chi.at("absent_days").get<int>(), 5); // 26 × 7 / 31 ≈ 6 expected, 1 worked
    // A day is worth 2,600,000 / 26 = 100,000, and 5 absent days cost 500,000. The day rate keeps
    // the monthly 26 even though the period is a week.
    EXPECT_EQ(chi.at("deduction_absent").get<qint64>(), 500000);
    // The base salary is not scaled down to the week: 2,600,000 − 500,000 = 2,100,000.
    EXPECT_EQ(chi.at("net_pay").get<qint64>(), 2100000);
    for (const PayrollRecordModel &r : runSync(repo.fetchRecords(week.id)))
        EXPECT_EQ(hoursText(r.totalHours), "0.95h") << r.staffName.toStdString();

    // The server holds the rule whatever a device sends: none for M1, at most the period's days otherwise.
    struct Forged {
        const char *mode;
        // The first number is what the device sends, the second what the table must hold
        // afterwards.
        int absent, stored;
    };
    // M1 and M5 are both brought to 0. M2's 25 is cut to 7, the days from 14 to 20 December, and
    // M4's 3 lies under that limit and passes unchanged, so the rule is a cap and not a
    // replacement.
    for (const Forged f : {Forged{"M1", 25, 0}, Forged{"M5", 25, 0}, Forged{"M2", 25, 7}, Forged{"M4", 3, 3}}) {
        PayrollInput in;
        in.userId = testsupport::newUuid();
        in.staffName = QString::fromLatin1(f.mode);
        in.salaryMode = QString::fromLatin1(f.mode);
        in.baseSalary = 2600000;
        in.hourlyRate = 25000;
        in.workDays = 1;
        in.absentDays = f.absent;
        // The record is sent straight to the upsert, bypassing generation, which would have worked
        // out the absence itself and never sent 25 for a week.
        const QString id = runSync(repo.upsertRecord(in, week.id));
        EXPECT_EQ(scalar(QStringLiteral("SELECT absent_days FROM public.payroll_records WHERE id = $1"), {id}),
                  QString::number(f.stored))
            << f.mode;
    }
}

// Generation runs twice with more shifts in between. Bình's unpaid record must take in the new
// hours around what was added by hand, and Chi's paid record must not move at all.
TEST_F(PayrollLive, RegeneratingKeepsIdsItemsNoteAndPaidRecords) {
    shift(p.binh, local(2025, 5, 5, 8), local(2025, 5, 5, 16));
    shift(p.chi, local(2025, 5, 5, 8), local(2025, 5, 5, 16));
    const PayrollPeriodModel p5 =
        period(QStringLiteral("2025-05-01"), QStringLiteral("2025-05-31"), QStringLiteral("T5"));
    ASSERT_EQ(runSync(repo.generateForPeriod(p5)), 2);
    const QString binhId = QString::fromStdString(recordOf(p5.id, p.binh).at("id").get<std::string>());
    const QString chiId = QString::fromStdString(recordOf(p5.id, p.chi).at("id").get<std::string>());
    runSync(repo.addItem(binhId, QStringLiteral("bonus"), QStringLiteral("Thưởng chăm"), 100000));
    db().query(QStringLiteral("UPDATE public.payroll_records SET note = 'Ghi chú' WHERE id = $1 RETURNING id"),
               {binhId});
    // The status is set directly in the table, so the period itself remains a draft. Paying
    // through the repository needs an approved period, and generation is refused for one.
    db().query(QStringLiteral("UPDATE public.payroll_records SET payment_status = 'paid' WHERE id = $1 RETURNING id"),
               {chiId});
    const QString chiNet = QString::fromStdString(recordOf(p5.id, p.chi).at("net_pay").dump());

    shift(p.binh, local(2025, 5, 6, 8), local(2025, 5, 6, 12));
    shift(p.chi, local(2025, 5, 6, 8), local(2025, 5, 6, 12));
    // The result counts both members, although Chi's paid record is left as it was.
    EXPECT_EQ(runSync(repo.generateForPeriod(p5)), 2);
    const Json binh = recordOf(p5.id, p.binh);
    EXPECT_EQ(binh.at("id"), binhId.toStdString());
    EXPECT_EQ(binh.at("note"), "Ghi chú");
    EXPECT_EQ(binh.at("total_seconds").get<qint64>(), 12 * 3600);
    EXPECT_EQ(binh.at("allowance_total").get<qint64>(), 100000);
    // 12 h × 25,000 + 100,000 = 400,000. The second run recomputes the pay from the shifts and
    // adds the surviving bonus once.
    EXPECT_EQ(binh.at("net_pay").get<qint64>(), 12 * 25000 + 100000);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.payroll_items WHERE record_id = $1"), {binhId}), 1);
    // The comparison is between JSON texts taken before and after. Chi now has 12 hours of shifts,
    // yet keeps the net pay of the first 8.
    EXPECT_EQ(QString::fromStdString(recordOf(p5.id, p.chi).at("net_pay").dump()), chiNet);
    EXPECT_EQ(recordOf(p5.id, p.chi).at("id"), chiId.toStdString());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.payroll_records WHERE period_id = $1"), {p5.id}), 2);
}

TEST_F(PayrollLive, TwoDevicesGeneratingAtOnceMakeOneRecordPerMember) {
    shift(p.binh, local(2025, 6, 2, 8), local(2025, 6, 2, 16));
    shift(p.chi, local(2025, 6, 2, 8), local(2025, 6, 2, 16));
    shift(p.thu, local(2025, 6, 3, 8), local(2025, 6, 3, 16));
    const PayrollPeriodModel p6 =
        period(QStringLiteral("2025-06-01"), QStringLiteral("2025-06-30"), QStringLiteral("T6"));
    const MemberSummaries members = runSync(repo.aggregateShifts(p6.fromDate, store, p6.toDate));
    // The empty second argument means no salary configurations, so all three members are paid by
    // default rules. Both devices send this same list, which makes the number of records the only
    // thing the race could change.
    const QList<MemberPayConfig> configs = buildPayConfigs(members, {});
    // Both requests are in flight together (one from Lan's device, one from Thu's, each on its own client).
    app::tinhluong::TinhLuongRepository thuDevice(&device(p.thu, store));
    // Both calls are made before either result is awaited. Awaiting the first one here would turn
    // the race into two runs in sequence and prove nothing.
    auto first = repo.generatePeriodRecords(p6.fromDate, p6.id, configs, p6.toDate);
    auto second = thuDevice.generatePeriodRecords(p6.fromDate, p6.id, configs, p6.toDate);
    EXPECT_EQ(runSync(std::move(first)), 3);
    EXPECT_EQ(runSync(std::move(second)), 3);
    // Each device reports 3 members written, but the table holds 3 rows and not 6, because the
    // second write for a member lands on the existing record.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.payroll_records WHERE period_id = $1"), {p6.id}), 3);
}

TEST_F(PayrollLive, AFailedReadStopsGenerationBeforeAnythingIsWritten) {
    config(p.binh, QStringLiteral("Bình"), QStringLiteral("M2"), 9000000, 0);
    shift(p.binh, local(2025, 7, 2, 8), local(2025, 7, 2, 16));
    const PayrollPeriodModel p7 =
        period(QStringLiteral("2025-07-01"), QStringLiteral("2025-07-31"), QStringLiteral("T7"));
    testsupport::LogCapture log;
    // The right to read is withdrawn only while the lambda runs. If this failure were taken for an
    // empty list, Bình would count as unconfigured and get 8 × 25,000 = 200,000 instead of the
    // 9,000,000 salary.
    withoutGrant(QStringLiteral("SELECT"), QStringLiteral("public.staff_salary_configs"),
                 [&] { EXPECT_THROW(runSync(repo.generateForPeriod(p7)), std::exception); });
    EXPECT_EQ(log.count(QStringLiteral("[SalaryCfg] fetchAll error: ")), 1);
    withoutGrant(QStringLiteral("SELECT"), QStringLiteral("public.staff_shifts"),
                 [&] { EXPECT_THROW(runSync(repo.generateForPeriod(p7)), std::exception); });
    EXPECT_EQ(log.count(QStringLiteral("[TinhLuong] _fetchRawShiftRows error: ")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.payroll_records WHERE period_id = $1"), {p7.id}), 0);
    // The same call succeeds once the rights are back, so the failed attempts left nothing behind
    // that blocks a retry.
    EXPECT_EQ(runSync(repo.generateForPeriod(p7)), 1);
    EXPECT_EQ(recordOf(p7.id, p.binh).at("regular_pay").get<qint64>(), 9000000);
}

TEST_F(PayrollLive, PeriodsListTotalsAndTheirCorrection) {
    shift(p.binh, local(2025, 8, 4, 8), local(2025, 8, 4, 16));
    // The September period is created first on purpose: the list is ordered by creation, so August
    // must come before it despite its earlier dates.
    const PayrollPeriodModel empty =
        period(QStringLiteral("2025-09-01"), QStringLiteral("2025-09-30"), QStringLiteral("T9"));
    const PayrollPeriodModel p8 =
        period(QStringLiteral("2025-08-01"), QStringLiteral("2025-08-31"), QStringLiteral("T8"));
    ASSERT_EQ(runSync(repo.generateForPeriod(p8)), 1); // 200,000
    // With no records there is no sum to compare with. An arbitrary stored total shows that such a
    // period keeps its own figure and is not reset to 0.
    db().query(QStringLiteral("UPDATE public.payroll_periods SET total_amount = 777 WHERE id = $1 RETURNING id"),
               {empty.id});

    // 1 đồng off: shown with the sum, left as stored.
    db().query(QStringLiteral("UPDATE public.payroll_periods SET total_amount = 199999 WHERE id = $1 RETURNING id"),
               {p8.id});
    testsupport::LogCapture log;
    QList<PayrollPeriodModel> periods = runSync(repo.fetchPeriods());
    ASSERT_EQ(periods.size(), 2);
    EXPECT_EQ(periods[0].id, p8.id); // newest created first
    EXPECT_EQ(periods[0].totalAmount, 200000);
    EXPECT_EQ(periods[1].totalAmount, 777); // no records: the stored total
    // A correction would be written after the list has been returned, so the test waits a little
    // before checking that none came. Reading at once could pass too early.
    testsupport::settle(300);
    EXPECT_EQ(scalar(QStringLiteral("SELECT total_amount FROM public.payroll_periods WHERE id = $1"), {p8.id}),
              "199999");

    // 2 đồng off: corrected on the server.
    db().query(QStringLiteral("UPDATE public.payroll_periods SET total_amount = 199998 WHERE id = $1 RETURNING id"),
               {p8.id});
    periods = runSync(repo.fetchPeriods());
    EXPECT_EQ(periods[0].totalAmount, 200000);
    // The list already shows the right sum while the stored value is corrected in the background.
    // Waiting for the log line makes the read that follows see the finished write.
    EXPECT_TRUE(waitUntil(
        [&] { return log.count(QStringLiteral("[TinhLuong] auto-healed period T8: 199998 → 200000")) == 1; }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT total_amount FROM public.payroll_periods WHERE id = $1"), {p8.id}),
              "200000");

    // A failed read is an error, not an empty list.
    withoutGrant(QStringLiteral("SELECT"), QStringLiteral("public.payroll_periods"),
                 [&] { EXPECT_THROW(runSync(repo.fetchPeriods()), std::exception); });
    EXPECT_EQ(log.count(QStringLiteral("[TinhLuong] fetchPeriods error: ")), 1);
}

TEST_F(PayrollLive, CreatingPeriods) {
    const QString id = testsupport::newUuid();
    // createPeriod takes the start, the name, then the end, unlike the period helper, which takes
    // both dates first. All are strings, so a mix-up would compile.
    const PayrollPeriodModel first = runSync(repo.createPeriod(
        QStringLiteral("2025-10-01"), QStringLiteral("Tháng 10/2025"), QStringLiteral("2025-10-31"), id));
    EXPECT_EQ(first.id, id);
    EXPECT_EQ(first.status, "draft");
    EXPECT_EQ(first.fromDate, "2025-10-01");
    // A retry with the same id answers the stored period.
    const PayrollPeriodModel again = runSync(repo.createPeriod(
        QStringLiteral("2025-10-01"), QStringLiteral("Tháng 10/2025"), QStringLiteral("2025-10-31"), id));
    EXPECT_EQ(again.id, id);
    // Counting the store's periods shows that the retry found the first row. Equal ids alone would
    // not rule out a second row stored under another id.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.payroll_periods WHERE store_id = $1"), {store}), 1);

    EXPECT_EQ(
        failureOf([&] {
            runSync(repo.createPeriod(QStringLiteral("2025-11-30"), QStringLiteral("x"), QStringLiteral("2025-11-01")));
        }),
        "Ngày bắt đầu không được sau ngày kết thúc");
    // From here on the same repository acts as another person, until the next actAs. The order of
    // these blocks matters, as each refusal depends on who is signed in.
    actAs(p.binh, store);
    EXPECT_EQ(
        failureOf([&] {
            runSync(repo.createPeriod(QStringLiteral("2025-11-01"), QStringLiteral("x"), QStringLiteral("2025-11-30")));
        }),
        "Bạn không có quyền quản lý bảng lương của quán này");
    actAs(p.thu, store); // the accountant may
    EXPECT_EQ(
        runSync(repo.createPeriod(QStringLiteral("2025-11-01"), QStringLiteral("T11"), QStringLiteral("2025-11-30")))
            .name,
        "T11");
    // Lan has the right to manage payroll but no store is chosen: creating is refused with a
    // message, while listing below gives an empty list and no error.
    actAs(p.lan, std::nullopt);
    EXPECT_EQ(
        failureOf([&] {
            runSync(repo.createPeriod(QStringLiteral("2025-12-01"), QStringLiteral("x"), QStringLiteral("2025-12-31")));
        }),
        "Chưa chọn quán");
    EXPECT_TRUE(runSync(repo.fetchPeriods()).isEmpty());
}
