#pragma once
// The first tab, "Nhân viên": search, role filter chips, the member cards (a tap opens the detail sheet), pull to
// refresh, a refresh every 30 s and on every clock-in or clock-out the store's time clock announces. A refresh
// keeps each member's card (redrawn only when the member changed) and the card in view in its place.
#include "core/models/StaffMember.h"
#include "core/models/StoreRole.h"
#include "modules/staff/RoleBadge.h"
#include "modules/staff/StaffPage.h"
#include "modules/staff/StaffWidgets.h"
#include "platform/state/AsyncValue.h"
#include "shared/widgets/KeyedRows.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class QHBoxLayout;

namespace platform::backend {
class RealtimeChannel;
}
namespace platform::ui {
class PullToRefresh;
}

namespace app::staff {

// One member: stripe and initial in the badge colour, name, phone, shift state, badge label. A tap opens the
// detail sheet.
class StaffCard : public StripeCard {
    Q_OBJECT
public:
    static constexpr int kDotMs = 300;

    StaffCard(StaffMember member, RoleBadge badge, bool isManager, std::function<void()> onChanged,
              QWidget *parent = nullptr);
    void setMember(const StaffMember &member, const RoleBadge &badge);
    const StaffMember &member() const { return m_member; }
    const RoleBadge &badge() const { return m_badge; }
    StatusDot *dot() const { return m_dot; }
    QString shiftText() const;
    void _openDetail();

private:
    void refresh(bool animate);
    StaffMember m_member;
    RoleBadge m_badge;
    bool m_isManager;
    std::function<void()> m_onChanged;
    InitialCircle *m_initial = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_phone = nullptr;
    StatusDot *m_dot = nullptr;
    QLabel *m_shift = nullptr;
    QLabel *m_badgeLabel = nullptr;
};

class StaffListTab : public StaffPage {
    Q_OBJECT
public:
    explicit StaffListTab(bool isManager, QWidget *parent = nullptr);
    ~StaffListTab() override;

    // The periodic refresh (30 s; tests shorten it).
    static int &refreshIntervalMs();

    QString query() const { return m_query; }
    QString roleFilter() const { return m_roleFilter; }
    void setRoleFilter(const QString &key);
    QLineEdit *searchField() const { return m_search; }
    // The cards on screen, in their order.
    QList<StaffCard *> cards() const;
    StaffCard *cardFor(const QString &memberId) const;
    // What the body shows: "loading", "error", "list" or "empty".
    QString bodyState() const;
    QString emptyText() const;
    QString errorText() const;
    bool isListening() const;
    platform::ui::PullToRefresh *pull() const { return m_pull; }

private:
    void start();
    void render();
    void renderChips(const QList<StoreRole> &roles, bool haveRoles);
    void renderList(const QList<StaffMember> &members);
    void showEmpty(bool storeEmpty);
    QList<StoreRole> currentRoles() const;
    static QCoro::Task<> reload();

    bool m_isManager;
    QString m_query;
    QString m_roleFilter = QStringLiteral("all");
    std::shared_ptr<platform::backend::RealtimeChannel> m_shiftChannel;
    QTimer *m_refreshTimer = nullptr;

    QWidget *m_top = nullptr;
    QLineEdit *m_search = nullptr;
    QHBoxLayout *m_chips = nullptr;
    QList<ChipButton *> m_chipButtons;
    QStringList m_chipKeys;
    QStackedWidget *m_body = nullptr;
    QLabel *m_error = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_cardsLayout = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyHint = nullptr;
    platform::ui::PullToRefresh *m_pull = nullptr;
    std::unique_ptr<KeyedRows> m_cards;
};

} // namespace app::staff
