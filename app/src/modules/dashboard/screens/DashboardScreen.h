#pragma once
// The home dashboard (tab 0): the header band, the module section, today's card and the low-stock card, with a
// 280-wide right panel when the page is wider than 700. It decides which modules a member without the owner flag
// may see (the role's module list, or its fallback while that loads or fails), opens the modules (the attendance
// gate first), keeps the session's role current after its first frame (the member's row of the current store),
// and follows the store's role changes on "dashboard_roles_<store>" (renewed when store, role or owner flag
// change). Today's figures follow the store's sales on every device and read again when the page is shown again;
// figures that reload or fail keep their last value.
#include "core/models/SessionData.h"
#include "core/repositories/DashboardRepository.h"
#include "core/modules/ModuleConfig.h"
#include "modules/dashboard/providers/DashboardPermissions.h"
#include "modules/dashboard/widgets/DashboardCards.h"
#include "platform/async/Stream.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;

namespace platform::backend {
class RealtimeChannel;
struct PostgresChange;
} // namespace platform::backend

namespace app::dashboard {

class DashboardHeader;
class ModuleSection;

class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideAbove = 700;
    // How long the gate's "try again" message stays (1.5 s).
    static constexpr int kGateLoadingMs = 1500;
    // The page's clock (the date line and the card's time): the figures' clock (DashboardRepository::now).
    static QDateTime now();

    explicit DashboardScreen(QWidget *parent = nullptr);
    ~DashboardScreen() override;

    bool isWide() const { return m_panel != nullptr; }
    DashboardHeader *header() const { return m_header; }
    ModuleSection *moduleSection() const { return m_section; }
    TodayCard *todayCard() const { return m_today; }
    LowStockCard *lowStockCard() const { return m_lowCard; }
    DashboardRightPanel *rightPanel() const { return m_panel; }
    // The text of the centred state ("Lỗi: …"), empty while the page shows.
    QString stateText() const;
    bool showsSpinner() const;
    // The allowed module keys of the current build (none: the active modules).
    std::optional<QStringList> allowedModules() const { return m_allowed; }
    // The roles channel's name while subscribed, else empty.
    QString rolesChannelName() const { return m_rolesChannelName; }

    // The actions.
    void _navigateTo(const QString &route);
    void showLowStock();
    void _subscribeStoreRolesRealtime();
    // One update of a store_roles row (what the roles channel delivers).
    void handleRolesUpdate(const platform::backend::PostgresChange &change);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void renderFigures();
    void updateLayout();
    void followSession();
    void watchPermissions(const std::optional<StoreRoleKey> &key);
    void unsubscribeRoles();
    void showAttendanceDialog();
    void pushPage(QWidget *page);
    static QCoro::Task<> _silentRoleRefresh(QPointer<DashboardScreen> self);

    QHBoxLayout *m_root;
    QStackedWidget *m_stack;
    QLabel *m_stateText;
    QWidget *m_spinner;
    QScrollArea *m_scroll;
    DashboardHeader *m_header;
    ModuleSection *m_section;
    TodayCard *m_today;
    LowStockCard *m_lowCard;
    QPointer<DashboardRightPanel> m_panel;

    std::optional<QStringList> m_allowed;
    std::optional<StoreRoleKey> m_permsKey;
    std::optional<platform::Subscription> m_permsSub;
    std::optional<QList<ModuleConfig>> m_lastCatalog;
    QString m_lastCatalogStore;
    std::optional<QList<StockItem>> m_lastLowStock;
    std::optional<DashboardStats> m_lastStats;
    std::optional<VoidStats> m_lastVoids;
    bool m_editing = false;

    std::shared_ptr<platform::backend::RealtimeChannel> m_rolesChannel;
    QString m_rolesChannelName;
    struct RolesFeedKey {
        QString storeId;
        QString role;
        bool isOwner = false;
        bool operator==(const RolesFeedKey &) const = default;
    };
    std::optional<RolesFeedKey> m_rolesKey;
    bool m_started = false;
    bool m_shownBefore = false;
};

} // namespace app::dashboard
