/*
 * Runs the PIN entry page: it collects four digits, hands them to a coroutine for the current
 * mode, and fits the card to the window. Keypad taps and keyboard keys both end in pressKey(),
 * which changes m_digits through setDigits() so the dots follow; the fourth digit starts
 * PinLockFlow::handle() after a short delay. The flow reads m_mode, m_step and m_first to decide
 * what the entry means, then moves on with setDigits() and setStep(). Layout is separate: on a
 * resize layoutCard() goes through the room levels until the keypad fits.
 */
#include "screens/pin/PinLockScreen.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppTheme.h"
#include "platform/async/Delay.h"
#include "core/providers/PinEnabledProvider.h"
#include "core/services/pin/PinStoreService.h"
#include "platform/async/Timeout.h"
#include "platform/backend/BackendError.h"
#include "platform/errors/AppError.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "screens/pin/ForgotPinScreen.h"
#include "screens/pin/PinWidgets.h"
#include "screens/pin/RecoveryEmailPrompt.h"
#include "shared/widgets/LineIcon.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

using platform::ui::Snack;

// Static functions instead of members, so a suspended coroutine holds a QPointer copy and not a
// raw `this`. The screen may be closed during a co_await, so the pointer has to be tested after
// the wait before the screen is touched.
struct PinLockFlow {
    // Shakes the dots for the screen's shake time; false when the screen went away meanwhile.
    static QCoro::Task<bool> shake(QPointer<PinLockScreen> s) {
        const int ms = s->shakeMs;
        s->m_dots->shake(ms);
        // When Motion is instant the flow goes on without the pause; otherwise the wait lasts as
        // long as the shake, so the digits are not cleared under moving dots.
        const int wait = platform::ui::Motion::instant() ? 0 : ms;
        co_await platform::delay(wait);
        co_return !s.isNull();
    }

    // Ends one entry, whether it was accepted, refused or got no answer. Clearing m_handling is
    // what lets the next four digits in, so handle() comes here whichever handler ran.
    static void finish(QPointer<PinLockScreen> s) {
        if (!s) return;
        s->m_handling = false;
        ++s->m_handled;
    }

    static QCoro::Task<> handle(QPointer<PinLockScreen> s) {
        // The call comes from a timer: a digit may have been deleted since the fourth was typed,
        // or an earlier entry may still be waiting for the store. In both cases nothing is done.
        if (!s || s->m_handling || s->m_digits.size() != 4) co_return;
        // A copy, because Backspace still works during the wait and would change m_digits under
        // the handler.
        const QString entry = s->m_digits;
        s->m_handling = true;
        switch (s->m_mode) {
        case PinMode::set:
            co_await handleSet(s, entry);
            break;
        case PinMode::change:
            co_await handleChange(s, entry);
            break;
        case PinMode::verify:
            co_await handleVerify(s, entry);
            break;
        }
        finish(s);
    }

    // Step 0 keeps the entry in m_first, step 1 compares the second entry with it. 1234 and 1234
    // is saved; 1234 and 1243 shakes the dots, empties m_first and starts over at step 0.
    static QCoro::Task<> handleSet(QPointer<PinLockScreen> s, QString entry) {
        if (s->m_step == 0) {
            s->m_first = entry;
            s->setDigits({});
            s->setStep(1);
            co_return;
        }
        if (entry != s->m_first) {
            if (!co_await shake(s)) co_return;
            s->m_first.clear();
            s->setDigits({});
            s->setStep(0);
            Snack::error(s, QStringLiteral("PIN không khớp, vui lòng thử lại"));
            co_return;
        }
        try {
            // Without a store nothing would be written: never report a PIN as set then.
            const bool saved = co_await PinStoreService::savePin(entry, true);
            if (!saved) {
                if (s) Snack::error(s, QStringLiteral("Chưa chọn quán"));
                co_return;
            }
        } catch (...) {
            co_return;  // the entry stays; the user may delete digits and try again
        }
        if (!s) co_return;
        // The snack and the prompt appear after the sheet has closed, so their parent is looked up
        // while the screen is still in the widget tree. s is not used again after closeSheet().
        QPointer<QWidget> root = platform::ui::Navigator::rootOf(s);
        if (!root) root = s->window();
        platform::ui::closeSheet(s, std::any(true));
        if (!root) co_return;
        Snack::success(root, QStringLiteral("✅ Đã đặt PIN thành công!"));
        RecoveryEmailPrompt::open(root);
    }

