#pragma once
// The store's products: the live list, create, update, hide, read one, and the one way to change stock.
//
// Operations on one product by its id filter on the id alone and need no selected store; lists and create use
// the current store. Stock changes go through the back end's adjust_product_stock, which adds the delta in one
// statement (so two devices never lose each other's change), keeps the result within ±9,999,999 and rounds it
// to 3 decimals.
#include "core/models/ProductModel.h"
#include "platform/async/Stream.h"
#include "platform/backend/RepositoryBase.h"

#include <velico/Json.h>

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

// The named options of CoreProductRepository::create.
struct ProductCreateOptions {
    std::optional<QString> id;           // a client-made id a retry re-sends; none: a new one
    std::optional<QString> imageUrl;
    bool isTopping = false;
    double minStock = 0;
    QString productType = QStringLiteral("finished");
    std::optional<QString> stationCode;  // none: "nong"
    std::optional<QString> toppingUnit;  // written only for a topping
};

class CoreProductRepository : protected platform::backend::RepositoryBase {
public:
    // Its calls and its list go through `client` (nullptr: the shared client, looked up at each call).
    explicit CoreProductRepository(platform::backend::BackendClient *client = nullptr) : m_client(client) {}

    static constexpr int kRefreshIntervalMs = 15000;
    static constexpr double kStockLimit = 9999999;

    // The store's products that are not hidden, by name descending, read again every refresh interval for as
    // long as the listener stays. No store: one empty list and the end. A failed first read prints a line and
    // is passed on as an error (never as an empty catalogue); later failed reads are skipped (the listener
    // keeps the last list) and the reads go on.
    platform::Stream<QList<ProductModel>> watchAll() const;

    // Inserts a product of the current store and answers its id. Prices are rounded to whole đồng (halves away
    // from zero) and written as integers; the minimum stock keeps up to three decimals, like the stock (1.5 stays
    // 1.5). Fails with "Chưa chọn quán" without a store.
    // With `options.id`, a duplicate answer means an earlier try landed: the same product is answered as written;
    // a product stored with other values throws rows::StoredDifferently (with the stored row), an unreadable one
    // rows::OutcomeUnknown (see KeptSave.h). Nothing more is written either way.
    QCoro::Task<QString> create(QString name, std::optional<QString> category, QString unit, double sellPrice,
                                double costPrice, ProductCreateOptions options = {}) const;

    // Writes `fields` (column → value) to the product, with updated_at = now in epoch milliseconds.
    QCoro::Task<> update(QString id, Json fields) const;
    // Hides the product: is_deleted true, is_active false.
    QCoro::Task<> softDelete(QString id) const;
    // The product, or none when no row (that this user may see) has the id.
    QCoro::Task<std::optional<ProductModel>> getById(QString id) const;
    // Adds `delta` (negative takes stock out) to the product's stock; an unknown product is left alone
    // without an error. A delta that is not a finite number is refused.
    QCoro::Task<> updateStockQty(QString productId, double delta) const;

    int refreshIntervalMs() const { return m_refreshIntervalMs; }
    void setRefreshIntervalMs(int ms) { m_refreshIntervalMs = ms; }

private:
    platform::backend::BackendClient *m_client;
    int m_refreshIntervalMs = kRefreshIntervalMs;
};

} // namespace app
