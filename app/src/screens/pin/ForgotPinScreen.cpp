/*
 * Resets a forgotten PIN in four stacked steps: the registered mail address, a six-digit code sent
 * to it, the new PIN typed twice, and a closing page. Buttons and keypad start the coroutines of
 * ForgotPinFlow, which wait for the services and then either move on with setStep or show a
 * message with setError. Sending, checking and saving share m_busy, so only one of them runs at a
 * time. The step number doubles as the page index in m_stack, and fitRoom refits all pages on each
 * resize and step change.
 */
#include "screens/pin/ForgotPinScreen.h"

#include "core/services/pin/OtpService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppTheme.h"
#include "core/services/pin/PinStoreService.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Prefs.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Navigator.h"
#include "screens/pin/PinWidgets.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/LineIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

using namespace AppColors;

// Word wrap makes the label's height depend on its width, which is why fitRoom has to ask a page
// for its height at a given width.
QLabel *text(const QString &s, int px, int weight, QRgb colour, QWidget *parent) {
    auto *l = new QLabel(s, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                         .arg(color(colour).name())
                         .arg(px)
                         .arg(weight));
    return l;
}

// Builds a page with a centred column and hands the column's layout back through out. The column
// gets four of six parts of the width up to 440: a page 900 wide leaves 852 inside its margins,
// the share of 568 is cut to 440, and the two stretches split the rest evenly. Widgets added to
// that layout become children of the inner widget, even when they were created with the page as
// parent.
QWidget *column(QWidget *parent, QVBoxLayout **out) {
    auto *page = new QWidget(parent);
    auto *outer = new QHBoxLayout(page);
    outer->setContentsMargins(24, 16, 24, 24);
    auto *inner = new QWidget(page);
    inner->setMaximumWidth(440);
    auto *v = new QVBoxLayout(inner);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    outer->addStretch(1);
    outer->addWidget(inner, 4);
    outer->addStretch(1);
    *out = v;
    return page;
}

// A button that shows a spinner instead of its text while busy.
BusyRing *ringOn(QPushButton *button) {
    auto *ring = new BusyRing(Qt::white, 22, button);
    ring->hide();
    return ring;
}

// The ring is in no layout, so it is centred here, each time, from the button's present size: on a
// button 440 wide a ring 22 wide lands at x = 209. The caller passes the label again because the
// busy state blanks it.
void showBusy(QPushButton *button, BusyRing *ring, const QString &label, bool busy) {
    if (!button) return;
    button->setEnabled(!busy);
    button->setText(busy ? QString() : label);
    if (!ring) return;
    ring->move((button->width() - ring->width()) / 2, (button->height() - ring->height()) / 2);
    ring->setVisible(busy);
}

// One code field: a single digit; typing moves on, emptying moves back.
class OtpBox : public QLineEdit {
public:
    explicit OtpBox(QWidget *parent) : QLineEdit(parent) {
        setMaxLength(1);
        setAlignment(Qt::AlignCenter);
        setFixedSize(48, 58);
        setInputMethodHints(Qt::ImhDigitsOnly);
        // The input hint merely suggests a digit keyboard; the validator is what keeps other
        // characters out. The question mark makes an empty box acceptable too, so a digit can be
        // deleted.
        setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]?")), this));
        setStyleSheet(QStringLiteral("QLineEdit { font-size: 22px; font-weight: 700; padding: 0px; }"));
    }
};

} // namespace

