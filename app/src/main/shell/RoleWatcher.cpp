/*
 * Keeps the session's role in step with the member's row in the back end. start() subscribes for
 * the current session or, if its ids are not there yet, arms a timer that calls start() again.
 * Each delivered row goes through handleChange, which checks it against the ids noted at the start
 * and against the present session before it installs the role and shows a notice. stop() undoes
 * all of this and runs before every new start.
 */
#include "main/shell/RoleWatcher.h"

#include "core/models/RoleNames.h"
#include "core/providers/SessionProvider.h"
#include "core/services/staff/RoleWatchChannel.h"
#include "platform/errors/AppError.h"
#include "platform/ui/Snack.h"

#include <QDebug>
#include <QTimer>
#include <QWidget>

namespace app {

using platform::state::ProviderContainer;

int &RoleWatcher::retryMs() {
    static int ms = 2000;
    return ms;
}

RoleWatcher::RoleWatcher(QWidget *shell) : QObject(shell), m_shell(shell), m_retry(new QTimer(this)) {
    // Single shot: each attempt of start() decides anew whether another one is needed.
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &RoleWatcher::start);
}

// m_retry is a child object, deleted later by the QObject destructor, so stop() can still use it
// here.
RoleWatcher::~RoleWatcher() { stop(); }

bool RoleWatcher::retryPending() const { return m_retry->isActive(); }

void RoleWatcher::stop() {
    m_retry->stop();
    if (m_channel) m_channel->unsubscribe();
    m_channel.reset();
    m_name.clear();
    m_ready = false;
    m_refused = false;
}

void RoleWatcher::start() {
    // Ends the old subscription and any pending retry first, so that two channels never feed this
    // watcher at once.
    stop();
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    // No session or an owner: nothing is armed, so watching begins again only when start() is
    // called.
    if (!session || session->isOwner) return;
    if (session->userId.isEmpty() || session->storeId.value_or(QString()).isEmpty()) {
        m_retry->start(retryMs());
        return;
    }
    m_userId = session->userId;
    m_storeId = *session->storeId;
    m_name = RoleWatchChannel::channelName(m_userId, m_storeId);
    try {
        // The channel's callbacks may run after the watcher is gone; each one checks this pointer
        // before touching a member.
        QPointer<RoleWatcher> self(this);
        m_channel = RoleWatchChannel::subscribe(
            m_userId, m_storeId,
            [self](const platform::backend::PostgresChange &change) {
                if (self) self->handleChange(change);
            },
            [self] {
                if (self) self->m_ready = true;
            },
            [self](const QString &reason) {
                // Printed once; the watcher then stays off (a channel left joining would retry without end).
                if (!self || !self->m_channel || self->m_refused) return;
                self->m_refused = true;
                qInfo().noquote() << "[RoleWatcher] subscribe error: " + reason;
                // Deferred to the event loop because this code runs inside a callback of the
                // channel; stop() unsubscribes and releases that channel, which should not happen
                // in the middle of its own call.
                QTimer::singleShot(0, self, [self] {
                    if (self) self->stop();
                });
            });
    } catch (const std::exception &e) {
        qInfo().noquote() << "[RoleWatcher] subscribe error: " + platform::errorText(e);
        m_channel.reset();
    }
}

void RoleWatcher::handleChange(const platform::backend::PostgresChange &change) {
    const auto it = change.record.find("role");
    // A row without a role, or with a null one, changes nothing.
    if (it == change.record.end() || !it->is_string()) return;
    const QString newRole = QString::fromStdString(it->get<std::string>());
    if (!m_shell) return;
    // The row must be the member's row of the store this watcher was started for.
    const auto user = change.record.find("user_id");
    const auto store = change.record.find("store_id");
    if (user == change.record.end() || !user->is_string() || QString::fromStdString(user->get<std::string>()) != m_userId)
        return;
    if (store == change.record.end() || !store->is_string() ||
        QString::fromStdString(store->get<std::string>()) != m_storeId)
        return;
    auto &container = ProviderContainer::instance();
    const std::optional<SessionData> session = container.read(sessionProvider);
    // The session may have moved to another store or user since start(); a late row for the old
    // one must not alter it.
    if (!session || session->storeId.value_or(QString()) != m_storeId || session->userId != m_userId) return;
    // Changes to other columns deliver the same role again; they cause neither a session update
    // nor a notice.
    if (newRole == session->role) return;
    qInfo().noquote() << "[RoleWatcher] role changed: " + session->role + " → " + newRole;
    container.notifier(sessionProvider).setSession(session->withRole(newRole));
    if (m_shell) platform::ui::Snack::show(m_shell, QStringLiteral("🔄 Vai trò của bạn đã đổi sang: ") + roleDisplayName(newRole));
}

} // namespace app

#include "moc_RoleWatcher.cpp"
