#pragma once
// Page 9 of the main shell: the staff screen. Everyone sees the staff list; a manager also gets the permissions
// tab and the action button ("Thêm nhân viên" / "Quản lý vai trò"). A collapsing navy header counts the members;
// a body wider than 700 shows the right panel. For members who are not managers it runs the staff
// synchronisation (see StaffSyncController).
#include "core/models/SessionData.h"
#include "core/models/StaffMember.h"
#include "modules/staff/StaffPage.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QTabBar;
class QVBoxLayout;

namespace app::staff {

class StaffRightPanel;
class StaffSyncController;

class NhanVienScreen : public QWidget {
    Q_OBJECT
public:
    // Bodies wider than this show the right panel.
    static constexpr int kWideBody = 700;

    explicit NhanVienScreen(QWidget *parent = nullptr);
    ~NhanVienScreen() override;

    bool isManagerView() const { return m_manager; }
    int tabCount() const;
    int tabIndex() const { return m_tabIndex; }
    void selectTab(int index);
    QTabBar *tabBar() const { return m_tabs; }
    StaffPage *currentPage() const { return m_page; }
    StaffRightPanel *rightPanel() const { return m_rightPanel; }
    QPushButton *actionButton() const { return m_action; }
    StaffSyncController *sync() const { return m_sync; }
    QString countText() const;

    // The action button's work for the selected tab.
    void runAction();
    void _showAddStaffSheet();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onSession(const std::optional<SessionData> &session);
    void buildTabs();
    void showPage(int index);
    void onList();
    void refreshAction();
    void placeAction();
    void collapseHeader(int offset);

    bool m_manager = false;
    bool m_tabsBuilt = false;
    int m_tabIndex = 0;
    bool m_firstFrameDone = false;
    QString m_storeId; // the store the pages were built for
    QList<StaffMember> m_lastList;

    QWidget *m_header = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_count = nullptr;
    QTabBar *m_tabs = nullptr;
    QWidget *m_pagesHost = nullptr;
    QVBoxLayout *m_pagesLayout = nullptr;
    QPointer<StaffPage> m_page;
    StaffRightPanel *m_rightPanel = nullptr;
    QPushButton *m_action = nullptr;
    StaffSyncController *m_sync = nullptr;
};

} // namespace app::staff
