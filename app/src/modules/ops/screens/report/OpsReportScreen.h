#pragma once
// The "Báo Cáo" tab of the manager's view: the checklist result of one day for the whole store, read once per
// showing of the day (`opsReportProvider`). A date bar steps one calendar day back without a limit and forward
// once past today. Sections: the overview, the staff with pending tasks (today only), one card per staff member
// ranked by completion, one row per role. Left open past midnight, the day it shows is no longer "Hôm nay": the
// title becomes its date and the today-only section goes.
#include "modules/ops/models/OpsReportData.h"
#include "platform/async/Stream.h"

#include <QDateTime>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace app::ops {

class OpsReportScreen : public QWidget {
    Q_OBJECT
public:
    explicit OpsReportScreen(QWidget *parent = nullptr);

    QDateTime selected() const { return m_selected; }
    // "yyyy-MM-dd" of the selected day.
    QString _dateStr() const;
    bool _isToday() const;
    void _prevDay();
    void _nextDay();
    // "loading", "error" or "report".
    QString bodyState() const { return m_state; }
    QString title() const;
    QPushButton *previousButton() const { return m_prev; }
    QPushButton *nextButton() const { return m_next; }

private:
    void follow();
    void render();
    // At midnight (while shown): drawn again when the selected day stopped or started being today.
    void onDayChange();
    void renderReport(const OpsReportData &report);
    QWidget *staffCard(const OpsStaffReport &staff);
    QWidget *roleRow(const OpsRoleReport &role);

    QDateTime m_selected;
    QString m_state;
    bool m_drawnToday = false;
    platform::Subscription m_report;
    QPushButton *m_prev = nullptr;
    QPushButton *m_next = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QVBoxLayout *m_column = nullptr;
};

} // namespace app::ops
