#pragma once
// The audit line every printing step writes: AppLogger::info with the tag "printer". Returns at once and never
// fails (the logger queues the line).
#include <QString>

namespace app::bill_printer {

void writePrintLog(const QString &message);

} // namespace app::bill_printer
