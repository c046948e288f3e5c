// Pay periods of a store never share a day, so no shift is paid in two periods.
#include "PayrollLiveHelpers.h"
#include "PayrollWorld.h"

using namespace payrolllive;
using namespace app::tinhluong;
using testsupport::runSync;

namespace {

// Quotes the period's name and its dates as day/month/year. The text is UTF-8, hence fromUtf8
// where it is compared.
const char *const kDecemberTaken = "Kỳ lương trùng thời gian với kỳ \"Tháng 12/2026\" (01/12/2026 – 31/12/2026)";

} // namespace

TEST_F(PayrollLive, APeriodThatSharesADayWithAnotherIsRefused) {
    // A known id lets the same request be repeated further down as a retry.
    const QString decId = testsupport::newUuid();
    runSync(repo.createPeriod(QStringLiteral("2026-12-01"), QStringLiteral("Tháng 12/2026"),
                              QStringLiteral("2026-12-31"), decId));
    struct Case {
        const char *from, *to, *error;
    };
    // Both end days count as part of a period. The order matters: accepted cases stay stored, so
    // 25/11 – 30/11 placed first would also collide with 25/11 – 01/12 and, being earlier, be the
    // one named in the error.
    const Case cases[] = {
        {"2026-12-14", "2026-12-20", kDecemberTaken}, // inside
        {"2026-11-25", "2026-12-01", kDecemberTaken}, // its first day
        {"2026-12-31", "2027-01-05", kDecemberTaken}, // its last day
        {"2026-11-01", "2027-01-31", kDecemberTaken}, // around it
        {"2026-11-25", "2026-11-30", nullptr},        // the days before
        {"2027-01-01", "2027-01-31", nullptr},        // the days after
    };
    for (const Case &c : cases) {
        const QString from = QString::fromLatin1(c.from), to = QString::fromLatin1(c.to);
        const QString got = failureOf([&] { runSync(repo.createPeriod(from, QStringLiteral("Kỳ"), to)); });
        EXPECT_EQ(got, c.error ? QString::fromUtf8(c.error) : QStringLiteral("<no error>")) << c.from << "–" << c.to;
    }
    // A period that touches two others names the earlier one.
    EXPECT_EQ(
        failureOf([&] {
            // 30/11 is the last day of "Kỳ" and 01/12 the first of December, so both are touched
            // and the one starting on 25/11 is named.
            runSync(repo.createPeriod(QStringLiteral("2026-11-30"), QStringLiteral("x"), QStringLiteral("2026-12-02")));
        }),
        QStringLiteral("Kỳ lương trùng thời gian với kỳ \"Kỳ\" (25/11/2026 – 30/11/2026)"));
    // A retry of the December period with its id answers it as stored.
    EXPECT_EQ(runSync(repo.createPeriod(QStringLiteral("2026-12-01"), QStringLiteral("Tháng 12/2026"),
                                        QStringLiteral("2026-12-31"), decId))
                  .id,
              decId);
    // December plus the two accepted cases; the refusals and the retry added no row.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.payroll_periods WHERE store_id = $1"), {store}), 3);
    // Another store's periods are no obstacle.
    actAs(p.lan, newStore());
    // The same dates were refused in the first store. `store` still holds that first store's id,
    // since actAs does not assign it.
    EXPECT_EQ(
        runSync(repo.createPeriod(QStringLiteral("2026-12-14"), QStringLiteral("B"), QStringLiteral("2026-12-20")))
            .name,
        "B");
}

TEST_F(PayrollLive, TwoDevicesCreatingOverlappingPeriodsAtOnceLandOne) {
    // Thu gets a repository on her own client, while `repo` keeps working as Lan in the same
    // store.
    app::tinhluong::TinhLuongRepository thuDevice(&device(p.thu, store));
    // Both tasks are made before either is waited for, so the two requests can be under way
    // together.
    auto a = repo.createPeriod(QStringLiteral("2027-01-01"), QStringLiteral("A"), QStringLiteral("2027-01-31"));
    auto b = thuDevice.createPeriod(QStringLiteral("2027-01-15"), QStringLiteral("B"), QStringLiteral("2027-02-14"));
    const QString errorA = failureOf([&] { runSync(std::move(a)); });
    const QString errorB = failureOf([&] { runSync(std::move(b)); });
    const QString ok = QStringLiteral("<no error>");
    // Exactly one may succeed, and either may be the winner.
    EXPECT_NE(errorA == ok, errorB == ok) << errorA.toStdString() << " / " << errorB.toStdString();
    // Compares just the start of the loser's message, because the name and dates after it depend
    // on who won.
    EXPECT_TRUE((errorA == ok ? errorB : errorA).startsWith(QStringLiteral("Kỳ lương trùng thời gian với kỳ")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.payroll_periods WHERE store_id = $1"), {store}), 1);
}

// Periods that overlapped before the check: the later one generates nothing; the earlier one still works.
TEST_F(PayrollLive, AnOlderOverlapGeneratesOnlyTheEarlierPeriod) {
    // 15/12 lies in both the December period and the week of 14/12 – 20/12, so the shift could be
    // paid twice.
    shift(p.binh, local(2026, 12, 15, 8), local(2026, 12, 15, 16));
    const PayrollPeriodModel dec =
        period(QStringLiteral("2026-12-01"), QStringLiteral("2026-12-31"), QStringLiteral("Tháng 12/2026"));
    const QString week = testsupport::newUuid();
    // The replica role keeps ordinary triggers from firing, which lets the overlapping row in; SET
    // LOCAL ends with the transaction. The extra second makes the week the later of the two by
    // created_at.
    db().exec(QStringLiteral("BEGIN; SET LOCAL session_replication_role = replica;"
                             " INSERT INTO public.payroll_periods (id, store_id, name, from_date, to_date, created_at)"
                             " VALUES ('%1', '%2', 'Tuần 14/12', '2026-12-14', '2026-12-20', now() + interval '1 s');"
                             " COMMIT;")
                  .arg(week, store));
    PayrollPeriodModel later = dec;
    later.id = week;
    later.fromDate = QStringLiteral("2026-12-14");
    later.toDate = QStringLiteral("2026-12-20");
    EXPECT_EQ(failureOf([&] { runSync(repo.generateForPeriod(later)); }), QString::fromUtf8(kDecemberTaken));
    // The refusal must come before any record is written for the week.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.payroll_records WHERE period_id = $1"), {week}), 0);
    // Bình is the one person with a shift here, so December yields a single record.
    EXPECT_EQ(runSync(repo.generateForPeriod(dec)), 1);
}
