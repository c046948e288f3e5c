/*
 * Builds the date, time and date range dialogs from standard Qt widgets and waits for their answer
 * as coroutines. Each picker fills a body widget, wraps it with `makeDialog`, connects the confirm
 * button to close the dialog with the chosen value, then awaits `showDialog` and turns the
 * `std::any` it gets into an optional. The two date pickers share `MonthView` and `clampDate`.
 * Signals are connected before the dialog is awaited, since the code after that only reads the
 * result.
 */
#include "platform/ui/Pickers.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/PressKind.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace platform::ui {

QLocale vietnamese() { return QLocale(QLocale::Vietnamese, QLocale::Vietnam); }

namespace {

// An invalid date becomes today before the limits apply, so the result is a valid date. With
// limits 01/01/2020 and 31/12/2024, 01/05/2031 becomes 31/12/2024. An invalid limit is skipped.
QDate clampDate(QDate d, QDate first, QDate last) {
    if (!d.isValid()) d = QDate::currentDate();
    if (first.isValid() && d < first) d = first;
    if (last.isValid() && d > last) d = last;
    return d;
}

// A month grid with Vietnamese names and its own month switcher.
class MonthView : public QWidget {
public:
    MonthView(QDate first, QDate last, QColor accent, QWidget *parent) : QWidget(parent) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *bar = new QHBoxLayout;
        m_prev = new QToolButton(this);
        m_prev->setObjectName(QStringLiteral("pickerPrevMonth"));
        m_prev->setText(QStringLiteral("‹"));
        m_prev->setToolTip(QStringLiteral("Tháng trước"));
        m_next = new QToolButton(this);
        m_next->setObjectName(QStringLiteral("pickerNextMonth"));
        m_next->setText(QStringLiteral("›"));
        m_next->setToolTip(QStringLiteral("Tháng sau"));
        for (auto *b : {m_prev, m_next}) {
            b->setAutoRaise(true);
            setCounts(b); // a step of the month
            b->setStyleSheet(QStringLiteral("font-size: 20px; padding: 2px 10px;"));
        }
        m_month = new QLabel(this);
        m_month->setObjectName(QStringLiteral("pickerMonth"));
        m_month->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px;"));
        bar->addWidget(m_month, 1);
        bar->addWidget(m_prev);
        bar->addWidget(m_next);
        layout->addLayout(bar);

        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName(QStringLiteral("pickerCalendar"));
        m_calendar->setLocale(vietnamese());
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        // The calendar's own bar is hidden because the buttons and label above replace it.
        m_calendar->setNavigationBarVisible(false);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);  // "Th 2" … "CN"
        m_calendar->setGridVisible(false);
        // Days outside the range can't be selected; `updateBar` reads the same limits back to
        // decide which arrows work.
        m_calendar->setDateRange(first, last);
        m_calendar->setStyleSheet(QStringLiteral("QCalendarWidget QAbstractItemView { selection-background-color: %1;"
                                                 " selection-color: white; outline: 0; }")
                                      .arg(accent.name()));
        // Weekends look like other days.
        QTextCharFormat plain;
        // Without this, `QCalendarWidget` draws Saturday and Sunday in red.
        plain.setForeground(palette::ink());
        m_calendar->setWeekdayTextFormat(Qt::Saturday, plain);
        m_calendar->setWeekdayTextFormat(Qt::Sunday, plain);
        m_calendar->setMinimumSize(300, 240);
        layout->addWidget(m_calendar);

        connect(m_prev, &QToolButton::clicked, m_calendar, &QCalendarWidget::showPreviousMonth);
        connect(m_next, &QToolButton::clicked, m_calendar, &QCalendarWidget::showNextMonth);
        // The shown month can also change without the arrows, for example by a click on a day of
        // the next month, so the bar follows the calendar's signal rather than the buttons.
        connect(m_calendar, &QCalendarWidget::currentPageChanged, this, [this](int, int) { updateBar(); });
    }

    QCalendarWidget *calendar() const { return m_calendar; }
    void showDate(QDate d) {
        m_calendar->setCurrentPage(d.year(), d.month());
        // Called directly because the calendar sends no signal when the month asked for is already
        // shown, and the label would then stay empty.
        updateBar();
    }

private:
    void updateBar() {
        const int y = m_calendar->yearShown(), m = m_calendar->monthShown();
        m_month->setText(vietnamese().standaloneMonthName(m) + QStringLiteral(", ") + QString::number(y));
        const QDate first = m_calendar->minimumDate(), last = m_calendar->maximumDate();
        // Compares the first day of the shown month. With a minimum of 15/01/2020, February still
        // allows a step back (01/02 is later), but January doesn't (01/01 is earlier).
        m_prev->setEnabled(QDate(y, m, 1) > first);
        // The next month opens as soon as its first day is allowed: with a maximum of 01/03/2024,
        // February can still step forward.
        m_next->setEnabled(QDate(y, m, 1).addMonths(1) <= last);
    }

    QCalendarWidget *m_calendar;
    QLabel *m_month;
    QToolButton *m_prev;
    QToolButton *m_next;
};

