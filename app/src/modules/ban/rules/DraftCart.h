#pragma once
// The add-items sheet's draft, by itself: one line per product (first-added order) with its quantity, chosen
// options, topping counts and note; the money of each line and of the draft; and the items the confirm sends.
//
// A line's total is (sell price + chosen options' price_adjust) × quantity + Σ topping price × count (toppings
// once per line). Options are read from the last non-empty option list the product's cell gave; a successful
// empty list stops charging them (a failed read keeps the previous rows). A line whose product left the
// sellable list counts nothing and is refused at confirm.
#include "core/models/ProductModel.h"
#include "modules/ban/repository/BanRepository.h"

#include <velico/Json.h>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace app::ban {

class DraftCart {
public:
    // ---- quantities
    int quantity(const QString &productId) const { return m_cart.value(productId, 0); }
    QStringList lines() const { return m_order; } // product ids in first-added order
    void add(const QString &productId);
    // One unit less; at 1 the line goes (its options and open panel too; its note and toppings stay).
    void remove(const QString &productId);
    // The preview's delete: the line and everything chosen for it.
    void removeLine(const QString &productId);
    int count() const;
    bool isEmpty() const { return m_order.isEmpty(); }

    // ---- options
    // A read of the product's options: `ok` false for a failed read (the previous rows stay).
    void setOptionRows(const QString &productId, const QList<Json> &rows, bool ok = true);
    QList<Json> optionRows(const QString &productId) const { return m_modifierRows.value(productId); }
    void toggleOption(const QString &productId, const QString &optionId);
    bool isOptionChosen(const QString &productId, const QString &optionId) const;
    // The chosen option rows, in the order of the product's rows.
    QList<Json> chosenOptions(const QString &productId) const;
    double optionSum(const QString &productId) const;

    // ---- toppings
    void stepTopping(const QString &productId, const Json &toppingRow, int delta);
    int toppingCount(const QString &productId, const QString &toppingId) const;
    // (topping id, count) with a count above 0, in the order first counted.
    QList<QPair<QString, int>> toppings(const QString &productId) const;
    Json toppingRow(const QString &toppingId) const { return m_toppingRows.value(toppingId); }
    double toppingSum(const QString &productId) const;

    // ---- notes
    QString note(const QString &productId) const { return m_notes.value(productId); }
    void setNote(const QString &productId, const QString &note) { m_notes.insert(productId, note); }

    // ---- money; `products`: the sellable list now
    double lineTotal(const ProductModel &product) const;
    double total(const QList<ProductModel> &products) const;
    // The lines whose product is not in `products`.
    QStringList withdrawnLines(const QList<ProductModel> &products) const;
    // The items to send, in line order; platform::AppError when a line's product left the list.
    QList<SessionItemToAdd> buildItems(const QList<ProductModel> &products) const;

private:
    QStringList m_order;
    QHash<QString, int> m_cart;
    QHash<QString, QString> m_notes;
    QHash<QString, QSet<QString>> m_selected;
    QHash<QString, QList<Json>> m_modifierRows;
    QHash<QString, QList<QPair<QString, int>>> m_toppingQty;
    QHash<QString, Json> m_toppingRows;
};

// A product that cannot be added: stock not above 0 while a minimum stock above 0 is set.
bool isOutOfStock(const ProductModel &product);
// The category chips: "Tất cả" then the distinct categories ("Khác" for none) in code-unit order; none with fewer
// than two categories.
QStringList categoryChips(const QList<ProductModel> &products);
// The list after the category and the search (the name only).
QList<ProductModel> filterProducts(const QList<ProductModel> &products, const QString &category, const QString &search);
// An option row's name and price_adjust (0 when missing).
QString optionName(const Json &row);
double optionPrice(const Json &row);
QString optionId(const Json &row);

} // namespace app::ban