// The asynchronous work of the screen. The screen can be closed while a coroutine waits, so each
// one holds a QPointer by value in its own frame and tests it again before touching the screen
// after a co_await.
struct ForgotPinFlow {
    // Compares the typed address with the registered one, mails a code and opens the code step. It
    // also serves the resend button there, which works because the address is still in m_email.
    static QCoro::Task<> send(QPointer<ForgotPinScreen> s) {
        if (!s || s->m_busy) co_return;
        const QString email = s->m_email->text().trimmed();
        if (email.isEmpty() || !email.contains(QLatin1Char('@'))) {
            s->setError(QStringLiteral("Email không hợp lệ"));
            co_return;
        }
        // Busy from the read on: a second tap meanwhile would send a second code.
        s->setBusy(true);
        std::optional<QString> registered;
        try {
            registered = co_await PinStoreService::recoveryEmail();
        } catch (...) {
            if (s) s->setBusy(false);  // a failed read stops without a message
            co_return;
        }
        if (!s) co_return;
        if (!registered || registered->compare(email, Qt::CaseInsensitive) != 0) {
            s->setBusy(false);
            s->setError(QStringLiteral("Email không khớp với email đã đăng ký"));
            co_return;
        }
        s->setError({});
        // The name is only a greeting for the mail: when the preferences fail or hold no
        // owner_name, this default stays and the code is sent all the same. The screen is not
        // touched here, so it is checked only after sendOtp.
        QString name = QStringLiteral("Bạn");
        try {
            platform::Prefs *prefs = co_await platform::Prefs::instance();
            if (const auto owner = prefs->getString(QStringLiteral("owner_name"))) name = *owner;
        } catch (...) {
        }
        const OtpResult result = co_await OtpService::sendOtp(email, name);
        if (!s) co_return;
        s->setBusy(false);
        switch (result) {
        case OtpResult::success: {
            // Starting the countdown again also disables the resend button, which setBusy(false)
            // may just have enabled.
            s->restartCountdown();
            // The label shows rich text, so the address is escaped; otherwise a "<" or "&" in it
            // would be read as markup.
            s->m_sentTo->setText(QStringLiteral("Mã 6 số đã được gửi đến<br><b>%1</b>").arg(email.toHtmlEscaped()));
            s->setStep(1);
            QPointer<QLineEdit> first(s->m_boxes.first());
            // The box is the timer's context, so the call is dropped if the box is destroyed
            // before the delay ends.
            QTimer::singleShot(s->focusDelayMs, first, [first] {
                if (first) first->setFocus();
            });
            break;
        }
        case OtpResult::notConfigured:
            s->setError(QStringLiteral("Chức năng email chưa được cấu hình.\nLiên hệ admin để hỗ trợ."));
            break;
        case OtpResult::sendFailed:
            s->setError(QStringLiteral("Gửi email thất bại. Vui lòng thử lại."));
            break;
        case OtpResult::networkError:
            s->setError(QStringLiteral("Không có internet. Kiểm tra kết nối và thử lại."));
            break;
        }
    }

