#pragma once
// Query-string decoding as the REST service does it: '+' is a space, then keys and values are percent-decoded.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace backend::http {

using QueryParams = QList<QPair<QString, QString>>;

QueryParams parseQuery(const QByteArray &rawQuery);
QString queryValue(const QueryParams &params, const QString &key);

} // namespace backend::http
