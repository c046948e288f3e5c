#pragma once
// The "Nhân viên" tab: the period's shifts summed per member (shifts, hours, late arrivals, clock-ins off the
// premises, clock-ins without a position), most hours first. Starts on this month; the selector stays while
// loading and after a failure, with "Thử lại".
#include "modules/reports/rules/Attendance.h"
#include "modules/reports/tabs/ReportTab.h"

class QVBoxLayout;

namespace app {

class PeriodChipBar;

class AttendanceTab : public ReportTab {
    Q_OBJECT
public:
    explicit AttendanceTab(QWidget *parent = nullptr);
    void reload() override;
    PeriodChipBar *chipBar() const { return m_bar; }
    const AttendanceSummary &summary() const { return m_summary; }

private:
    void show(std::optional<AttendanceSummary> summary);
    void render();

    PeriodChipBar *m_bar = nullptr;
    AttendanceSummary m_summary;
    QVBoxLayout *m_list = nullptr;
};

} // namespace app
