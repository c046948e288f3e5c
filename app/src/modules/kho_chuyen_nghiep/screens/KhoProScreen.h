#pragma once
// Page 11 of the main shell ("Kho CN"): the recipes and production hub. A navy header (back to the dashboard,
// "Kho Chuyên Nghiệp", the subtitle) collapses from 110 to 56 as the tab's content scrolls; the 44-px tab bar
// below it stays. Tabs switch by the tab bar or a horizontal swipe, and a tab's page is made anew each time it
// comes into view (searches and periods start again). A page wider than 700 shows the side panel, which follows
// the tab once a switch has finished.
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTabBar;
class QVBoxLayout;

namespace app {

class KhoProSidePanel;
class SwipeWatcher;

class KhoProScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideAbove = 700;
    static constexpr int kHeaderOpen = 110;
    static constexpr int kHeaderClosed = 56;
    static constexpr int kTabBarHeight = 44;
    static constexpr int kSwitchMs = 250;

    explicit KhoProScreen(QWidget *parent = nullptr);

    // The page of a tab as the hub makes it (the overview, production and report tabs are labelled stand-ins).
    static QWidget *pageFor(int index, QWidget *parent);

    QTabBar *tabBar() const { return m_tabs; }
    int tabIndex() const;
    // The tab the side panel shows (the last switch that has finished).
    int settledIndex() const { return m_settled; }
    void selectTab(int index);
    QWidget *page() const { return m_page; }
    KhoProSidePanel *sidePanel() const { return m_panel; }
    bool isWide() const;
    QWidget *header() const { return m_header; }
    QPushButton *backButton() const { return m_back; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    void showTab(int index);
    void collapseHeader(int offset);
    void updateWidth();

    QWidget *m_header = nullptr;
    QPushButton *m_back = nullptr;
    QLabel *m_subtitle = nullptr;
    QTabBar *m_tabs = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_page;
    KhoProSidePanel *m_panel = nullptr;
    SwipeWatcher *m_swipe = nullptr;
    int m_settled = 0;
};

} // namespace app
