/*
 * Settles who answers for a sensitive table action. verifyManagerApproval reads the session: an
 * owner or manager comes back as their own approver, otherwise ManagerPinDialog collects four
 * digits and has them checked for the store. The digits gather in m_pin; the fourth starts verify
 * after a short wait, which closes the dialog with a TableApproval, keeps the PIN after a failure
 * or empties it after a refusal. m_checking blocks typing, deleting and cancelling while a check
 * runs. fitKeys and setTight fit the keys and paddings to the window's height.
 */
#include "modules/ban/screens/voids/ManagerApproval.h"

#include "core/permissions/OwnerOrManager.h"
#include "core/providers/SessionProvider.h"
#include "core/services/UserAuthService.h"
#include "core/services/staff/StaffService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "platform/async/Delay.h"
#include "platform/state/State.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "screens/pin/PinWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::ban {

namespace {

// The wrapping makes a label's height depend on its width, which is why fitKeys measures the
// dialog for a given width.
QLabel *approvalLabel(const QString &t, int px, int weight, QRgb color, QWidget *parent) {
    auto *l = new QLabel(t, parent);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2; color: %3; background: transparent;")
                         .arg(px)
                         .arg(weight)
                         .arg(AppColors::css(color)));
    return l;
}

} // namespace

QCoro::Task<std::optional<TableApproval>> verifyManagerApproval(QWidget *context) {
    const std::optional<SessionData> session =
        platform::state::ProviderContainer::instance().read(sessionProvider);
    // The session is dereferenced on the strength of this test, so it must stay false for an
    // absent session. No PIN was checked, hence no approval id.
    if (isOwnerOrManager(session))
        co_return TableApproval{session->userId, session->userName, std::nullopt};
    const QString store = session ? session->storeId.value_or(QString()) : QString();
    // An absent session and a session without a store both arrive here as an empty string. The PIN
    // is checked against a store, so the dialog is not opened without one.
    if (store.isEmpty()) co_return std::nullopt;
    std::optional<TableApproval> approval = co_await ManagerPinDialog::ask(context, store);
    co_return approval;
}

// The reference leads to a function-local static, so assigning to it replaces the check for later
// PINs, in open dialogs too.
ManagerPinDialog::Checker &ManagerPinDialog::checker() {
    static Checker check = [](QString storeId, QString pin) {
        return UserAuthService::checkManagerQuickPin(std::move(storeId), std::move(pin));
    };
    return check;
}

// Read when the fourth digit arrives, so a new value applies from the next completed PIN.
int &ManagerPinDialog::verifyDelayMs() {
    static int ms = 150;
    return ms;
}

QCoro::Task<std::optional<TableApproval>> ManagerPinDialog::ask(QWidget *context, QString storeId) {
    auto *dialog = new ManagerPinDialog(std::move(storeId));
    platform::ui::DialogOptions options;
    options.barrierDismissible = false;
    options.maxWidth = 360;
    const std::any answer = co_await platform::ui::showDialog(context, dialog, options);
    // The pointer form of any_cast gives null for an empty answer, which is what "Huỷ bỏ" leaves,
    // so cancelling becomes none without an exception. The type must match the one verify hands to
    // closeSheet.
    if (const TableApproval *approval = std::any_cast<TableApproval>(&answer)) co_return *approval;
    co_return std::nullopt;
}