    // Joins the boxes from left to right and checks the result. Each box holds at most one digit,
    // so fewer than six characters means that some box is empty, and the service is not asked.
    static QCoro::Task<> verify(QPointer<ForgotPinScreen> s) {
        if (!s || s->m_busy) co_return;
        QString code;
        for (QLineEdit *box : s->m_boxes) code += box->text();
        if (code.size() < 6) {
            s->setError(QStringLiteral("Vui lòng nhập đủ 6 chữ số"));
            co_return;
        }
        s->setBusy(true);
        s->setError({});
        OtpVerifyResult result = OtpVerifyResult::noOtpPending;
        try {
            result = co_await OtpService::verifyOtp(code);
        } catch (...) {
            if (s) {
                s->setBusy(false);
                s->setError(QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception()));
            }
            co_return;
        }
        if (!s) co_return;
        s->setBusy(false);
        switch (result) {
        case OtpVerifyResult::valid:
            // Entries left from an earlier round are dropped, so the PIN step starts with an empty
            // first entry. renderPin comes before setStep because setStep measures the page with
            // its texts in place.
            s->m_newPin.clear();
            s->m_confirmation.clear();
            s->m_confirming = false;
            s->renderPin();
            s->setStep(2);
            break;
        case OtpVerifyResult::invalid:
            s->setError(QStringLiteral("Mã không đúng. Vui lòng kiểm tra lại."));
            break;
        case OtpVerifyResult::expired:
            s->setError(QStringLiteral("Mã đã hết hạn. Nhấn \"Gửi lại mã\" để lấy mã mới."));
            break;
        case OtpVerifyResult::noOtpPending:
            s->setError(QStringLiteral("Phiên xác thực đã hết. Quay lại và gửi lại mã."));
            break;
        }
    }

    // Called by pressKey once the confirmation has four digits. If the entries differ, say 1234
    // and 1243, both are cleared and the user starts again with the first one, since either could
    // hold the slip.
    static QCoro::Task<> savePin(QPointer<ForgotPinScreen> s) {
        if (!s || s->m_busy) co_return;
        if (s->m_confirmation != s->m_newPin) {
            s->setError(QStringLiteral("PIN không khớp. Nhập lại từ đầu."));
            s->m_newPin.clear();
            s->m_confirmation.clear();
            s->m_confirming = false;
            s->renderPin();
            co_return;
        }
        const QString pin = s->m_newPin;
        // Only the flag is set, not setBusy, as the keypad has no button with a spinner. pressKey
        // ignores keys while it is set, so the entries stay as they are during the save.
        s->m_busy = true;
        try {
            // Without a store nothing would be written: never report the PIN as saved then.
            const bool saved = co_await PinStoreService::savePin(pin, true);
            if (!saved) {
                if (s) {
                    s->m_busy = false;
                    s->setError(QStringLiteral("Chưa chọn quán"));
                }
                co_return;
            }
        } catch (...) {
            if (s) s->m_busy = false;  // the full confirmation stays; the user deletes digits and retries
            co_return;
        }
        if (!s) co_return;
        s->m_busy = false;
        s->setStep(3);
    }

    // A convenience that fails silently. The field is tested after the wait, so an address the
    // user began to type in the meantime is not overwritten. It leaves m_busy alone, and sending
    // is possible while it runs.
    static QCoro::Task<> prefill(QPointer<ForgotPinScreen> s) {
        std::optional<QString> saved;
        try {
            saved = co_await PinStoreService::recoveryEmail();
        } catch (...) {
            co_return;
        }
        if (s && saved && s->m_email->text().isEmpty()) s->m_email->setText(*saved);
    }
};

// Builds the app bar, the error banner and the four steps. The banner sits above the stack, so one
// banner serves all steps.
ForgotPinScreen::ForgotPinScreen(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("forgotPinScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color(cream));
    setPalette(pal);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *bar = new QWidget(this);
    m_bar = bar;
    AppTheme::setRole(bar, AppTheme::Role::AppBar);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(56);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 0, 16, 0);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(LineIcon::icon(LineIcon::ArrowLeft, Qt::white));
    back->setIconSize(QSize(24, 24));
    back->setFixedSize(48, 48);
    back->setAccessibleName(QStringLiteral("Quay lại"));
    // Closes just this route. A request still under way is not cancelled; its coroutine finds the
    // QPointer empty and ends.
    connect(back, &QToolButton::clicked, this, [this] {
        if (auto *nav = platform::ui::Navigator::of(this)) nav->closeRoute(this);
    });
    m_title = new QLabel(titleFor(0), bar);
    m_title->setObjectName(QStringLiteral("forgotPinTitle"));
    AppTheme::setRole(m_title, AppTheme::Role::AppBarTitle);
    barLayout->addWidget(back);
    barLayout->addWidget(m_title, 1);
    root->addWidget(bar);

    m_banner = new QWidget(this);
    m_banner->setObjectName(QStringLiteral("errorBanner"));
    m_banner->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the border and background to the banner itself; a rule without it
    // would reach the icon and the text inside as well.
    m_banner->setStyleSheet(QStringLiteral("#errorBanner { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                .arg(css(errorTint), css(red)));
    auto *bannerLayout = new QHBoxLayout(m_banner);
    bannerLayout->setContentsMargins(12, 10, 12, 10);
    bannerLayout->addWidget(new LineIcon(LineIcon::Error, color(red), 22, m_banner), 0, Qt::AlignTop);
    m_bannerText = new QLabel(m_banner);
    m_bannerText->setObjectName(QStringLiteral("errorText"));
    m_bannerText->setWordWrap(true);
    m_bannerText->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; background: transparent; border: none;")
                                    .arg(color(red).name()));
    bannerLayout->addWidget(m_bannerText, 1);
    m_banner->hide();
    auto *bannerRow = new QHBoxLayout;
    bannerRow->setContentsMargins(24, 16, 24, 0);
    bannerRow->addWidget(m_banner);
    root->addLayout(bannerRow);

    m_stack = new QStackedWidget(this);
    // The order is fixed: setStep, titleFor, pressKey and fitRoom all use these positions as step
    // numbers, with the PIN step at 2.
    m_stack->addWidget(buildEmailStep());
    m_stack->addWidget(buildCodeStep());
    m_stack->addWidget(buildPinStep());
    m_stack->addWidget(buildDoneStep());
    root->addWidget(m_stack, 1);

    m_timer->setInterval(tickMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Counts down to 0 and then stops the timer. The last tick still renders, and that is what
        // enables the resend button.
        if (m_secondsLeft >= 1) --m_secondsLeft;
        if (m_secondsLeft <= 0) m_timer->stop();
        renderCountdown();
    });
    renderCountdown();
    // Comes last because a coroutine runs at once up to its first wait, and the field it fills
    // must exist by then.
    ForgotPinFlow::prefill(QPointer<ForgotPinScreen>(this));
}

