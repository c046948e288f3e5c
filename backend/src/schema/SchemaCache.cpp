/*
 * Answers lookups on a filled schema cache and derives embeddable relationships from its foreign
 * keys. The pointers returned, including the one in each Relationship, point into the cache, so it
 * must outlive them and its containers must not drop those entries. Absent names give nullptr or
 * an empty vector, not an exception.
 */
#include "schema/SchemaCache.h"

#include <algorithm>

namespace backend::schema {

const Column *Table::column(const std::string &n) const {
    for (const auto &c : columns)
        if (c.name == n) return &c;
    return nullptr;
}

namespace {
// Takes copies so that sorting leaves the callers' key order intact; (a, b) equals (b, a).
bool sameSet(std::vector<std::string> a, std::vector<std::string> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}
} // namespace

bool Table::hasKey(const std::vector<std::string> &cols) const {
    if (!primaryKey.empty() && sameSet(primaryKey, cols)) return true;
    for (const auto &u : uniqueKeys)
        if (sameSet(u, cols)) return true;
    return false;
}

std::string Relationship::cardinality() const {
    if (!toOne) return "one-to-many";
    return fkOnOrigin ? "many-to-one" : "one-to-one";
}

bool Function::singleUnnamedJson() const {
    return args.size() == 1 && args[0].name.empty() && (args[0].type == "json" || args[0].type == "jsonb");
}

const Table *SchemaCache::table(const std::string &name) const {
    auto it = tables.find(name);
    return it == tables.end() ? nullptr : &it->second;
}

std::vector<const Function *> SchemaCache::functionsNamed(const std::string &name) const {
    std::vector<const Function *> out;
    auto range = functions.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) out.push_back(&it->second);
    return out;
}

// A foreign key from a table to itself passes both tests and yields two relationships, one for
// each direction.
std::vector<Relationship> SchemaCache::relationshipsFrom(const std::string &origin) const {
    std::vector<Relationship> out;
    for (const auto &fkp : foreignKeys) {
        const ForeignKey &fk = *fkp;
        if (fk.table == origin) {
            // many-to-one (one-to-one when the FK columns are themselves a key)
            Relationship r;
            r.fk = &fk;
            r.origin = origin;
            r.target = fk.refTable;
            r.originColumns = fk.columns;
            r.targetColumns = fk.refColumns;
            r.toOne = true;
            r.fkOnOrigin = true;
            out.push_back(r);
        }
        if (fk.refTable == origin) {
            const Table *child = table(fk.table);
            Relationship r;
            r.fk = &fk;
            r.origin = origin;
            r.target = fk.table;
            r.originColumns = fk.refColumns;
            r.targetColumns = fk.columns;
            // The child side is a single object only if a key covers exactly the foreign key
            // columns. A unique key on (a, b) does not make a foreign key on (a) to-one. An
            // unknown child table counts as to-many.
            r.toOne = child && child->hasKey(fk.columns);
            r.fkOnOrigin = false;
            out.push_back(r);
        }
    }
    return out;
}

} // namespace backend::schema
