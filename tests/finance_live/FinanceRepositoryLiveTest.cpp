// The cash book's repository and table against a real back end: funds, figures, categories, manual writes,
// automatic bookings, the live list and a large store.
#include "FinanceLiveFixture.h"

#include "platform/backend/BackendError.h"
#include "support/LogCapture.h"

using namespace app;
using namespace financelive;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Runs the cash book against a live back end from three sides: repository calls, raw table and
// function requests from a member's client, and direct SQL that seeds rows and checks what was
// really stored. The fixture gives each test a new store of Lan's, so counts there start at zero;
// Minh's store is shared by the tests, so rows in it are checked by id. Calls are run to
// completion one at a time with runSync, while streams and concurrent calls are waited on until a
// condition holds.
QStringList ids(const QList<FinanceRecordModel> &records) {
    QStringList out;
    for (const FinanceRecordModel &r : records) out << r.id;
    return out;
}

// Gives an empty string when nothing is thrown, so comparing the result with an expected message
// also fails if the call wrongly succeeds.
QString errorOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const std::exception &e) {
        return platform::errorText(e);
    }
    return {};
}

// Keeps the first list and ignores later ones. The callback writes to a local, so the subscription
// is declared after it and is destroyed first. If nothing arrives in time, the failure is recorded
// and an empty list returned, so the caller's own checks still run.
QList<FinanceRecordModel> firstList(platform::Stream<QList<FinanceRecordModel>> stream) {
    std::optional<QList<FinanceRecordModel>> got;
    platform::Subscription sub = stream.listen([&](QList<FinanceRecordModel> l) {
        if (!got) got = std::move(l);
    });
    EXPECT_TRUE(waitUntil([&] { return got.has_value(); }));
    return got.value_or(QList<FinanceRecordModel>{});
}

// Each call makes a new p_id. Sending one result twice therefore repeats an id, while two calls
// with the same reference give two ids that share only that reference; the booking test relies on
// both.
Json booking(const QString &store, const char *type, double amount, const char *reference, const char *fund,
             bool once) {
    return Json{{"p_id", testsupport::newUuid().toStdString()},
                {"p_store_id", store.toStdString()},
                {"p_type", type},
                {"p_amount", amount},
                {"p_description", "Sổ quỹ"},
                {"p_reference_id", reference},
                {"p_fund_type", fund},
                {"p_recorded_at", nullptr},
                {"p_once", once}};
}

// The arguments are taken by value because the coroutine can outlive the caller's expression while
// it waits. The client is only a pointer and has to live until the answer is in.
QCoro::Task<Json> book(platform::backend::BackendClient *client, Json args) {
    auto call = client->rpc(QStringLiteral("book_finance_record"), std::move(args));
    const Json answer = co_await call.execute();
    co_return answer;
}

} // namespace

TEST_F(FinanceLive, CashFundLeavesOutEveryOtherFund) {
    const DateRange today = DateRange::today(QDateTime::currentDateTime());
    // An hour past local midnight lies inside today's range whatever time the test runs.
    const QDateTime at = today.from.addSecs(3600);
    const QString cash = seed(store, {.type = "income", .amount = 100, .at = at, .fund = "cash"});
    // The other amounts differ from 100, so a row leaking through the fund filter would show in
    // the sums as well as in the count.
    for (const char *fund : {"bank", "transfer", "all"})
        seed(store, {.type = "income", .amount = 7, .at = at, .fund = fund});
    seed(store, {.type = "expense", .amount = 9, .at = at, .isAuto = true}); // recipe cost: no fund
    const std::optional<QString> cashFund = QStringLiteral("cash");

    EXPECT_EQ(ids(firstList(repo->watchRecords(store, today.from, cashFund, today.to))), QStringList{cash});
    const FinanceStats stats = runSync(repo->getStats(store, today, cashFund));
    EXPECT_EQ(stats.income, 100);
    EXPECT_EQ(stats.expense, 0);
    EXPECT_EQ(stats.recordCount, 1);
    // Without a fund filter all five rows count, including the one whose fund is NULL.
    EXPECT_EQ(runSync(repo->getStats(store, today, std::nullopt)).recordCount, 5);
    EXPECT_EQ(firstList(repo->watchRecords(store, today.from, std::nullopt, today.to)).size(), 5);
}

