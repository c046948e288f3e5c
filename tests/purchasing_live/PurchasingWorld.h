/*
 * Runs purchasing pages in a real window against a running back end and gives tests the means to
 * prepare data and read the outcome. The users are made once per process and shared, while each
 * test gets its own store, so counts by store start at zero. The constructor makes the store,
 * installs the client, signs it in and only then shows the window, because a page pushed later
 * works with that client and store. Results are read in SQL through `be`, apart from the client
 * the pages use. Widget lookups poll, since pages fill in after they are pushed.
 */
#pragma once
// The purchasing pages against a real back end: a fresh store of alice's per test, products and suppliers made
// in SQL, notes written through the repository, and helpers that find what the user would see.
#include "modules/kho/providers/KhoProviders.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/StoreIdSource.h"
#include "platform/ui/Snack.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/MemberClient.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"
#include "support/WidgetProbe.h"

#include <QBuffer>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace purchasing {

using namespace app;

// Made on first use and kept until the process ends, so the seeding happens once however many
// tests run.
inline testsupport::TwoStores &world() {
    static testsupport::TwoStores *w = nullptr;
    if (!w) w = new testsupport::TwoStores(testsupport::TwoStores::seed(QStringLiteral("PU"), '5'));
    return *w;
}

class PurchasingLive : public ::testing::Test {
protected:
    PurchasingLive()
        : env([] {
              testsupport::AppOptions o;
              o.backend = testsupport::Backend::live();
              o.instantMotion = true;
              return o;
          }()) {
        store = testsupport::newStoreOf(w->alice, w->carol, QStringLiteral("Quán Nhập"));
        platform::backend::BackendClient::setInstanceForTests(env.client());
        testsupport::actAs(*env.client(), w->aliceToken, store);
        window.show();
        // Gives the navigator a page underneath, so that a purchasing page has something to return
        // to when it closes.
        window.nav->push(new QWidget); // the page the purchasing pages open from
    }
    // The back end is shared by all tests, so one that stopped it and ended early must not leave
    // it down for the next. The store source and the client instance are global as well and are
    // reset here.
    ~PurchasingLive() override {
        if (!be->isRunning()) be->start();
        platform::backend::setStoreIdSource(nullptr);
        platform::backend::BackendClient::setInstanceForTests(env.client());
    }

    // Numbers travel as text and are cast in SQL. QString::number keeps six significant digits, so
    // 12345.67 is sent as 12345.7.
    QString product(const QString &name, const QString &type, double stock, double cost = 0) {
        return be->scalar(QStringLiteral("INSERT INTO public.products (store_id, name, product_type, stock_qty, cost_price, unit)"
                                         " VALUES ($1, $2, $3, $4::numeric, $5::numeric, 'kg') RETURNING id"),
                          {store, name, type, QString::number(stock), QString::number(cost)});
    }
    // The extra texts are spliced into the statement, so each must begin with a comma and values
    // need their own quotes: ", phone" goes with ", '0901'".
    QString supplier(const QString &name, const QString &extraColumns = QString(), const QString &extraValues = QString()) {
        return be->scalar(QStringLiteral("INSERT INTO public.suppliers (store_id, name%1) VALUES ($1, $2%2) RETURNING id")
                              .arg(extraColumns, extraValues),
                          {store, name});
    }
    QString scalar(const QString &sql, const QStringList &params = {}) { return be->scalar(sql, params); }

    // A note written as the entry page would, read back whole.
    PurchaseOrderModel note(const QList<PurchaseOrderLine> &lines, std::optional<QString> supplierName = std::nullopt,
                            std::optional<QString> supplierId = std::nullopt) {
        const std::shared_ptr<KhoRepository> repo = env.container().read(khoRepositoryProvider);
        NewPurchaseOrder order;
        order.date = QDateTime::currentDateTime();
        order.lines = lines;
        order.supplierName = supplierName;
        order.supplierId = supplierId;
        const PurchaseOrderReceipt r = testsupport::runSync(repo->createPurchaseOrder(order));
        // The receipt supplies the id for reading the note back; the dereference relies on the
        // note being found.
        return *testsupport::runSync(repo->fetchPurchaseOrderById(r.id));
    }
    static PurchaseOrderLine line(const QString &id, const QString &name, double qty, double cost) {
        PurchaseOrderLine l;
        l.productId = id;
        l.productName = name;
        l.quantity = qty;
        l.unitCost = cost;
        return l;
    }

    template <typename T>
    T *waitFor() {
        T *found = nullptr;
        if (!testsupport::waitUntil([&] {
                // There is no early exit, so with several visible matches the last one found wins.
                // On a timeout a failure is recorded and null is returned.
                for (T *x : window.findChildren<T *>())
                    if (x->isVisible()) found = x;
                return found != nullptr;
            }))
            ADD_FAILURE() << testsupport::noneShown<T>(&window);
        return found;
    }
    // A visible button with this text (dialogs' answers).
    QPushButton *button(const QString &text) {
        QPushButton *found = nullptr;
        if (!testsupport::waitUntil([&] {
                for (QPushButton *b : window.findChildren<QPushButton *>())
                    if (b->isVisible() && b->text().trimmed() == text) found = b;
                return found != nullptr;
            }))
            ADD_FAILURE() << "no shown button \"" << text.toStdString() << "\"";
        return found;
    }
    QString snack() { return platform::ui::Snack::currentText(window.nav); }
    [[nodiscard]] bool waitSnack(const QString &text) {
        return testsupport::waitUntil([&] { return snack() == text; });
    }
    // Writes a small real PNG into the fixture's temporary folder; the same name used twice
    // overwrites the first file.
    QString pictureFile(const QString &name) {
        const QString path = files.path() + QLatin1Char('/') + name;
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(path, "PNG");
        return path;
    }

    // Order matters: `be` and `w` are ready before the constructor body uses them, and `window`,
    // declared after `env`, is destroyed before it, so pages still open go while the environment
    // exists.
    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    testsupport::TwoStores *w = &world();
    testsupport::AppEnvironment env;
    testsupport::NavigatorWindow window{{420, 860}};
    QTemporaryDir files;
    QString store;
};

} // namespace purchasing