QString ForgotPinScreen::titleFor(int step) {
    switch (step) {
    case 0: return QStringLiteral("Quên mã PIN");
    case 1: return QStringLiteral("Nhập mã xác nhận");
    case 2: return QStringLiteral("Đặt PIN mới");
    default: return QStringLiteral("Hoàn tất");
    }
}

QWidget *ForgotPinScreen::buildEmailStep() {
    QVBoxLayout *v = nullptr;
    QWidget *page = column(this, &v);
    v->addSpacing(16);
    m_icons << new LineIcon(LineIcon::Mail, color(orange), 64, page);
    v->addWidget(m_icons.last(), 0, Qt::AlignHCenter);
    v->addWidget(text(QStringLiteral("Khôi phục PIN qua email"), 22, 800, deepNavy, page));
    v->addWidget(text(QStringLiteral("Nhập email đã đăng ký khi bật khoá PIN.\nChúng tôi sẽ gửi mã 6 số để xác nhận."),
                      15, 400, mutedGrey, page));
    v->addSpacing(8);
    m_email = new QLineEdit(page);
    m_email->setObjectName(QStringLiteral("emailField"));
    m_email->setPlaceholderText(QStringLiteral("vidu@gmail.com"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // Enter does not go through the button, so disabling the button would not hold back a second
    // send; the m_busy test in send does.
    connect(m_email, &QLineEdit::returnPressed, this, [this] { ForgotPinFlow::send(QPointer<ForgotPinScreen>(this)); });
    v->addWidget(m_email);
    m_send = new QPushButton(QStringLiteral("Gửi mã xác nhận"), page);
    m_send->setObjectName(QStringLiteral("sendCodeButton"));
    m_sendRing = ringOn(m_send);
    connect(m_send, &QPushButton::clicked, this, [this] { ForgotPinFlow::send(QPointer<ForgotPinScreen>(this)); });
    v->addWidget(m_send);
    v->addStretch(1);
    return page;
}

QWidget *ForgotPinScreen::buildCodeStep() {
    QVBoxLayout *v = nullptr;
    QWidget *page = column(this, &v);
    v->addSpacing(16);
    m_icons << new LineIcon(LineIcon::MailRead, color(orange), 64, page);
    v->addWidget(m_icons.last(), 0, Qt::AlignHCenter);
    v->addWidget(text(QStringLiteral("Kiểm tra hòm thư!"), 22, 800, deepNavy, page));
    m_sentTo = text(QString(), 15, 400, mutedGrey, page);
    m_sentTo->setObjectName(QStringLiteral("sentToLabel"));
    m_sentTo->setTextFormat(Qt::RichText);
    v->addWidget(m_sentTo);
    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(8);
    boxes->addStretch(1);
    for (int i = 0; i < 6; ++i) {
        auto *box = new OtpBox(page);
        box->setObjectName(QStringLiteral("codeBox%1").arg(i));
        // textEdited reports edits by the user, not setText. A digit in box 2 moves the focus to
        // box 3 and emptying box 2 moves it to box 1, while the first and last boxes have no
        // neighbour to go to. m_boxes is read when the signal comes, so all six boxes are in it
        // although this one is connected earlier.
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString &t) {
            if (!t.isEmpty() && i < 5) m_boxes[i + 1]->setFocus();
            if (t.isEmpty() && i > 0) m_boxes[i - 1]->setFocus();
        });
        m_boxes << box;
        boxes->addWidget(box);
    }
    boxes->addStretch(1);
    v->addLayout(boxes);
    m_countdown = text(QString(), 15, 600, mutedGrey, page);
    m_countdown->setObjectName(QStringLiteral("countdownLabel"));
    v->addWidget(m_countdown);
    m_resend = new QPushButton(QStringLiteral("Gửi lại mã"), page);
    m_resend->setObjectName(QStringLiteral("resendButton"));
    AppTheme::setRole(m_resend, AppTheme::Role::TextButton);
    connect(m_resend, &QPushButton::clicked, this, [this] { ForgotPinFlow::send(QPointer<ForgotPinScreen>(this)); });
    v->addWidget(m_resend, 0, Qt::AlignHCenter);
    m_verify = new QPushButton(QStringLiteral("Xác nhận mã"), page);
    m_verify->setObjectName(QStringLiteral("verifyCodeButton"));
    m_verifyRing = ringOn(m_verify);
    connect(m_verify, &QPushButton::clicked, this, [this] { ForgotPinFlow::verify(QPointer<ForgotPinScreen>(this)); });
    v->addWidget(m_verify);
    v->addStretch(1);
    return page;
}

