#pragma once
// Lists of rows read as models, skipping (with a console line) a row that cannot be read.
#include "core/models/RowReader.h"

#include <velico/Json.h>

#include <QDebug>
#include <QList>

namespace app::posrows {

template <typename M>
QList<M> readable(const QList<Json> &rows, const char *table) {
    QList<M> out;
    out.reserve(rows.size());
    for (const Json &row : rows) {
        try {
            out.append(M::fromMap(row));
        } catch (const RowFormatError &e) {
            qInfo().noquote() << QStringLiteral("[PosRepository] skipped a row of %1: %2")
                                     .arg(QString::fromLatin1(table), e.message());
        }
    }
    return out;
}

} // namespace app::posrows
