/*
 * Builds the note number and the storage names of invoice photos from plain values, with no state.
 * invoiceExtension reduces a path to one of three extensions, which then serves both the content
 * type and the object path.
 */
#include "modules/kho/rules/PurchaseRules.h"

namespace app::kho {

QString poNumber(const QDate &date, const QString &noteId) {
    // An id shorter than 4 characters is used whole.
    return QStringLiteral("PO-") + date.toString(QStringLiteral("yyMMdd")) + QLatin1Char('-') +
           noteId.left(4).toUpper();
}

QString invoiceExtension(const QString &filePath) {
    // Without a "." lastIndexOf gives -1, so mid(0) keeps the whole path, which normally falls
    // through to "jpeg".
    QString ext = filePath.mid(filePath.lastIndexOf(QLatin1Char('.')) + 1);
    const qsizetype query = ext.indexOf(QLatin1Char('?'));
    if (query >= 0) ext.truncate(query);
    ext = ext.toLower();
    if (ext == QLatin1String("jpeg") || ext == QLatin1String("png") || ext == QLatin1String("webp")) return ext;
    return QStringLiteral("jpeg");
}

QString invoiceContentType(const QString &extension) {
    if (extension == QLatin1String("png")) return QStringLiteral("image/png");
    if (extension == QLatin1String("webp")) return QStringLiteral("image/webp");
    return QStringLiteral("image/jpeg");
}

QString invoiceObjectPath(const QString &storeId, const QString &noteId, const QString &extension) {
    return QStringLiteral("purchase-invoices/") + storeId + QLatin1Char('/') + noteId + QLatin1Char('.') + extension;
}

// The "-edit" suffix keeps an edit from overwriting the photo stored at creation.
QString invoiceEditObjectPath(const QString &storeId, const QString &noteId, const QString &extension) {
    return QStringLiteral("purchase-invoices/") + storeId + QLatin1Char('/') + noteId + QStringLiteral("-edit.") +
           extension;
}

} // namespace app::kho
