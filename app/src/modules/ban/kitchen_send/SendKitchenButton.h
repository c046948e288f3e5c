#pragma once
// The kitchen-send button of the table-session sheet (`_SendKitchenButton`). It sends when there are unsent
// portions, the kitchen module is on and no send is running; a second tap during a send is ignored. With the
// kitchen module off, a tap first reads the store's modules again (switched on on another device: it sends), and
// otherwise shows "Cần bật Module Bếp trong Modules trước" for 4 s, as a message of its sheet (`Snack`: above the
// sheet's actions, clear of its texts and controls).
//
// Looks: module off — pale navy, dimmed, muted flame, "Gửi bếp (N)" or "Đã gửi hết" over a second line "Module Bếp
// đang tắt"; sending (also while the modules are read again) — lighter orange,
// white ring, "Đang gửi..."; something to send — orange, white flame, "Gửi bếp (N)"; nothing — pale navy, muted
// flame, "Đã gửi hết".
#include <QFrame>
#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class QGraphicsOpacityEffect;

namespace app {
class ProgressRing;
}

namespace app::ban {

class SendKitchenButton : public QFrame {
public:
    enum class Look { ModuleOff, Sending, Ready, AllSent };
    using SendAction = std::function<QCoro::Task<>()>;

    // How long the hint stays (4 s; tests shorten it).
    static int &hintMs();
    static inline const QString kModuleOffHint = QStringLiteral("Cần bật Module Bếp trong Modules trước");
    static inline const QString kModuleOffNote = QStringLiteral("Module Bếp đang tắt");

    SendKitchenButton(int unsentCount, SendAction onSend, QWidget *parent = nullptr);
    ~SendKitchenButton() override;

    void setUnsentCount(int count);
    int unsentCount() const { return m_unsentCount; }
    bool isSending() const { return _sending; }
    bool isKitchenModuleActive() const { return m_moduleActive; }
    // Whether a tap sends.
    bool canSend() const;
    Look look() const;
    QString text() const;
    // The second line of the module-off look, or an empty text.
    QString noteText() const;
    // The hint on show, or an empty text.
    QString hintText() const;

    // What a tap does.
    void press();

private:
    static QCoro::Task<> runSend(QPointer<SendKitchenButton> self, SendAction onSend);
    static QCoro::Task<> recheckThenSend(QPointer<SendKitchenButton> self);
    void render();
    void showHint();

    int m_unsentCount;
    SendAction m_onSend;
    bool _sending = false;
    bool m_rechecking = false;
    bool m_moduleActive = false;
    QLabel *m_icon;
    app::ProgressRing *m_ring;
    QLabel *m_label;
    QLabel *m_note;
    QGraphicsOpacityEffect *m_dim;
    QPointer<QWidget> m_hint; // the message on show, while it is
};

} // namespace app::ban