    // Three steps: 0 checks the current PIN against the store, 1 keeps the new one in m_first, 2
    // compares the repeat and saves it.
    static QCoro::Task<> handleChange(QPointer<PinLockScreen> s, QString entry) {
        if (s->m_step == 0) {
            bool matches = false;
            try {
                matches = co_await PinStoreService::verify(entry);
            } catch (...) {
                // A read that failed decides nothing: the step and the four digits stay, and
                // deleting and retyping a digit asks again.
                co_return;
            }
            if (!s) co_return;
            if (matches) {
                s->setDigits({});
                s->setStep(1);
                co_return;
            }
            if (!co_await shake(s)) co_return;
            s->setDigits({});
            co_return;
        }
        if (s->m_step == 1) {
            s->m_first = entry;
            s->setDigits({});
            s->setStep(2);
            co_return;
        }
        if (entry != s->m_first) {
            if (!co_await shake(s)) co_return;
            // Back to step 1, not 0: the current PIN has already been confirmed, so just the new
            // one is typed again.
            s->m_first.clear();
            s->setDigits({});
            s->setStep(1);
            co_return;
        }
        try {
            const bool saved = co_await PinStoreService::savePin(entry, false);
            if (!saved) {
                if (s) Snack::error(s, QStringLiteral("Chưa chọn quán"));
                co_return;
            }
        } catch (...) {
            co_return;
        }
        if (!s) co_return;
        QPointer<QWidget> root = platform::ui::Navigator::rootOf(s);
        if (!root) root = s->window();
        platform::ui::closeSheet(s, std::any(true));
        if (root) Snack::success(root, QStringLiteral("✅ Đã đổi PIN thành công!"));
    }

    // Leaves the verify mode for what it guards: the route it stands in front of, or whoever opened the sheet.
    static void unlock(QPointer<PinLockScreen> s) {
        if (s->m_unlockRoute.isEmpty()) {
            platform::ui::closeSheet(s, std::any(true));
            return;
        }
        // The timer must not fire during the navigation, or a recheck could call unlock() a second
        // time.
        if (s->m_recheck) s->m_recheck->stop();
        auto *nav = platform::ui::Navigator::of(s);
        if (!nav) return;
        const QString route = s->m_unlockRoute;
        // Popping comes first because the replacement acts on the top page: with a recovery page
        // still on top, that page would be replaced and the lock would stay underneath. The route
        // was copied beforehand, so it does not depend on the screen from here on.
        nav->popUntil(platform::ui::Navigator::isFirst);  // the recovery pages above the lock, if any
        nav->pushReplacementNamed(route);
    }

    // One tick of the recheck timer. m_rechecking drops a tick that arrives while the previous
    // read is still open, and the read may take one interval at the longest.
    static QCoro::Task<> recheck(QPointer<PinLockScreen> s) {
        if (!s || s->m_rechecking) co_return;
        s->m_rechecking = true;
        auto &container = platform::state::ProviderContainer::instance();
        // Without this the provider could answer with the value it already holds, and the recheck
        // would learn nothing new.
        container.invalidate(pinEnabledProvider);
        std::optional<bool> enabled;
        try {
            enabled = co_await platform::withTimeout(container.future(pinEnabledProvider), s->m_recheck->interval());
        } catch (...) {
        }
        if (!s) co_return;
        s->m_rechecking = false;
        // An optional compares equal to false just when it holds false. A read that failed or ran
        // out of time leaves it empty, so the lock stays up and the next tick tries again.
        if (enabled == false) unlock(s);
    }

