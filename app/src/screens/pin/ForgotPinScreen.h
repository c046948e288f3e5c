#pragma once
// PIN recovery by e-mail code, a page of four steps: e-mail (must be the store's "recovery_email"), the
// six-digit code (OtpService), a new PIN (stored in its digest form with "pin_enabled" = "true"), done.
// The back arrow leaves at any step. Without a configured mail service the flow stops at the first step with
// "Chức năng email chưa được cấu hình.\nLiên hệ admin để hỗ trợ.".
#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace app {

class BusyRing;
class LineIcon;
class PinDots;
class PinKeypad;

class ForgotPinScreen : public QWidget {
    Q_OBJECT
public:
    explicit ForgotPinScreen(QWidget *parent = nullptr);

    static QString titleFor(int step);

    int step() const { return m_step; }
    bool isBusy() const { return m_busy; }
    QString error() const { return m_error; }
    int secondsLeft() const { return m_secondsLeft; }
    QString countdownText() const;
    bool isConfirming() const { return m_confirming; }
    QString newPinEntry() const { return m_newPin; }
    QString confirmationEntry() const { return m_confirmation; }

    QLineEdit *emailField() const { return m_email; }
    const QList<QLineEdit *> &codeBoxes() const { return m_boxes; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *resendButton() const { return m_resend; }
    QPushButton *verifyButton() const { return m_verify; }
    QPushButton *loginButton() const { return m_login; }
    PinKeypad *keypad() const { return m_keypad; }

    // A key of the new-PIN keypad: "0"–"9" or "⌫".
    void pressKey(const QString &key);

    // Timings (tests shorten them).
    int tickMs = 1000;
    int focusDelayMs = 200;
    int confirmDelayMs = 200;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend struct ForgotPinFlow;
    // The steps in the screen's room: a step's picture hidden in a low window, the keypad's keys sized.
    void fitRoom();
    QWidget *buildEmailStep();
    QWidget *buildCodeStep();
    QWidget *buildPinStep();
    QWidget *buildDoneStep();
    void setStep(int step);
    void setBusy(bool busy);
    void setError(const QString &error);
    void restartCountdown();
    void renderCountdown();
    void renderPin();

    int m_step = 0;
    bool m_busy = false;
    QString m_error;
    int m_secondsLeft = 300;
    QString m_newPin;
    QString m_confirmation;
    bool m_confirming = false;

    QWidget *m_bar;
    QLabel *m_title;
    QWidget *m_banner;
    QLabel *m_bannerText;
    QStackedWidget *m_stack;
    QLineEdit *m_email = nullptr;
    QPushButton *m_send = nullptr;
    BusyRing *m_sendRing = nullptr;
    QLabel *m_sentTo = nullptr;
    QList<QLineEdit *> m_boxes;
    QLabel *m_countdown = nullptr;
    QPushButton *m_resend = nullptr;
    QPushButton *m_verify = nullptr;
    BusyRing *m_verifyRing = nullptr;
    QLabel *m_pinTitle = nullptr;
    QLabel *m_pinHint = nullptr;
    PinDots *m_dots = nullptr;
    PinKeypad *m_keypad = nullptr;
    QList<LineIcon *> m_icons;  // the steps' pictures
    QPushButton *m_login = nullptr;
    QTimer *m_timer;
};

} // namespace app
