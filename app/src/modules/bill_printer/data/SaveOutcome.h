#pragma once
// What a save of a store setting reached. With a store, the store's row is written first and this device's copy
// only follows what the store took: a save the back end did not store (no answer, a refusal) changes nothing
// anywhere (`storeWritten` false, `keptOnDevice` false) and the setting stays as stored. Without a store, this
// device's copy is the only one (`keptOnDevice`). `reason` says in Vietnamese why the row was not written
// ("Chưa chọn quán", the server's message). Screens show their success text only for a written row.
#include <QString>

namespace app::bill_printer {

struct SaveOutcome {
    bool storeWritten = false;
    bool keptOnDevice = false;
    QString reason;

    static SaveOutcome written() { return {true, true, {}}; }
    // Kept as this device's copy only (no store to write it for).
    static SaveOutcome localOnly(QString why) { return {false, true, std::move(why)}; }
    // Not stored anywhere: the stored value stays.
    static SaveOutcome notSaved(QString why) { return {false, false, std::move(why)}; }
};

} // namespace app::bill_printer