QWidget *ForgotPinScreen::buildPinStep() {
    QVBoxLayout *v = nullptr;
    QWidget *page = column(this, &v);
    v->addSpacing(8);
    m_pinTitle = text(QString(), 22, 800, deepNavy, page);
    m_pinTitle->setObjectName(QStringLiteral("pinTitle"));
    m_pinHint = text(QString(), 15, 400, mutedGrey, page);
    v->addWidget(m_pinTitle);
    v->addWidget(m_pinHint);
    m_dots = new PinDots(color(orange), color(line), page);
    v->addWidget(m_dots);
    v->addSpacing(8);
    m_keypad = new PinKeypad(PinKey::Square, 72, 20, page);
    connect(m_keypad, &PinKeypad::keyPressed, this, &ForgotPinScreen::pressKey);
    v->addWidget(m_keypad, 0, Qt::AlignHCenter);
    v->addStretch(1);
    // Fills in the title and hint, which were created empty, and has to follow the creation of
    // m_dots, without which renderPin returns early.
    renderPin();
    return page;
}

void ForgotPinScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitRoom();
}

// Fits the steps to the window's height: first each page's picture is shown or hidden, then the
// keypad's keys are sized. Pages not on show are fitted too, so a step already has its measures
// when it appears.
void ForgotPinScreen::fitRoom() {
    if (!m_keypad || !layout()) return;
    // A step has the room the app bar and a line of the error banner leave (the line is kept, so the step stays
    // whole when a message shows), measured as it lays out.
    m_bannerText->ensurePolished();
    const QMargins banner = m_banner->layout()->contentsMargins();
    // The banner row's top margin, the banner's own margins, the taller of the 22 pixel icon and a
    // line of text, and the border above and below. With text no taller than the icon this is 16 +
    // 10 + 10 + 22 + 2 = 60, so a window 640 high leaves 640 - 56 - 60 = 524 for a step.
    const int bannerLine = 16 + banner.top() + banner.bottom() + qMax(22, m_bannerText->fontMetrics().lineSpacing()) + 2;
    const int room = height() - m_bar->minimumHeight() - bannerLine;
    const int width = m_stack->width() > 0 ? m_stack->width() : this->width();
    // A step's measures anew (a hidden step's layouts keep what they measured when last shown).
    const auto remeasure = [](QWidget *page) {
        for (QWidget *part : page->findChildren<QWidget *>())
            if (part->layout()) {
                part->layout()->invalidate();
                part->updateGeometry();
            }
        page->layout()->invalidate();
        page->updateGeometry();
    };
    // What a step takes at the screen's width, and never less than its least height (which the steps' stack keeps).
    const auto need = [&](QWidget *page) {
        remeasure(page);
        QLayout *column = page->layout();
        const int least = column->totalMinimumSize().height();
        return column->hasHeightForWidth() ? qMax(least, column->totalHeightForWidth(width)) : least;
    };
    // In a low window a step's picture gives up its room first.
    for (LineIcon *icon : std::as_const(m_icons)) {
        // Climbs from the picture through the column to the page, the widget directly under the
        // stack. m_icons may therefore hold only widgets inside the stack's pages, or the climb
        // would run past the top.
        QWidget *page = icon;
        while (page->parentWidget() != m_stack) page = page->parentWidget();
        // Shown before measuring, because a layout leaves hidden widgets out: a picture hidden in
        // a low window would otherwise never count again and could not return properly when the
        // window grows.
        icon->setVisible(true);
        if (need(page) > room) {
            icon->setVisible(false);
            remeasure(page);
        }
    }
    m_stack->updateGeometry();
    // The new PIN's keypad takes what the rest of its step leaves: smaller keys in a short window, never below a
    // fingertip.
    const int others = need(m_stack->widget(2)) - m_keypad->heightAt(m_keypad->keySize());
    m_keypad->setKeySize(m_keypad->largestKeyFor(room - others, PinKeypad::kFingertip));
}

