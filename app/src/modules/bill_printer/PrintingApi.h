#pragma once
// What other modules call to print on the store's station printers, after the printer configuration has loaded
// on this device (at most a few seconds on the first call). Nothing is printed while the print-server mode is
// on: a print server prints the store's new tickets and orders instead.
//
//   BillData job{…, .type = BillType::kitchen};
//   std::optional<PrintOutcome> out = co_await printKitchenAtSend(job);   // none: not printed here
#include "modules/bill_printer/dispatch/PrintOutcome.h"
#include "modules/bill_printer/models/BillData.h"

#include <optional>
#include <qcoro/qcorotask.h>

namespace app::bill_printer {

// A kitchen round as sent: printed when "autoPrintKitchen" is on (kitchen stations and cup labels only).
QCoro::Task<std::optional<PrintOutcome>> printKitchenAtSend(BillData job);
// A receipt at checkout: printed when "autoPrintCheckout" is on (the cashier station only).
QCoro::Task<std::optional<PrintOutcome>> printReceiptAtCheckout(BillData job);
// A counter sale: the receipt when "autoPrintCheckout" is on, its kitchen lines when "autoPrintKitchen" is on.
QCoro::Task<std::optional<PrintOutcome>> printCounterSale(BillData job);
// A receipt asked for by the cashier (a reprint): the cashier station, whatever the switches and the mode.
QCoro::Task<PrintOutcome> printReceiptNow(BillData job);

} // namespace app::bill_printer
