#pragma once
// Page 5 of the main shell ("Báo cáo"): a navy header with today's and the month's figures, seven report tabs
// below it, and above 700 px a 280-px right panel (in a low window the header then leaves its figures to the
// panel). A tab's page is made when it is shown (with its initial
// selection) and dropped when another tab is chosen; the shown tab reads whenever the screen is shown, with the
// header's refresh and after a store switch (a hidden screen reads when it is shown), and reads again in place when
// the store's sales change on any device. The header's and the panel's figures read again when the screen is
// shown, with the refresh, and follow the store's figures signal.
#include "modules/reports/screens/ReportHeader.h"

#include <QPointer>
#include <QWidget>

class QTabBar;
class QVBoxLayout;

namespace app {

class ReportRightPanel;

class ReportScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideAbove = 700;

    // The tabs in order: "Doanh thu", "Sản phẩm", "Tài chính", "Kho", "Huỷ/Duyệt", "Nhân viên", "Voucher".
    static QStringList tabLabels();
    // The page of a tab as the screen makes it.
    static QWidget *pageFor(int index, QWidget *parent);

    explicit ReportScreen(QWidget *parent = nullptr);

    QTabBar *tabBar() const { return m_tabs; }
    void selectTab(int index);
    QWidget *page() const { return m_page; }
    ReportHeader *header() const { return m_header; }
    ReportRightPanel *rightPanel() const { return m_panel; }
    bool isWide() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // Reads the header's three cells and the shown tab again (the refresh button).
    void refreshFigures();

private:
    void readFiguresAgain();
    void showTab(int index);
    void updateLayout();
    void reloadShown();
    void renderFigures();

    ReportHeader *m_header = nullptr;
    QTabBar *m_tabs = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_page;
    ReportRightPanel *m_panel = nullptr;
    ReportFigures m_figures;
    VoidStats m_voids;
    quint64 m_salesSeen = 0;
    bool m_raising = false;
};

} // namespace app
