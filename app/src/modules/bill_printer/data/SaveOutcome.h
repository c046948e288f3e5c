#pragma once
// What a save of a store setting reached: this device's copy is always written (its failure is thrown); the
// store's row only when `storeWritten`, else `reason` says why in Vietnamese ("Chưa chọn quán", the server's
// message). Screens show their success text only for a written row.
#include <QString>

namespace app::bill_printer {

struct SaveOutcome {
    bool storeWritten = false;
    QString reason;

    static SaveOutcome written() { return {true, {}}; }
    static SaveOutcome localOnly(QString why) { return {false, std::move(why)}; }
};

} // namespace app::bill_printer
