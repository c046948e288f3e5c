/*
 * Builds a card with two buttons and runs the lookup that gives a session its store. The button
 * path and the automatic path both read the session, await the membership, then call `updateStore`
 * before `selectStore`; they differ in what the user sees, since the first shows a busy state and
 * messages while the second only logs failures. Both are static coroutines that hold the card
 * through a `QPointer`, because it can be destroyed while a call is awaited, and each tests that
 * pointer before going on.
 */
#include "modules/dashboard/widgets/CreateStoreCta.h"

#include "core/providers/SessionProvider.h"
#include "core/services/UserAuthService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "shared/widgets/BusyRing.h"
#include "modules/dashboard/widgets/DashboardCards.h"
#include "platform/errors/AppError.h"
#include "platform/ui/Snack.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace app::dashboard {

using platform::state::ProviderContainer;
using platform::ui::Snack;

namespace {

// The disabled state keeps the text colour at 60 % opacity, so the busy "Đang kiểm tra..." stays
// readable on the same face.
QString buttonCss(QRgb face, QRgb textColor) {
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                          " min-height: 40px; padding: 0 14px; font-weight: 700; }"
                          "QPushButton:disabled { color: %3; }")
        .arg(AppColors::css(face), AppColors::css(textColor), AppColors::css(textColor, 0.6));
}

} // namespace

CreateStoreCta::CreateStoreCta(std::function<void()> onCreateStore, QWidget *parent)
    : QFrame(parent), m_onCreate(std::move(onCreateStore)) {
    setObjectName(QStringLiteral("createStoreCta"));
    setStyleSheet(QStringLiteral("#createStoreCta { background: %1; border-radius: 16px; }")
                      .arg(AppColors::css(AppColors::white, 0.1)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *pic = new QLabel(this);
    pic->setPixmap(AppIcons::pixmap(QStringLiteral("storefront"), Qt::white, 28, devicePixelRatioF()));
    head->addWidget(pic, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Chưa có quán nào"), this);
    title->setFont(outfitFont(16, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::white)));
    texts->addWidget(title);
    auto *sub = new QLabel(QStringLiteral("Tạo quán mới hoặc kiểm tra xem chủ đã thêm bạn chưa"), this);
    sub->setWordWrap(true);
    sub->setFont(outfitFont(13));
    sub->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::white, 0.7)));
    texts->addWidget(sub);
    head->addLayout(texts, 1);
    col->addLayout(head);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_check = new QPushButton(QStringLiteral("Kiểm tra lại"), this);
    m_check->setStyleSheet(buttonCss(AppColors::translucent(AppColors::white, 40).rgba(), AppColors::white));
    // The button paints its own text; this layout only places the ring, 12 px from the left edge,
    // and the stretch after it keeps it there.
    auto *inside = new QHBoxLayout(m_check);
    inside->setContentsMargins(12, 0, 0, 0);
    m_ring = new BusyRing(Qt::white, 14, m_check);
    m_ring->hide();
    inside->addWidget(m_ring, 0, Qt::AlignLeft | Qt::AlignVCenter);
    inside->addStretch(1);
    m_create = new QPushButton(QStringLiteral("Tạo quán"), this);
    m_create->setStyleSheet(buttonCss(AppColors::warmOrange, AppColors::white));
    buttons->addWidget(m_check, 1);
    buttons->addWidget(m_create, 1);
    col->addLayout(buttons);
    connect(m_check, &QPushButton::clicked, this, &CreateStoreCta::_checkMembership);
    connect(m_create, &QPushButton::clicked, this, [this] {
        // An empty `std::function` throws when called, so a card built without an action ignores
        // the tap.
        if (m_onCreate) m_onCreate();
    });
    // Once, after the first frame (also while the dashboard is not the tab on view).
    QPointer<CreateStoreCta> self(this);
    // With `this` as the context the timer drops the call if the card is destroyed first; the
    // `QPointer` then covers the time inside the coroutine.
    QTimer::singleShot(0, this, [self] { _autoCheck(self); });
}

// Keeps the flag, the button and the ring in step; change the busy state through here only, as
// `_checkMembership` relies on the flag.
void CreateStoreCta::setChecking(bool checking) {
    m_checking = checking;
    m_check->setEnabled(!checking);
    m_check->setText(checking ? QStringLiteral("Đang kiểm tra...") : QStringLiteral("Kiểm tra lại"));
    m_ring->setVisible(checking);
}

// The flag stops a second lookup even when the call doesn't come from the disabled button. A QCoro
// task starts at once and goes on after its handle is dropped, so the flag is set before this
// returns if there is a session.
void CreateStoreCta::_checkMembership() {
    if (m_checking) return;
    runCheck(QPointer<CreateStoreCta>(this));
}

QCoro::Task<> CreateStoreCta::runCheck(QPointer<CreateStoreCta> self) {
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    if (!session || !self) co_return;
    self->setChecking(true);
    const std::optional<StoreMembership> membership = co_await UserAuthService::fetchStoreMembership(session->userId);
    // The card may have gone during the await, so `self` is tested again before it is touched.
    if (!self) co_return;
    // Cleared before the branches below, so the button is usable again whether no store is found
    // or the switch fails.
    self->setChecking(false);
    if (!membership) {
        Snack::show(self, QStringLiteral("Chưa được thêm vào quán nào. Liên hệ chủ quán để được thêm."));
        co_return;
    }
    // The card goes once the session has a store: the message belongs to the window.
    const QPointer<QWidget> window = self->window();
    try {
        co_await ProviderContainer::instance().notifier(sessionProvider).updateStore(*membership);
        co_await UserAuthService::selectStore(*membership);
    } catch (const std::exception &e) {
        if (window) Snack::error(window, QStringLiteral("Lỗi: ") + platform::errorText(e));
        co_return;
    }
    if (window) Snack::success(window, QStringLiteral("✅ Đã kết nối quán: ") + membership->name);
}

QCoro::Task<> CreateStoreCta::_autoCheck(QPointer<CreateStoreCta> self) {
    try {
        const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
        // A session that already has a store is left alone, which also spares the request.
        if (!session || session->storeId) co_return;
        const std::optional<StoreMembership> membership =
            co_await UserAuthService::fetchStoreMembership(session->userId);
        // Finding no store ends quietly here: the user asked for nothing, so no message is due.
        if (!self || !membership) co_return;
        co_await ProviderContainer::instance().notifier(sessionProvider).updateStore(*membership);
        co_await UserAuthService::selectStore(*membership);
    } catch (const std::exception &e) {
        qInfo().noquote() << "[Dashboard] _autoCheck error: " + platform::errorText(e);
    }
}

} // namespace app::dashboard

#include "moc_CreateStoreCta.cpp"
