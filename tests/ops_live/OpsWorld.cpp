/*
 * Builds the shared world of two stores, four accounts and five signed-in clients once per
 * process, and gives the tests helpers that seed rows with superuser SQL. The fixture's SetUp
 * points each client back at its home store and then calls actAs, which swaps the process-wide
 * client and current store; TearDown clears both. CountingRows replaces the default row source of
 * the robust streams with a wrapper that records how many fetches ran and how long the longest
 * lists were.
 */
#include "OpsWorld.h"

#include "platform/backend/RepositoryBase.h"

#include <QFile>
#include "support/MemberClient.h"
#include "support/TwoStores.h"

namespace opslive {

using platform::backend::BackendClient;
using platform::backend::RowFilter;

testsupport::TestBackend &db() { return testsupport::TestBackend::instance(); }

QString newId() { return testsupport::newUuid(); }

using testsupport::memberClient;

// The first call creates the ids, rows and clients; later calls return the same object, so rows a
// test leaves in stores A or B are seen by the tests after it. It is never deleted, and its
// clients live until the process ends.
World &World::get() {
    static World *w = nullptr;
    if (w) return *w;
    w = new World();
    w->a = newId();
    w->b = newId();
    w->lan = newId();
    w->binh = newId();
    w->chi = newId();
    w->minh = newId();
    auto &be = db();
    be.query(
        QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES ($1, '+84931000001', 'Lan'),"
                       " ($2, '+84931000002', 'Bình'), ($3, '+84931000003', 'Chi'), ($4, '+84931000004', 'Minh')"
                       " RETURNING id"),
        {w->lan, w->binh, w->chi, w->minh});
    be.query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                            " ($1, 'Quán A', 'VL-OPA1', $3), ($2, 'Quán B', 'VL-OPB2', $4) RETURNING id"),
             {w->a, w->b, w->lan, w->minh});
    be.query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                            " ($1, $5, 'owner', true), ($2, $5, 'Phục vụ', false), ($3, $5, 'Phục vụ', false),"
                            " ($4, $6, 'owner', true) RETURNING id"),
             {w->lan, w->binh, w->chi, w->minh, w->a, w->b});
    w->lanClient = memberClient(w->lan, w->a);
    w->binhPhone = memberClient(w->binh, w->a);
    w->binhTablet = memberClient(w->binh, w->a);
    w->chiClient = memberClient(w->chi, w->a);
    w->minhClient = memberClient(w->minh, w->b);
    return *w;
}

// A template without a role gets a NULL store_role_id: nullif runs before the cast to uuid, which
// would reject an empty text.
QString seedTemplate(const QString &store, const QString &title, const QString &roleId) {
    return db().scalar(QStringLiteral("INSERT INTO public.ops_task_templates (id, store_id, title, store_role_id)"
                                      " VALUES (gen_random_uuid(), $1, $2, nullif($3, '')::uuid) RETURNING id"),
                       {store, title, roleId.isNull() ? QString() : roleId});
}

// The address goes into the environment of the whole process, so the caller has to unset it in its
// teardown. The settings are upserted because each test may bring a new drive for the same store,
// and the latest key and root folder must win.
QString useFakeDrive(testsupport::FakeDrive &drive, const QString &store) {
    qputenv("VELICO_DRIVE_API_URL", drive.url().toString().toUtf8());
    const QString root = drive.addFolder(QStringLiteral("Velico"), QStringLiteral("root"));
    const QString key = QString::fromStdString(drive.serviceAccountKey().dump());
    for (const auto &[name, value] :
         {std::pair{QStringLiteral("drive_service_account"), key}, std::pair{QStringLiteral("drive_folder_id"), root}})
        db().query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1, $2, $3)"
                                  " ON CONFLICT (store_id, key) DO UPDATE SET value = excluded.value RETURNING id"),
                   {store, name, value});
    return root;
}

// The bytes are not a real image; the bucket test compares the downloaded body with exactly this
// text. QFile's destructor flushes and closes the file on return, so the path can be read at once.
QString writePhoto(const QTemporaryDir &dir, const QString &name) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("jpeg-proof");
    return path;
}

