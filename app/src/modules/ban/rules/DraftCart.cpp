/*
 * Holds a draft order in memory, keyed by product id, and turns it into session items. Adding or
 * removing units changes the quantity map and the order list together, and every sum walks that
 * order list. Options, toppings and notes sit in separate maps under the same id, so they can
 * exist without a line. Product prices are not stored: callers pass the current product list, and
 * a product missing from it is skipped in the total but stops the build. The free functions at the
 * end filter that product list.
 */
#include "modules/ban/rules/DraftCart.h"

#include "core/utils/Diacritics.h"
#include "core/utils/NameText.h"
#include "platform/errors/AppError.h"

#include <algorithm>
#include <cmath>

namespace app::ban {

namespace {

// Takes a JSON number or a numeric string, so "5000" and 5000 give the same price. A missing key,
// another type or unparsable text such as "12,5" gives 0.
double numberOf(const Json &row, const char *key) {
    if (!row.is_object() || !row.contains(key)) return 0;
    const Json &v = row[key];
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(v.get<std::string>()).toDouble(&ok);
        return ok ? d : 0;
    }
    return 0;
}

// Whole numbers become decimal text, so an id sent as 7 matches the key "7". Fractions, booleans
// and null give an empty string.
QString textOf(const Json &row, const char *key) {
    if (!row.is_object() || !row.contains(key)) return {};
    const Json &v = row[key];
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer()) return QString::number(v.get<long long>());
    return {};
}

// The pointer refers into the caller's list and holds only while that list lives unchanged.
const ProductModel *findProduct(const QList<ProductModel> &products, const QString &id) {
    for (const ProductModel &p : products)
        if (p.id == id) return &p;
    return nullptr;
}

} // namespace

QString optionName(const Json &row) { return textOf(row, "name"); }
double optionPrice(const Json &row) { return numberOf(row, "price_adjust"); }
QString optionId(const Json &row) { return textOf(row, "id"); }

void DraftCart::add(const QString &productId) {
    // Must run before the increment: operator[] creates the key, and the id would then never enter
    // m_order.
    if (!m_cart.contains(productId)) m_order << productId;
    m_cart[productId] += 1;
}

void DraftCart::remove(const QString &productId) {
    const int q = quantity(productId);
    if (q <= 0) return;
    if (q > 1) {
        m_cart[productId] = q - 1;
        return;
    }
    // The last unit is going. Notes and topping counts are left in place, so adding the product
    // again brings them back.
    m_cart.remove(productId);
    m_order.removeAll(productId);
    m_selected.remove(productId);
}

void DraftCart::removeLine(const QString &productId) {
    m_cart.remove(productId);
    m_order.removeAll(productId);
    m_selected.remove(productId);
    m_toppingQty.remove(productId);
    m_notes.remove(productId);
}

// Counts units, not lines: quantities 2 and 3 give 5.
int DraftCart::count() const {
    int n = 0;
    for (const QString &id : m_order) n += m_cart.value(id);
    return n;
}

void DraftCart::setOptionRows(const QString &productId, const QList<Json> &rows, bool ok) {
    if (!ok) return;
    // Chosen ids are not pruned here. One whose row is gone costs nothing, but counts again if a
    // later read brings the row back.
    m_modifierRows.insert(productId, rows);
}

void DraftCart::toggleOption(const QString &productId, const QString &id) {
    QSet<QString> &chosen = m_selected[productId];
    if (chosen.contains(id))
        chosen.remove(id);
    else
        chosen.insert(id);
}

bool DraftCart::isOptionChosen(const QString &productId, const QString &id) const {
    return m_selected.value(productId).contains(id);
}

QList<Json> DraftCart::chosenOptions(const QString &productId) const {
    QList<Json> out;
    const QSet<QString> chosen = m_selected.value(productId);
    // Walks the rows rather than the set, because QSet has no fixed order; this also drops chosen
    // ids that have no row now.
    for (const Json &row : m_modifierRows.value(productId))
        if (chosen.contains(optionId(row))) out << row;
    return out;
}

double DraftCart::optionSum(const QString &productId) const {
    double sum = 0;
    for (const Json &row : chosenOptions(productId)) sum += optionPrice(row);
    return sum;
}

// Only the sign of delta matters: a positive one adds a single unit whatever its size, otherwise
// one unit is taken off.
void DraftCart::stepTopping(const QString &productId, const Json &toppingRow, int delta) {
    const QString id = textOf(toppingRow, "id");
    // Rows are kept by topping id alone, so the latest price seen applies to that topping under
    // every product.
    m_toppingRows.insert(id, toppingRow);
    QList<QPair<QString, int>> &list = m_toppingQty[productId];
    auto it = std::find_if(list.begin(), list.end(), [&](const auto &e) { return e.first == id; });
    if (delta > 0) {
        if (it == list.end())
            list.append({id, 1});
        else
            it->second += 1;
        return;
    }
    if (it == list.end()) return;
    // Erasing at 1 keeps stored counts at 1 or more; a topping added again later goes to the end
    // of the list.
    if (it->second <= 1)
        list.erase(it);
    else
        it->second -= 1;
}