TEST_F(FinanceLive, StatsGroupExpensesAndReadThePreviousPeriod) {
    const QString marketing = category(store, "Marketing", "expense");
    const QString sales = category(store, QString::fromUtf8("Doanh thu bán hàng"), "income");
    const QString foreign = category(people->minhStore, "Minh's", "expense");
    (void)foreign;
    // The period from the 1st at 00:00 to the 14th at 00:00; its previous period is the 13 days before the 1st.
    const DateRange period{localMidnightUtc(QDate(2026, 11, 1)), localMidnightUtc(QDate(2026, 11, 14)), "x"};
    // Inside the period, expenses are 50 + 20 + 30 + 7 + 3 = 110 and income is 400, so profit is
    // 290 over six records.
    seed(store, {.type = "expense", .amount = 50, .at = local(2026, 11, 2), .categoryId = marketing});
    seed(store, {.type = "expense", .amount = 20, .at = local(2026, 11, 3)}); // no category
    seed(store, {.type = "expense", .amount = 30, .at = local(2026, 11, 4), .categoryId = marketing});
    seed(store, {.type = "income", .amount = 400, .at = local(2026, 11, 5), .categoryId = sales});
    seed(store, {.type = "income", .amount = 1, .at = local(2026, 11, 14, 0, 0)});   // `to` is exclusive
    // The period is 13 days long, so the previous one starts 13 days before 1 November, on 19
    // October at 00:00. That instant is included, the minute before it is not, and the expense of
    // 8 must not touch prevIncome.
    seed(store, {.type = "income", .amount = 70, .at = local(2026, 10, 19, 0, 0)});  // first day of the previous
    seed(store, {.type = "income", .amount = 5, .at = local(2026, 10, 18, 23, 59)}); // before it
    seed(store, {.type = "expense", .amount = 8, .at = local(2026, 10, 25)});
    // One name typed both ways (an old category with combining marks): one entry, as first written.
    const QString goods = QString::fromUtf8("Nhập hàng");
    // Two category rows whose names look alike but differ in code units, which QString treats as
    // unequal. Their 7 and 3 have to be merged into one entry of 10.
    const QString goodsTyped = category(store, goods.normalized(QString::NormalizationForm_D), "expense");
    const QString goodsComposed = category(store, goods, "expense");
    seed(store, {.type = "expense", .amount = 7, .at = local(2026, 11, 6), .categoryId = goodsComposed});
    seed(store, {.type = "expense", .amount = 3, .at = local(2026, 11, 7), .categoryId = goodsTyped});

    const FinanceStats s = runSync(repo->getStats(store, period, std::nullopt));
    EXPECT_EQ(s.income, 400);
    EXPECT_EQ(s.expense, 110);
    EXPECT_EQ(s.profit, 290);
    EXPECT_EQ(s.prevIncome, 70);
    EXPECT_EQ(s.recordCount, 6);
    // The comparison includes order, largest total first: 50 + 30 = 80, then 20 without a category
    // under "Khác", then 10. Income categories do not appear.
    const QList<QPair<QString, double>> byCategory{{"Marketing", 80}, {QString::fromUtf8("Khác"), 20}, {goods, 10}};
    EXPECT_EQ(s.expenseByCategory, byCategory);

    // The end is exclusive, so a range that starts and ends at one instant holds nothing. That,
    // like a null store, gives zeroed figures instead of an error.
    const DateRange empty{period.from, period.from, "x"};
    EXPECT_EQ(runSync(repo->getStats(store, empty, std::nullopt)), FinanceStats{});
    EXPECT_EQ(runSync(repo->getStats(std::nullopt, period, std::nullopt)), FinanceStats{});
}

TEST_F(FinanceLive, CategoriesComeZToAForTheirStoreOnly) {
    for (const char *name : {"Marketing", "Chi khác", "Nhập hàng"}) category(store, QString::fromUtf8(name), "expense");
    category(store, QString::fromUtf8("Thu khác"), "income");
    // In descending order this name would come first, so a leak from another store could not be
    // missed.
    category(people->minhStore, QString::fromUtf8("Zzz của Minh"), "expense");
    QStringList names;
    for (const FinanceCategoryModel &c : runSync(repo->getCategories(store, QStringLiteral("expense"))))
        names << c.name;
    EXPECT_EQ(names, QStringList(
                         {QString::fromUtf8("Nhập hàng"), QStringLiteral("Marketing"), QString::fromUtf8("Chi khác")}));
    // With no type given, the three expense categories and the income one all come back.
    EXPECT_EQ(runSync(repo->getCategories(store)).size(), 4);
    EXPECT_TRUE(runSync(repo->getCategories(std::nullopt)).isEmpty());
}

