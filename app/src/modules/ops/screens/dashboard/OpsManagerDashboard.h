#pragma once
// The "Tổng Quan" tab of the manager's view: today's checklist progress of the whole store, live. Everything is
// derived on each draw from today's logs, the active templates and the roles (OpsDashboardData): the summary
// card, the overdue alert, progress per role (a role opens onto its staff, a staff row onto the checklist sheet)
// and the timeline per target time. It only reads; cards keep only whether they are expanded.
#include "modules/ops/rules/OpsDashboard.h"

#include <QSet>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace app::ops {

class OpsManagerDashboard : public QWidget {
    Q_OBJECT
public:
    explicit OpsManagerDashboard(QWidget *parent = nullptr);

    // "loading" or "list".
    QString bodyState() const { return m_state; }
    const OpsDashboardData &data() const { return m_data; }
    void toggleRole(const QString &key);
    void toggleSlot(const QString &label);
    // `_showChecklist`: the sheet of one staff member's logs within one role group.
    void _showChecklist(const OpsStaffGroup &staff);

private:
    void render();
    QWidget *heroCard();
    QWidget *overdueAlert();
    QWidget *emptyDay();
    QWidget *roleCard(const OpsRoleGroup &group);
    QWidget *slotCard(const OpsTimeSlot &slot);

    QString m_state;
    OpsDashboardData m_data;
    QVBoxLayout *m_column = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSet<QString> m_openRoles;
    QSet<QString> m_openSlots;
};

} // namespace app::ops
