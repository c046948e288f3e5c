/*
 * Draws the send button and runs its taps from four pieces of state: the unsent count, the module
 * flag and the two busy flags. look() ranks them into one appearance and render() paints it, so a
 * change to any of them has to be followed by render(). A tap enters press(), which either starts
 * the send or first reads the module state again and then re-enters itself. Both coroutines hold
 * the button through a QPointer, because it can be deleted while they wait.
 */
#include "modules/ban/kitchen_send/SendKitchenButton.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/widgets/ProgressRing.h"
#include "modules/ban/providers/BanProviders.h"
#include "platform/errors/AppError.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/Snack.h"
#include "platform/ui/Tap.h"

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app::ban {

namespace {
constexpr int kIconSize = 20;
}

SendKitchenButton::SendKitchenButton(int unsentCount, SendAction onSend, QWidget *parent)
    : QFrame(parent), m_unsentCount(unsentCount), m_onSend(std::move(onSend)), m_icon(new QLabel(this)),
      m_ring(new ProgressRing(kIconSize, Qt::white, this)), m_label(new QLabel(this)), m_note(new QLabel(this)),
      m_dim(new QGraphicsOpacityEffect(this)) {
    setObjectName(QStringLiteral("sendKitchenButton"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(48);
    platform::ui::Tap::on(this, [this] { press(); });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch();
    row->addWidget(m_icon);
    row->addWidget(m_ring);
    row->addWidget(m_label);
    row->addStretch();
    column->addLayout(row);
    m_note->setObjectName(QStringLiteral("sendKitchenNote"));
    m_note->setText(kModuleOffNote);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-size: 12px;")
                              .arg(AppColors::css(AppColors::mutedGrey)));
    column->addWidget(m_note);
    QFont f = m_label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 1);
    m_label->setFont(f);
    m_dim->setOpacity(0.5);
    // The effect stays installed and render() only switches it on and off; the widget owns its
    // effect, and replacing it would delete this one.
    m_dim->setEnabled(false);
    setGraphicsEffect(m_dim);

    // The flag starts as false, so the button has the module-off look until the provider reports
    // otherwise.
    platform::state::ProviderContainer::instance().watch(this, kitchenModuleActiveProvider, [this](bool active) {
        m_moduleActive = active;
        render();
    });
    render();
}

int &SendKitchenButton::hintMs() {
    static int ms = 4000;
    return ms;
}

SendKitchenButton::~SendKitchenButton() = default;

void SendKitchenButton::setUnsentCount(int count) {
    m_unsentCount = count;
    render();
}

// Leaves out m_rechecking, which press() tests for itself.
bool SendKitchenButton::canSend() const { return m_unsentCount > 0 && m_moduleActive && !_sending; }

// The order of the tests decides: a recheck shows as sending although the module still counts as
// off, and a module switched off during a send shows as off.
SendKitchenButton::Look SendKitchenButton::look() const {
    if (m_rechecking) return Look::Sending;
    if (!m_moduleActive) return Look::ModuleOff;
    if (_sending) return Look::Sending;
    return m_unsentCount > 0 ? Look::Ready : Look::AllSent;
}

QString SendKitchenButton::text() const { return m_label->text(); }

// Asks for visibility relative to the button, so the answer holds even while the button or its
// window is hidden.
QString SendKitchenButton::noteText() const { return m_note->isVisibleTo(this) ? m_note->text() : QString(); }

QString SendKitchenButton::hintText() const {
    // The pointer turns null when its widget is deleted, and the text test keeps other messages
    // shown there from counting as the hint.
    const bool shown = m_hint && platform::ui::Snack::currentTexts(m_hint).contains(kModuleOffHint);
    return shown ? kModuleOffHint : QString();
}

void SendKitchenButton::render() {
    const Look l = look();
    // A count of 3 reads "Gửi bếp (3)" and 0 reads "Đã gửi hết"; only the sending look replaces
    // this text.
    const QString countText =
        m_unsentCount > 0 ? QStringLiteral("Gửi bếp (%1)").arg(m_unsentCount) : QStringLiteral("Đã gửi hết");
    QColor face = AppColors::color(AppColors::paleNavy);
    QColor ink = AppColors::color(AppColors::mutedGrey);
    QString label = countText;
    switch (l) {
    case Look::Sending:
        face = AppColors::color(AppColors::warmOrange).lighter(120);
        ink = Qt::white;
        label = QStringLiteral("Đang gửi...");
        break;
    case Look::Ready:
        face = AppColors::color(AppColors::warmOrange);
        ink = Qt::white;
        break;
    // Both keep the pale defaults set above; the dimming and the second line tell them apart.
    case Look::ModuleOff:
    case Look::AllSent:
        break;
    }
    setStyleSheet(
        QStringLiteral("#sendKitchenButton { background: %1; border-radius: 12px; }").arg(AppColors::css(face)));
    m_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::css(ink)));
    m_label->setText(label);
    m_icon->setPixmap(AppIcons::pixmap(QStringLiteral("flame"), ink, kIconSize, devicePixelRatioF()));
    m_icon->setVisible(l != Look::Sending);
    m_ring->setVisible(l == Look::Sending);
    m_dim->setEnabled(l == Look::ModuleOff);
    m_note->setVisible(l == Look::ModuleOff);
    setCursor(canSend() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// With the module off, a tap rechecks even when nothing is unsent. If a send is still running, the
// press after the recheck stops at canSend().
void SendKitchenButton::press() {
    if (m_rechecking) return;
    if (!m_moduleActive) {
        recheckThenSend(this);
        return;
    }
    if (!canSend()) return;
    // Set before runSend starts, so a tap arriving while the action is suspended is turned away.
    // The action is passed by value, which keeps the callable alive if the button is deleted
    // meanwhile.
    _sending = true;
    render();
    runSend(this, m_onSend);
}

QCoro::Task<> SendKitchenButton::recheckThenSend(QPointer<SendKitchenButton> self) {
    self->m_rechecking = true;
    self->render();
    const bool on = co_await readKitchenModuleActive();
    if (!self) co_return;
    // Has to be cleared before press() below, which returns at once while it is set.
    self->m_rechecking = false;
    self->m_moduleActive = on;
    self->render();
    if (!on) {
        self->showHint();
        co_return;
    }
    // Goes back through press() so the count and a running send are tested again; the module flag
    // is now true, so this does not start another recheck.
    self->press();
}

QCoro::Task<> SendKitchenButton::runSend(QPointer<SendKitchenButton> self, SendAction onSend) {
    try {
        // An empty action is skipped, since calling an empty std::function throws. Errors are
        // caught here because press() does not await the task, and the button has to leave its
        // sending state after a failure too.
        if (onSend) co_await onSend();
    } catch (...) {
        qInfo().noquote() << "[SendKitchenButton] unhandled: " + platform::errorText(std::current_exception());
    }
    if (!self) co_return;
    self->_sending = false;
    self->render();
}

// A message of the sheet: it stands clear of the sheet's texts (the total right above the button) and controls.
void SendKitchenButton::showHint() {
    m_hint = platform::ui::Snack::show(this, kModuleOffHint, {.durationMs = hintMs()});
}

} // namespace app::ban
