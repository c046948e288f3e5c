// Who reads and writes payroll: payroll managers (owner, managers, "accountant"/"ketoan"), the member a record
// belongs to, and nobody of another store.
#include "PayrollLiveHelpers.h"
#include "PayrollWorld.h"

#include "modules/tinhluong/TinhLuongRouteScreen.h"
#include "modules/tinhluong/repositories/PayrollDisputeRepository.h"

using namespace payrolllive;
using namespace app::tinhluong;
using testsupport::runSync;

namespace {

// Starts from Json::object() so that an empty list still gives an object and not null.
Json args(std::initializer_list<std::pair<const char *, Json>> members) {
    Json o = Json::object();
    for (const auto &[key, value] : members) o[key] = value;
    return o;
}

Json text(const QString &s) { return Json(s.toStdString()); }

} // namespace

// Sets one member's role to each spelling in turn and asks both sides: the database function
// can_manage_payroll and the screen's viewFor. No expected answer is listed; the two only have to
// agree. The odd spellings, a capital letter and a leading space, are where two separate
// implementations would drift apart first.
TEST_F(PayrollLive, PayrollManagersAreThoseThePayrollTabShowsThePayrollTo) {
    const char *roles[] = {"owner",   "manager",    "Quản lý", "Chủ quán", "accountant",
                           "ketoan",  "Accountant", " ketoan", "kế toán",  "waiter",
                           "Phục vụ", "cashier",    "Kho",     "Bếp",      ""};
    for (const char *role : roles) {
        // Written through the test's own database connection, so no member's rights decide whether
        // a role may be changed.
        db().query(QStringLiteral("UPDATE public.store_members SET role = $1 WHERE store_id = $2 AND user_id = $3"
                                  " RETURNING id"),
                   {QString::fromUtf8(role), store, p.chi});
        platform::backend::BackendClient &chi = actAs(p.chi, store);
        const bool server =
            runSync(call(&chi, QStringLiteral("can_manage_payroll"), args({{"store", text(store)}}))).get<bool>();
        app::SessionData s;
        // The session is filled by hand with the same user, store and role that the server reads
        // from its table, so the role is the only input that varies.
        s.userId = p.chi;
        s.storeId = store;
        s.role = QString::fromUtf8(role);
        const bool screen = app::TinhLuongRouteScreen::viewFor(s) == app::TinhLuongRouteScreen::View::Management;
        EXPECT_EQ(server, screen) << '"' << role << '"';
    }
    // The loop would pass if both sides said no to everyone, so this pins one answer that must be
    // yes.
    platform::backend::BackendClient &lan = actAs(p.lan, store);
    EXPECT_TRUE(runSync(call(&lan, QStringLiteral("can_manage_payroll"), args({{"store", text(store)}}))).get<bool>());
}