// Log i goes to staff number 1 + i % size (SQL arrays start at 1) and is completed when i divides
// by 3: 1500 logs give 500 completed and 1000 pending. staffIds must not be empty, as its size is
// the divisor. The space in "% 3" keeps arg() from taking it for the place marker %3.
void seedLogs(const QString &store, const QDate &day, int count, const QStringList &staffIds) {
    // Test data only (ids, a date and a number): written into the statement, which exec runs as it stands.
    db().exec(QStringLiteral(
                  "WITH t AS (INSERT INTO public.ops_task_templates (id, store_id, title)"
                  "  SELECT gen_random_uuid(), '%1', 'Việc ' || g FROM generate_series(1, %3) g RETURNING id),"
                  " n AS (SELECT id, row_number() OVER () AS i FROM t)"
                  " INSERT INTO public.ops_daily_logs (store_id, template_id, log_date, staff_id, staff_name, status)"
                  " SELECT '%1', n.id, '%2', (ARRAY['%4']::uuid[])[1 + (n.i % %5)::int], 'NV',"
                  "  CASE WHEN n.i % 3 = 0 THEN 'completed' ELSE 'pending' END FROM n")
                  .arg(store, day.toString(Qt::ISODate))
                  .arg(count)
                  .arg(staffIds.join(QStringLiteral("','")))
                  .arg(staffIds.size()));
}

// The clients outlive each test and tests change their x-store-id header, so every header is set
// again here.
void OpsLiveTest::SetUp() {
    for (auto *client : {w.lanClient.get(), w.binhPhone.get(), w.binhTablet.get(), w.chiClient.get()})
        client->setHeader("x-store-id", w.a.toUtf8());
    w.minhClient->setHeader("x-store-id", w.b.toUtf8());
    actAs(*w.lanClient, w.a);
}

void OpsLiveTest::TearDown() {
    platform::backend::setStoreIdSource(nullptr);
    BackendClient::setInstanceForTests(nullptr);
}

// Leaves the client's x-store-id header as it is; a test that moves to another store sets that
// header as well.
void OpsLiveTest::actAs(BackendClient &client, const std::optional<QString> &store) {
    BackendClient::setInstanceForTests(&client);
    testsupport::FixedStoreSource::install(store);
}

int OpsLiveTest::count(const QString &sql, const QStringList &params) { return db().scalar(sql, params).toInt(); }

namespace {
// Passes rows through unchanged and only notes their number.
class CountingSource : public platform::backend::RowSource {
public:
    explicit CountingSource(std::shared_ptr<ReadCounter> c) : counter(std::move(c)) {}
    QCoro::Task<QList<Json>> fetchRows(QString table, RowFilter filter) override {
        // The coroutine may resume after this object is gone, so it holds the counter itself and
        // touches no member after the co_await. A fetch that throws is not counted.
        auto keep = counter;
        const QList<Json> rows = co_await inner->fetchRows(table, filter);
        ++keep->fetches;
        keep->largestFetch = std::max(keep->largestFetch, int(rows.size()));
        co_return rows;
    }
    platform::Stream<QList<Json>> watchRows(QString table, RowFilter filter) override {
        auto keep = counter;
        return inner->watchRows(table, filter).map<QList<Json>>([keep](const QList<Json> &rows) {
            // Keeps the longest single list, not a sum: lists of 3, 19 and 5 rows leave 19.
            keep->largestLiveList = std::max(keep->largestLiveList, int(rows.size()));
            return rows;
        });
    }
    std::shared_ptr<ReadCounter> counter;
    std::shared_ptr<platform::backend::RowSource> inner = platform::backend::backendRowSource();
};
} // namespace

CountingRows::CountingRows() {
    platform::backend::RobustStreamOptions::defaults().source = std::make_shared<CountingSource>(counter);
}

// Sets null rather than the source that was there before, so only one CountingRows should be alive
// at a time.
CountingRows::~CountingRows() { platform::backend::RobustStreamOptions::defaults().source = nullptr; }

} // namespace opslive