QWidget *ForgotPinScreen::buildDoneStep() {
    QVBoxLayout *v = nullptr;
    QWidget *page = column(this, &v);
    v->addSpacing(32);
    m_icons << new LineIcon(LineIcon::LockOpen, color(green), 72, page);
    v->addWidget(m_icons.last(), 0, Qt::AlignHCenter);
    v->addWidget(text(QStringLiteral("PIN đã được đặt lại!"), 22, 800, deepNavy, page));
    v->addWidget(text(QStringLiteral("Mã PIN mới đã được lưu.\nBạn có thể dùng ngay."), 15, 400, mutedGrey, page));
    v->addSpacing(8);
    m_login = new QPushButton(QStringLiteral("Đăng nhập ngay"), page);
    m_login->setObjectName(QStringLiteral("loginNowButton"));
    connect(m_login, &QPushButton::clicked, this, [this] {
        // Goes back to the first route, past any screens between it and this one, whereas the back
        // button closes this screen alone.
        if (auto *nav = platform::ui::Navigator::of(this)) nav->popUntil(platform::ui::Navigator::isFirst);
    });
    v->addWidget(m_login);
    v->addStretch(1);
    return page;
}

void ForgotPinScreen::setStep(int step) {
    m_step = step;
    m_title->setText(titleFor(step));
    fitRoom();  // the step's text is in (the address the code went to)
    platform::ui::anim::crossFade(m_stack, step, 300);  // the steps cross-fade in 300 ms
}

