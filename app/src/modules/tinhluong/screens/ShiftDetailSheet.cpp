/*
 * Reads one member's shifts for a date range and lists them in a bottom sheet. The constructor
 * builds the fixed frame around m_list, draws the waiting state and starts _load; when the read
 * ends, _load stores the shifts or the error text and calls render again. render rebuilds m_list
 * from scratch out of m_loading, m_error and m_shifts, so these must be set before it is called.
 */
#include "modules/tinhluong/screens/ShiftDetailSheet.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/tinhluong/providers/TinhLuongProviders.h"
#include "modules/tinhluong/rules/PayrollScreenText.h"
#include "modules/tinhluong/widgets/PayrollWidgets.h"
#include "platform/ui/BottomSheet.h"
#include "shared/widgets/BusyRing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app::tinhluong {

using platform::state::ProviderContainer;

ShiftDetailSheet *ShiftDetailSheet::open(QWidget *context, QString userId, QString staffName, QString fromDate,
                                         QString toDate) {
    auto *sheet = new ShiftDetailSheet(std::move(userId), std::move(staffName), std::move(fromDate), std::move(toDate));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.heightFactor = 0.6;
    options.minHeightFactor = 0.3;
    options.maxHeightFactor = 0.9;
    platform::ui::showBottomSheet(context, sheet, options);
    return sheet;
}

ShiftDetailSheet::ShiftDetailSheet(QString userId, QString staffName, QString fromDate, QString toDate, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("shiftDetailSheet"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(20, 0, 20, 16);
    root->setSpacing(6);
    root->addWidget(platform::ui::makeDragHandle(this));
    auto *name = payrollHeading(staffName, 18, this);
    name->setObjectName(QStringLiteral("shiftSheetName"));
    root->addWidget(name);
    root->addWidget(payrollMuted(fromDate + QStringLiteral(" → ") + toDate, 13, this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 6, 0, 0);
    m_list->setSpacing(0);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);
    // Draws the ring, as m_loading starts true; m_list has to exist by now. _load takes its
    // strings by value and its task is dropped, so it can go on after the constructor has
    // returned.
    render();
    _load(this, userId, fromDate, toDate);
}

// Integer division drops a started minute: 08:00:00 to 16:30:59 is 30659 seconds, so 510 minutes
// and 8.5 hours. secsTo compares points in time, so the zones of the two values don't matter, and
// it gives 0 if either is invalid.
QString ShiftDetailSheet::workedText(const ShiftRow &shift) {
    const qint64 minutes = shift.clockIn.secsTo(shift.clockOut) / 60;
    return hoursText(double(minutes) / 60.0);
}

QCoro::Task<> ShiftDetailSheet::_load(QPointer<ShiftDetailSheet> self, QString userId, QString fromDate,
                                      QString toDate) {
    const std::shared_ptr<TinhLuongRepository> repo = ProviderContainer::instance().read(tinhLuongRepositoryProvider);
    QList<ShiftRow> shifts;
    QString error;
    try {
        shifts = co_await repo->fetchMemberShifts(userId, fromDate, toDate);
    } catch (...) {
        error = QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception());
    }
    // The sheet may have been closed during the read; nothing of it is touched before this test.
    if (!self) co_return;
    self->m_loading = false;
    self->m_shifts = shifts;
    self->m_error = error;
    self->render();
}

void ShiftDetailSheet::render() {
    // Removes what an earlier call left, ring and stretch included, so render can be repeated.
    clearLayout(m_list);
    if (m_loading) {
        m_list->addSpacing(20);
        m_list->addWidget(new BusyRing(AppColors::color(AppColors::orange), 28, this), 0, Qt::AlignCenter);
        m_list->addStretch(1);
        return;
    }
    // The error text goes first: after a failed read the list is empty as well, and the message
    // for no shifts would hide the failure.
    if (!m_error.isEmpty() || m_shifts.isEmpty()) {
        auto *text =
            payrollMuted(m_error.isEmpty() ? QStringLiteral("Không có ca nào trong kỳ này") : m_error, 14, this);
        text->setObjectName(QStringLiteral("shiftSheetEmpty"));
        text->setAlignment(Qt::AlignCenter);
        m_list->addSpacing(20);
        m_list->addWidget(text);
        m_list->addStretch(1);
        return;
    }
    for (const ShiftRow &s : m_shifts) {
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("shiftRow"));
        // A plain QWidget draws no style sheet border without this attribute.
        row->setAttribute(Qt::WA_StyledBackground);
        // The selector by object name keeps the line off the labels inside the row.
        row->setStyleSheet(
            QStringLiteral("#shiftRow { border-bottom: 1px solid %1; }").arg(AppColors::css(AppColors::line)));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        auto *mark = new QLabel(row);
        mark->setPixmap(
            s.isLate
                ? AppIcons::pixmap(QStringLiteral("timer"), AppColors::color(AppColors::payroll::pending), 22)
                : AppIcons::pixmap(QStringLiteral("check_circle"), AppColors::color(AppColors::payroll::approved), 22));
        line->addWidget(mark);
        // Times are turned into local time for display, and the row carries the date of the
        // clock-in: a shift from 22:00 to 06:00 stands under the day it began, with no date at the
        // second time.
        const QDateTime in = s.clockIn.toLocalTime();
        const QDateTime out = s.clockOut.toLocalTime();
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *day = payrollHeading(in.toString(QStringLiteral("dd/MM/yyyy")), 14, row);
        day->setObjectName(QStringLiteral("shiftDay"));
        texts->addWidget(day);
        auto *times = payrollMuted(in.toString(QStringLiteral("HH:mm")) + QStringLiteral(" → ") +
                                       out.toString(QStringLiteral("HH:mm")),
                                   13, row);
        times->setObjectName(QStringLiteral("shiftTimes"));
        texts->addWidget(times);
        line->addLayout(texts, 1);
        auto *right = new QVBoxLayout;
        right->setSpacing(0);
        auto *hours = payrollHeading(workedText(s), 14, row);
        hours->setObjectName(QStringLiteral("shiftHours"));
        hours->setAlignment(Qt::AlignRight);
        right->addWidget(hours);
        if (s.isLate) {
            auto *late = new QLabel(QStringLiteral("Đi muộn"), row);
            late->setObjectName(QStringLiteral("shiftLate"));
            late->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 700;")
                                    .arg(AppColors::css(AppColors::payroll::pending)));
            right->addWidget(late, 0, Qt::AlignRight);
        }
        line->addLayout(right);
        m_list->addWidget(row);
    }
    // Takes up the space left under a short list, so the rows stay at the top at their own height.
    m_list->addStretch(1);
}

} // namespace app::tinhluong

#include "moc_ShiftDetailSheet.cpp"