QLabel *makeHelp(const QString &text, QWidget *parent) {
    auto *help = new QLabel(text, parent);
    help->setObjectName(QStringLiteral("pickerHelp"));
    help->setStyleSheet(QStringLiteral("color: #6D6258; font-size: 12px; font-weight: 600;"));
    return help;
}

QLabel *makeHeadline(QColor accent, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("pickerValue"));
    label->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700; color: %1;").arg(accent.name()));
    return label;
}

// `confirmButton` must not be null: the new button is handed back through it. Cancel carries an
// empty `std::any`, so it brings no value; confirm is given no result here, and each picker
// connects it to close the dialog with its own.
AlertDialog *makeDialog(QWidget *body, const QString &cancel, const QString &confirm, QColor accent,
                        QPushButton **confirmButton) {
    auto *dialog = new AlertDialog;
    dialog->setContent(body);
    QPushButton *c = dialog->addAction(cancel, std::any(), AlertDialog::Text, palette::muted());
    c->setObjectName(QStringLiteral("pickerCancel"));
    *confirmButton = dialog->addButton(confirm, AlertDialog::Primary, accent);
    (*confirmButton)->setObjectName(QStringLiteral("pickerConfirm"));
    return dialog;
}

} // namespace

QCoro::Task<std::optional<QDate>> showDatePicker(QWidget *context, DatePickerOptions options) {
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeHelp(options.helpText, body));
    QLabel *headline = makeHeadline(options.accent, body);
    layout->addWidget(headline);
    auto *month = new MonthView(options.firstDate, options.lastDate, options.accent, body);
    layout->addWidget(month);

    // Clamped before it reaches the calendar, so the selection, the month shown and the headline
    // all start from the same allowed day.
    const QDate initial = clampDate(options.initialDate, options.firstDate, options.lastDate);
    QCalendarWidget *cal = month->calendar();
    auto show = [headline](QDate d) { headline->setText(vietnamese().toString(d, QStringLiteral("dddd, dd/MM/yyyy"))); };
    cal->setSelectedDate(initial);
    month->showDate(initial);
    // The signal is connected only below, so the first headline is written by hand.
    show(initial);
    QObject::connect(cal, &QCalendarWidget::selectionChanged, headline, [cal, show]() { show(cal->selectedDate()); });

    QPushButton *ok = nullptr;
    AlertDialog *dialog = makeDialog(body, options.cancelText, options.confirmText, options.accent, &ok);
    // The date is read at the moment of the click, so it is the latest selection. If no navigator
    // is found for the dialog, the click does nothing.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, cal]() {
        if (auto *nav = Navigator::of(dialog)) nav->closeRoute(dialog, cal->selectedDate());
    });
    const std::any r = co_await showDialog(context, dialog, DialogOptions{.maxWidth = 380});
    // `std::any` keeps the exact type, so the type asked for here has to match the one passed to
    // `closeRoute`.
    co_return resultAs<QDate>(r);
}

QCoro::Task<std::optional<QTime>> showTimePicker(QWidget *context, TimePickerOptions options) {
    // Only an invalid time is replaced by the current one; midnight is a valid `QTime` and stays
    // 00:00.
    const QTime initial = options.initialTime.isValid() ? options.initialTime : QTime::currentTime();
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeHelp(options.helpText, body));
    auto *row = new QHBoxLayout;
    auto makeSpin = [&](int max, int value, const QString &name) {
        auto *spin = new QSpinBox(body);
        spin->setObjectName(name);
        spin->setRange(0, max);
        spin->setValue(value);
        // Stepping up from 23 gives 0 for the hour, and from 59 gives 0 for the minute. The two
        // boxes aren't linked, so a minute that wraps leaves the hour as it is.
        spin->setWrapping(true);
        spin->setAlignment(Qt::AlignCenter);
        spin->setButtonSymbols(QAbstractSpinBox::PlusMinus);
        spin->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 700; color: %1;").arg(options.accent.name()));
        spin->setMinimumWidth(96);
        return spin;
    };
    QSpinBox *hour = makeSpin(23, initial.hour(), QStringLiteral("pickerHour"));
    QSpinBox *minute = makeSpin(59, initial.minute(), QStringLiteral("pickerMinute"));
    auto *colon = new QLabel(QStringLiteral(":"), body);
    colon->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 700;"));
    row->addStretch(1);
    row->addWidget(hour);
    row->addWidget(colon);
    row->addWidget(minute);
    row->addStretch(1);
    layout->addLayout(row);
    // One centred label serves both boxes; the run of spaces in it is what sets the two words
    // apart.
    auto *hint = new QLabel(QStringLiteral("Giờ                    Phút"), body);
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("color: #9E9085; font-size: 12px;"));
    layout->addWidget(hint);

    QPushButton *ok = nullptr;
    AlertDialog *dialog = makeDialog(body, options.cancelText, options.confirmText, options.accent, &ok);
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, hour, minute]() {
        // Seconds are dropped: opened at 14:05:42 and confirmed unchanged, it returns 14:05:00.
        if (auto *nav = Navigator::of(dialog)) nav->closeRoute(dialog, QTime(hour->value(), minute->value()));
    });
    const std::any r = co_await showDialog(context, dialog, DialogOptions{.maxWidth = 340});
    co_return resultAs<QTime>(r);
}

