#pragma once
// The kitchen print job of a card: the ticket as shown (a station view prints its station's lines only).
#include "core/models/KitchenTicketModel.h"
#include "modules/bill_printer/models/BillData.h"

namespace app::bep {

// A line's printed note: the kitchen note (else the line note) with a JSON list written as its options
// ("+Trân châu ×2, Ít đá"), any other text as it is; then the free note as a "Ghi chú: " line.
std::optional<QString> printedNote(const KitchenTicketItemModel &item);

bill_printer::BillData kitchenPrintJob(const TicketWithItems &shown, const QString &shopName);

} // namespace app::bep
