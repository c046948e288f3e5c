/*
 * Matches the names in a parsed request against the schema cache and produces the plan the SQL is
 * built from. plan() picks the read, write or call path, and all of them describe their rows
 * through buildNode, which recurses once per embedded relation and attaches the filters, order and
 * limits addressed to that level. checkTransformPaths has to follow buildNode because it walks the
 * finished tree, and applyPaging then settles the root's window for reads and calls. Plans keep
 * raw pointers to columns, tables and functions of the cache, so the cache must outlive them.
 * Anything that cannot be resolved ends in an ApiError.
 */
#include "rest/Planner.h"

#include <algorithm>
#include <limits>
#include <set>
#include "http/ApiError.h"
#include "http/InputLimits.h"

namespace backend::rest {

using http::ApiError;
using schema::Column;

namespace {

// Resolves both the requested table and the target of each embed. The reference points into the
// cache, so callers may keep pointers to its columns in the plan.
const schema::Table &requireTable(const schema::SchemaCache &cache, const std::string &name) {
    const schema::Table *t = cache.table(name);
    if (!t)
        throw ApiError::rest(404, "PGRST205", "Could not find the table 'public." + name + "' in the schema cache");
    return *t;
}

// Returns the error instead of throwing it, so the throw stays visible at the call site and the
// compiler sees that resolveField ends there.
ApiError columnMissing(const std::string &relation, const std::string &column) {
    return ApiError::rest(400, "42703", "column " + relation + "." + column + " does not exist");
}

std::string joinNames(const std::vector<std::string> &names) {
    std::string out;
    for (const auto &n : names) out += (out.empty() ? "" : ",") + n;
    return out;
}

// Searches one level only. If two embeds share a key, the first one in select order is found.
const ReadNode *findEmbed(const ReadNode &node, const std::string &key) {
    for (const auto &e : node.embeds)
        if (e.key == key) return &e;
    return nullptr;
}

// buildNode looks up transforms just for the paths it visits, so a filter on a relation that was
// not selected would be silently dropped without this pass. A path of {"a","b"} needs an embed a
// at the root and an embed b inside it; the root's own empty path passes at once.
void checkTransformPaths(const ApiRequest &request, const ReadNode &root) {
    for (const auto &[path, t] : request.transforms) {
        (void)t;
        const ReadNode *node = &root;
        for (const auto &segment : path) {
            node = findEmbed(*node, segment);
            if (!node)
                throw ApiError::rest(400, "PGRST108",
                                     "'" + segment + "' is not an embedded resource in this request",
                                     nullptr, "Verify that '" + segment + "' is included in the 'select' query parameter.");
        }
    }
}

std::vector<SelectItem> starSelect() {
    SelectItem star;
    star.kind = SelectItem::Kind::Star;
    return {star};
}

} // namespace

// Cast names come from the client, and what is returned is the cache's own spelling of the type,
// never the client's text. "Int[]" is lowercased, loses its "[]", becomes "int4" through the alias
// table, is looked up in the cache and gets "[]" back at the end.
std::string Planner::castType(const std::string &name) const {
    std::string t = name;
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    bool array = false;
    // The size test leaves a bare "[]" as it is, so it fails the lookup below instead of turning
    // into an empty type name.
    if (t.size() > 2 && t.compare(t.size() - 2, 2, "[]") == 0) {
        array = true;
        t.resize(t.size() - 2);
    }
    static const std::map<std::string, std::string> aliases = {
        {"int", "int4"},       {"integer", "int4"},        {"bigint", "int8"},
        {"smallint", "int2"},  {"real", "float4"},         {"double precision", "float8"},
        {"float", "float8"},   {"boolean", "bool"},        {"decimal", "numeric"},
        {"character varying", "varchar"}, {"character", "bpchar"}, {"char", "bpchar"},
        {"timestamp with time zone", "timestamptz"}, {"timestamp without time zone", "timestamp"},
        {"time with time zone", "timetz"}, {"time without time zone", "time"}};
    if (auto a = aliases.find(t); a != aliases.end()) t = a->second;
    auto it = m_cache.types.find(t);
    // The message quotes the name as the client wrote it, not the lowercased or aliased form.
    if (it == m_cache.types.end()) throw ApiError::rest(400, "42704", "type \"" + name + "\" does not exist");
    return it->second + (array ? "[]" : "");
}

// The result points at an element of `columns`, so that vector must live as long as the plan;
// callers pass vectors owned by the schema. A JSON path in the field is carried along without
// being examined.
ColumnRef Planner::resolveField(const Field &field, const std::vector<Column> &columns,
                                const std::string &relation) const {
    for (const auto &c : columns)
        if (c.name == field.name) return ColumnRef{&c, field};
    throw columnMissing(relation, field.name);
}

// Finds the one foreign key that joins origin to the item. If orders has billing_id and
// shipping_id, both referencing addresses, then "addresses" matches twice and is refused as
// ambiguous, while "addresses!billing_id" matches once. The item may also be named after the
// constraint or the referencing column when there is no hint.
schema::Relationship Planner::findRelationship(const std::string &origin, const SelectItem &item) const {
    const std::string &name = item.relation;
    std::vector<schema::Relationship> matches;
    for (const auto &rel : m_cache.relationshipsFrom(origin)) {
        const schema::ForeignKey &fk = *rel.fk;
        bool match;
        if (item.hint.empty()) {
            // The column form counts only when the key sits on the origin and has a single column,
            // since a composite key has no one column to name it by.
            match = rel.target == name || fk.name == name ||
                    (rel.fkOnOrigin && fk.columns.size() == 1 && fk.columns[0] == name);
        } else {
            // With a hint the name must be the target table itself, and the hint then selects the
            // key by constraint name, by its single column or, from the referencing side, by the
            // single column it refers to.
            match = rel.target == name &&
                    (fk.name == item.hint || (fk.columns.size() == 1 && fk.columns[0] == item.hint) ||
                     (rel.fkOnOrigin && fk.refColumns.size() == 1 && fk.refColumns[0] == item.hint));
        }
        if (match) matches.push_back(rel);
    }
    if (matches.size() == 1) return matches[0];
    if (matches.empty()) {
        std::string details = "Searched for a foreign key relationship between '" + origin + "' and '" + name + "'";
        if (!item.hint.empty()) details += " using the hint '" + item.hint + "'";
        details += " in the schema 'public', but no matches were found.";
        throw ApiError::rest(400, "PGRST200",
                             "Could not find a relationship between '" + origin + "' and '" + name +
                                 "' in the schema cache",
                             details);
    }
    // Several keys fit, so the answer lists each candidate and a hint the client can paste, such
    // as 'addresses!fk_a', 'addresses!fk_b'. Choosing one silently could join the wrong rows.
    Json details = Json::array();
    std::string hint = "Try changing '" + name + "' to one of the following: ";
    for (size_t i = 0; i < matches.size(); ++i) {
        const auto &r = matches[i];
        details.push_back({{"cardinality", r.cardinality()},
                           {"embedding", origin + " with " + r.target},
                           {"relationship", r.fk->name + " using " + origin + "(" + joinNames(r.originColumns) +
                                                ") and " + r.target + "(" + joinNames(r.targetColumns) + ")"}});
        hint += (i ? ", '" : "'") + name + "!" + r.fk->name + "'";
    }
    hint += ". Find the desired relationship in the 'details' key.";
    throw ApiError::rest(300, "PGRST201",
                         "Could not embed because more than one relationship was found for '" + origin + "' and '" +
                             name + "'",
                         details, hint);
}

// Copies the logic tree node by node, turning field names into column references. node.embeds must
// already be complete, because a leaf may name an embed instead of a column.
Condition Planner::resolveCondition(const LogicTree &tree, const ReadNode &node, const std::vector<Column> &columns,
                                    const std::string &relation) const {
    Condition c;
    if (!tree.isLeaf) {
        c.kind = Condition::Kind::Group;
        c.isAnd = tree.isAnd;
        c.negated = tree.negated;
        for (const auto &child : tree.children) c.children.push_back(resolveCondition(child, node, columns, relation));
        return c;
    }
    const Filter &f = tree.filter;
    if (f.field.path.empty()) {
        // Embeds are tried before columns, so an embed whose key equals a column name hides that
        // column here. A field with a JSON path cannot mean an embed and skips this search.
        for (size_t i = 0; i < node.embeds.size(); ++i) {
            if (node.embeds[i].key != f.field.name) continue;
            if (f.expr.op == "is" && (f.expr.value == "null" || f.expr.value == "not_null") && f.expr.quantifier.empty()) {
                c.kind = Condition::Kind::EmbedNull;
                // An index is stored, not a pointer, so it stays valid when the node is moved into
                // its parent or its vector reallocates.
                c.embed = int(i);
                // Folds the two ways of negating into one flag: is.null and not.is.not_null give
                // true, not.is.null and is.not_null give false.
                c.embedIsNull = (f.expr.value == "null") != f.expr.negated;
                return c;
            }
            throw ApiError::rest(400, "PGRST120",
                                 "Bad operator on the '" + f.field.name + "' embedded resource",
                                 "Only is null or not is null filters are allowed on embedded resources");
        }
    }
    c.kind = Condition::Kind::Filter;
    c.ref = resolveField(f.field, columns, relation);
    c.expr = f.expr;
    return c;
}

// Fills one level: outputs and embeds from the select list, then the transforms stored under
// `path`. Children are complete before they are added to their parent. The alias counter is shared
// by reference through the whole recursion, which keeps aliases unique across levels. With
// applyTransforms false it stops after the select list.
void Planner::buildNode(ReadNode &node, const std::vector<Column> &columns, const std::string &relation,
                        const std::vector<SelectItem> &select, const ApiRequest &request, const EmbedPath &path,
                        int &aliasCounter, bool applyTransforms) const {
    for (const SelectItem &item : select) {
        switch (item.kind) {
        case SelectItem::Kind::Star:
            // The star is expanded here into one output per column of the relation. Embeds are not
            // part of it and have to be selected by name.
            for (const auto &col : columns) {
                Output o;
                o.key = col.name;
                o.ref = ColumnRef{&col, Field{col.name, {}}};
                node.outputs.push_back(o);
            }
            break;
        case SelectItem::Kind::Column: {
            Output o;
            o.key = item.key();
            o.ref = resolveField(item.field, columns, relation);
            if (!item.cast.empty()) o.castSql = castType(item.cast);
            node.outputs.push_back(o);
            break;
        }
        case SelectItem::Kind::Aggregate:
            // The query parser accepts aggregates and spreads as valid syntax, so they are refused
            // here with a message that says what is unsupported.
            throw ApiError::rest(400, "PGRST123", "Use of aggregate functions is not allowed");
        case SelectItem::Kind::Spread:
            throw ApiError::rest(400, "PGRST100", "Spread embedding ('...') is not supported by this server");
        case SelectItem::Kind::Embed: {
            ReadNode child;
            child.rel = findRelationship(relation, item);
            // The target table comes from the relationship, since the client may have written a
            // constraint or column name instead.
            child.relation = child.rel.target;
            child.key = item.key();
            // Numbered before descending, so a(b),c gives a pgrst_1, b pgrst_2 and c pgrst_3.
            child.alias = "pgrst_" + std::to_string(++aliasCounter);
            child.inner = item.join == JoinKind::Inner;
            const schema::Table &target = requireTable(m_cache, child.relation);
            // Each child works on its own copy of the path, so siblings do not see each other's
            // segments. The segment is the item's key, which is also what findEmbed compares.
            EmbedPath childPath = path;
            childPath.push_back(child.key);
            buildNode(child, target.columns, target.name, item.children, request, childPath, aliasCounter, true);
            node.embeds.push_back(std::move(child));
            // An embed with empty parentheses stays in node.embeds, where null filters and an
            // inner join can use it, but adds no key to the output.
            if (!item.children.empty()) {
                Output o;
                o.kind = Output::Kind::Embed;
                o.key = item.key();
                o.embed = int(node.embeds.size() - 1);
                node.outputs.push_back(o);
            }
            break;
        }
        }
    }
    // PostgreSQL takes at most 1664 columns in one select list; refuse long lists before it has to.
    const int maxColumns = http::inputLimits().maxSelectColumns;
    // Counted after stars are expanded: *,* on a table of 900 columns makes 1800. An embed counts
    // as one here, and its own columns are counted in its own call.
    if (node.outputs.size() > size_t(maxColumns))
        throw ApiError::rest(400, "PGRST100", "\"failed to parse select parameter\"",
                             "more than " + std::to_string(maxColumns) + " columns at one level");
    if (!applyTransforms) return;
    auto it = request.transforms.find(path);
    if (it == request.transforms.end()) return;
    const QueryTransforms &t = it->second;
    // Runs after the select loop because resolveCondition searches node.embeds and stores
    // positions in it.
    for (const auto &tree : t.conditions) node.conditions.push_back(resolveCondition(tree, node, columns, relation));
    for (const auto &term : t.order)
        node.order.push_back(OrderBy{resolveField(term.field, columns, relation), term.descending, term.nulls});
    // Embeds take their limit and offset as given. The root's are left to applyPaging, which has
    // to combine them with the Range header and the row cap.
    if (!path.empty()) {
        node.limit = t.limit;
        node.offset = t.offset;
    }
}

// Merges limit and offset, the request's range and the server's row cap into one window with
// inclusive bounds. offset=10 and limit=20 give 10 to 29; a range of 0 to 14 narrows that to 10 to
// 14, so the limit becomes 5.
void Planner::applyPaging(const ApiRequest &request, ReadNode &root, long long &offset) const {
    constexpr long long inf = std::numeric_limits<long long>::max();
    const QueryTransforms &t = request.root();
    long long lower = t.offset.value_or(0);
    // limit=0 puts the upper bound one below the lower, which comes out as zero rows further down.
    // `inf` stands for no upper bound.
    long long upper = t.limit ? (*t.limit == 0 ? lower - 1 : lower + *t.limit - 1) : inf;
    if (request.range) {
        lower = std::max(lower, request.range->first);
        if (request.range->second) upper = std::min(upper, *request.range->second);
    }
    // The open case is kept out of the arithmetic, where adding 1 to the largest value could
    // overflow. A range ending before the offset is clamped: offset=50 with range 0 to 9 gives
    // -40, hence 0 rows.
    long long limit = upper == inf ? inf : std::max(0LL, upper - lower + 1);
    // A cap of zero or less means no cap. Otherwise even a request without any limit gets one
    // here.
    if (m_maxRows > 0) limit = std::min(limit, m_maxRows);
    if (limit != inf) root.limit = limit;
    if (lower > 0) root.offset = lower;
    // Reported even when it is 0, whereas root.offset is left unset in that case.
    offset = lower;
}

// The steps depend on each other: the tree is built first, then the transform paths are compared
// with it, then the root's window is set. A missing select means every column, while one that is
// present but empty gives no outputs.
ReadPlan Planner::planRead(const ApiRequest &request) const {
    const schema::Table &table = requireTable(m_cache, request.name);
    ReadPlan p;
    p.root.relation = table.name;
    p.root.alias = table.name;
    int counter = 0;
    buildNode(p.root, table.columns, table.name, request.select ? *request.select : starSelect(), request, {}, counter,
              true);
    checkTransformPaths(request, p.root);
    applyPaging(request, p.root, p.offset);
    p.countTotal = request.prefs.count != Preferences::Count::None;
    p.singular = request.singular;
    return p;
}

// Builds a write in stages: filters and returned columns through buildNode, then the columns to
// write from the body or the explicit list, then conflict handling for inserts. The root
// conditions collected in `returning` are the ones that limit an update or delete.
MutatePlan Planner::planMutate(const ApiRequest &request) const {
    const schema::Table &table = requireTable(m_cache, request.name);
    MutatePlan m;
    m.table = &table;
    m.kind = request.action == ApiRequest::Action::Insert ? MutatePlan::Kind::Insert
             : request.action == ApiRequest::Action::Update ? MutatePlan::Kind::Update
                                                            : MutatePlan::Kind::Delete;
    m.representation = request.prefs.ret == Preferences::Return::Representation;
    m.countTotal = request.prefs.count != Preferences::Count::None;
    m.singular = request.singular;
    m.missingDefault = request.prefs.missing == Preferences::Missing::Default;

    m.returning.relation = table.name;
    m.returning.alias = table.name;
    int counter = 0;
    std::vector<SelectItem> select = request.select ? *request.select : starSelect();
    // Without a representation nothing is returned, but buildNode still has to run to resolve the
    // filters. No embeds exist in that case, so a transform aimed at one fails in
    // checkTransformPaths.
    if (!m.representation) select.clear();
    buildNode(m.returning, table.columns, table.name, select, request, {}, counter, true);
    checkTransformPaths(request, m.returning);
    if (m.returning.usesEmbedConditions())
        throw ApiError::rest(400, "PGRST100", "Filters on embedded resources cannot limit a write");

    // Gives a pointer into the cached table, or the error for a payload column, which differs from
    // the one filters get.
    auto requireColumn = [&](const std::string &name) -> const Column * {
        const Column *c = table.column(name);
        if (!c)
            throw ApiError::rest(400, "PGRST204",
                                 "Could not find the '" + name + "' column of '" + table.name + "' in the schema cache");
        return c;
    };

    if (m.kind == MutatePlan::Kind::Delete) {
        // A delete without any filter would remove every row, so it is refused. The body is not
        // looked at for deletes.
        if (m.returning.conditions.empty())
            throw ApiError::rest(400, "21000", "DELETE requires a WHERE clause", nullptr,
                                 "Add a filter; to delete every row, filter on a column that every row matches.");
        return m;
    }

    const Json &body = request.payload;
    // The raw text travels on to the statement; the parsed body serves here to find out which
    // columns are written.
    m.payload = request.rawPayload;
    std::vector<std::string> keys;
    if (m.kind == MutatePlan::Kind::Insert) {
        if (body.is_object()) {
            for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
        } else if (body.is_array()) {
            // An empty array has no first object to take keys from, so it is flagged instead of
            // rejected.
            if (body.empty()) m.emptyInsert = true;
            std::set<std::string> first;
            bool haveFirst = false;
            for (const Json &el : body) {
                if (!el.is_object()) throw ApiError::rest(400, "PGRST102", "All object keys must match");
                // Sets make the comparison independent of key order: {a,b} and {b,a} agree, while
                // {a} after {a,b} is an error. One column list serves all rows, so a differing
                // object is accepted only if the request names its columns.
                std::set<std::string> k;
                for (auto it = el.begin(); it != el.end(); ++it) k.insert(it.key());
                if (!haveFirst) {
                    for (auto it = el.begin(); it != el.end(); ++it) keys.push_back(it.key());
                    first = k;
                    haveFirst = true;
                } else if (!request.columns && k != first) {
                    throw ApiError::rest(400, "PGRST102", "All object keys must match");
                }
            }
        } else {
            throw ApiError::rest(400, "PGRST102", "Empty or invalid json");
        }
    } else {
        // An update applies one set of values to every matching row, so an array is not accepted.
        if (!body.is_object()) throw ApiError::rest(400, "PGRST102", "Empty or invalid json");
        for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
        if (m.returning.conditions.empty())
            throw ApiError::rest(400, "21000", "UPDATE requires a WHERE clause", nullptr,
                                 "Add a filter; to update every row, filter on a column that every row matches.");
    }
    // An explicit list replaces the keys of the body. Body keys outside it are then not looked up
    // in the table and cause no error.
    if (request.columns) keys = *request.columns;
    std::set<std::string> seen;
    for (const auto &k : keys) {
        // Drops repeats but keeps first-seen order, as PostgreSQL rejects a column named twice in
        // an insert or update.
        if (!seen.insert(k).second) continue;
        m.columns.push_back(requireColumn(k));
    }

    if (m.kind == MutatePlan::Kind::Insert) {
        m.resolution = request.prefs.resolution;
        if (m.resolution != Preferences::Resolution::None) {
            // Without an explicit conflict target the primary key is used.
            m.conflictColumns = request.onConflict ? *request.onConflict : table.primaryKey;
            for (const auto &c : m.conflictColumns)
                if (!table.column(c)) throw columnMissing(table.name, c);
            // Merging needs a target, because PostgreSQL requires one for ON CONFLICT DO UPDATE.
            // Ignoring duplicates may go on with an empty list, since DO NOTHING works without
            // one.
            if (m.conflictColumns.empty() && m.resolution == Preferences::Resolution::MergeDuplicates)
                throw ApiError::rest(400, "42P10",
                                     "there is no unique or exclusion constraint matching the ON CONFLICT specification");
        }
    }
    return m;
}

// Chooses an overload by argument names alone, then describes its result as a read would. A single
// match on named arguments wins; a function taking the whole body as one unnamed JSON parameter is
// the fallback.
CallPlan Planner::planCall(const ApiRequest &request) const {
    const auto candidates = m_cache.functionsNamed(request.name);
    const bool viaGet = request.readOnlyMethod();
    std::vector<std::string> keys;
    Json args = Json::object();
    if (viaGet) {
        for (const auto &[k, v] : request.rpcArgs) {
            keys.push_back(k);
            args[k] = v;
        }
    } else if (request.payload.is_object()) {
        // Only the names matter for the choice; the values stay in the raw payload. A body that is
        // not an object leaves `keys` empty.
        for (auto it = request.payload.begin(); it != request.payload.end(); ++it) keys.push_back(it.key());
    }

    std::vector<const schema::Function *> named, jsonBody;
    for (const schema::Function *f : candidates) {
        if (f->singleUnnamedJson()) {
            jsonBody.push_back(f);
            continue;
        }
        // An array or scalar body has no argument names, so only the whole-body functions can take
        // it.
        if (!viaGet && !request.payload.is_object()) continue;
        bool ok = true;
        // Every key sent must be a parameter, and every parameter without a default must be sent.
        // f(a, b default) accepts {a} and {a,b} but not {b} or {a,c}.
        for (const auto &k : keys) {
            if (std::none_of(f->args.begin(), f->args.end(), [&](const auto &a) { return a.name == k; })) ok = false;
        }
        for (const auto &a : f->args)
            if (!a.hasDefault && std::find(keys.begin(), keys.end(), a.name) == keys.end()) ok = false;
        if (ok) named.push_back(f);
    }
    const schema::Function *fn = nullptr;
    CallPlan c;
    if (named.size() == 1) {
        fn = named[0];
    } else if (named.size() > 1) {
        // Lists the signatures of all the fitting overloads, as types play no part in the choice
        // and could not break the tie.
        std::string list;
        for (const auto *f : named) {
            std::string sig;
            for (const auto &a : f->args) sig += (sig.empty() ? "" : ", ") + a.name + " => " + a.type;
            list += (list.empty() ? "" : ", ") + std::string("public.") + f->name + "(" + sig + ")";
        }
        throw ApiError::rest(300, "PGRST203", "Could not choose the best candidate function between: " + list, nullptr,
                             "Try renaming the parameters or the function itself in the database so function "
                             "overloading can be resolved");
    } else if (jsonBody.size() == 1 && !viaGet) {
        fn = jsonBody[0];
        c.wholeBody = true;
    }
    if (!fn) {
        std::string params;
        for (const auto &k : keys) params += (params.empty() ? "" : ", ") + k;
        throw ApiError::rest(404, "PGRST202",
                             "Could not find the function public." + request.name + "(" + params +
                                 ") in the schema cache",
                             "Searched for the function public." + request.name +
                                 (keys.empty() ? std::string(" without parameters")
                                               : " with parameters " + params) +
                                 " or with a single unnamed json/jsonb parameter, but no matches were found in the "
                                 "schema cache.");
    }
    c.function = fn;
    // Lists just the arguments that were sent, in declaration order, so the omitted ones keep
    // their defaults.
    if (!c.wholeBody)
        for (const auto &a : fn->args)
            if (std::find(keys.begin(), keys.end(), a.name) != keys.end()) c.args.push_back(&a);
    c.argsJson = viaGet ? velico::dumpJson(args) : request.rawPayload;
    // A read-only method stays read-only even when the function is volatile ('v' in PostgreSQL's
    // catalog). Other methods count as read-only when the function is declared stable or
    // immutable.
    c.readOnly = viaGet || fn->volatility != 'v';
    c.countTotal = request.prefs.count != Preferences::Count::None;
    c.singular = request.singular;

    if (fn->returns == schema::Function::Returns::Composite) {
        const schema::Table *rt = fn->returnTable.empty() ? nullptr : m_cache.table(fn->returnTable);
        // A known return table supplies the columns and, through its name, the foreign keys for
        // embeds. Otherwise the function's own result columns are used.
        const std::vector<Column> &cols = rt ? rt->columns : fn->returnColumns;
        c.result.relation = fn->name;
        c.result.alias = fn->name;
        int counter = 0;
        buildNode(c.result, cols, rt ? rt->name : fn->name, request.select ? *request.select : starSelect(), request,
                  {}, counter, true);
        checkTransformPaths(request, c.result);
        applyPaging(request, c.result, c.offset);
    } else if (fn->returnsSet) {
        // A set of non-composite values has no columns to select or filter, so it gets paging
        // alone.
        c.result.relation = fn->name;
        c.result.alias = fn->name;
        applyPaging(request, c.result, c.offset);
    }
    return c;
}

// The target is tested before the action, so a function called with GET becomes a call and not a
// table read.
Plan Planner::plan(const ApiRequest &request) const {
    if (request.target == ApiRequest::Target::Rpc) return planCall(request);
    if (request.action == ApiRequest::Action::Read) return planRead(request);
    return planMutate(request);
}

} // namespace backend::rest