int DraftCart::toppingCount(const QString &productId, const QString &toppingId) const {
    for (const auto &e : m_toppingQty.value(productId))
        if (e.first == toppingId) return e.second;
    return 0;
}

QList<QPair<QString, int>> DraftCart::toppings(const QString &productId) const {
    QList<QPair<QString, int>> out;
    for (const auto &e : m_toppingQty.value(productId))
        if (e.second > 0) out << e;
    return out;
}

double DraftCart::toppingSum(const QString &productId) const {
    double sum = 0;
    for (const auto &[id, count] : toppings(productId))
        if (m_toppingRows.contains(id)) sum += numberOf(m_toppingRows.value(id), "sell_price") * count;
    return sum;
}

// With a price of 30000, options of 5000, quantity 2 and toppings of 10000: (30000 + 5000) × 2 +
// 10000 = 80000.
double DraftCart::lineTotal(const ProductModel &product) const {
    const int q = quantity(product.id);
    // Toppings can outlive their line, so without this check a product with no units would still
    // be charged for them.
    if (q <= 0) return 0;
    return (product.sellPrice + optionSum(product.id)) * q + toppingSum(product.id);
}

double DraftCart::total(const QList<ProductModel> &products) const {
    double sum = 0;
    for (const QString &id : m_order)
        if (const ProductModel *p = findProduct(products, id)) sum += lineTotal(*p);
    return sum;
}

QStringList DraftCart::withdrawnLines(const QList<ProductModel> &products) const {
    QStringList out;
    for (const QString &id : m_order)
        if (!findProduct(products, id)) out << id;
    return out;
}

QList<SessionItemToAdd> DraftCart::buildItems(const QList<ProductModel> &products) const {
    QList<SessionItemToAdd> items;
    for (const QString &id : m_order) {
        const ProductModel *p = findProduct(products, id);
        // The exception leaves the loop before anything is returned, so the caller never gets part
        // of a draft.
        if (!p) throw platform::AppError(QStringLiteral("Có món đã ngừng bán, hãy xoá khỏi danh sách"));
        const double quantity = m_cart.value(id);
        Json entries = Json::array();
        // Option rows go in whole, as they were read. Toppings are rebuilt below with a "type" of
        // "topping", which is how optionChips tells the two apart.
        for (const Json &row : chosenOptions(id)) entries.push_back(row);
        double toppingTotal = 0;
        for (const auto &[toppingId, count] : toppings(id)) {
            if (!m_toppingRows.contains(toppingId)) continue;
            const Json &row = m_toppingRows.value(toppingId);
            const double price = numberOf(row, "sell_price");
            const QString unit = textOf(row, "unit");
            Json e = Json::object();
            e["type"] = "topping";
            e["id"] = toppingId.toStdString();
            e["name"] = textOf(row, "name").toStdString();
            e["price"] = price;
            e["qty"] = count;
            e["unit"] = (unit.isEmpty() ? QStringLiteral("phần") : unit).toStdString();
            entries.push_back(e);
            toppingTotal += price * count;
        }
        SessionItemToAdd item;
        item.productId = id;
        item.productName = p->name;
        // An item has only a unit price, so the once-per-line toppings are spread over the units:
        // 30000 + 5000 + 10000 / 2 = 40000, and times 2 that is the 80000 of lineTotal. The
        // divisor is at least 1, since an id in m_order has a quantity of 1 or more.
        item.price = p->sellPrice + optionSum(id) + toppingTotal / quantity;
        item.quantity = quantity;
        const QString note = m_notes.value(id).trimmed();
        if (!note.isEmpty()) item.note = note;
        if (!entries.empty()) item.modifiersJson = QString::fromStdString(entries.dump());
        items << item;
    }
    return items;
}

bool isOutOfStock(const ProductModel &product) {
    // A NaN stock never blocks a product. Otherwise both limits count: stock 0 with minimum 5 is
    // out, stock 0 with minimum 0 is not.
    if (std::isnan(product.stockQty)) return false;
    return product.stockQty <= 0 && product.minStock > 0;
}

QStringList categoryChips(const QList<ProductModel> &products) {
    QStringList categories;
    for (const ProductModel &p : products) {
        const QString c = p.category.value_or(QString()).isEmpty() ? QStringLiteral("Khác") : *p.category;
        // The first spelling met becomes the chip's text.
        if (!containsName(categories, c)) categories << c; // one chip for a name however its accents were typed
    }
    if (categories.size() < 2) return {};
    std::sort(categories.begin(), categories.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    // Added after the sort so that it stays first.
    categories.prepend(QStringLiteral("Tất cả"));
    return categories;
}

QList<ProductModel> filterProducts(const QList<ProductModel> &products, const QString &category,
                                   const QString &search) {
    QList<ProductModel> out;
    for (const ProductModel &p : products) {
        if (category != QStringLiteral("Tất cả")) {
            // Needs the same "Khác" fallback as categoryChips, or that chip would miss products
            // without a category.
            const QString c = p.category.value_or(QString()).isEmpty() ? QStringLiteral("Khác") : *p.category;
            if (!sameName(c, category)) continue;
        }
        if (!search.isEmpty() && !containsSearch(p.name, search)) continue;
        out << p;
    }
    return out;
}

} // namespace app::ban