    // A verification that got no answer is neither a match nor a wrong PIN: say why, clear the dots, count
    // nothing; the same PIN may be entered again at once.
    static QCoro::Task<> handleVerify(QPointer<PinLockScreen> s, QString entry) {
        std::optional<bool> answer;
        // The default text stands for a check without an answer; a NetworkError keeps it through
        // the empty handler below, and other exceptions replace it with their own text.
        QString failure = PinLockScreen::unreachableMessage();
        try {
            const int waitMs = s->verifyWaitMs;
            QCoro::Task<bool> check = PinStoreService::verify(entry);
            answer = co_await platform::withTimeout(std::move(check), waitMs);
        } catch (const platform::backend::NetworkError &) {
        } catch (...) {
            failure = QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception());
        }
        if (!s) co_return;
        if (!answer) {
            s->setDigits({});
            Snack::error(s, failure);
            co_return;
        }
        const bool matches = *answer;
        if (matches) {
            unlock(s);
            co_return;
        }
        // Counted before the shake, so the fifth wrong entry brings the count to 5 and opens the
        // dialog once the dots are still and cleared. An entry without an answer returned earlier
        // and leaves the count alone.
        s->m_wrong += 1;
        if (!co_await shake(s)) co_return;
        s->setDigits({});
        if (s->m_wrong >= 5) s->showTooManyTries();
    }
};

