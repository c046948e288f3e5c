#pragma once
// The operating system's printers (identifier and display name), read once when first needed and again when the
// cell is invalidated ("Dò lại máy in").
#include "platform/facades/Printing.h"
#include "platform/state/State.h"

namespace app::bill_printer {

extern const platform::state::FutureProvider<QList<platform::PrinterInfo>> systemPrintersProvider;

} // namespace app::bill_printer
