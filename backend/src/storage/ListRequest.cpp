/*
 * Turns the JSON body of a list call into a checked request and builds the SQL statement that
 * answers it. Parsing fills the fields, and any refusal is thrown as invalidRequest before a
 * database is involved. The statement text depends only on the sort column and direction, while
 * the prefix, search, limit and offset travel as parameters. The statement and its parameter list
 * are made separately but belong together, since the numbered placeholders of one rely on the
 * order of the other.
 */
#include "storage/ListRequest.h"

#include "http/BoundedJson.h"

#include "storage/ObjectKey.h"
#include "storage/StorageError.h"

namespace backend::storage {

namespace {
// A larger limit is lowered to this value without an error, so a client may receive fewer entries
// than it asked for.
constexpr int kMaxLimit = 1500;

// A missing key and an explicit null both give the fallback. A number written as 5.0 is refused,
// because it is not stored as an integer.
int integerField(const Json &body, const char *key, int fallback, int lowest) {
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) return fallback;
    if (!it->is_number_integer() || it->get<long long>() < lowest)
        throw invalidRequest(std::string("body/") + key + " must be an integer >= " + std::to_string(lowest));
    // The cap is applied while the value is still 64 bits wide, so that the cast to int cannot
    // overflow: an offset of 5000000000 becomes 1073741824.
    return int(std::min<long long>(it->get<long long>(), 1 << 30));
}
} // namespace

ListRequest ListRequest::parse(const QByteArray &body) {
    Json j;
    try {
        // An empty body counts as {}, which lists the top level of the bucket with every default.
        j = http::parseBoundedJson(body.isEmpty() ? QByteArray("{}") : body);
    } catch (const http::JsonLimitError &e) {
        // This handler stands before the general one so that the client learns that a limit was
        // hit instead of reading that the body is no object.
        throw invalidRequest(std::string("the body is ") + e.what());
    } catch (const std::exception &) {
        throw invalidRequest("the body must be a JSON object");
    }
    if (!j.is_object()) throw invalidRequest("the body must be a JSON object");
    ListRequest r;
    auto prefix = j.find("prefix");
    if (prefix != j.end() && !prefix->is_null()) {
        if (!prefix->is_string()) throw invalidRequest("body/prefix must be a string");
        r.prefix = normalisePrefix(QString::fromStdString(prefix->get<std::string>()));
    }
    auto search = j.find("search");
    if (search != j.end() && !search->is_null()) {
        if (!search->is_string()) throw invalidRequest("body/search must be a string");
        r.search = QString::fromStdString(search->get<std::string>());
    }
    // A limit of 0 is refused by the lower bound, whereas 5000 passes integerField and is then cut
    // to 1500.
    r.limit = std::min(integerField(j, "limit", 100, 1), kMaxLimit);
    r.offset = integerField(j, "offset", 0, 0);
    auto sortBy = j.find("sortBy");
    if (sortBy != j.end() && !sortBy->is_null()) {
        if (!sortBy->is_object()) throw invalidRequest("body/sortBy must be an object");
        const std::string column = sortBy->value("column", std::string("name"));
        const std::string order = sortBy->value("order", std::string("asc"));
        // sql() places the column name directly in the statement text, so only these exact words
        // may reach sortColumn. A new sortable column must be added here and must exist in the
        // listing part of the statement.
        if (column != "name" && column != "updated_at" && column != "created_at" && column != "last_accessed_at")
            throw invalidRequest("body/sortBy/column must be one of name, updated_at, created_at, last_accessed_at");
        if (order != "asc" && order != "desc" && order != "ASC" && order != "DESC")
            throw invalidRequest("body/sortBy/order must be asc or desc");
        r.sortColumn = QByteArray::fromStdString(column);
        r.ascending = order == "asc" || order == "ASC";
    }
    return r;
}

QByteArray ListRequest::sql() const {
    // Only whitelisted words reach the statement text; every value is a parameter.
    const QByteArray dir = ascending ? "ASC" : "DESC";
    // Files with no value in the sort column come last in both directions. The name then breaks
    // ties, which keeps pages stable when many files share a timestamp; sorting by name needs no
    // second key.
    const QByteArray fileOrder = sortColumn == "name" ? QByteArray("name COLLATE \"C\" " + dir)
                                                      : sortColumn + " " + dir + " NULLS LAST, name COLLATE \"C\" " + dir;
    // With prefix "a", the objects a/x.txt, a/b/1 and a/b/2 leave the rests x.txt, b/1 and b/2.
    // The first segment becomes the entry, and a remaining slash marks a folder, so GROUP BY folds
    // the last two into one folder b with null columns. Kind sorts first and is always ascending,
    // hence folders precede files even for DESC. The CASE is null for files, which leaves their
    // order to fileOrder. Limit and offset count folders and files together, and an empty page
    // yields [].
    return "WITH below AS ("
           "  SELECT o.id, o.created_at, o.updated_at, o.last_accessed_at, o.metadata,"
           "         substr(o.name, length($2::text) + 1) AS rest"
           "  FROM storage.objects o"
           "  WHERE o.bucket_id = $1::text AND starts_with(o.name, $2::text) AND length(o.name) > length($2::text)"
           "), matching AS ("
           "  SELECT *, split_part(rest, '/', 1) AS entry, strpos(rest, '/') > 0 AS is_folder FROM below"
           "  WHERE $3::text = '' OR starts_with(lower(rest), lower($3::text))"
           "), listing AS ("
           "  SELECT 0 AS kind, entry AS name, NULL::uuid AS id, NULL::timestamptz AS updated_at,"
           "         NULL::timestamptz AS created_at, NULL::timestamptz AS last_accessed_at, NULL::jsonb AS metadata"
           "  FROM matching WHERE is_folder GROUP BY entry"
           "  UNION ALL"
           "  SELECT 1, entry, id, updated_at, created_at, last_accessed_at, metadata FROM matching WHERE NOT is_folder"
           "), page AS ("
           "  SELECT *, row_number() OVER (ORDER BY kind, CASE WHEN kind = 0 THEN name END COLLATE \"C\" " + dir +
           ", " + fileOrder + ") AS pos"
           "  FROM listing ORDER BY pos LIMIT $4::int OFFSET $5::int"
           ") SELECT coalesce(json_agg(json_build_object('name', name, 'id', id, 'updated_at', updated_at,"
           " 'created_at', created_at, 'last_accessed_at', last_accessed_at, 'metadata', metadata) ORDER BY pos),"
           " '[]')::text FROM page";
}

// The order must match $1 to $5 in sql(); the numbers go as text and are cast there.
db::Params ListRequest::params(const QString &bucket) const {
    // The added slash keeps prefix "a" from matching "ab/x". An empty prefix stays empty, because
    // a lone slash would match no normalised name.
    const QString withSlash = prefix.isEmpty() ? QString() : prefix + QLatin1Char('/');
    return {bucket.toUtf8(), withSlash.toUtf8(), search.toUtf8(), QByteArray::number(limit), QByteArray::number(offset)};
}

} // namespace backend::storage