PinLockScreen::PinLockScreen(PinMode mode, QWidget *parent)
    : GradientBackdrop(parent, AppColors::nightSoft), m_mode(mode) {
    setObjectName(QStringLiteral("pinLockScreen"));
    // keyPressEvent() needs the focus here; the keypad's keys refuse it, so a click on one does
    // not take typing away from the screen.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);

    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("pinCard"));
    auto *layout = new QVBoxLayout(m_card);
    layout->setSpacing(0);

    m_icon = new AppIconView(72, m_card);
    m_icon->setObjectName(QStringLiteral("pinLogo"));
    m_title = new QLabel(QStringLiteral("Velico POS"), m_card);
    m_title->setObjectName(QStringLiteral("pinTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_label = new QLabel(labelFor(mode, 0), m_card);
    m_label->setObjectName(QStringLiteral("pinStepLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; background: transparent;")
                               .arg(AppColors::css(AppColors::white, 0.78)));
    m_dots = new PinDots(AppColors::color(AppColors::orange), AppColors::translucent(AppColors::white, 110), m_card);
    m_keypad = new PinKeypad(PinKey::Round, 76, 24, m_card);
    connect(m_keypad, &PinKeypad::keyPressed, this, &PinLockScreen::pressKey);

    // Adds an empty fixed spacer and returns it, so setRoomLevel() can change its height later.
    // The layout owns the item.
    const auto gap = [layout] {
        auto *item = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        layout->addSpacerItem(item);
        return item;
    };
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_afterIcon = gap();
    layout->addWidget(m_title);
    m_afterTitle = gap();
    layout->addWidget(m_label);
    m_afterLabel = gap();
    layout->addWidget(m_dots);
    m_afterDots = gap();
    layout->addWidget(m_keypad, 0, Qt::AlignHCenter);
    if (mode == PinMode::verify) {
        m_forgot = new QPushButton(QStringLiteral("Quên PIN?"), m_card);
        m_forgot->setObjectName(QStringLiteral("forgotPinButton"));
        AppTheme::setRole(m_forgot, AppTheme::Role::TextButton);
        connect(m_forgot, &QPushButton::clicked, this, [this] {
            if (auto *nav = platform::ui::Navigator::of(this)) nav->push(new ForgotPinScreen);
        });
        layout->addSpacing(8);
        layout->addWidget(m_forgot, 0, Qt::AlignHCenter);
    }
    // Gives the spacers, margins and title style their first values: m_roomLevel starts at -1, so
    // level 0 is not skipped as unchanged.
    setRoomLevel(0);
    layout->addStretch(1);
}

QString PinLockScreen::labelFor(PinMode mode, int step) {
    switch (mode) {
    case PinMode::verify:
        return QStringLiteral("Nhập mã PIN");
    case PinMode::set:
        return step == 0 ? QStringLiteral("Tạo PIN mới") : QStringLiteral("Xác nhận PIN");
    case PinMode::change:
        if (step == 0) return QStringLiteral("Nhập PIN hiện tại");
        return step == 1 ? QStringLiteral("Tạo PIN mới") : QStringLiteral("Xác nhận PIN mới");
    }
    return {};
}

QString PinLockScreen::label() const { return m_label->text(); }

QString PinLockScreen::unreachableMessage() {
    return QStringLiteral("Không kết nối được máy chủ. Kiểm tra mạng rồi thử lại.");
}

// The one place that writes m_digits, which keeps the dots equal to the number of digits.
void PinLockScreen::setDigits(QString digits) {
    m_digits = std::move(digits);
    m_dots->setCount(int(m_digits.size()));
}

void PinLockScreen::setStep(int step) {
    m_step = step;
    const QString text = labelFor(m_mode, step);
    // No fade when the words stay the same; m_step has been updated by then.
    if (text == m_label->text()) return;
    // The step label cross-fades in 200 ms.
    QPointer<QLabel> label(m_label);
    // The fade may call back after the label is gone, hence the guarded pointer.
    platform::ui::anim::crossFade(m_label, [label, text] { if (label) label->setText(text); }, 200);
}

void PinLockScreen::pressKey(const QString &key) {
    // While the too-many-tries dialog is up no key counts, from the keypad or the keyboard.
    if (m_locked) return;
    if (key == kBackspaceKey) {
        if (m_digits.isEmpty()) return;
        setDigits(m_digits.left(m_digits.size() - 1));
        return;
    }
    // Takes a single digit and ignores a fifth one, so m_digits is at most four long.
    if (key.size() != 1 || !key[0].isDigit() || m_digits.size() >= 4) return;
    setDigits(m_digits + key);
    if (m_digits.size() == 4) {
        QPointer<PinLockScreen> self(this);
        // The pause lets the fourth dot begin to fill. A Backspace within it leaves three digits,
        // and handle() then ignores the call. With `this` as context the timer dies with the
        // screen.
        QTimer::singleShot(handleDelayMs, this, [self] { PinLockFlow::handle(self); });
    }
}

void PinLockScreen::showTooManyTries() {
    m_locked = true;
    auto *dialog = new platform::ui::AlertDialog(QStringLiteral("Quá nhiều lần sai"),
                                                 QStringLiteral("Bạn đã nhập sai PIN 5 lần. Vui lòng thử lại sau 30 giây."));
    dialog->setObjectName(QStringLiteral("tooManyTriesDialog"));
    QPushButton *retry = dialog->addButton(QStringLiteral("Thử lại"), platform::ui::AlertDialog::Primary);
    retry->setObjectName(QStringLiteral("retryButton"));
    // The message promises a 30-second wait: "Thử lại" opens only then.
    retry->setEnabled(false);
    // The button is the timer's context, so nothing fires if the dialog is destroyed first.
    QTimer::singleShot(lockoutMs, retry, [retry] { retry->setEnabled(true); });
    QPointer<PinLockScreen> self(this);
    QPointer<platform::ui::AlertDialog> dlg(dialog);
    connect(retry, &QPushButton::clicked, dialog, [self, dlg] {
        if (dlg) platform::ui::closeSheet(dlg);
        if (!self) return;
        self->m_locked = false;
        self->m_wrong = 0;
        self->setDigits({});
    });
    platform::ui::DialogOptions options;
    // The button's handler is what clears m_locked and m_wrong. A tap outside that closed the
    // dialog would skip it and leave the keys dead.
    options.barrierDismissible = false;
    platform::ui::showDialog(this, dialog, options);
}

void PinLockScreen::unlockTo(const QString &route, int recheckMs) {
    m_unlockRoute = route;
    if (recheckMs <= 0) return;
    // The timer is made once, so a repeated call changes the interval without connecting recheck()
    // twice.
    if (!m_recheck) {
        m_recheck = new QTimer(this);
        connect(m_recheck, &QTimer::timeout, this, [this] { PinLockFlow::recheck(QPointer<PinLockScreen>(this)); });
    }
    m_recheck->start(recheckMs);
}

void PinLockScreen::keyPressEvent(QKeyEvent *event) {
    if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) {
        // Qt numbers the digit keys in sequence: Key_7 - Key_0 is 7, which gives the character
        // "7".
        pressKey(QString(QChar(u'0' + (event->key() - Qt::Key_0))));
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        pressKey(kBackspaceKey);
        return;
    }
    QWidget::keyPressEvent(event);
}