TEST_F(FinanceLive, AddWritesTheRowAndTheAuditLineAndARetryWritesItOnce) {
    const QString marketing = category(store, "Marketing", "expense");
    // Has to exist before the save, or the audit line would be written with nothing capturing it.
    testsupport::LogCapture log;
    ManualFinanceRecord entry{"expense", 1500000, marketing, QString::fromUtf8("Tờ rơi"), "bank", {}};
    // addRecord takes no store argument: the row goes to the current store, which SetUp set
    // through actAs.
    const rows::SaveResult<ManualFinanceRecord> written = runSync(repo->addRecord(entry));
    EXPECT_EQ(written.outcome, rows::SaveOutcome::Written);
    const QString id = written.stored->id;
    // Read with SQL instead of the repository, so the check covers the columns themselves. The
    // cast to float8 makes the amount a JSON number that can be compared with 1500000.
    const Json row =
        be->query(QStringLiteral("SELECT type, amount::float8 AS amount, category_id::text AS category_id,"
                                 " description, reference_id, is_auto, fund_type FROM public.finance_records"
                                 " WHERE id = $1 AND store_id = $2"),
                  {id, store})[0];
    EXPECT_EQ(row, Json::parse(R"({"type":"expense","amount":1500000,"category_id":")" + marketing.toStdString() +
                               R"(","description":"Tờ rơi","reference_id":null,"is_auto":false,"fund_type":"bank"})"));
    EXPECT_EQ(log.count(QString::fromUtf8("[checkout] Tao phieu Chi moi: Tờ rơi - So tien: 1500000d.")), 1);

    // Retries of a save whose answer was lost: the stored row is compared with what is sent now.
    entry.id = id;
    // Every retry carries the id of the stored row. Only the one equal in amount, fund and
    // category is StoredSame; changing any one of the three gives StoredDifferent.
    const struct {
        double amount;
        QString fund;
        std::optional<QString> category;
        rows::SaveOutcome outcome;
    } retries[] = {{1500000, "bank", marketing, rows::SaveOutcome::StoredSame},
                   {1400000, "bank", marketing, rows::SaveOutcome::StoredDifferent},
                   {1500000, "cash", marketing, rows::SaveOutcome::StoredDifferent},
                   {1500000, "bank", std::nullopt, rows::SaveOutcome::StoredDifferent}};
    for (const auto &r : retries) {
        ManualFinanceRecord retry = entry;
        retry.amount = r.amount;
        retry.fundType = r.fund;
        retry.categoryId = r.category;
        const rows::SaveResult<ManualFinanceRecord> again = runSync(repo->addRecord(retry));
        EXPECT_EQ(again.outcome, r.outcome) << r.amount << ' ' << r.fund.toStdString();
        ASSERT_TRUE(again.stored);
        // Whatever the retry sent, the answer carries the values first written: a differing retry
        // neither overwrites the row nor is echoed back.
        EXPECT_EQ(again.stored->amount, 1500000);
        EXPECT_EQ(again.stored->fundType, QStringLiteral("bank"));
    }
    EXPECT_EQ(count(store), 1);
    // The audit line follows the first write and the retry with the same content only.
    EXPECT_EQ(log.count(QStringLiteral("So tien: 1400000d")), 0);

    // With no description the audit line says so in words, and the fraction of 2500.9 is cut off.
    ManualFinanceRecord bare{"income", 2500.9, std::nullopt, std::nullopt, "cash", {}};
    runSync(repo->addRecord(bare));
    EXPECT_EQ(log.count(QStringLiteral("Tao phieu Thu moi: khong ghi chu - So tien: 2500d.")), 1);

    // "all" works as a filter choice elsewhere, but an entry has to name a real fund, so the save
    // is refused.
    ManualFinanceRecord noFund{"income", 10, std::nullopt, std::nullopt, "all", {}};
    EXPECT_EQ(errorOf([&] { runSync(repo->addRecord(noFund)); }), QString::fromUtf8("Chưa chọn quỹ giao dịch"));
    // From here the client has no current store. The final count is 2, the first entry and the
    // bare one, so neither refused save left a row.
    actAs(people->lanToken, std::nullopt);
    EXPECT_EQ(errorOf([&] { runSync(repo->addRecord(bare)); }), QString::fromUtf8("Chưa chọn quán"));
    EXPECT_EQ(count(store), 2);
}

