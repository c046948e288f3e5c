#pragma once
// Where a kitchen round goes to be printed on the station printers. The printing module installs the printer
// that reads the store's printer settings (automatic kitchen printing on and the print-server mode off) and
// routes each line to its station; until then the installed printer prints nothing.
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app::ban {

struct KitchenRoundPrintLine {
    QString name;
    int qty = 0;
    std::optional<QString> note;
    QString stationCode; // "bep_nong" when the product has none
};

// A round as a kitchen ticket: code "Bep-" + round, the table's name, the time sent, the sender's name.
struct KitchenRoundPrint {
    int round = 1;
    QString code;
    QString tableLabel;
    QDateTime time;
    std::optional<QString> staffName;
    QList<KitchenRoundPrintLine> lines;
};

class KitchenRoundPrinter {
public:
    virtual ~KitchenRoundPrinter() = default;
    // Prints the round, or nothing when the store does not print at the sending device; fails with the error.
    virtual QCoro::Task<> print(KitchenRoundPrint round) = 0;

    // The installed printer (one that prints nothing when none was installed).
    static std::shared_ptr<KitchenRoundPrinter> instance();
    // nullptr: back to printing nothing.
    static void install(std::shared_ptr<KitchenRoundPrinter> printer);
};

} // namespace app::ban
