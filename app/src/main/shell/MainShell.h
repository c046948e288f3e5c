#pragma once
// The home of the application ("/home"): the fifteen module pages, created once and kept alive, the navigation
// (bottom bar or side bar by the window width), the tab access from the member's
// role and the store's roles, the clock-in gate, the role watcher, the store's settings and figures feeds and one
// update check two seconds after the shell is first shown.
#include "core/models/StoreRole.h"
#include "core/models/SessionData.h"
#include "main/shell/NavProviders.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>

class QStackedWidget;
class QStackedLayout;
class QBoxLayout;

namespace platform::ui {
class NoticeBand;
}

namespace app {

class BottomBar;
class SideBar;
class SideBarShadow;
class TamuButton;
class RoleWatcher;
class StoreConfigWatch;
class StoreFiguresWatch;

class MainShell : public QWidget {
    Q_OBJECT
public:
    // The page a module registered for the tab, else the labelled placeholder.
    static QWidget *buildPage(int tab);
    // Wait before the modules' shell tasks, the update check among them (2 s; tests shorten it). Negative: none.
    // The modules' start tasks run at the first frame whatever this says.
    static int &updateCheckDelayMs();

    explicit MainShell(QWidget *parent = nullptr);
    ~MainShell() override;

    int currentIndex() const { return m_tab; }
    QSet<int> allowedTabs() const { return m_allowed; }
    QList<int> slotList() const { return m_slots; }
    bool gateShown() const;
    bool isWideLayout() const { return m_wide; }
    // The page of a tab while the pages exist (null behind the gate).
    QWidget *page(int tab) const;
    QWidget *gateScreen() const { return m_gate; }
    BottomBar *bottomBar() const;
    SideBar *sideBar() const;
    // The strip above the pages where the window's notices stand (always there: nothing moves when one comes).
    // The window's band for notices, above the shell (its navigator's).
    platform::ui::NoticeBand *noticeBand() const;
    RoleWatcher *roleWatcher() const { return m_roleWatcher; }
    StoreConfigWatch *storeConfigWatch() const { return m_storeConfigWatch; }
    StoreFiguresWatch *figuresWatch() const { return m_figuresWatch; }
    // How many times the page set was built.
    int pageBuilds() const { return m_pageBuilds; }

    // Switches with the fade; the current tab does nothing.
    void _setTab(int tab);
    void _showSlotPicker(int slotIndex);
    void _showTamuSheet();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void updateBody();
    void updateNavigation();
    void watchShift(bool needed);
    void createPages();
    void dropPages();
    void placeTamuButton();
    void placeSideShadow();
    void afterFirstFrame();
    QWidget *buildGate();

    std::optional<SessionData> m_session;
    QList<StoreRole> m_storeRoles;
    QString m_rolesStore;  // the store m_storeRoles belong to
    QList<int> m_storedSlots;
    int m_tab = 0;
    QSet<int> m_allowed;
    QList<int> m_slots;
    bool m_wide = false;
    bool m_navBuiltWide = false;
    bool m_navBuilt = false;
    bool m_navStale = false;  // resized while hidden: the bars follow the width when shown
    QList<int> m_navKey;

    // The open shift while the gate applies (watching keeps the cell alive).
    std::optional<platform::Subscription> m_shiftSub;
    bool m_hasShift = false;
    bool m_subscribing = false;

    QBoxLayout *m_root = nullptr;
    QWidget *m_bodyHost = nullptr;
    QStackedLayout *m_bodyLayout = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_gate = nullptr;
    QList<QPointer<QWidget>> m_pages;
    QPointer<BottomBar> m_bottomBar;
    QPointer<SideBar> m_sideBar;
    QPointer<QWidget> m_divider;
    QPointer<TamuButton> m_tamu;
    QPointer<SideBarShadow> m_sideShadow;
    RoleWatcher *m_roleWatcher = nullptr;
    StoreConfigWatch *m_storeConfigWatch = nullptr;
    StoreFiguresWatch *m_figuresWatch = nullptr;
    bool m_firstFrameDone = false;
    bool m_correctionPending = false;
    bool m_buildingPages = false;
    bool m_bodyPending = false;  // the body changed while the pages were being built
    int m_pageBuilds = 0;
};

} // namespace app