TEST_F(FinanceLive, OnlyManualRowsOfTheStoreAreDeleted) {
    const QString manual = seed(store, {.amount = 10});
    const QString automatic = seed(store, {.amount = 20, .isAuto = true});
    const QString foreign = seed(people->minhStore, {.amount = 30});
    testsupport::LogCapture log;

    runSync(repo->deleteRecord(manual));
    EXPECT_EQ(count(store, QStringLiteral("AND id = '%1'").arg(manual)), 0);
    EXPECT_EQ(log.count(QStringLiteral("Xoa phieu thu/chi (ID: %1) thanh cong.").arg(manual)), 1);

    // An automatic row, another store's row, one already deleted and a malformed id all get the
    // same message, so the caller cannot tell which case it hit.
    for (const QString &id : {automatic, foreign, manual, QStringLiteral("not-an-id")})
        EXPECT_EQ(errorOf([&] { runSync(repo->deleteRecord(id)); }), QString::fromUtf8("Không thể xoá giao dịch này"));
    EXPECT_EQ(count(store, QStringLiteral("AND id = '%1'").arg(automatic)), 1);
    EXPECT_EQ(count(people->minhStore, QStringLiteral("AND id = '%1'").arg(foreign)), 1);
    // Still the one line from the successful delete: refused deletes write no success line.
    EXPECT_EQ(log.count(QStringLiteral("Xoa phieu")), 1);
}

TEST_F(FinanceLive, TheTableRefusesWhatOnlyTheServerMayWrite) {
    const QString automatic = seed(store, {.amount = 20, .isAuto = true});
    auto &c = *env.client();
    // Gives the back end's status, or 0 when the call goes through. Any other exception escapes
    // and fails the test instead of passing for a refusal.
    const auto status = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const platform::backend::BackendError &e) {
            return e.status();
        }
        return 0;
    };
    Json update = Json::object();
    update["amount"] = 1;
    EXPECT_EQ(
        status([&] { runSync(c.from("finance_records").update(update).eq("id", automatic.toStdString()).execute()); }),
        403);
    // Fills in a valid store and time, so each refusal below is down to the fields that the case
    // itself sets.
    const auto insert = [&](Json row) {
        row["store_id"] = store.toStdString();
        row["recorded_at"] = "2026-12-14T01:00:00Z";
        return status([&] { runSync(c.from("finance_records").insert(row).execute()); });
    };
    // For these four only the refusal matters, not its exact status; the category of another store
    // below is pinned to 409.
    EXPECT_GE(insert(Json{{"type", "income"}, {"amount", 5}, {"is_auto", true}}), 400);
    EXPECT_GE(insert(Json{{"type", "income"}, {"amount", -5}}), 400);
    EXPECT_GE(insert(Json{{"type", "gift"}, {"amount", 5}}), 400);
    EXPECT_GE(insert(Json{{"type", "income"}, {"amount", 5}, {"fund_type", "card"}}), 400);
    const QString foreignCategory = category(people->minhStore, "Minh's", "income");
    EXPECT_EQ(insert(Json{{"type", "income"}, {"amount", 5}, {"category_id", foreignCategory.toStdString()}}), 409);
    // The single row is the automatic one seeded at the start; none of the inserts got in.
    EXPECT_EQ(count(store), 1);
}