ManagerPinDialog::ManagerPinDialog(QString storeId, QWidget *parent) : QFrame(parent), m_storeId(std::move(storeId)) {
    setObjectName(QStringLiteral("managerPinDialog"));
    setStyleSheet(QStringLiteral("#managerPinDialog { background: %1; border-radius: 20px; }")
                      .arg(AppColors::css(AppColors::white)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 16);
    col->setSpacing(14);
    auto *titleRow = new QHBoxLayout;
    titleRow->addStretch(1);
    auto *shield = new QLabel(this);
    shield->setPixmap(AppIcons::pixmap(QStringLiteral("shield"), AppColors::color(AppColors::warmOrange), 24));
    titleRow->addWidget(shield);
    titleRow->addWidget(approvalLabel(QStringLiteral("Quản lý phê duyệt"), 18, 800, AppColors::deepNavy, this));
    titleRow->addStretch(1);
    col->addLayout(titleRow);
    col->addWidget(approvalLabel(QStringLiteral("Vui lòng gọi Quản lý nhập mã PIN 4 số duyệt thao tác nhạy cảm này."), 14, 400,
                         AppColors::mutedGrey, this));
    m_dots = new PinDots(AppColors::color(AppColors::warmOrange), AppColors::color(AppColors::line), this);
    col->addWidget(m_dots, 0, Qt::AlignHCenter);
    // The message under the dots has its place kept while there is none (setTight).
    m_errorRoom = new QWidget(this);
    auto *errorRoom = new QVBoxLayout(m_errorRoom);
    errorRoom->setContentsMargins(0, 0, 0, 0);
    m_error = approvalLabel(QString(), 13, 600, AppColors::alertRed, m_errorRoom);
    m_error->setObjectName(QStringLiteral("pinError"));
    errorRoom->addWidget(m_error);
    col->addWidget(m_errorRoom);
    m_keypad = new PinKeypad(PinKey::Square, 64, 14, this);
    connect(m_keypad, &PinKeypad::keyPressed, this, [this](const QString &key) {
        if (key == kBackspaceKey)
            onDelete();
        else
            onDigit(key);
    });
    col->addWidget(m_keypad, 0, Qt::AlignHCenter);
    m_cancel = new QPushButton(QStringLiteral("Huỷ bỏ"), this);
    m_cancel->setObjectName(QStringLiteral("pinCancel"));
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                           " font-weight: 700; padding: 4px 24px; min-height: 40px; }")
                                .arg(AppColors::css(AppColors::mutedGrey)));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_checking) platform::ui::closeSheet(this);
    });
    col->addWidget(m_cancel, 0, Qt::AlignHCenter);
    // Has to follow the creation of the layout, m_error and m_errorRoom, all of which it uses. The
    // first show may tighten the dialog again through fitKeys.
    setTight(false);
}

void ManagerPinDialog::showEvent(QShowEvent *event) {
    QFrame::showEvent(event);
    // The filter follows the dialog when it is shown in another window; left on the old one, it
    // would miss the new window's resizes. m_window is null at the first show and once the old
    // window is destroyed.
    if (window() != m_window) {
        if (m_window) m_window->removeEventFilter(this);
        m_window = window();
        m_window->installEventFilter(this);
    }
    fitKeys();
}

bool ManagerPinDialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::Resize) fitKeys();
    return QFrame::eventFilter(watched, event);
}

// Tries the roomy layout first and the tight one second, each from the largest key downwards, and
// stops at the first size that fits. Without a navigator a 700 px high window gives 652 px of
// room; a 400 px wide one gives a measuring width of 320, a 1000 px wide one the full 360.
void ManagerPinDialog::fitKeys() {
    if (!m_window) return;
    // The room a dialog has in the window's routes (below the band for notices; its layer keeps 24 px above and
    // below).
    const platform::ui::Navigator *nav = platform::ui::Navigator::inWindow(m_window);
    const int room = (nav ? nav->routeRect().height() : m_window->height()) - 48;
    const int width = qMin(360, m_window->width() - 80);
    // Layouts cache their size hints, so both are invalidated before measuring; otherwise a new
    // key size could be judged by the old height.
    const auto need = [&] {
        m_keypad->layout()->invalidate();
        layout()->invalidate();
        return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalSizeHint().height();
    };
    // The largest keys with which the whole dialog fits, "Huỷ bỏ" in view, measured as it lays out: down to 48 px with
    // the dialog's room as drawn; in a lower window its empty room goes first (a closer padding, one line kept for the
    // message), then the keys go down to a fingertip.
    for (const bool tight : {false, true}) {
        setTight(tight);
        const int smallest = tight ? PinKeypad::kFingertip : 48;
        // The tight pass starts again at the largest key, since the room won from the paddings may
        // allow bigger keys than the 48 px that just failed. The size test comes before the
        // measurement, so the loop ends at the smallest key whether or not the dialog fits.
        for (int key = m_keypad->largestKey();; --key) {
            m_keypad->setKeySize(key);
            if (key <= smallest || need() <= room) break;
        }
        if (tight || need() <= room) break;
    }
}

