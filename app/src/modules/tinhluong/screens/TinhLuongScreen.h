#pragma once
// "Tính Lương": the payroll tab of owners, managers and accountants. The newest period's name and total and the
// pill "N/M kỳ đã trả"; "Tạo kỳ" (the create sheet), "Báo cáo" (the report) and "Cấu hình" (salary settings);
// a banner while disputes are open; the periods as cards (a tap opens the period, whose close reloads the
// list). A failed read shows "Lỗi: …" with "Thử lại". Wider than 700 px, a side panel sums up the figures.
// The periods and the open disputes follow what other devices change (channel "payroll_<store>": periods,
// payslips and disputes of the store; a burst of changes reads once), and so do the records and dispute counts of
// an open period page; they read again when the page is shown again.
#include "modules/tinhluong/models/PayrollPeriodModel.h"

#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace platform::backend {
class RealtimeChannel;
}

namespace app::tinhluong {

class TinhLuongScreen : public QWidget {
    Q_OBJECT
public:
    explicit TinhLuongScreen(QWidget *parent = nullptr);

    // Reads the periods and the open-dispute count again (the refresh button, pulling the list down).
    void refresh();
    void openCreateSheet();
    void openPeriod(const PayrollPeriodModel &period);
    void openReport();
    void openConfig();
    bool sidePanelShown() const;
    static constexpr int kSidePanelMinWidth = 701;

    // The channel that follows the store's payroll rows while subscribed, else empty.
    QString feedName() const { return m_feedName; }
    // The back end confirmed the feed's row subscriptions.
    bool feedReady() const { return m_feedReady; }
    static int &feedQuietMs(); // 400 ms

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static QCoro::Task<> pushPeriod(QPointer<TinhLuongScreen> self, PayrollPeriodModel period);
    static QCoro::Task<> reloadAll();
    QWidget *buildHeader();
    QWidget *buildActions();
    QWidget *buildSidePanel();
    void renderFigures();
    void renderList();
    void placeSidePanel();
    void followStore(const std::optional<QString> &store);
    // The feed's changes after a quiet spell: the periods, the disputes and the records and counts they named.
    void applyFeed();

    QVBoxLayout *m_list = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_newestName = nullptr;
    QLabel *m_newestTotal = nullptr;
    QLabel *m_paidPill = nullptr;
    QPushButton *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QLabel *m_countText = nullptr;
    QWidget *m_side = nullptr;
    QLabel *m_sideLatest = nullptr;
    QLabel *m_sidePeriods = nullptr;
    QLabel *m_sidePaid = nullptr;
    QWidget *m_sideDisputeRow = nullptr;
    QLabel *m_sideDisputes = nullptr;
    std::shared_ptr<platform::backend::RealtimeChannel> m_feed;
    QString m_feedName;
    QTimer m_feedQuiet;
    QSet<QString> m_feedPeriods; // periods whose payslips changed since the last reading
    QSet<QString> m_feedRecords; // payslips whose disputes changed since then
    bool m_feedReady = false;
    bool m_shownBefore = false;
};

} // namespace app::tinhluong