// Both buttons change together because send can be started from the code step as well, and a code
// must not be checked while a new one is on its way. renderCountdown follows since the resend
// button depends on m_busy too.
void ForgotPinScreen::setBusy(bool busy) {
    m_busy = busy;
    showBusy(m_send, m_sendRing, QStringLiteral("Gửi mã xác nhận"), busy);
    showBusy(m_verify, m_verifyRing, QStringLiteral("Xác nhận mã"), busy);
    renderCountdown();
}

// An empty text hides the banner.
void ForgotPinScreen::setError(const QString &error) {
    m_error = error;
    m_bannerText->setText(error);
    m_banner->setVisible(!error.isEmpty());
}

// Gives 300 ticks, shown first as 05:00. Stopping the timer makes the first tick a full one even
// if a countdown was running, and tickMs is read again, so a value changed after construction
// takes effect.
void ForgotPinScreen::restartCountdown() {
    m_secondsLeft = 300;
    m_timer->stop();
    m_timer->setInterval(tickMs);
    m_timer->start();
    renderCountdown();
}

// Minutes and seconds, each padded to two digits: 125 gives 02:05.
QString ForgotPinScreen::countdownText() const {
    return QStringLiteral("%1:%2 còn lại")
        .arg(m_secondsLeft / 60, 2, 10, QLatin1Char('0'))
        .arg(m_secondsLeft % 60, 2, 10, QLatin1Char('0'));
}

// The text turns red from 59 on; 60 is still grey. Resending needs both a finished countdown and
// no request under way, so this must run after a change to either.
void ForgotPinScreen::renderCountdown() {
    if (!m_countdown) return;
    m_countdown->setText(countdownText());
    m_countdown->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: 600; background: transparent;")
                                   .arg(color(m_secondsLeft < 60 ? red : mutedGrey).name()));
    m_resend->setEnabled(m_secondsLeft == 0 && !m_busy);
}

// m_dots is created after the title and the hint, so testing it covers all three.
void ForgotPinScreen::renderPin() {
    if (!m_dots) return;
    m_pinTitle->setText(m_confirming ? QStringLiteral("Nhập lại PIN để xác nhận") : QStringLiteral("Đặt mã PIN mới"));
    m_pinHint->setText(m_confirming ? QStringLiteral("Nhập lại PIN vừa đặt") : QStringLiteral("PIN gồm 4 chữ số"));
    m_dots->setCount(int((m_confirming ? m_confirmation : m_newPin).size()));
}

// Handles a key for whichever entry is being typed, and only on the PIN step. The old message goes
// before the key is handled, so one that savePin sets for this very key stays visible.
void ForgotPinScreen::pressKey(const QString &key) {
    if (m_step != 2 || m_busy) return;
    setError({});
    // A reference, so the edits below go straight into the member. A fifth digit or an unknown key
    // changes nothing and returns before it could start the switch or the save again.
    QString &entry = m_confirming ? m_confirmation : m_newPin;
    if (key == kBackspaceKey) {
        if (!entry.isEmpty()) entry.chop(1);
    } else if (key.size() == 1 && key[0].isDigit() && entry.size() < 4) {
        entry += key;
    } else {
        return;
    }
    renderPin();
    if (!m_confirming && m_newPin.size() == 4 && key != kBackspaceKey) {
        QPointer<ForgotPinScreen> self(this);
        // The pause lets the fourth dot be seen before the entry switches to the confirmation. The
        // state is tested again when it ends: a digit deleted meanwhile leaves three and cancels
        // the switch, and if the digit was retyped, the second timer finds m_confirming already
        // set and does nothing.
        QTimer::singleShot(confirmDelayMs, this, [self] {
            if (!self || self->m_confirming || self->m_newPin.size() != 4) return;
            self->m_confirming = true;
            self->renderPin();
        });
    } else if (m_confirming && m_confirmation.size() == 4 && key != kBackspaceKey) {
        ForgotPinFlow::savePin(QPointer<ForgotPinScreen>(this));
    }
}

} // namespace app

#include "moc_ForgotPinScreen.cpp"
