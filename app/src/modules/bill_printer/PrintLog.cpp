/*
 * Gives printing code one entry to AppLogger, with the tag fixed here.
 */
#include "modules/bill_printer/PrintLog.h"

#include "core/utils/AppLogger.h"

namespace app::bill_printer {

void writePrintLog(const QString &message) { AppLogger::info(QStringLiteral("printer"), message); }

} // namespace app::bill_printer
