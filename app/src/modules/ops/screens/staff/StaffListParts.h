#pragma once
// The fixed parts of the member's checklist: the progress header, the overdue banner, a time group's header
// and the empty state.
#include <QString>
#include <optional>

class QWidget;

namespace app::ops {

struct ProgressFigures {
    QString name;     // the session's display name ("Nhân viên" when empty)
    QString role;     // the session's role text (shown through roleLabel)
    QString dateText; // "Thứ Tư, 5/3/2025"
    int done = 0;
    int total = 0;
    std::optional<QString> shiftLabel; // "Ca sáng • 06:00 – 14:00" while a shift is current

    bool operator==(const ProgressFigures &) const = default;
};

// `_ProgressHeader`: chips, date, "TIẾN ĐỘ HÔM NAY", done / total, the percentage or "Hoàn thành!", the bar.
QWidget *progressHeader(const ProgressFigures &f, QWidget *parent);
// The red notice "N công việc đã quá giờ mục tiêu".
QWidget *overdueBanner(int count, QWidget *parent);
// The notice's room, empty: where it stood once no task is overdue any more (the list below keeps its place).
QWidget *overdueRoom(QWidget *parent);
// `_TimeGroupHeader`: a pill with a clock and the key ("Cuối ca" violet, others navy) and a thin line.
QWidget *timeGroupHeader(const QString &key, QWidget *parent);
// `_EmptyState`: "Chưa có công việc nào" and whom to ask.
QWidget *emptyTasks(QWidget *parent);

} // namespace app::ops
