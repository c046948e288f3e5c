#pragma once
// Reads the schema cache of the exposed schema ("public") from the catalog.
#include <memory>
#include "db/PgConnection.h"
#include "schema/SchemaCache.h"

namespace backend::schema {

// Throws db::DbError.
std::shared_ptr<SchemaCache> loadSchema(db::PgConnection &conn);
// The catalog version bumped by every DDL statement (-1 when the database has no such counter).
long long catalogVersion(db::PgConnection &conn);

} // namespace backend::schema
