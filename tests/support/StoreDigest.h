#pragma once
// One digest of a store's rows in chosen tables, to show that a refused request changed nothing.
#include <QList>
#include <QString>

namespace testsupport {

// The rows of `table` (alias x) that `where` selects, the store being $1, in the order of `orderBy`, each as
// `rowText`.
struct DigestPart {
    QString table;
    QString where = QStringLiteral("x.store_id = $1");
    QString orderBy = QStringLiteral("x.id");
    QString rowText = QStringLiteral("row_to_json(x)::text");
};

// A part per table with a store column.
QList<DigestPart> storeTables(const QStringList &tables);

// md5 over every part's rows (superuser SQL of the test back end).
QString storeDigest(const QString &store, const QList<DigestPart> &parts);

} // namespace testsupport
