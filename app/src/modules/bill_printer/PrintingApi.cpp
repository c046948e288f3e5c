/*
 * Decides whether a job is printed on this device and which part of it, then hands it to
 * StationPrinterDispatcher. Each entry point first awaits the loaded printer configuration, so an
 * early job is not judged by switches that have not been read yet. The automatic prints answer
 * nullopt when their switches or the print-server mode rule them out; printReceiptNow checks
 * neither and so has an outcome to give.
 */
#include "modules/bill_printer/PrintingApi.h"

#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"
#include "modules/bill_printer/providers/PrinterSettingsProvider.h"

#include "platform/state/ProviderContainer.h"

namespace app::bill_printer {

namespace {

QCoro::Task<StationPrintersState> loadedState() {
    auto &notifier = platform::state::ProviderContainer::instance().notifier(printerSettingsProvider);
    co_return co_await notifier.loaded();
}

// Prints `job` when the switch `wanted` picks from the loaded configuration is on and the print-server mode off.
QCoro::Task<std::optional<PrintOutcome>> printWhen(BillData job, bool StationPrintersState::*wanted,
                                                   PrintOptions options) {
    // Held as a local value, so the switch check and the print use the same configuration even if
    // the settings change while the print is awaited.
    const StationPrintersState state = co_await loadedState();
    if (!(state.*wanted) || state.autoPrintServer) co_return std::nullopt;
    const PrintOutcome outcome = co_await StationPrinterDispatcher::printBill(job, state, options);
    co_return outcome;
}

} // namespace

QCoro::Task<std::optional<PrintOutcome>> printKitchenAtSend(BillData job) {
    PrintOptions options;
    options.onlyKitchen = true;
    return printWhen(std::move(job), &StationPrintersState::autoPrintKitchen, options);
}

QCoro::Task<std::optional<PrintOutcome>> printReceiptAtCheckout(BillData job) {
    PrintOptions options;
    options.onlyReceipt = true;
    return printWhen(std::move(job), &StationPrintersState::autoPrintCheckout, options);
}

QCoro::Task<std::optional<PrintOutcome>> printCounterSale(BillData job) {
    const StationPrintersState state = co_await loadedState();
    if (state.autoPrintServer || (!state.autoPrintCheckout && !state.autoPrintKitchen)) co_return std::nullopt;
    PrintOptions options;
    // Each limit follows from the other switch being off. Checkout on and kitchen off gives
    // onlyReceipt true and onlyKitchen false; with both on, both stay false and the job is not
    // limited to one part. Both off has already returned above.
    options.onlyReceipt = !state.autoPrintKitchen;
    options.onlyKitchen = !state.autoPrintCheckout;
    const PrintOutcome outcome = co_await StationPrinterDispatcher::printBill(job, state, options);
    co_return outcome;
}

QCoro::Task<PrintOutcome> printReceiptNow(BillData job) {
    const StationPrintersState state = co_await loadedState();
    PrintOptions options;
    options.onlyReceipt = true;
    const PrintOutcome outcome = co_await StationPrinterDispatcher::printBill(job, state, options);
    co_return outcome;
}

} // namespace app::bill_printer