TEST_F(FinanceLive, ABookingIsWrittenOncePerIdAndOncePerReference) {
    // Signed-in users never book an automatic row, in their own store or another.
    for (const QByteArray &token : {people->lanToken, people->hoaToken, people->minhToken}) {
        auto member = device(token, store);
        try {
            // Reaching the next line means the booking was accepted, which is the failure here;
            // the expected path is the catch. Lan owns the store and is refused like the others.
            runSync(book(member.get(), booking(store, "income", 1, "order-x", "cash", true)));
            ADD_FAILURE() << "a member booked an automatic row";
        } catch (const platform::backend::BackendError &e) {
            EXPECT_EQ(e.status(), 403);
            EXPECT_EQ(e.message(), QString::fromUtf8("Bạn không có quyền thực hiện thao tác này."));
        }
    }
    EXPECT_EQ(count(store), 0);

    // The back end's own callers (the service key here) book once per id and once per reference.
    auto server = device(be->serviceKey(), store);
    // p_once is false, so it is the repeated p_id that makes the second send answer false and
    // leaves one row.
    const Json sale = booking(store, "income", 120000, "order-1", "bank", false);
    EXPECT_EQ(runSync(book(server.get(), sale)), true);
    EXPECT_EQ(runSync(book(server.get(), sale)), false);
    EXPECT_EQ(count(store, QStringLiteral("AND reference_id = 'order-1' AND is_auto")), 1);
    // The lookup needs both reference and type: the same order has no expense booking, so that
    // query gives no fund.
    EXPECT_EQ(runSync(repo->autoRecordFund(QStringLiteral("order-1"), QStringLiteral("income"))),
              QStringLiteral("bank"));
    EXPECT_EQ(runSync(repo->autoRecordFund(QStringLiteral("order-1"), QStringLiteral("expense"))), std::nullopt);

    // Two callers book the same note at once: one row.
    auto second = device(be->serviceKey(), store);
    int written = 0, done = 0;
    // Each call builds its own p_id, so the two bookings share only the reference, and p_once has
    // to reduce them to one row.
    const auto once = [&](platform::backend::BackendClient *client) {
        // The coroutine lambda captures nothing and gets everything as parameters. The lambda
        // object is gone once this statement ends, while parameters live in the coroutine's frame
        // until it finishes.
        auto task = [](platform::backend::BackendClient *c, Json args, int *w, int *d) -> QCoro::Task<> {
            const Json answer = co_await book(c, std::move(args));
            *w += answer == Json(true) ? 1 : 0;
            ++*d;
        }(client, booking(store, "expense", 500000, "po-1", "cash", true), &written, &done);
        (void)task;
    };
    // A QCoro task starts running as soon as it is called, so both requests are under way before
    // the wait below.
    once(server.get());
    once(second.get());
    // done counts answers, not successes, because one of the two callers is expected to be told
    // false.
    ASSERT_TRUE(waitUntil([&] { return done == 2; }));
    EXPECT_EQ(written, 1);
    EXPECT_EQ(count(store, QStringLiteral("AND reference_id = 'po-1'")), 1);
}

TEST_F(FinanceLive, AnotherDevicesRecordReachesTheLiveList) {
    // Hoa's role opens the cash book in this store.
    be->exec(QStringLiteral("INSERT INTO public.store_roles (store_id, name, modules) VALUES ('%1', 'cashier',"
                            " '[\"pos\",\"finance\"]')")
                 .arg(store));
    const DateRange today = DateRange::today(QDateTime::currentDateTime());
    QList<QList<FinanceRecordModel>> lists;
    platform::Subscription sub =
        repo->watchRecords(store, today.from, std::nullopt, today.to).listen([&](QList<FinanceRecordModel> l) {
            lists << l;
        });
    // Waiting for the initial reads first means that Hoa's record can reach the list only as a
    // later change.
    ASSERT_TRUE(waitUntil([&] { return lists.size() >= 3; })); // the first read, the robust read, the snapshot

    auto hoa = device(people->hoaToken, store);
    // Built on Hoa's own client instead of the shared one, so the write really comes from another
    // signed-in device.
    const FinanceRepository hers(hoa.get());
    ManualFinanceRecord entry{"income", 45000, std::nullopt, QString::fromUtf8("Thu từ máy Hoa"), "cash", {}};
    const QString id = runSync(hers.addRecord(entry)).stored->id;
    // Looks at the newest list only, as the earlier ones were delivered before the record existed.
    ASSERT_TRUE(waitUntil([&] { return !lists.isEmpty() && ids(lists.last()) == QStringList{id}; }));
    EXPECT_EQ(lists.last().first().description, QString::fromUtf8("Thu từ máy Hoa"));
}

