#pragma once
// Which toppings a main product offers (`product_topping_links`, one row per pair), and the two product lists the
// link screens offer: the store's toppings and the main products a topping may be linked to. Hidden products are
// left out of both lists; their links stay. No store: empty lists. Failures are passed on (a failed read is
// never an empty list).
//
//   ToppingLinkRepository links;
//   QList<ToppingOption> toppings = co_await links.toppings();
//   QSet<QString> linked = co_await links.toppingIdsOf(productId);
//   co_await links.link(productId, toppingId);     // upsert on the pair: linking twice keeps one row
//   co_await links.unlink(productId, toppingId);   // deleting a pair that is not there succeeds
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

struct ToppingOption {
    QString id;
    QString name;
    double sellPrice = 0;
    std::optional<QString> unit;
    std::optional<QString> toppingUnit;

    // The topping's unit as shown: its topping unit, else its unit, else "phần" (empty texts count as none).
    QString shownUnit() const;
    // "+5000đ / viên" when the price is above 0, else "Miễn phí / viên".
    QString priceLine() const;
};

struct MainProductOption {
    QString id;
    QString name;
    std::optional<QString> category;
};

class ToppingLinkRepository {
public:
    // The store's toppings (not hidden), by name descending.
    QCoro::Task<QList<ToppingOption>> toppings() const;
    // The store's products that are neither toppings nor hidden and whose category is set and is not
    // "Nguyên liệu", by name descending.
    QCoro::Task<QList<MainProductOption>> mainProducts() const;
    // Every linked topping id of a main product (also of hidden toppings).
    QCoro::Task<QSet<QString>> toppingIdsOf(QString productId) const;
    // Every main product id a topping is linked to.
    QCoro::Task<QSet<QString>> productIdsOf(QString toppingId) const;
    QCoro::Task<> link(QString productId, QString toppingId) const;
    QCoro::Task<> unlink(QString productId, QString toppingId) const;
};

} // namespace app