TEST_F(PayrollLive, AWaiterSeesOnlyTheirOwnPayAndWritesNothing) {
    // Chi gets a rate, a shift and later an item as well. Without her rows, a list holding only
    // Bình's would prove nothing about access.
    config(p.binh, QStringLiteral("Bình"), QStringLiteral("M1"), 0, 30000);
    config(p.chi, QStringLiteral("Chi"), QStringLiteral("M1"), 0, 40000);
    shift(p.binh, local(2025, 4, 7, 8), local(2025, 4, 7, 16));
    shift(p.chi, local(2025, 4, 7, 8), local(2025, 4, 7, 16));
    const PayrollPeriodModel apr =
        period(QStringLiteral("2025-04-01"), QStringLiteral("2025-04-30"), QStringLiteral("T4"));
    ASSERT_EQ(runSync(repo.generateForPeriod(apr)), 2);
    const QString binhRecord = QString::fromStdString(recordOf(apr.id, p.binh).at("id").get<std::string>());
    const QString chiRecord = QString::fromStdString(recordOf(apr.id, p.chi).at("id").get<std::string>());
    // Gives payroll_items a row, so the empty list Bình reads below comes from his rights and not
    // from an empty table.
    runSync(repo.addItem(chiRecord, QStringLiteral("bonus"), QStringLiteral("Thưởng"), 10000));

    // The repository calls from here on are made as Bình; the period, the records and the item had
    // to be created before this switch.
    platform::backend::BackendClient &binh = actAs(p.binh, store);
    // The period exists, yet a member cannot read the table itself; its name and dates reach him
    // through my_payslips.
    EXPECT_TRUE(rowsOf(binh, QStringLiteral("payroll_periods")).empty());
    const Json records = rowsOf(binh, QStringLiteral("payroll_records"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.at(0).at("user_id"), p.binh.toStdString());
    EXPECT_TRUE(rowsOf(binh, QStringLiteral("payroll_items")).empty());
    const Json configs = rowsOf(binh, QStringLiteral("staff_salary_configs"));
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs.at(0).at("user_id"), p.binh.toStdString());

    // The member's payslips: own records with the period's name, dates and status, never its total.
    const Json slips = runSync(call(&binh, QStringLiteral("my_payslips"), args({{"p_store_id", text(store)}})));
    ASSERT_EQ(slips.size(), 1u);
    // The four members are the name, the two dates and the status.
    EXPECT_EQ(slips.at(0).at("payroll_periods").size(), 4u);
    EXPECT_FALSE(slips.at(0).at("payroll_periods").contains("total_amount"));
    const QList<MyPayslipEntry> mine = runSync(repo.fetchMyPayslips());
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0].periodName, "T4");
    // 8 hours at 30000 make 240000. Chi's bonus of 10000 must not show up here.
    EXPECT_EQ(mine[0].record.netPay, 240000);

    // No write but a dispute about the own record.
    const QString refused = QStringLiteral("Bạn không có quyền quản lý bảng lương của quán này");
    EXPECT_EQ(failureOf([&] { runSync(repo.addItem(binhRecord, QStringLiteral("bonus"), QStringLiteral("x"), 1)); }),
              refused);
    EXPECT_EQ(failureOf([&] { runSync(repo.updatePeriodStatus(apr.id, QStringLiteral("pending_review"))); }), refused);
    EXPECT_EQ(failureOf([&] { runSync(repo.markRecordPaid(binhRecord, QStringLiteral("cash"))); }), refused);
    EXPECT_EQ(failureOf([&] { runSync(repo.updatePeriodTotal(apr.id)); }), refused);
    EXPECT_EQ(failureOf([&] { runSync(repo.generateForPeriod(apr)); }), refused);
    // The row names his own store, his own user id and an existing period, so what is left to
    // refuse it is the missing right to write. It is sent straight to the table, past the checks
    // the repository might make.
    Json forged = Json::object();
    forged["id"] = text(testsupport::newUuid());
    forged["store_id"] = text(store);
    forged["period_id"] = text(apr.id);
    forged["user_id"] = text(p.binh);
    forged["staff_name"] = "Bình";
    forged["net_pay"] = 99000000;
    auto insert = binh.from(QStringLiteral("payroll_records"));
    insert.insert(forged);
    // statusOf gives the HTTP status of a failed request; 403 means the server itself refused.
    EXPECT_EQ(statusOf(insert.execute()), 403);
    auto raise = binh.from(QStringLiteral("payroll_records"));
    raise.update(Json{{"net_pay", 99000000}}).eq(QStringLiteral("id"), text(binhRecord));
    EXPECT_EQ(statusOf(raise.execute()), 403);
    // Unlike the writes above, this one ends without an error, so a status would show nothing.
    // What counts is the stored rate, which must still be 30000.
    auto ownConfig = binh.from(QStringLiteral("staff_salary_configs"));
    ownConfig.update(Json{{"hourly_rate", 99000}}).eq(QStringLiteral("user_id"), text(p.binh));
    testsupport::runSync(ownConfig.execute());
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT hourly_rate FROM public.staff_salary_configs WHERE user_id = $1 AND store_id = $2"),
                     {p.binh, store}),
              "30000");

    PayrollDisputeRepository disputes;
    PayrollRecordModel chiRecordModel;
    chiRecordModel.id = chiRecord;
    chiRecordModel.staffName = QStringLiteral("Chi");
    EXPECT_EQ(
        failureOf([&] { runSync(disputes.sendDispute(chiRecordModel, QStringLiteral("other"), QStringLiteral("x"))); }),
        "Bạn chỉ gửi được khiếu nại về phiếu lương của mình");
    // Only the id matters to the server; the false name is there to show that it is not taken
    // over.
    PayrollRecordModel own;
    own.id = binhRecord;
    own.staffName = QStringLiteral("Tên giả");
    const Json sent =
        runSync(disputes.sendDispute(own, QStringLiteral("total_hours"), QStringLiteral("  Thiếu 1 giờ  ")));
    EXPECT_EQ(sent.at("staff_name"), "Bình"); // the record's name, not the one sent
    EXPECT_EQ(sent.at("message"), "Thiếu 1 giờ");
    EXPECT_EQ(sent.at("status"), "open");
    EXPECT_EQ(sent.at("user_id"), p.binh.toStdString());
    const QString disputeId = QString::fromStdString(sent.at("id").get<std::string>());
    // The member who sent a dispute may not answer it through the repository, nor, as the next
    // request shows, close it by updating the table.
    EXPECT_EQ(failureOf([&] { runSync(disputes.answerDispute(disputeId, QStringLiteral("Tự trả lời"))); }),
              "Bạn không có quyền xử lý khiếu nại của quán này");
    auto close = binh.from(QStringLiteral("payroll_disputes"));
    close.update(Json{{"status", "resolved"}}).eq(QStringLiteral("id"), text(disputeId));
    EXPECT_EQ(statusOf(close.execute()), 403);
    // Read back outside Bình's session, to show that the refused update changed nothing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM public.payroll_disputes WHERE id = $1"), {disputeId}), "open");
    EXPECT_EQ(runSync(disputes.fetchDisputes(binhRecord)).size(), 1);
    EXPECT_TRUE(runSync(disputes.fetchDisputes(chiRecord)).isEmpty());
}

