#pragma once
// The app PIN screen in one of three modes: set a new PIN, change it, or verify it. A keypad and four dots
// walk the user through the mode's steps; the PIN is stored as "app_pin" in its digest form (PinDigest),
// the set mode also stores "pin_enabled" = "true" and then offers the recovery e-mail prompt.
//
//   co_await showBottomSheet(this, new PinLockScreen(PinMode::set), {.scrollControlled = true,
//                                                                     .heightFactor = 0.92});
//
// The screen closes itself (with `true`) when the set or change mode finishes or the verify mode matches. As the
// application's first page (unlockTo) the verify mode instead replaces itself with the route it guards.
// In the verify mode five wrong entries show "Quá nhiều lần sai"; its "Thử lại" opens after 30 s. A check that gets
// no answer (no back end, or none within verifyWaitMs) is not a wrong entry: the dots clear and
// unreachableMessage() shows (another failure of the read shows "Lỗi: …").
#include "shared/widgets/GradientBackdrop.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QSpacerItem;
class QTimer;

namespace app {

class AppIconView;
class PinDots;
class PinKeypad;

enum class PinMode { verify, set, change };

class PinLockScreen : public GradientBackdrop {
    Q_OBJECT
public:
    explicit PinLockScreen(PinMode mode, QWidget *parent = nullptr);

    PinMode mode() const { return m_mode; }
    // One key: "0"–"9" or "⌫".
    void pressKey(const QString &key);

    QString digits() const { return m_digits; }
    int step() const { return m_step; }
    QString label() const;
    int wrongCount() const { return m_wrong; }
    bool isHandling() const { return m_handling; }
    bool isLocked() const { return m_locked; }
    int entriesHandled() const { return m_handled; }
    PinKeypad *keypad() const { return m_keypad; }
    PinDots *dots() const { return m_dots; }

    // Timings (tests shorten them).
    int handleDelayMs = 120;
    int shakeMs = 400;
    int lockoutMs = 30000;
    int verifyWaitMs = 10000;  // the verify mode's wait for the stored PIN

    static QString unreachableMessage();

    static QString labelFor(PinMode mode, int step);

    // Verify mode as the page in front of `route`: a match replaces the screen with it. With `recheckMs` > 0 the
    // screen reads "pin_enabled" again that often and lets the user through once it reads "false" (a start whose
    // read failed must not lock out a store without a PIN).
    void unlockTo(const QString &route, int recheckMs = 0);
    QString unlockRoute() const { return m_unlockRoute; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend struct PinLockFlow;
    void setDigits(QString digits);
    void setStep(int step);
    void showTooManyTries();
    void layoutCard();
    // The card at a level of room: 0 as drawn in full; each level up gives up more of what is not the keypad (the
    // padding, then the logo, then the product name).
    void setRoomLevel(int level);

    PinMode m_mode;
    QString m_digits;
    QString m_first;
    int m_step = 0;
    int m_wrong = 0;
    bool m_handling = false;
    bool m_locked = false;  // the too-many-tries dialog is up
    int m_handled = 0;

    QWidget *m_card;
    AppIconView *m_icon;
    QLabel *m_title;
    QSpacerItem *m_afterIcon;
    QSpacerItem *m_afterTitle;
    QSpacerItem *m_afterLabel;
    QSpacerItem *m_afterDots;
    int m_roomLevel = -1;
    QLabel *m_label;
    PinDots *m_dots;
    PinKeypad *m_keypad;
    QPushButton *m_forgot = nullptr;
    QString m_unlockRoute;
    QTimer *m_recheck = nullptr;
    bool m_rechecking = false;
};

} // namespace app