namespace {

// The levels of room of the card (PinLockScreen::setRoomLevel).
enum RoomLevel { fullCard, lessPadding, smallLogo, noLogo, smallTitle, noTitle, kRoomLevels };

} // namespace

// Levels add up: level 3 has the tight padding of level 1 and no logo, but still the large title.
// Values are set from the level alone, so going back down restores what a higher level took.
void PinLockScreen::setRoomLevel(int level) {
    if (level == m_roomLevel) return;
    m_roomLevel = level;
    auto *layout = static_cast<QVBoxLayout *>(m_card->layout());
    if (level < lessPadding)
        layout->setContentsMargins(24, 28, 24, 20);
    else
        layout->setContentsMargins(16, 12, 16, 12);
    m_afterLabel->changeSize(0, level < lessPadding ? 14 : 10, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_afterDots->changeSize(0, level < lessPadding ? 22 : 12, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_icon->setSize(level < smallLogo ? 72 : 48);
    m_icon->setVisible(level < noLogo);
    m_afterIcon->changeSize(0, level < noLogo ? 10 : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    const QString title = QStringLiteral("color: white; font-size: %1px; font-weight: 800; background: transparent;")
                              .arg(level < smallTitle ? 24 : 18);
    // Setting a style sheet restyles the label, so it is skipped when the text is the same.
    if (m_title->styleSheet() != title) m_title->setStyleSheet(title);
    m_title->setVisible(level < noTitle);
    m_afterTitle->changeSize(0, level < noTitle ? 14 : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // A spacer's changeSize() takes effect only once its layout is invalidated.
    layout->invalidate();
}

// Sets the card's rectangle, then the room level and key size. A 1000 x 800 window gets a 420 x
// 680 card at (290, 60); up to 600 px of width the card fills the window.
void PinLockScreen::layoutCard() {
    QRect card = rect();
    if (width() > 600) {
        const int w = 420;
        const int h = qMin(680, height());
        card = QRect((width() - w) / 2, (height() - h) / 2, w, h);
    }
    // The keypad takes the room the rest of the card leaves, its keys from 76 px down to 48. In a shorter window the
    // rest gives up its room first (the card's padding, the logo, the product name: smaller, then hidden), measured as
    // it lays out; only then the keys go down to a fingertip. Every key shows whole and apart.
    for (int level = fullCard; level < kRoomLevels; ++level) {
        // Starts from the full card on each resize, so a window that grows gets its logo and
        // padding back.
        setRoomLevel(level);
        // The font size comes from the style sheet and applies on polishing; without this the
        // title would be measured with its old font.
        m_title->ensurePolished();
        QLayout *layout = m_card->layout();
        layout->invalidate();
        // The minimum height includes the keypad at its present size; taking that off leaves what
        // the other parts need.
        const int others = layout->minimumSize().height() - m_keypad->heightAt(m_keypad->keySize());
        const int room = card.height() - others;
        const bool last = level == kRoomLevels - 1;
        const int key = m_keypad->largestKeyFor(room, last ? PinKeypad::kFingertip : 48);
        // largestKeyFor() returns its lower limit even when that does not fit, so the height is
        // checked again. Keys of 48 px need 219 px: with 200 px of room the loop goes to the next
        // level. The last level is taken as it is.
        if (last || m_keypad->heightAt(key) <= room) {
            m_keypad->setKeySize(key);
            break;
        }
    }
    m_card->setGeometry(card);
}

void PinLockScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutCard();
}

void PinLockScreen::paintEvent(QPaintEvent *event) {
    GradientBackdrop::paintEvent(event);
    // The same 600 px limit as in layoutCard(): the panel is drawn just when the card is narrower
    // than the window. It is painted here, beneath the card's child widgets.
    if (width() > 600) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(m_card->geometry()), 28, 28);
        p.fillPath(card, AppColors::translucent(AppColors::white, 18));
        p.setPen(QPen(AppColors::translucent(AppColors::white, 30), 1));
        p.drawPath(card);
    }
}

} // namespace app

#include "moc_PinLockScreen.cpp"
