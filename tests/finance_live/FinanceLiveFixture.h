#pragma once
// A real back end with people and stores for the cash book: Lan owns stores she makes per test, Minh owns one of
// his own, Hoa works in Lan's stores on a second device. Rows are seeded with superuser SQL; the shared client is
// the acting person's and the current store a fixed one (no preferences needed).
#include "modules/finance/FinanceApi.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/RepositoryBase.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/FixedStoreSource.h"
#include "support/MemberClient.h"
#include "support/QtPrinters.h"
#include "support/ThreePeople.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <memory>

namespace financelive {

// Lan and Hoa without a store, Minh owning "Quán Minh".
struct People : testsupport::ThreePeople {
    static People &get() {
        static People *p =
            new People{testsupport::ThreePeople::create(QStringLiteral("+8493300000"), QStringLiteral("VL-MINH"))};
        return *p;
    }
};

inline QDateTime local(int y, int mo, int d, int h = 12, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

class FinanceLive : public ::testing::Test {
protected:
    // `look`: the theme and animations of screen tests; the back end is always the live one.
    explicit FinanceLive(testsupport::AppOptions look = {}) : env(onTheLiveBackEnd(std::move(look))) {}
    static testsupport::AppOptions onTheLiveBackEnd(testsupport::AppOptions o) {
        o.backend = testsupport::Backend::live();
        return o;
    }
    void SetUp() override {
        store = newStore();
        actAs(people->lanToken, store);
    }
    void TearDown() override {
        platform::backend::setStoreIdSource(nullptr);
        platform::backend::BackendClient::setInstanceForTests(env.client());
    }

    // A store of Lan's own (Hoa works there too), with nothing in it.
    QString newStore() { return testsupport::newStoreOf(people->lan, people->hoa, QStringLiteral("Quán Lan")); }
    // The shared client signed in with `token`, naming `current` as the current store.
    void actAs(const QByteArray &token, const std::optional<QString> &current) {
        testsupport::actAs(*env.client(), token, current);
    }
    // A second device of `token` on the same back end.
    std::unique_ptr<platform::backend::BackendClient> device(const QByteArray &token, const QString &current) {
        auto c =
            std::make_unique<platform::backend::BackendClient>(QUrl(be->baseUrl()), QString::fromLatin1(be->anonKey()));
        c->setAccessToken(QString::fromLatin1(token));
        c->setHeader("x-store-id", current.toUtf8());
        return c;
    }
    QString category(const QString &inStore, const QString &name, const QString &type) {
        return be->scalar(
            QStringLiteral("INSERT INTO public.finance_categories (store_id, name, type) VALUES ($1, $2, $3)"
                           " RETURNING id"),
            {inStore, name, type});
    }
    struct Seed {
        QString type = QStringLiteral("expense");
        double amount = 0;
        QDateTime at = QDateTime::currentDateTime();
        QString fund; // null QString: NULL
        bool isAuto = false;
        QString categoryId; // null: none
        QString description;
        QString reference;
    };
    QString seed(const QString &inStore, const Seed &s) {
        return be->scalar(
            QStringLiteral("INSERT INTO public.finance_records (store_id, type, amount, recorded_at, fund_type,"
                           " is_auto, category_id, description, reference_id)"
                           " VALUES ($1, $2, $3::numeric, $4::timestamptz, $5, $6::boolean, $7::uuid, $8, $9)"
                           " RETURNING id"),
            {inStore, s.type, QString::number(s.amount, 'f', 2), s.at.toUTC().toString(Qt::ISODateWithMs), s.fund,
             s.isAuto ? QStringLiteral("true") : QStringLiteral("false"), s.categoryId, s.description, s.reference});
    }
    int count(const QString &inStore, const QString &where = QString()) {
        return be
            ->scalar(QStringLiteral("SELECT count(*) FROM public.finance_records WHERE store_id = $1 ") + where,
                     {inStore})
            .toInt();
    }
    std::shared_ptr<app::FinanceRepository> repo = std::make_shared<app::FinanceRepository>();

    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    People *people = &People::get();
    testsupport::AppEnvironment env;
    QString store;
};

} // namespace financelive
