/*
 * Wraps a control in a widget that swallows its input until the member's permission set contains
 * the key. The provider's answers go through apply(), which sets the look and m_allowed, and
 * eventFilter() reads m_allowed for each event.
 */
#include "core/permissions/PermissionGuard.h"

#include "core/permissions/UserActionPerms.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Snack.h"

#include <QEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <utility>

namespace app {

PermissionGuard::PermissionGuard(QString permissionKey, QWidget *child, PermissionBehavior behavior,
                                 QString deniedMessage, QWidget *parent)
    : QWidget(parent), m_key(std::move(permissionKey)), m_child(child), m_behavior(behavior),
      m_message(std::move(deniedMessage)) {
    setObjectName(QStringLiteral("permissionGuard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout reparents the child to the guard. Build the child completely before passing it
    // in: the filter is put on the descendants that exist at this moment.
    if (m_child) {
        layout->addWidget(m_child);
        m_child->installEventFilter(this);
        for (QWidget *w : m_child->findChildren<QWidget *>()) w->installEventFilter(this);
    }
    // Start refused, so the control cannot be used before the provider's first answer.
    apply(false);
    platform::state::ProviderContainer::instance().watch(
        this, userActionPermsProvider,
        [this](const platform::state::AsyncValue<QSet<QString>> &v) { apply(PermissionRef::canDo(v, m_key)); });
}

void PermissionGuard::apply(bool allowed) {
    m_allowed = allowed;
    if (!m_child) return;
    if (allowed) {
        setVisible(true);
        platform::ui::anim::setOpacity(m_child, 1.0);
        return;
    }
    // Only the look is set here. The child stays enabled in Qt's sense, and eventFilter() does the
    // refusing.
    switch (m_behavior) {
    case PermissionBehavior::hide:
        platform::ui::anim::setOpacity(m_child, 1.0);
        setVisible(false);
        break;
    case PermissionBehavior::disable:
        setVisible(true);
        platform::ui::anim::setOpacity(m_child, 0.35);
        break;
    case PermissionBehavior::blockWithToast:
        setVisible(true);
        platform::ui::anim::setOpacity(m_child, 0.45);
        break;
    }
}

bool PermissionGuard::eventFilter(QObject *, QEvent *event) {
    if (m_allowed) {
        // A press held earlier may have had its release let through after permission arrived.
        // Clearing the flag stops that old press from explaining a later, unrelated release.
        if (event->type() == QEvent::MouseButtonPress) m_heldPress = false;
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Qt sends press, release, double-click, release, so a double-click arms the flag again
        // and its second release also shows the message.
        m_heldPress = true;
        return true;
    case QEvent::KeyPress:
    case QEvent::Shortcut:
        return true;
    case QEvent::MouseButtonRelease:
        // Only the release of a press held here says why; a release alone is held back quietly.
        if (!std::exchange(m_heldPress, false)) return true;
        if (m_behavior == PermissionBehavior::blockWithToast) {
            platform::ui::SnackOptions options;
            options.background = AppColors::color(AppColors::red);
            options.durationMs = platform::ui::SnackDuration::Short;
            options.icon = AppIcons::icon(QStringLiteral("lock"), Qt::white);
            platform::ui::Snack::show(this, m_message, options);
        }
        return true;
    default:
        return false;
    }
}

} // namespace app

#include "moc_PermissionGuard.cpp"
