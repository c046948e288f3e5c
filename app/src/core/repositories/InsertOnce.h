#pragma once
// A REST insert under a client-made id that a retry may send again (core/repositories/KeptSave.h).
#include "core/repositories/KeptSave.h"

#include <velico/Json.h>

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace platform::backend {
class BackendClient;
}

namespace app::rows {

// What insertOnce came to, with the row as it is stored (the row sent when written now).
struct InsertedRow {
    SaveOutcome outcome = SaveOutcome::Written;
    Json row;
};

// Inserts `row` (its "id" made by the client) into `table`. When the id is already there (an earlier attempt
// landed), the row with that id (of `store`, when given) is read back and compared with `row` on `columns`:
// StoredSame or StoredDifferent with the stored row. No such row readable: OutcomeUnknown(`unreadable`). Other
// failures pass on. `client`: the device's client (nullptr: the shared one).
QCoro::Task<InsertedRow> insertOnce(QString table, Json row, QString store, QList<const char *> columns,
                                    QString unreadable, platform::backend::BackendClient *client = nullptr);

// The same for a form that shows a row stored with other values from an exception: Written or StoredSame are
// answered; StoredDifferent throws StoredDifferently ("<what> đã được lưu trước đó với thông tin khác.", with the
// stored row); unreadable throws OutcomeUnknown ("Không lưu được <what>"). The row's own "store_id", if any,
// scopes the read-back.
QCoro::Task<SaveOutcome> insertOnce(QString table, Json row, QList<const char *> columns, QString what,
                                    platform::backend::BackendClient *client = nullptr);

} // namespace app::rows
