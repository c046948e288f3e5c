/*
 * Drives the counter's kitchen button from the cart to a stored ticket. Cart and module changes
 * both end in `render`; a tap runs through `onTap`, `openConfirm` and the sheet's callback into
 * `send`, which builds the request and starts `run`. `run` settles the ticket id, marks lines as
 * sent in the cart and adds the session to `m_sessions`, which `closeSessions` empties after a
 * sale. The two coroutines are static and hold a QPointer, because this object can be destroyed
 * while they wait.
 */
#include "modules/pos/kitchen/PosKitchenSend.h"

#include "core/providers/SessionProvider.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/theme/AppColors.h"
#include "modules/ban/providers/BanProviders.h"
#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/kitchen/KitchenConfirmSheet.h"
#include "modules/pos/screens/CheckoutSheet.h"
#include "platform/errors/AppError.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/Snack.h"

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>
#include <cmath>

namespace app::pos {

using AppColors::css;
using platform::state::ProviderContainer;

const platform::state::Provider<bool> posKitchenModuleActiveProvider(
    [](platform::state::Ref ref) { return ref.watch(ban::kitchenModuleActiveProvider); },
    {.name = "posKitchenModuleActiveProvider"});

namespace {

// Keeps the cart's order. The number on the button and the lines offered for confirmation both
// come from here, so they follow the same rule.
QList<CartLine> unsentLines(const CartState &cart) {
    QList<CartLine> out;
    for (const CartLine &line : cart.lines)
        if (!cart.isLineSent(line.lineId)) out << line;
    return out;
}

QStringList lineIds(const QList<CartLine> &lines) {
    QStringList ids;
    for (const CartLine &l : lines) ids << l.lineId;
    return ids;
}

} // namespace

int &PosKitchenSend::hintMs() {
    static int ms = 4000;
    return ms;
}

PosKitchenSend::PosKitchenSend(QWidget *screen) : QObject(screen), m_screen(screen) {
    m_button = new QPushButton(screen);
    m_button->setObjectName(QStringLiteral("posKitchenSend"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(QStringLiteral("QPushButton { min-height: 40px; border-radius: 14px; padding: 0 12px;"
                                           " background: %1; color: %2; font-weight: bold; }")
                                .arg(css(AppColors::warmOrange), css(AppColors::white)));
    // `render` casts the button's effect to this type without a check, so the effect must stay a
    // QGraphicsOpacityEffect.
    m_button->setGraphicsEffect(new QGraphicsOpacityEffect(m_button));
    connect(m_button, &QPushButton::clicked, this, &PosKitchenSend::onTap);
    m_hint = new QLabel(QStringLiteral("🔥 Bep san sang"), screen);
    m_hint->setObjectName(QStringLiteral("posKitchenHint"));
    auto &container = ProviderContainer::instance();
    // Subscribed after the button, its effect and the hint exist, since `render` touches all
    // three. The module listener ignores its value because `render` reads the module state itself.
    container.watch(this, cartProvider, [this](const CartState &cart) { render(cart); });
    container.listen(this, posKitchenModuleActiveProvider,
                     [this](bool) { render(ProviderContainer::instance().read(cartProvider)); });
    QPointer<PosKitchenSend> self(this);
    // The hook holds a single callback, so this relies on one PosKitchenSend being alive at a
    // time.
    CheckoutSheet::onSaleCompleted() = [self] {
        if (self) self->closeSessions();
    };
}

PosKitchenSend::~PosKitchenSend() { CheckoutSheet::onSaleCompleted() = nullptr; }

void PosKitchenSend::render(const CartState &cart) {
    const bool active = ProviderContainer::instance().read(posKitchenModuleActiveProvider);
    const int n = wholeQuantity(unsentLines(cart));
    // An empty cart also gives n == 0; the test on the lines keeps it from reading as all sent, so
    // it shows the plain label.
    const bool allSent = !cart.lines.isEmpty() && n == 0;
    m_button->setText(allSent ? QStringLiteral("🔥 Đã gửi hết")
                              : n > 0 ? QStringLiteral("🔥 Bếp (%1)").arg(n) : QStringLiteral("🔥 Bếp"));
    // Dimming does not disable the button: a tap must still arrive while the module is off, as it
    // starts the fresh check.
    static_cast<QGraphicsOpacityEffect *>(m_button->graphicsEffect())->setOpacity(active && !allSent ? 1.0 : 0.35);
    // Beside the button: ready, or why it is dimmed.
    m_hint->setText(active ? QStringLiteral("🔥 Bep san sang") : QStringLiteral("Module Bếp đang tắt"));
    m_hint->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 9px; padding: 1px 8px;"
                                         " font-size: 11px;")
                              .arg(css(active ? AppColors::warmOrange : AppColors::mutedGrey),
                                   css(active ? AppColors::warmOrange : AppColors::mutedGrey, 0.12)));
}

void PosKitchenSend::onTap() {
    // Drops taps while a check is waiting, so two quick taps cannot open two sheets.
    if (m_checking) return;
    if (!ProviderContainer::instance().read(posKitchenModuleActiveProvider)) {
        recheckThenConfirm(QPointer<PosKitchenSend>(this));
        return;
    }
    openConfirm();
}

QCoro::Task<> PosKitchenSend::recheckThenConfirm(QPointer<PosKitchenSend> self) {
    // Using `self` unchecked is fine here: the coroutine runs at once, inside the caller's
    // `onTap`, up to its first wait. After that wait it has to be tested.
    self->m_checking = true;
    const bool on = co_await ban::readKitchenModuleActive();
    if (!self) co_return;
    self->m_checking = false;
    if (!on) {
        if (self->m_screen)
            platform::ui::Snack::show(self->m_screen, QStringLiteral("Can bat Module Bep trong Modules truoc"),
                                      {.durationMs = hintMs()});
        co_return;
    }
    // Goes straight to the confirmation instead of back through `onTap`, because the provider may
    // still say off although the fresh read said on.
    self->openConfirm();
}

void PosKitchenSend::openConfirm() {
    if (m_sending || !m_screen) return;
    const QList<CartLine> lines = unsentLines(ProviderContainer::instance().read(cartProvider));
    if (lines.isEmpty()) return;
    QPointer<PosKitchenSend> self(this);
    // The sheet and the later send get the same snapshot, so the notes' line ids match the lines
    // sent, and a line added to the cart meanwhile waits for the next send.
    KitchenConfirmSheet::open(m_screen, lines,
                              [self, lines](std::optional<QString> general, QHash<QString, QString> notes) {
                                  if (self) self->send(lines, notes, general);
                              });
}

void PosKitchenSend::send(QList<CartLine> lines, QHash<QString, QString> lineNotes, std::optional<QString> orderNote) {
    // Tested again although `openConfirm` did so, because a send may have started while the sheet
    // was open.
    if (lines.isEmpty() || m_sending) return;
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    if (!session || !session->storeId || session->storeId->isEmpty()) {
        if (m_screen) platform::ui::Snack::show(m_screen, QStringLiteral("Chưa chọn quán"), {.durationMs = 4000});
        return;
    }
    // An empty id means no earlier ticket is still open, so a new session is made. Otherwise the
    // session kept with that ticket goes out again beside it. This has to be asked before `take()`
    // supplies the id for the request.
    if (m_ticket.id().isEmpty()) m_sessionId = rows::newId();
    TakeawayRequest request{*session->storeId, m_sessionId, m_ticket.take(), lines, lineNotes, orderNote};
    // Set before `run` is called: it executes immediately up to its first wait and clears the flag
    // at its end, so setting it afterwards could leave it on for good.
    m_sending = true;
    run(QPointer<PosKitchenSend>(this), std::move(request));
}

QCoro::Task<> PosKitchenSend::run(QPointer<PosKitchenSend> self, TakeawayRequest request) {
    QString failure;
    std::exception_ptr error;
    TakeawayResult result;
    try {
        result = co_await sendTakeawayToKitchen(request);
    } catch (...) {
        // The error is kept and handled below, so one liveness test covers success and failure,
        // and the log line is printed even when this object is gone.
        error = std::current_exception();
        failure = platform::errorText(error);
        qInfo().noquote() << "[POS→Bếp] ❌ LỖI: " + failure;
    }
    if (!self) co_return;
    self->m_sending = false;
    if (error) {
        // Settled before `unknown()` is asked, since the extra notice depends on how the ticket
        // stands after this failure. No line is marked as sent on this path.
        self->m_ticket.settleFailure(error);
        QString text = QStringLiteral("Lỗi gửi bếp: ") + failure;
        if (self->m_ticket.unknown()) text += QStringLiteral("\n") + rows::outcomeUnknownNotice();
        if (self->m_screen)
            platform::ui::Snack::show(self->m_screen, text,
                                      {.durationMs = platform::ui::SnackDuration::KitchenSendFailed,
                                       .background = AppColors::color(AppColors::alertRed)});
        co_return;
    }
    self->m_ticket.settle(result.outcome);
    const bool stored = result.outcome == rows::SaveOutcome::StoredDifferent;
    // A ticket stored by an earlier attempt with other lines: those are sent, the rest stays for the next send.
    QStringList sent = result.storedLineIds;
    // Written and StoredSame both mean the request's own lines are stored. With StoredDifferent,
    // if the stored ticket holds A and B while this request held A and C, A and B are marked and C
    // stays unsent.
    if (!stored) sent = lineIds(request.lines);
    ProviderContainer::instance().notifier(cartProvider).markLinesSent(sent);
    // Takes the session from the answer, not from `m_sessionId`, and adds it once, so the count in
    // the success text is of distinct sessions.
    if (!self->m_sessions.contains(result.sessionId)) self->m_sessions << result.sessionId;
    QString text = takeawayStoredText(result.storedDishes);
    int duration = platform::ui::SnackDuration::KitchenSendFailed;
    if (!stored) {
        text = takeawaySentText(int(self->m_sessions.size()), wholeQuantity(request.lines));
        duration = platform::ui::SnackDuration::Short;
    }
    if (self->m_screen)
        platform::ui::Snack::show(self->m_screen, text,
                                  {.durationMs = duration, .background = AppColors::color(AppColors::warmOrange)});
}

void PosKitchenSend::closeSessions() {
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    // Copied and cleared before the checks, so the next sale starts with an empty list whether or
    // not there was anything to close.
    const QStringList ids = m_sessions;
    m_sessions.clear();
    if (!session || !session->storeId || ids.isEmpty()) return;
    closeTakeawaySessions(*session->storeId, ids);
}

} // namespace app::pos

#include "moc_PosKitchenSend.cpp"