TEST_F(FinanceLive, OnlyWhoMayOpenTheCashBookReadsAndWritesIt) {
    // Hoa is the cashier; the store defines no roles, so hers are the built-in cashier's (counter, tables).
    seed(store, {.type = QStringLiteral("income"), .amount = 150000, .isAuto = true});
    const QString manual = seed(store, {.amount = 20000});
    auto hoa = device(people->hoaToken, store);
    // Gives status and message together, and {0, empty} when nothing is thrown, so the same helper
    // can also assert that a call was allowed.
    const auto refusal = [](const std::function<void()> &f) -> std::pair<int, QString> {
        try {
            f();
        } catch (const platform::backend::BackendError &e) {
            return {e.status(), e.message()};
        }
        return {0, {}};
    };
    // A reader without the right gets no error, just no rows, so access is measured by the number
    // returned.
    const auto rows = [&] { return runSync(hoa->from("finance_records").select("id").execute()).size(); };
    const auto insert = [&] {
        Json row{{"store_id", store.toStdString()},
                 {"type", "expense"},
                 {"amount", 1000},
                 {"recorded_at", "2026-12-14T01:00:00Z"},
                 {"fund_type", "cash"}};
        runSync(hoa->from("finance_records").insert(row).execute());
    };
    // The range is wide enough to cover any row of the test, so only the caller's rights decide
    // the outcome.
    const auto stats = [&] {
        runSync(hoa->rpc("finance_period_stats", Json{{"p_store_id", store.toStdString()},
                                                      {"p_from", "2020-01-01T00:00:00Z"},
                                                      {"p_to", "2099-01-01T00:00:00Z"},
                                                      {"p_fund", nullptr}})
                    .execute());
    };
    const std::pair<int, QString> noBook{403, QString::fromUtf8("Bạn không có quyền ghi sổ thu chi của quán này")};
    const std::pair<int, QString> noSums{403, QString::fromUtf8("Bạn không có quyền xem sổ thu chi của quán này")};
    EXPECT_EQ(rows(), 0u);
    EXPECT_EQ(refusal(insert), noBook);
    // The delete is not refused: it matches no row that Hoa may see and so succeeds without
    // effect. Only the count of 2 below proves that the manual row is still there.
    EXPECT_EQ(
        refusal([&] { runSync(hoa->from("finance_records").delete_().eq("id", manual.toStdString()).execute()); }),
        (std::pair<int, QString>{0, {}}));
    EXPECT_EQ(refusal(stats), noSums);
    EXPECT_EQ(count(store), 2); // nothing written, nothing removed

    // A store role of that name with the reports: the sums, not the rows.
    be->exec(QStringLiteral("INSERT INTO public.store_roles (store_id, name, modules) VALUES ('%1', 'cashier',"
                            " '[\"pos\",\"report\"]')")
                 .arg(store));
    // The sums are now allowed while the select still gives nothing: the report module opens the
    // function, not the table.
    EXPECT_EQ(refusal(stats), (std::pair<int, QString>{0, {}}));
    EXPECT_EQ(rows(), 0u);
    // Unreadable module text opens nothing; with the cash book, the rows and a manual entry.
    be->exec(QStringLiteral("UPDATE public.store_roles SET modules = '[finance' WHERE store_id = '%1'").arg(store));
    // "[finance" is not valid JSON. It contains the module's name, yet it must not open the cash
    // book, and it also takes away the sums that the previous role allowed.
    EXPECT_EQ(refusal(stats), noSums);
    be->exec(
        QStringLiteral("UPDATE public.store_roles SET modules = '[\"finance\"]' WHERE store_id = '%1'").arg(store));
    // Both seeded rows are visible, the automatic one too; the insert that follows brings the
    // store to 3.
    EXPECT_EQ(rows(), 2u);
    EXPECT_EQ(refusal(insert), (std::pair<int, QString>{0, {}}));
    EXPECT_EQ(count(store), 3);

    // The owner reads everything whatever the roles say.
    EXPECT_EQ(runSync(env.client()->from("finance_records").select("id").execute()).size(), 3u);
}

