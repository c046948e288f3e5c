#pragma once
// The counter's kitchen send: `_PosKitchenSendBtn` ("Bếp (n)", "Đã gửi hết"; dimmed to 35 % when everything is
// sent or the kitchen module is off), the pill beside it ("Bep san sang", or "Module Bếp đang tắt" while the module
// is off), the confirmation and the send. A tap while the module reads off reads the store's modules again first
// (switched on elsewhere: the confirmation opens) and otherwise hints "Can bat Module Bep trong Modules truoc". A
// tap while a send runs is ignored. A send whose outcome is unknown keeps its ids whatever is sent next, so a
// ticket that did land is not written twice: when it holds other lines than the next send, its lines are marked
// sent and the others stay unsent for a send of their own. A refused send (nothing written) drops its ids. The
// takeaway sessions close once a sale is completed.
#include "modules/pos/cart/CartState.h"
#include "modules/pos/kitchen/TakeawaySend.h"
#include "platform/state/State.h"

#include <QObject>
#include <QPointer>

class QLabel;
class QPushButton;
class QWidget;

namespace app::pos {

// Whether the store's modules list the kitchen (false while they load or failed).
extern const platform::state::Provider<bool> posKitchenModuleActiveProvider;

class PosKitchenSend : public QObject {
    Q_OBJECT
public:
    explicit PosKitchenSend(QWidget *screen);
    ~PosKitchenSend() override;

    QPushButton *button() const { return m_button; }
    QLabel *hint() const { return m_hint; }
    const QStringList &sessions() const { return m_sessions; }
    bool sending() const { return m_sending; }
    static int &hintMs(); // 4 s

    // `_openKitchenConfirm`
    void openConfirm();
    // `_sendCartToKitchen`
    void send(QList<CartLine> lines, QHash<QString, QString> lineNotes, std::optional<QString> orderNote);

private:
    void render(const CartState &cart);
    void onTap();
    void closeSessions();
    static QCoro::Task<> run(QPointer<PosKitchenSend> self, TakeawayRequest request);
    static QCoro::Task<> recheckThenConfirm(QPointer<PosKitchenSend> self);

    QPointer<QWidget> m_screen;
    QPushButton *m_button;
    QLabel *m_hint;
    QStringList m_sessions;
    bool m_sending = false;
    bool m_checking = false;
    rows::KeptSaveId m_ticket; // the ticket id of the send under way or of one whose outcome is unknown
    QString m_sessionId;       // the session made with that ticket id
};

} // namespace app::pos
