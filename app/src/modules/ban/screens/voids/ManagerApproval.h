#pragma once
// `_verifyManagerApproval` and `_ManagerPinInputDialog`: who approves a sensitive table action. An owner or a
// manager approves their own action at once; anyone else needs a manager's four-digit quick PIN, checked by the
// back end, which also hands out a one-use approval id for the action (the back end's cancellation functions
// take it). No approval is none.
#include "core/services/AuthResult.h"

#include <QFrame>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace app {
class PinDots;
class PinKeypad;
} // namespace app

namespace app::ban {

struct TableApproval {
    QString id;
    QString name;
    std::optional<QString> approvalId; // none when members approved their own action
};

// The approver, or none (no session, no store, or the PIN dialog closed with "Huỷ bỏ").
QCoro::Task<std::optional<TableApproval>> verifyManagerApproval(QWidget *context);

class ManagerPinDialog : public QFrame {
    Q_OBJECT
public:
    using Checker = std::function<QCoro::Task<ManagerApprovalCheck>(QString storeId, QString pin)>;
    // The check (tests swap it) and the wait after the fourth digit (tests shorten it).
    static Checker &checker();
    static int &verifyDelayMs();

    explicit ManagerPinDialog(QString storeId, QWidget *parent = nullptr);
    // Shows the dialog over `context`; a tap outside leaves it open.
    static QCoro::Task<std::optional<TableApproval>> ask(QWidget *context, QString storeId);

    void onDigit(const QString &digit);
    void onDelete();
    QCoro::Task<> verify();

    QString pin() const { return m_pin; }
    QString errorText() const;
    bool isChecking() const { return m_checking; }
    PinKeypad *keypad() const { return m_keypad; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showError(const QString &text);
    // In a short window the keys take a smaller size, so the dialog shows whole with "Huỷ bỏ" in view.
    void fitKeys();
    // The dialog's own room: as drawn, or closer in a low window.
    void setTight(bool tight);
    QString m_storeId;
    QPointer<QWidget> m_window; // the window whose height the keys follow
    QString m_pin;
    bool m_checking = false;
    PinDots *m_dots;
    QWidget *m_errorRoom; // the message's place, kept while there is none
    QLabel *m_error;
    int m_grownError = 0; // the most a message has taken
    PinKeypad *m_keypad;
    QPushButton *m_cancel;
};

} // namespace app::ban
