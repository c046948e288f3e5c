#pragma once
// One task of the member's day (`_TaskCard`): an accent bar (grey done, red overdue, else by priority), the title,
// the description (one line, or bullet points while expanded), the completion time, "Quá giờ!", the note, and a
// round complete button while the task is open. A tap toggles the description, a long press asks for a note.
// While its completion runs the card is busy and ignores taps.
//
// Completed, a card is as tall as it was open, so the cards under it stay under a finger ticking them in turn: the
// check mark and the completion time take the complete button's place, the arrow's room is kept, and so is the
// room of "Quá giờ!" when the card showed it (`State::lateRoom`).
#include "modules/ops/models/OpsDailyLogModel.h"
#include "modules/ops/models/OpsTaskTemplateModel.h"

#include <QFrame>
#include <QStringList>
#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace app::ops {

// `_DescriptionBullets`: a small dot before each piece of the description.
class DescriptionBullets : public QWidget {
    Q_OBJECT
public:
    explicit DescriptionBullets(const QString &description, QWidget *parent = nullptr);
    QStringList bullets() const { return m_bullets; }

private:
    QStringList m_bullets;
};

class TaskCard : public QFrame {
    Q_OBJECT
public:
    // How long a press must last to count as a long press (tests shorten it).
    static int &longPressMs();

    struct State {
        bool expanded = false;
        bool overdue = false;
        bool busy = false;
        bool lateRoom = false; // completed: keep the room of the "Quá giờ!" it showed while open
    };

    TaskCard(OpsDailyLogModel log, OpsTaskTemplateModel tmpl, State state, QWidget *parent = nullptr);

    const OpsDailyLogModel &log() const { return m_log; }
    const OpsTaskTemplateModel &tmpl() const { return m_tmpl; }
    bool isExpanded() const { return m_state.expanded; }
    bool isOverdue() const { return m_state.overdue; }
    bool isBusy() const { return m_state.busy; }
    bool isCompleted() const { return m_log.isCompleted(); }
    // Red: missed, or overdue.
    bool isRed() const { return m_log.isMissed() || m_state.overdue; }
    QColor accentColor() const;
    QPushButton *completeButton() const { return m_complete; }
    DescriptionBullets *bulletsView() const;
    // The texts the card shows, top to bottom (tests).
    QStringList texts() const;

    std::function<void()> onComplete;
    std::function<void()> onLongPress;
    std::function<void(bool expanded)> onToggle;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyFrame();
    void showDescription(bool animate);
    bool hasDescription() const;

    OpsDailyLogModel m_log;
    OpsTaskTemplateModel m_tmpl;
    State m_state;
    QVBoxLayout *m_textColumn = nullptr;
    QWidget *m_description = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_arrow = nullptr;
    QPushButton *m_complete = nullptr;
    QWidget *m_side = nullptr; // the complete button's place, or the check mark and completion time
};

} // namespace app::ops
