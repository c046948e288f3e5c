#pragma once
// The period controls of the report tabs:
//  - PeriodPills: three equal pills "Hôm nay", "Tuần này", "Tháng này"; the selected one is navy (the highlight
//    moves over 220 ms); a tap on any pill, the selected one too, reports that pill's period;
//  - RNavBtn: the nav bar's 40-px arrow button; a tap shrinks it to 0.8 and back (110 ms each way) and runs its
//    action at once; without an action it is faded and ignores taps;
//  - ReportNavBar: 44 high, previous button, the label with a calendar icon (tap: label action), next button
//    (enabled only when a step forward is allowed); a new label slides in from the side of the last step
//    (from the right after next, from the left after previous) while fading in, over 260 ms;
//  - ReportPeriodBar: pills plus, for a week or a month, the nav bar with its steps and pickers, on a
//    PeriodSelection; every change (a pill, a step, a picked date) updates the selection and then calls `changed`.
#include "modules/reports/models/ReportPeriod.h"
#include "shared/widgets/TapArea.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QAbstractAnimation;
class QPushButton;
class QVBoxLayout;

namespace app {

class PeriodPills : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMoveMs = 220;

    explicit PeriodPills(ReportPeriod period, QWidget *parent = nullptr);
    ReportPeriod period() const { return m_period; }
    void setPeriod(ReportPeriod period);
    // The pill's rectangle (for tests that tap it).
    QRect pillRect(ReportPeriod period) const;
    std::function<void(ReportPeriod)> onChosen;
    QSize sizeHint() const override { return {300, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int pillAt(int x) const;
    ReportPeriod m_period;
    qreal m_highlight = 0; // position of the navy pill, 0..2
    QPointer<QAbstractAnimation> m_move;
};

class RNavBtn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPressMs = 110;

    RNavBtn(const QString &icon, std::function<void()> action, QWidget *parent = nullptr);
    void setAction(std::function<void()> action);
    bool isActive() const { return bool(m_action); }
    qreal scale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    std::function<void()> m_action;
    qreal m_scale = 1.0;
    QPointer<QAbstractAnimation> m_press;
};

class ReportNavBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 260;

    ReportNavBar(QWidget *parent = nullptr);
    // The label; a changed text slides in from the side of the last step.
    void setLabel(const QString &label);
    QString label() const { return m_label; }
    void setCanGoNext(bool allowed);
    bool canGoNext() const { return m_next->isActive(); }
    int direction() const { return m_direction; }
    RNavBtn *previousButton() const { return m_prev; }
    RNavBtn *nextButton() const { return m_next; }
    QWidget *labelArea() const { return m_labelArea; }

    std::function<void()> onPrevious;
    std::function<void()> onNext;
    std::function<void()> onLabel;

private:
    RNavBtn *m_prev = nullptr;
    RNavBtn *m_next = nullptr;
    QWidget *m_labelArea = nullptr;
    QString m_label;
    int m_direction = 1;
};

class ReportPeriodBar : public QWidget {
    Q_OBJECT
public:
    ReportPeriodBar(PeriodSelection selection, QWidget *parent = nullptr);
    const PeriodSelection &selection() const { return m_selection; }
    PeriodPills *pills() const { return m_pills; }
    // Shown only for a week or a month.
    ReportNavBar *navBar() const { return m_nav; }
    // The selection was changed (and is already stored).
    std::function<void()> changed;

    // The week and month pickers: the picked date's Monday, or its year and month, become the selection.
    void pickWeek();
    void pickMonth();

private:
    void refresh();
    void apply(const PeriodSelection &next);
    static QCoro::Task<> runPicker(QPointer<ReportPeriodBar> self, bool week);

    PeriodSelection m_selection;
    PeriodPills *m_pills = nullptr;
    ReportNavBar *m_nav = nullptr;
};

// The attendance and voucher tabs' selector: three chips (a tap on the selected chip does nothing) and, for a week
// or a month, a button at the right ("T03/03", "Tháng này" or "T5/2025") that opens the picker; no steps.
class PeriodChipBar : public QWidget {
    Q_OBJECT
public:
    PeriodChipBar(PeriodSelection selection, QWidget *parent = nullptr);
    const PeriodSelection &selection() const { return m_selection; }
    // The picker button's label; empty for today.
    QString pickerLabel() const;
    QPushButton *pickerButton() const { return m_picker; }
    QPushButton *chip(ReportPeriod period) const;
    std::function<void()> changed;

private:
    void refresh();
    void apply(const PeriodSelection &next);
    static QCoro::Task<> runPicker(QPointer<PeriodChipBar> self);

    PeriodSelection m_selection;
    QList<QPushButton *> m_chips;
    QPushButton *m_picker = nullptr;
};

// The date pickers of the report tabs: 1 January two years back to today.
QCoro::Task<std::optional<QDate>> pickReportWeek(QWidget *context, QDate initial);
QCoro::Task<std::optional<QDate>> pickReportMonth(QWidget *context, QDate initial);

} // namespace app
