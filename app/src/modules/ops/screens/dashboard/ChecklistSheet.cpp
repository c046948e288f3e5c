/*
 * Turns one staff group into a fixed sheet: a header with the person's progress, then one row per
 * log in the order of `staff.entries`. Each row's icon, label and colour come from the same
 * lookup, and the icon builder is also used by the dashboard's time slots. Everything is copied
 * into labels in the constructor, so an open sheet does not follow later changes to the logs.
 */
#include "modules/ops/screens/dashboard/ChecklistSheet.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/ops/widgets/OpsWidgets.h"
#include "platform/ui/BottomSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app::ops {

namespace {

// `icon` is a name for lineIcon(), not a picture; `color` serves both the icon and the label under
// it.
struct StatusLook {
    QString icon;
    QString label;
    QRgb color;
};

// Completed is tested first, then missed; whatever is neither falls through to "Chưa làm", so an
// unknown status still gets a look.
StatusLook lookOf(const OpsDailyLogModel &log) {
    if (log.isCompleted()) return {QStringLiteral("check_circle"), QStringLiteral("Hoàn thành"), AppColors::ops::done};
    if (log.isMissed()) return {QStringLiteral("close"), QStringLiteral("Bỏ sót"), AppColors::ops::critical};
    return {QStringLiteral("radio"), QStringLiteral("Chưa làm"), AppColors::ops::close};
}

} // namespace

// The raw status is kept as a property, since different statuses can share the last look and could
// not be told apart by the picture.
QLabel *statusIcon(const OpsDailyLogModel &log, QWidget *parent) {
    const StatusLook look = lookOf(log);
    QLabel *l = lineIcon(look.icon, AppColors::color(look.color), 18, parent);
    l->setObjectName(QStringLiteral("statusIcon"));
    l->setProperty("status", log.status);
    return l;
}

// Keeps no reference to `staff`: the group is read only while the rows are built, so the caller's
// object may go away afterwards.
ChecklistSheet::ChecklistSheet(const OpsStaffGroup &staff, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("checklistSheet"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 8, 20, 20);
    col->setSpacing(10);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new InitialBadge(staff.name, AppColors::color(AppColors::deepNavy), 42, this));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(textLabel(staff.name, 17, AppColors::color(AppColors::deepNavy), 800, this));
    // Three completed logs out of five entries give "3/5 nhiệm vụ · " followed by the group's
    // percentage.
    auto *summary =
        textLabel(QString::number(staff.completed()) + QLatin1Char('/') + QString::number(staff.entries.size()) +
                      QStringLiteral(" nhiệm vụ · ") + percentText(staff.pct()),
                  13, AppColors::color(AppColors::ops::subtle), 500, this);
    summary->setObjectName(QStringLiteral("checklistSummary"));
    names->addWidget(summary);
    head->addLayout(names, 1);
    col->addLayout(head);
    auto *line = new QFrame(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::ops::cardLine)));
    col->addWidget(line);
    for (const OpsLogEntry &entry : staff.entries) {
        // Looked up here for the label and again inside statusIcon(); both use lookOf(), so word
        // and icon agree.
        const StatusLook look = lookOf(entry.log);
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *status = new QVBoxLayout;
        status->setSpacing(2);
        status->addWidget(statusIcon(entry.log, this), 0, Qt::AlignHCenter);
        status->addWidget(textLabel(look.label, 10, AppColors::color(look.color), 700, this), 0, Qt::AlignHCenter);
        row->addLayout(status);
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        auto *title = textLabel(entry.title, 14, AppColors::color(AppColors::deepNavy), 700, this);
        title->setObjectName(QStringLiteral("checklistTitle"));
        title->setWordWrap(true);
        text->addWidget(title);
        // A note may be absent or present but empty; both cases add no line, which avoids a blank
        // gap under the title.
        if (entry.log.notes && !entry.log.notes->isEmpty()) {
            auto *note = textLabel(*entry.log.notes, 12, AppColors::color(AppColors::ops::subtle), 400, this);
            note->setWordWrap(true);
            text->addWidget(note);
        }
        row->addLayout(text, 1);
        col->addLayout(row);
    }
}

// The sheet is created without a parent and handed to showBottomSheet(), with `context` telling
// where to open it.
void ChecklistSheet::show(QWidget *context, const OpsStaffGroup &staff) {
    platform::ui::SheetOptions options;
    options.scrollControlled = true; // as tall as its content, up to the full height
    platform::ui::showBottomSheet(context, new ChecklistSheet(staff), options);
}

// Finds the labels by the object name set in the constructor, so renaming it there would make this
// list empty. They come back in the order they were created, which is that of the entries.
QStringList ChecklistSheet::titles() const {
    QStringList out;
    for (QLabel *l : findChildren<QLabel *>(QStringLiteral("checklistTitle"))) out << l->text();
    return out;
}

} // namespace app::ops

#include "moc_ChecklistSheet.cpp"