TEST_F(PayrollLive, AMemberKeepsTheirLateMark) {
    // The row is inserted directly with a mark of 10 minutes, so the test does not depend on how
    // lateness is worked out at clock-in.
    const QString late =
        db().scalar(QStringLiteral("INSERT INTO public.staff_shifts (user_id, store_id, clock_in, is_late,"
                                   " late_minutes) VALUES ($1, $2, now(), true, 10) RETURNING id"),
                    {p.binh, store});
    platform::backend::BackendClient &binh = actAs(p.binh, store);
    // Each column is tried alone and then both together, since a rule that watched just one of
    // them would let the other be changed.
    for (const Json &change :
         {Json{{"is_late", false}}, Json{{"late_minutes", 3}}, Json{{"is_late", false}, {"late_minutes", 0}}}) {
        auto q = binh.from(QStringLiteral("staff_shifts"));
        q.update(change).eq(QStringLiteral("id"), text(late));
        EXPECT_EQ(statusOf(q.execute()), 403) << change.dump();
    }
    // Both columns are joined into one text: true and 10 give "true10". If either had changed, the
    // comparison would fail.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT is_late::text || late_minutes FROM public.staff_shifts WHERE id = $1"), {late}),
        "true10");
    // The member still closes the shift.
    auto closeShift = binh.from(QStringLiteral("staff_shifts"));
    // A date far ahead, so the end surely lies after the clock_in taken from now().
    closeShift.update(Json{{"clock_out", "2100-01-01T00:00:00Z"}}).eq(QStringLiteral("id"), text(late));
    // 0 stands for a request that went through. The rule on the late mark must not block ordinary
    // updates of the same row.
    EXPECT_EQ(statusOf(closeShift.execute()), 0);

    // A manager's own mark stays too; another member's may be corrected by a manager.
    const QString own =
        db().scalar(QStringLiteral("INSERT INTO public.staff_shifts (user_id, store_id, clock_in, is_late,"
                                   " late_minutes) VALUES ($1, $2, now(), true, 20) RETURNING id"),
                    {p.quang, store});
    platform::backend::BackendClient &quang = actAs(p.quang, store);
    // Quang may correct others, but the right does not extend to his own row; the same kind of
    // update on Bình's row passes below.
    auto clearOwn = quang.from(QStringLiteral("staff_shifts"));
    clearOwn.update(Json{{"is_late", false}}).eq(QStringLiteral("id"), text(own));
    EXPECT_EQ(statusOf(clearOwn.execute()), 403);
    auto correct = quang.from(QStringLiteral("staff_shifts"));
    correct.update(Json{{"is_late", false}, {"late_minutes", 0}}).eq(QStringLiteral("id"), text(late));
    EXPECT_EQ(statusOf(correct.execute()), 0);
    // Without a cast to text PostgreSQL returns a boolean as "t" or "f", hence "f" here and "true"
    // in the check above.
    EXPECT_EQ(scalar(QStringLiteral("SELECT is_late FROM public.staff_shifts WHERE id = $1"), {late}), "f");
}

