#pragma once
// Page 13 of the main shell and the "/tarq_ops" route: the operations checklists. Managers (owner flag, or a role
// that maps to owner or manager) get three tabs — "Tổng Quan", "Cấu Hình", "Báo Cáo" — switched by the tab bar
// or a horizontal swipe (touch or mouse drag), each tab's page built when it is shown; everyone else gets the
// my-tasks list. The view follows the session at once. A body wider than 700 shows the information panel.
#include "core/models/SessionData.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QLabel;
class QTabBar;
class QVBoxLayout;

namespace app::ops {

class OpsRightPanel;

class OpsScreenInner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideBody = 700;

    explicit OpsScreenInner(bool asPage = false, QWidget *parent = nullptr);
    ~OpsScreenInner() override;

    bool isManagerView() const { return m_manager; }
    int tabIndex() const { return m_tabIndex; }
    void selectTab(int index);
    QTabBar *tabBar() const { return m_tabs; }
    // The tab's page (manager view) or the my-tasks list (staff view).
    QWidget *content() const { return m_content; }
    OpsRightPanel *rightPanel() const { return m_panel; }
    QString subtitle() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onSession(const std::optional<SessionData> &session);
    void build();
    void showTab(int index);
    void updateWidth();

    bool m_manager = false;
    bool m_built = false;
    int m_tabIndex = 0;

    QLabel *m_subtitle = nullptr;
    QTabBar *m_tabs = nullptr;
    QWidget *m_body = nullptr;
    QHBoxLayout *m_panelRow = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QPointer<QWidget> m_content;
    OpsRightPanel *m_panel = nullptr;
};

class OpsScreen : public QWidget {
    Q_OBJECT
public:
    // `asPage`: pushed as a page of its own (a back button in the header).
    explicit OpsScreen(bool asPage = false, QWidget *parent = nullptr);
    OpsScreenInner *inner() const { return m_inner; }

private:
    OpsScreenInner *m_inner;
};

} // namespace app::ops
