/*
 * Builds one SQL statement that turns the chosen rows into a single md5, so two calls can be
 * compared.
 */
#include "support/StoreDigest.h"

#include "support/TestBackend.h"

#include <QStringList>

namespace testsupport {

QList<DigestPart> storeTables(const QStringList &tables) {
    QList<DigestPart> parts;
    for (const QString &t : tables) parts.append(DigestPart{.table = t});
    return parts;
}

QString storeDigest(const QString &store, const QList<DigestPart> &parts) {
    QStringList selects;
    // A part without rows aggregates to NULL, which concat_ws skips. The ORDER BY keeps the digest
    // independent of the order rows are stored in.
    for (const DigestPart &p : parts)
        selects << QStringLiteral("(SELECT string_agg(%1, ',' ORDER BY %2) FROM %3 x WHERE %4)")
                       .arg(p.rowText, p.orderBy, p.table, p.where);
    return TestBackend::instance().scalar(
        QStringLiteral("SELECT md5(concat_ws('|', %1))").arg(selects.join(QLatin1Char(','))), {store});
}

} // namespace testsupport
