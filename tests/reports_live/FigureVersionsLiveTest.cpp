// The store's figure versions on the real back end: one raise per transaction and kind, whatever the number of rows;
// the cash book's version only for the readers of the cash book or the reports; no client writes them.
#include "ReportsLiveFixture.h"

#include "platform/backend/BackendError.h"

using namespace reportslive;
using testsupport::runSync;

namespace {

class FigureVersionsLive : public ReportsLive {
protected:
    // The versions a client reads, "kind=version", by kind.
    QStringList versionsSeenBy(platform::backend::BackendClient &client) {
        QStringList out;
        auto query = client.from(QStringLiteral("store_figure_versions"));
        query.select(QStringLiteral("kind,version")).eq(QStringLiteral("store_id"), store.toStdString());
        query.order(QStringLiteral("kind"), {.ascending = true});
        const Json rows = runSync(query.execute());
        for (const Json &row : rows)
            out << QString::fromStdString(row.at("kind").get<std::string>()) + QLatin1Char('=') +
                       QString::number(row.at("version").get<qint64>());
        return out;
    }
    void setHoasRole(const QString &role) {
        be->query(QStringLiteral("UPDATE public.store_members SET role = $3 WHERE store_id = $1 AND user_id = $2"
                                 " RETURNING id"),
                  {store, people->hoa, role});
    }
};

} // namespace

TEST_F(FigureVersionsLive, OneRaisePerTransactionReadOnlyByThoseWhoMayReadTheFigures) {
    // Three sales and an expense in one transaction (one query of several statements), then a void and an income.
    be->exec(QStringLiteral("INSERT INTO public.orders (id, store_id, total_amount, status, created_at) SELECT"
                            " gen_random_uuid(), '%1', 10000, 'completed', now() FROM generate_series(1, 3);"
                            " INSERT INTO public.finance_records (store_id, type, amount, recorded_at, fund_type)"
                            " VALUES ('%1', 'expense', 5000, now(), 'cash');")
                 .arg(store));
    be->exec(QStringLiteral("INSERT INTO public.void_audit_logs (id, store_id, void_type, amount) VALUES"
                            " (gen_random_uuid(), '%1', 'cancel_table', 1000); INSERT INTO public.finance_records"
                            " (store_id, type, amount, recorded_at, fund_type) VALUES ('%1', 'income', 1000, now(),"
                            " 'cash');")
                 .arg(store));

    const auto lan = testsupport::memberClient(people->lan, store);
    const auto hoa = testsupport::memberClient(people->hoa, store);
    EXPECT_EQ(versionsSeenBy(*lan), QStringList({"cash_book=2", "sales=2"}));

    // Roles: the cashier's fallback opens neither the cash book nor the reports; a role with the reports does.
    setHoasRole(QStringLiteral("cashier"));
    EXPECT_EQ(versionsSeenBy(*hoa), QStringList{"sales=2"});
    be->query(QStringLiteral("INSERT INTO public.store_roles (store_id, name, modules) VALUES ($1, 'Thu ngân',"
                             " '[\"pos\",\"ban\",\"report\"]') RETURNING id"),
              {store});
    setHoasRole(QStringLiteral("Thu ngân"));
    EXPECT_EQ(versionsSeenBy(*hoa), QStringList({"cash_book=2", "sales=2"}));

    // Nobody writes them but the back end.
    Json raise = Json::object();
    raise["version"] = 99;
    for (platform::backend::BackendClient *client : {lan.get(), hoa.get()}) {
        auto update = client->from(QStringLiteral("store_figure_versions"));
        update.update(raise).eq(QStringLiteral("store_id"), store.toStdString());
        EXPECT_THROW(runSync(update.execute()), platform::backend::BackendError);
        Json row = Json::object();
        row["store_id"] = store.toStdString();
        row["kind"] = "sales";
        EXPECT_THROW(runSync(client->from(QStringLiteral("store_figure_versions")).insert(row).execute()),
                     platform::backend::BackendError);
    }
    EXPECT_EQ(versionsSeenBy(*lan), QStringList({"cash_book=2", "sales=2"}));
}