// Fills all five payroll tables for one store, then reads them as a member of another. Every empty
// answer below therefore stands for refused access, not for missing data.
TEST_F(PayrollLive, AnotherStoreSeesNothing) {
    shift(p.binh, local(2025, 4, 8, 8), local(2025, 4, 8, 16));
    config(p.binh, QStringLiteral("Bình"), QStringLiteral("M1"), 0, 30000);
    const PayrollPeriodModel apr =
        period(QStringLiteral("2025-04-01"), QStringLiteral("2025-04-30"), QStringLiteral("T4"));
    ASSERT_EQ(runSync(repo.generateForPeriod(apr)), 1);
    const QString record = QString::fromStdString(recordOf(apr.id, p.binh).at("id").get<std::string>());
    runSync(repo.addItem(record, QStringLiteral("bonus"), QStringLiteral("Thưởng"), 10000));
    // Disputes are accepted only from the member the record belongs to, so the test has to act as
    // Bình before sending one.
    actAs(p.binh, store);
    PayrollRecordModel own;
    own.id = record;
    runSync(PayrollDisputeRepository().sendDispute(own, QStringLiteral("other"), QStringLiteral("Sai")));

    platform::backend::BackendClient &minh = actAs(p.minh, p.storeB);
    // Each table is read twice: once without a filter, which must not leak foreign rows, and once
    // asking for the other store by its id, which must give nothing either.
    for (const char *table :
         {"payroll_periods", "payroll_records", "payroll_items", "payroll_disputes", "staff_salary_configs"}) {
        EXPECT_TRUE(rowsOf(minh, QString::fromLatin1(table)).empty()) << table;
        auto named = minh.from(QString::fromLatin1(table));
        named.select().eq(QStringLiteral("store_id"), text(store));
        EXPECT_TRUE(runSync(named.execute()).empty()) << table;
    }
    const QString refused = QStringLiteral("Bạn không có quyền quản lý bảng lương của quán này");
    // Knowing the ids of another store's period and record is not enough to write to them; the
    // message is the one a member without rights gets in his own store.
    EXPECT_EQ(failureOf([&] { runSync(repo.updatePeriodStatus(apr.id, QStringLiteral("pending_review"))); }), refused);
    EXPECT_EQ(failureOf([&] { runSync(repo.addItem(record, QStringLiteral("bonus"), QStringLiteral("x"), 1)); }),
              refused);
    // The function gives an empty list for a store the caller does not belong to, rather than an
    // error.
    EXPECT_TRUE(runSync(call(&minh, QStringLiteral("my_payslips"), args({{"p_store_id", text(store)}}))).empty());
    // No period was created for this user's own store, so a single entry here would have come from
    // the other one.
    EXPECT_TRUE(runSync(repo.fetchPeriods()).isEmpty());
}
