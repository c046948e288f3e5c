#pragma once
// Sending a table's unsent lines to the kitchen as one round, for the table-session sheet.
//
// sendToKitchen (the sheet's `_sendToKitchen`): saves the note edits of unsent lines first (each changed note,
// trimmed; blank as none), then sendToKitchenImpl. Never fails: a failure is printed and, while the sheet is
// on screen, shown in red for 6 s as "⚠️ Gửi bếp thất bại: " + the error.
// sendToKitchenImpl (`_sendToKitchenImpl`): the lines whose status is "chua_gui" go to the back end as one round
// (ticket, its lines and the lines marked "da_gui" in one transaction); then the session's items are read again,
// the "order" audit line is written, the round is handed to the KitchenRoundPrinter and "🔥Đã gửi bếp Đợt N — K món"
// shows in orange for 3 s; a failed print is printed and, above that, said in a window of its own ("Lỗi in phiếu bếp
// Bep-N (table): station: reason"), the round staying sent. No unsent line, or none left by the time the back end
// looks (another device sent them): nothing is written or shown.
#include "modules/ban/models/BanSessionItemModel.h"
#include "modules/ban/repository/BanRepository.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace app::ban {

// The table-session sheet's inputs for a send.
struct KitchenSendContext {
    QString sessionId;
    QString tableName;
    QString zoneName;
};

class KitchenRoundSender {
public:
    static constexpr int kFailureMs = 6000;
    // How long "🔥Đã gửi bếp Đợt N — K món" stays (3 s; a check that reads the sheet under it lengthens it).
    static int &sentMs();

    // The count the send button shows: the unsent ("chua_gui") lines' quantities, each rounded up.
    static int unsentCount(const QList<BanSessionItemModel> &items);

    // `noteTexts`: item id → the text of the sheet's note field for that line.
    static QCoro::Task<> sendToKitchen(QPointer<QWidget> sheet, KitchenSendContext context,
                                       QList<BanSessionItemModel> items, QHash<QString, QString> noteTexts);
    // The round written, or none when nothing was sent. Fails with the error that stopped it.
    static QCoro::Task<std::optional<KitchenRoundResult>>
    sendToKitchenImpl(QPointer<QWidget> sheet, KitchenSendContext context, QList<BanSessionItemModel> items);
};

} // namespace app::ban