QCoro::Task<std::optional<DateRange>> showDateRangePicker(QWidget *context, DateRangePickerOptions options) {
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeHelp(options.helpText, body));
    QLabel *headline = makeHeadline(options.accent, body);
    layout->addWidget(headline);
    auto *month = new MonthView(options.firstDate, options.lastDate, options.accent, body);
    layout->addWidget(month);
    QCalendarWidget *cal = month->calendar();

    // The range being chosen: the first click sets the start, the second the end.
    struct Pick {
        QDate start;
        QDate end;
    };
    // Shared, because `render`, the click handler and the confirm handler each hold their own copy
    // of the pointer and must see the same range.
    auto pick = std::make_shared<Pick>();
    if (options.initialRange) {
        // Both ends are clamped separately, so a range wholly before `firstDate` shrinks to that
        // single day, and an end left invalid becomes today. The swap then restores the order that
        // the loop in `render` counts on.
        pick->start = clampDate(options.initialRange->start, options.firstDate, options.lastDate);
        pick->end = clampDate(options.initialRange->end, options.firstDate, options.lastDate);
        if (pick->end < pick->start) std::swap(pick->start, pick->end);
    }
    QPushButton *ok = nullptr;
    // Made before `render`, which captures `ok` by value and needs the real button.
    AlertDialog *dialog = makeDialog(body, options.cancelText, options.confirmText, options.accent, &ok);
    const QColor accent = options.accent;
    auto render = [pick, cal, headline, ok, accent]() {
        // A null date clears the formats of all days, so the tint of the previous range goes
        // before the new one is drawn.
        cal->setDateTextFormat(QDate(), QTextCharFormat());
        const QString fmt = QStringLiteral("dd/MM/yyyy");
        if (pick->start.isValid()) {
            QTextCharFormat inside;
            QColor tint = accent;
            tint.setAlpha(50);
            inside.setBackground(tint);
            const QDate end = pick->end.isValid() ? pick->end : pick->start;
            // Both ends are included: 27/02/2024 to 02/03/2024 tints five days, 29/02 among them.
            // While the end is open, only the start is tinted.
            for (QDate d = pick->start; d <= end; d = d.addDays(1)) cal->setDateTextFormat(d, inside);
            headline->setText(pick->start.toString(fmt) + QStringLiteral(" – ") +
                              (pick->end.isValid() ? pick->end.toString(fmt) : QStringLiteral("…")));
        } else {
            headline->setText(QStringLiteral("Từ ngày – Đến ngày"));
        }
        ok->setEnabled(pick->start.isValid());
    };
    if (pick->start.isValid()) {
        cal->setSelectedDate(pick->start);
        month->showDate(pick->start);
    } else {
        // With no range given, an invalid date makes `clampDate` start from today, so the calendar
        // opens at the allowed day nearest to it.
        month->showDate(clampDate(QDate(), options.firstDate, options.lastDate));
    }
    render();
    // Listens to `clicked`, not `selectionChanged`, because a second click on the same day doesn't
    // change the selection yet must close a one-day range. Clicks on 10 and 14 give 10 – 14; then
    // 12 starts anew, 8 moves the start back since it is earlier, and 8 again gives 8 – 8.
    QObject::connect(cal, &QCalendarWidget::clicked, headline, [pick, render](QDate d) {
        if (!pick->start.isValid() || pick->end.isValid() || d < pick->start) {
            pick->start = d;
            pick->end = QDate();
        } else {
            pick->end = d;
        }
        render();
    });
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, pick]() {
        // Confirming after a single click returns that day as both start and end.
        const DateRange range{pick->start, pick->end.isValid() ? pick->end : pick->start};
        if (auto *nav = Navigator::of(dialog)) nav->closeRoute(dialog, range);
    });
    const std::any r = co_await showDialog(context, dialog, DialogOptions{.maxWidth = 380});
    co_return resultAs<DateRange>(r);
}

} // namespace platform::ui
