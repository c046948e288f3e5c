#pragma once
// The receipt template history of this device, per store: at most ten snapshots, newest first, in the local
// preference "bill_template_history_v1@<store id>" (the key alone without a store). Nothing here fails
// towards its caller: failures become a "[BillHistory] …" line.
//
//   co_await BillTemplateHistoryService::push(templ, std::nullopt, store);        // a designer save
//   co_await BillTemplateHistoryService::recordBefore(old, "Trước khôi phục ", store);
//   QList<BillTemplateSnapshot> list = co_await BillTemplateHistoryService::load(store);
#include "modules/bill_printer/models/BillTemplateSnapshot.h"

#include <QList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app::bill_printer {

class BillTemplateHistoryService {
public:
    static constexpr int kMaxSnapshots = 10;
    static constexpr qint64 kMinGapMs = 10000;

    static QString storageKey() { return QStringLiteral("bill_template_history_v1"); }
    static QString keyFor(const std::optional<QString> &store);

    // The readable snapshots, newest first; an entry that cannot be read is skipped, a text that is not a
    // list gives none.
    static QCoro::Task<QList<BillTemplateSnapshot>> load(std::optional<QString> store);

    // Records `templ` labelled `customLabel` or "Bản lưu dd/MM HH:mm", unless the newest snapshot was taken
    // less than 10 s before now (one dated later than now does not count).
    static QCoro::Task<> push(BillBlockTemplate templ, std::optional<QString> customLabel,
                              std::optional<QString> store);

    // Records the template a replacement is about to overwrite, labelled `labelPrefix` + "dd/MM HH:mm";
    // skipped only when it equals the newest snapshot's template.
    static QCoro::Task<> recordBefore(BillBlockTemplate templ, QString labelPrefix, std::optional<QString> store);

    // Removes every snapshot with that id.
    static QCoro::Task<> delete_(QString id, std::optional<QString> store);

    // "dd/MM HH:mm" of a local time.
    static QString stamp(const QDateTime &at);

    // Tests: the clock pushes read (none: the system clock).
    static void setClockForTests(std::function<QDateTime()> clock);

private:
    static QDateTime now();
    static QCoro::Task<> insertFirst(BillTemplateSnapshot snapshot, QList<BillTemplateSnapshot> list,
                                     std::optional<QString> store);
    static QCoro::Task<> write(QList<BillTemplateSnapshot> list, std::optional<QString> store);
};

} // namespace app::bill_printer