TEST_F(FinanceLive, TwelveHundredRecordsAreReadWhole) {
    // One statement seeds all rows. now() is fixed within a transaction, so the times are exactly
    // one second apart and no two are equal, which gives the list a single correct order.
    be->query(QStringLiteral("INSERT INTO public.finance_records (store_id, type, amount, recorded_at, fund_type)"
                             " SELECT $1, CASE WHEN g % 3 = 0 THEN 'expense' ELSE 'income' END, g * 10 + 0.5,"
                             " now() - make_interval(secs => g), 'cash' FROM generate_series(1, 1200) g RETURNING id"),
              {store});
    // The oldest row is 1200 seconds, or 20 minutes, old, well within the day before. The extra
    // minute at the end leaves room for the two clocks to differ.
    const DateRange wide{QDateTime::currentDateTimeUtc().addDays(-1), QDateTime::currentDateTimeUtc().addSecs(60), "x"};
    const QList<FinanceRecordModel> list = firstList(repo->watchRecords(store, wide.from, std::nullopt, wide.to));
    EXPECT_EQ(list.size(), 1200);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                               [](const auto &a, const auto &b) { return a.recordedAt > b.recordedAt; }));
    const FinanceStats s = runSync(repo->getStats(store, wide, QStringLiteral("cash")));
    // Σ(10g + 0.5) over g ≢ 0 (mod 3) and over g ≡ 0 (mod 3), g = 1…1200.
    double income = 0, expense = 0;
    // Income comes to 4,800,400 and expense to 2,406,200. Each amount is a multiple of 0.5, which
    // a double holds exactly, so the sums can be compared without a tolerance.
    for (int g = 1; g <= 1200; ++g) (g % 3 == 0 ? expense : income) += g * 10 + 0.5;
    EXPECT_EQ(s.income, income);
    EXPECT_EQ(s.expense, expense);
    EXPECT_EQ(s.recordCount, 1200);
    // Taken at the end of the range, the opening balance covers all 1200 rows: 4,800,400 -
    // 2,406,200 = 2,394,200.
    EXPECT_EQ(runSync(repo->openingBalance(store, wide.to, QStringLiteral("cash"))), income - expense);
    // Unlike getStats, which answers a null store with zeroed figures, the balance raises an
    // error.
    EXPECT_EQ(errorOf([&] { runSync(repo->openingBalance(std::nullopt, wide.to, std::nullopt)); }),
              QString::fromUtf8("Không tìm thấy thông tin cửa hàng"));
}

TEST_F(FinanceLive, ABookingFromAnotherSqlFunctionJoinsItsTransaction) {
    // As a member, inside a transaction that then fails or commits (what a module's own function does).
    // A definer function runs as its owner, with the member's claims.
    const QString asLan = QStringLiteral("SELECT set_config('request.jwt.claims',"
                                         " json_build_object('sub', '%1', 'role', 'authenticated')::text, true);")
                              .arg(people->lan);
    // The id is made once, so both runs below send the same id and reference. The second can write
    // its row only if the rollback of the first left nothing behind.
    const QString book = QStringLiteral("SELECT public.book_finance_record('%1', '%2', 'income', 50000, 'Nạp ví',"
                                        " 'customer-1', 'cash', now(), true);")
                             .arg(testsupport::newUuid(), store);
    // The claims are set for the transaction only, so they have to be sent again with each BEGIN.
    be->exec(QStringLiteral("BEGIN; ") + asLan + book + QStringLiteral(" ROLLBACK;"));
    EXPECT_EQ(count(store), 0);
    be->exec(QStringLiteral("BEGIN; ") + asLan + book + QStringLiteral(" COMMIT;"));
    EXPECT_EQ(count(store, QStringLiteral("AND is_auto AND reference_id = 'customer-1'")), 1);
    // Here the role is switched as well as the claims, so the member calls the function directly
    // instead of through one running as its owner, and is refused.
    EXPECT_THROW(
        be->exec(QStringLiteral("BEGIN; SET LOCAL role authenticated; ") + asLan + book + QStringLiteral(" COMMIT;")),
        std::runtime_error);
    // The error left the connection inside an aborted transaction, where PostgreSQL rejects
    // further queries; without this the count below would fail.
    be->exec(QStringLiteral("ROLLBACK;"));
    EXPECT_EQ(count(store), 1);
}