void ManagerPinDialog::setTight(bool tight) {
    auto *col = static_cast<QVBoxLayout *>(layout());
    col->setContentsMargins(tight ? QMargins(20, 16, 20, 8) : QMargins(24, 24, 24, 16));
    col->setSpacing(tight ? 8 : 14);
    // The message under the dots keeps its place while there is none (the keys never move as it comes or goes): two
    // lines, or one in a low window. A longer message takes more, and keeps it while the dialog is open.
    m_error->ensurePolished();
    // The label has just been polished, so the metrics are those of its 13 px style. With a line
    // spacing of 16 this keeps 32 px, or 16 when tight; if a message has already taken 48, both
    // become 48.
    const int kept = (tight ? 1 : 2) * m_error->fontMetrics().lineSpacing();
    m_errorRoom->setMinimumHeight(qMax(kept, m_grownError));
}

QString ManagerPinDialog::errorText() const { return m_error->text(); }

void ManagerPinDialog::showError(const QString &text) {
    m_error->setText(text);
    // An empty text leaves the room as it is, and before the label has a width its wrapped height
    // cannot be worked out.
    if (text.isEmpty() || m_error->width() <= 0) return;
    const int need = m_error->heightForWidth(m_error->width());
    // The room only grows: with 32 px kept, a message needing 48 raises it to 48, and a later
    // short one leaves it there. m_grownError carries that height over to the next setTight.
    if (need > m_errorRoom->minimumHeight()) {
        m_grownError = need;
        m_errorRoom->setMinimumHeight(need);
    }
}

void ManagerPinDialog::onDigit(const QString &digit) {
    // A fifth digit is dropped, as is one typed during a check.
    if (m_pin.size() >= 4 || m_checking) return;
    m_pin += digit;
    m_dots->setCount(int(m_pin.size()));
    showError(QString());
    if (m_pin.size() < 4) return;
    QPointer<ManagerPinDialog> self(this);
    const int wait = verifyDelayMs();
    // The pointer and the wait are parameters, not captures: parameters live in the coroutine's
    // frame, while this temporary lambda is gone before the delay ends. The dialog may close
    // during the wait, hence the test. Backspace still works meanwhile, and verify then finds
    // three digits and does nothing.
    [](QPointer<ManagerPinDialog> dialog, int ms) -> QCoro::Task<> {
        co_await platform::delay(ms);
        if (dialog) co_await dialog->verify();
    }(self, wait);
}

void ManagerPinDialog::onDelete() {
    // After a failed connection the PIN still has four digits, so onDigit refuses more; deleting
    // one and typing it again starts a new check.
    if (m_pin.isEmpty() || m_checking) return;
    m_pin.chop(1);
    m_dots->setCount(int(m_pin.size()));
}

QCoro::Task<> ManagerPinDialog::verify() {
    if (m_checking || m_pin.size() < 4) co_return;
    m_checking = true;
    m_cancel->setEnabled(false);
    QPointer<ManagerPinDialog> self(this);
    // The check, the store and the PIN are copied into the coroutine's frame, so they outlive the
    // dialog if it is destroyed while the answer is on its way.
    const Checker check = checker();
    const QString store = m_storeId;
    const QString pin = m_pin;
    const ManagerApprovalCheck result = co_await check(store, pin);
    // No member may be touched after the wait until this test has passed.
    if (!self) co_return;
    m_checking = false;
    m_cancel->setEnabled(true);
    // The outcomes are tested in order: an approver closes the dialog, a failure means the PIN was
    // not judged, and what remains is a refusal. An empty approval id is turned into none, so
    // callers see one form of "no id".
    if (result.approver) {
        TableApproval approval{result.approver->id, result.approver->name,
                               result.approvalId.isEmpty() ? std::nullopt : std::optional<QString>(result.approvalId)};
        platform::ui::closeSheet(this, std::any(approval));
        co_return;
    }
    if (!result.failure.isEmpty()) {
        showError(QStringLiteral("Lỗi kết nối: ") + result.failure); // the PIN stays; backspace leads on
        co_return;
    }
    // The refused PIN is emptied so that onDigit takes digits again. The message comes last and
    // stays until the next digit clears it.
    m_dots->shake(400);
    m_pin.clear();
    m_dots->setCount(0);
    showError(result.refusal.isEmpty() ? QStringLiteral("Mã PIN Quản lý không đúng") : result.refusal);
}

} // namespace app::ban

#include "moc_ManagerApproval.cpp"
