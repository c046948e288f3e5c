#pragma once
// `_ChecklistSheet`: one staff member's logs within one role group, as a bottom sheet: the initial, the name,
// "done/total nhiệm vụ · p%", then per log its status and the task's title ("?" when the template is unknown)
// with the note beneath.
#include "modules/ops/rules/OpsDashboard.h"

#include <QWidget>

class QLabel;

namespace app::ops {

// A status mark: a green check (completed), a red cross (missed), an amber open circle (anything else).
QLabel *statusIcon(const OpsDailyLogModel &log, QWidget *parent);

class ChecklistSheet : public QWidget {
    Q_OBJECT
public:
    explicit ChecklistSheet(const OpsStaffGroup &staff, QWidget *parent = nullptr);
    // Opens it over `context` (not awaited).
    static void show(QWidget *context, const OpsStaffGroup &staff);
    // The main lines, in order (tests).
    QStringList titles() const;
};

} // namespace app::ops
