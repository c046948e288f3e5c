#pragma once
// Names from the store's data (categories, roles, units, option groups) are one name however their accents were
// typed: precomposed letters or base letters with combining marks. They are compared, grouped and looked up
// composed (NFC); what is shown stays as written.
//
//   sameName(QStringLiteral("Đồ uống"), decomposedDrinks)          // true
//   distinctNames({"Đồ uống", decomposedDrinks, "Đồ ăn"})        // {"Đồ uống", "Đồ ăn"}
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace app {

// The form a name is compared and grouped in: composed.
QString nameKey(const QString &name);
bool sameName(const QString &a, const QString &b);
// The index of the first of `names` that is the same name as `name`, or -1.
qsizetype indexOfName(const QStringList &names, const QString &name);
bool containsName(const QStringList &names, const QString &name);
// The distinct names in the order they first come, each as it was first written.
QStringList distinctNames(const QStringList &names);
// The forms a name may be stored in, for a lookup by name on the back end (an `in` filter): composed (how text is
// written now), as given, and decomposed (rows written before, typed with combining marks); each once.
QStringList storedNameForms(const QString &name);

// A group of items under one name (as first written).
template <typename T>
struct NamedGroup {
    QString name;
    QList<T> items;
};

// `items` grouped by `nameOf(item)`, one group for a name however its accents were typed: the groups in the order
// their names first come, the items of each in their order.
template <typename T, typename NameOf>
QList<NamedGroup<T>> groupByName(const QList<T> &items, NameOf nameOf) {
    QList<NamedGroup<T>> groups;
    QHash<QString, qsizetype> at;
    for (const T &item : items) {
        const QString name = nameOf(item);
        const QString key = nameKey(name);
        auto it = at.constFind(key);
        if (it == at.constEnd()) {
            it = at.insert(key, groups.size());
            groups.append(NamedGroup<T>{name, {}});
        }
        groups[*it].items.append(item);
    }
    return groups;
}

} // namespace app
