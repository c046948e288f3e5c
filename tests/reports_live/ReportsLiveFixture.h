/*
 * Gives each test a new store in SetUp and signs in as its owner, so exact counts hold whatever
 * earlier tests left behind. The seeding helpers write rows through the superuser connection and
 * take the store as an argument, so they can also fill stores the acting person does not use. The
 * reads go through the shared client instead, as the person and store that actAs set last. A test
 * therefore seeds first, picks the acting person, and then reads. The people are shared by the
 * whole process and outlive each fixture.
 */
#pragma once
// A real back end for the report reads: Lan owns stores made per test (Hoa is their cashier), Minh owns one of his
// own. Rows are seeded with superuser SQL; the shared client is the acting person's with a fixed current store.
#include "modules/reports/data/ReportsRepository.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/RepositoryBase.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/MemberClient.h"
#include "support/TestBackend.h"
#include "support/ThreePeople.h"
#include "support/TwoStores.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace reportslive {

struct People : testsupport::ThreePeople {
    // Made on first use and kept by a pointer that is not deleted, so the accounts are created
    // once per process and no destructor runs at exit.
    static People &get() {
        static People *p =
            new People{testsupport::ThreePeople::create(QStringLiteral("+8493700000"), QStringLiteral("VL-RPMINH"))};
        return *p;
    }
};

// Wall-clock time in the machine's own zone. The hour defaults to noon, well away from a day
// boundary.
inline QDateTime local(int y, int mo, int d, int h = 12, int mi = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); }
// Turns local time into an instant ending in Z. At UTC+7, 1 March 00:30 becomes
// 2025-02-28T17:30:00.000Z.
inline QString utc(const QDateTime &t) { return t.toUTC().toString(Qt::ISODateWithMs); }

class ReportsLive : public ::testing::Test {
protected:
    explicit ReportsLive(testsupport::AppOptions look = {}) : env(onTheLiveBackEnd(std::move(look))) {}
    // Static because it runs while env is still being built. It overwrites the backend in the
    // options given, so a derived fixture can vary the rest but not leave the live back end.
    static testsupport::AppOptions onTheLiveBackEnd(testsupport::AppOptions o) {
        o.backend = testsupport::Backend::live();
        return o;
    }
    void SetUp() override {
        store = testsupport::newStoreOf(people->lan, people->hoa, QStringLiteral("Quán Lan"));
        actAs(people->lanToken, store);
    }
    void TearDown() override {
        // Both settings are process-wide, so they are reset here, while env and its client still
        // exist.
        platform::backend::setStoreIdSource(nullptr);
        platform::backend::BackendClient::setInstanceForTests(env.client());
    }
    // The token and the store are independent: a test can pair a person with a store they do not
    // belong to, or pass nullopt for no current store.
    void actAs(const QByteArray &token, const std::optional<QString> &current) {
        testsupport::actAs(*env.client(), token, current);
    }

    // A goods-received note with its lines {name, quantity, subtotal}.
    struct Line {
        QString name;
        double quantity;
        double subtotal;
    };
    // The total is stored as given and not summed from the lines, so a test can make the two
    // differ and see which one a report uses.
    QString purchase(const QString &inStore, const QDateTime &at, double total, const QList<Line> &lines,
                     const QString &status = QStringLiteral("received")) {
        const QString id = testsupport::newUuid();
        // The total is written in fixed notation because the default number format keeps only six
        // significant digits.
        be->query(QStringLiteral("INSERT INTO public.purchase_orders (id, store_id, po_number, status, total_amount,"
                                 " created_at) VALUES ($1, $2, $3, $4, $5::numeric, $6::timestamptz) RETURNING id"),
                  {id, inStore, QStringLiteral("PN-") + id.left(6), status, QString::number(total, 'f', 2), utc(at)});
        // Line numbers start at 0 for each note and follow the list order.
        int n = 0;
        for (const Line &l : lines)
            be->query(QStringLiteral("INSERT INTO public.purchase_items (po_id, line_no, product_name, quantity,"
                                     " unit_cost, subtotal) VALUES ($1, $2::int, $3, $4::numeric, 0, $5::numeric)"
                                     " RETURNING id"),
                      {id, QString::number(n++), l.name, QString::number(l.quantity), QString::number(l.subtotal)});
        return id;
    }
    // The server stamps a new row's time; the seed moves it afterwards.
    void voidLog(const QString &inStore, const QDateTime &at, double amount, const QString &label) {
        // The id is chosen here so that the UPDATE below can find the row again.
        const QString id = testsupport::newUuid();
        be->query(QStringLiteral("INSERT INTO public.void_audit_logs (id, store_id, void_type, label, amount)"
                                 " VALUES ($1, $2, 'cancel_table', $3, $4::numeric) RETURNING id"),
                  {id, inStore, label, QString::number(amount)});
        be->query(QStringLiteral("UPDATE public.void_audit_logs SET created_at = $2::timestamptz WHERE id = $1"
                                 " RETURNING id"),
                  {id, utc(at)});
    }
    // Both ends are required, so this seeds finished shifts only.
    void shift(const QString &inStore, const QString &user, const QDateTime &in, const QDateTime &out) {
        be->query(QStringLiteral("INSERT INTO public.staff_shifts (user_id, store_id, clock_in, clock_out)"
                                 " VALUES ($1, $2, $3::timestamptz, $4::timestamptz) RETURNING id"),
                  {user, inStore, utc(in), utc(out)});
    }
    // The voucher code travels inside the note text, as in "[Voucher: TET]", while the discount
    // has its own column.
    void voucherSale(const QString &inStore, const QDateTime &at, double discount, const QString &note,
                     const QString &staffName = QString()) {
        QString staff;
        // Tests for null, not empty: without a name no staff row is made and staff stays a null
        // string. It must reach the server as NULL, since an empty text is not a valid uuid.
        if (!staffName.isNull()) {
            staff = testsupport::newUuid();
            be->query(QStringLiteral("INSERT INTO public.staff_members (id, store_id, name) VALUES ($1, $2, $3)"
                                     " RETURNING id"),
                      {staff, inStore, staffName});
        }
        be->query(QStringLiteral("INSERT INTO public.orders (id, store_id, order_number, discount, note, staff_id,"
                                 " created_at) VALUES ($1, $2, $3, $4::numeric, $5, $6::uuid, $7::timestamptz)"
                                 " RETURNING id"),
                  {testsupport::newUuid(), inStore, QStringLiteral("VL-") + testsupport::newUuid().left(8),
                   QString::number(discount), note, staff, utc(at)});
    }

    // Members are built in this order, so the people exist before env starts.
    std::shared_ptr<app::ReportsRepository> repo = std::make_shared<app::ReportsRepository>();
    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    People *people = &People::get();
    testsupport::AppEnvironment env;
    QString store;
};

} // namespace reportslive
