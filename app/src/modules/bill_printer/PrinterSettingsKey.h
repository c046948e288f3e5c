#pragma once
// The printer configuration's settings key, and this device's id, which is settled on the way.
#include <QString>
#include <qcoro/qcorotask.h>

namespace app::bill_printer {

// One record per store in app_settings (and cached in the local preferences under the same key).
inline QString printerSettingsKey() { return QStringLiteral("vl_station_printers_global"); }

// This device's id: the stored "device_id", else a new random UUID (v4) saved under "device_id". An empty
// stored id counts as missing. Sets the audit logger's device id. Never fails (an id that cannot be saved
// still serves this run).
QCoro::Task<QString> settleDeviceId();

// What the printer configuration calls each time it is loaded or saved: settles the device id, then answers
// printerSettingsKey().
QCoro::Task<QString> getSettingsKey();

} // namespace app::bill_printer
