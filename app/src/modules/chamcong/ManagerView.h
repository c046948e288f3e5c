#pragma once
// The manager's attendance view (_ManagerView): who is working now, and the store's shifts of today, a chosen
// week or a chosen month with figures and the closed shifts grouped by member. The list is the manager's value
// of _myShiftsProvider (the store's 300 newest shifts), filtered here; the change feed "mgr_shifts_" + store
// reads it again, a 60-s timer only redraws. Rows keep their widgets by key through a redraw, and the row under the
// pointer (else the first in view) keeps its place in the page.
#include "modules/chamcong/ChamCongProviders.h"
#include "modules/chamcong/ViewHelpers.h"
#include "modules/chamcong/ChamCongRules.h"

#include <QDateTime>
#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace platform::backend {
class RealtimeChannel;
}

namespace app::chamcong {

class ShiftRow;

// A 40-px square button of the navigation bars; without an action it is faded and deaf.
class NavBtn : public QWidget {
    Q_OBJECT
public:
    NavBtn(const QString &icon, QWidget *parent = nullptr);
    void setAction(std::function<void()> action);
    bool isEnabledAction() const { return static_cast<bool>(m_action); }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    std::function<void()> m_action;
    qreal m_scale = 1.0;
};

// Previous, the label (a picker on tap) with a calendar icon, next. A new label slides in from the side of
// the last step over 280 ms.
class NavBar : public QFrame {
    Q_OBJECT
public:
    explicit NavBar(const QString &name, QWidget *parent = nullptr);
    void setLabel(const QString &label, bool nextAllowed);
    QString label() const;
    std::function<void()> onPrevious, onNext, onPick;
    NavBtn *previousButton() const { return m_previous; }
    NavBtn *nextButton() const { return m_next; }

private:
    void step(int direction);
    NavBtn *m_previous;
    NavBtn *m_next;
    QWidget *m_labelHost;
    QLabel *m_label = nullptr;
    int m_direction = 0;
};

// One member's closed shifts: a header (initial, name, "n ca · total làm việc", chevron) that toggles the rows.
// The header and the rows carry keys for the page's scroll anchor; the rows are kept by shift.
class EmployeeGroup : public QFrame {
    Q_OBJECT
public:
    EmployeeGroup(const EmployeeGroupData &group, const QDateTime &now, bool expanded, QWidget *parent = nullptr);
    const EmployeeGroupData &group() const { return m_group; }
    // The member's shifts now (the same name): the summary and the rows follow, unchanged rows stay.
    void setGroup(const EmployeeGroupData &group, const QDateTime &now);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QList<ShiftRow *> rows() const;
    void setStoreLocation(const std::optional<StoreLocation> &location);
    std::function<void(bool)> onToggled;

private:
    EmployeeGroupData m_group;
    QLabel *m_summary;
    QWidget *m_body;
    std::unique_ptr<KeyedRows> m_rows;
    QLabel *m_chevron;
    bool m_expanded = false;
};

class ManagerView : public QWidget {
    Q_OBJECT
public:
    static inline int redrawMs = 60000;

    explicit ManagerView(QWidget *parent = nullptr);
    ~ManagerView() override;

    const PeriodChoice &choice() const { return m_choice; }
    void setPeriod(Period period);
    void stepWeek(int direction);
    void stepMonth(int direction);
    void setWeekOf(const QDate &day);
    void setMonthOf(const QDate &day);
    NavBar *weekBar() const { return m_weekBar; }
    NavBar *monthBar() const { return m_monthBar; }
    // The change feed is live (changes from now on reach the view).
    bool feedReady() const { return m_feedReady; }

private:
    void render();
    void renderOnce();
    void subscribeRealtime();
    void pickWeek();
    void pickMonth();

    PeriodChoice m_choice;
    QVBoxLayout *m_sections = nullptr;
    QFrame *m_stats = nullptr;
    QLabel *m_openCount = nullptr;
    QLabel *m_periodCount = nullptr;
    QLabel *m_periodLabel = nullptr;
    QLabel *m_totalHours = nullptr;
    QList<QPushButton *> m_segments;
    NavBar *m_weekBar = nullptr;
    NavBar *m_monthBar = nullptr;
    QWidget *m_head = nullptr;
    QHash<QString, bool> m_expanded;  // by group name
    std::unique_ptr<KeyedRows> m_rows; // the sections' headers and rows, kept by key through redraws
    std::shared_ptr<platform::backend::RealtimeChannel> m_feed;
    QTimer *m_redrawTimer = nullptr;
    bool m_feedReady = false;
    Redraw m_redraw;
};

} // namespace app::chamcong
