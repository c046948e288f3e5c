#include "StockWorld.h"

namespace stocklive {

using platform::backend::BackendClient;

testsupport::TwoStores &people() {
    static testsupport::TwoStores *w = nullptr;
    if (!w) w = new testsupport::TwoStores(testsupport::TwoStores::seed(QStringLiteral("VK")));
    return *w;
}

StockLive::StockLive()
    : env([] {
          testsupport::AppOptions o;
          o.backend = testsupport::Backend::live();
          return o;
      }()) {}

void StockLive::SetUp() {
    store = newStore();
    actAs(people->aliceToken, store);
}

void StockLive::TearDown() {
    platform::backend::setStoreIdSource(nullptr);
    BackendClient::setInstanceForTests(env.client());
}

QString StockLive::newStore() {
    const QString id = testsupport::newUuid();
    be->query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                             " ($1, 'Quán Alice', $2, $3) RETURNING id"),
              {id, QStringLiteral("VL-") + id.left(6).toUpper(), people->alice});
    be->query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                             " ($1, $3, 'owner', true), ($2, $3, 'cashier', false) RETURNING id"),
              {people->alice, people->carol, id});
    return id;
}

void StockLive::actAs(const QByteArray &token, const std::optional<QString> &current) {
    BackendClient::setInstanceForTests(env.client());
    env.client()->setAccessToken(QString::fromLatin1(token));
    if (current)
        env.client()->setHeader("x-store-id", current->toUtf8());
    else
        env.client()->removeHeader("x-store-id");
    testsupport::FixedStoreSource::install(current);
}

std::unique_ptr<BackendClient> StockLive::device(const QByteArray &token, const QString &current) {
    auto c = std::make_unique<BackendClient>(QUrl(be->baseUrl()), QString::fromLatin1(be->anonKey()));
    c->setAccessToken(QString::fromLatin1(token));
    c->setHeader("x-store-id", current.toUtf8());
    return c;
}

namespace {
QCoro::Task<> track(QCoro::Task<> task, std::shared_ptr<Tally> tally) {
    try {
        co_await task;
        ++tally->ok;
    } catch (...) {
        tally->errors << platform::errorText(std::current_exception());
    }
    ++tally->done;
}
} // namespace

void StockLive::startOn(BackendClient *client, const std::function<QCoro::Task<>()> &call,
                        std::shared_ptr<Tally> tally) {
    BackendClient::setInstanceForTests(client);
    track(call(), std::move(tally));
    BackendClient::setInstanceForTests(env.client());
}

QString StockLive::product(const QString &inStore, const ProductSeed &p) {
    return be->scalar(QStringLiteral("INSERT INTO public.products (store_id, name, unit, stock_qty, cost_price,"
                                     " cost_price_latest, min_stock) VALUES ($1, $2, $3, $4::numeric, $5::numeric,"
                                     " $6::numeric, $7::numeric) RETURNING id"),
                      {inStore, p.name, p.unit, QString::number(p.stock, 'g', 17), QString::number(p.average, 'g', 17),
                       QString::number(p.latest, 'g', 17), QString::number(p.min, 'g', 17)});
}

double StockLive::number(const QString &sql, const QStringList &params) { return be->scalar(sql, params).toDouble(); }

int StockLive::count(const QString &sql, const QStringList &params) { return be->scalar(sql, params).toInt(); }

double StockLive::stockOf(const QString &productId) {
    return number(QStringLiteral("SELECT stock_qty FROM public.products WHERE id = $1"), {productId});
}

QString StockLive::errorOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const std::exception &e) {
        return platform::errorText(e);
    }
    return {};
}

} // namespace stocklive
