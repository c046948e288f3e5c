#pragma once
// Texts of goods-received notes: the note number and the invoice photo's object (extension, type, path).
#include <QDate>
#include <QString>

namespace app::kho {

// "PO-" + the date as yyMMdd + "-" + the first 4 characters of the id in capitals ("PO-250305-1A2B").
QString poNumber(const QDate &date, const QString &noteId);

// The text after the path's last ".", cut at the first "?", lower-cased; anything but "jpeg", "png" or "webp"
// becomes "jpeg" ("bill.JPG" → "jpeg", "scan.png?x=1" → "png").
QString invoiceExtension(const QString &filePath);
// "image/png", "image/webp", otherwise "image/jpeg".
QString invoiceContentType(const QString &extension);

// The bucket and objects of invoice photos: "purchase-invoices/<store>/<note>.<ext>" at creation,
// "purchase-invoices/<store>/<note>-edit.<ext>" for an edit (every later edit replaces it).
inline const QString invoiceBucket = QStringLiteral("invoices");
QString invoiceObjectPath(const QString &storeId, const QString &noteId, const QString &extension);
QString invoiceEditObjectPath(const QString &storeId, const QString &noteId, const QString &extension);

} // namespace app::kho
