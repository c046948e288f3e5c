#pragma once
// What one print job reached, station by station ("cashier", "bepNong", "bepBar", "barLabel"): a failure at
// one station never stops the others, and a retry can leave out the stations already printed.
#include "modules/bill_printer/models/PrinterConfig.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace app::bill_printer {

struct StationOutcome {
    QString station;
    bool printed = false;
    QString error; // why it failed (Vietnamese); empty when printed
};

struct PrintOutcome {
    QList<StationOutcome> stations; // only the stations the job had something for

    bool ok() const {
        for (const StationOutcome &s : stations)
            if (!s.printed) return false;
        return true;
    }
    QStringList printedStations() const {
        QStringList out;
        for (const StationOutcome &s : stations)
            if (s.printed) out << s.station;
        return out;
    }
    // "Bếp Bar: <error>; Nhãn Dán Ly: <error>" (stationLabel).
    QString failureText() const {
        QStringList out;
        for (const StationOutcome &s : stations)
            if (!s.printed) out << stationLabel(s.station) + QStringLiteral(": ") + s.error;
        return out.join(QStringLiteral("; "));
    }
};

// How printBill treats one job.
struct PrintOptions {
    bool onlyKitchen = false; // no receipt
    bool onlyReceipt = false; // no kitchen tickets, no cup labels
    bool allowDialog = true;  // false (print-server jobs): a station that cannot print directly fails
    QStringList skipStations; // printed by an earlier attempt
};

} // namespace app::bill_printer
