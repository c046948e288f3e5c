/*
 * Builds the widgets around the task cards: the progress header, the overdue notice and the blank
 * room that replaces it, the time group headings and the text for an empty list. Each builder
 * makes a new widget tree under the given parent and returns it without keeping a reference, so
 * changed data calls for a new widget. Several object names double as style sheet selectors, so
 * such a name and its style rule must change together.
 */
#include "modules/ops/screens/staff/StaffListParts.h"

#include "core/theme/AppColors.h"
#include "modules/ops/rules/OpsStaffRules.h"
#include "modules/ops/widgets/OpsWidgets.h"
#include "shared/widgets/FlowLayout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app::ops {

namespace {

// `name` goes into the "#" selector as well as the object name, so it must be a plain identifier.
// The selector keeps the style on this label alone.
QLabel *chip(const QString &name, const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("#%1 { background: %2; color: %3; border-radius: 10px; padding: 3px 10px;"
                                    " font-size: 12px; font-weight: 700; }")
                         .arg(name, AppColors::css(AppColors::white, 0.16), AppColors::css(AppColors::white)));
    return l;
}

} // namespace

// The ratio steers the lower half: at 3 of 4 the count reads "3 / 4 nhiệm vụ" with a percentage
// beside it, while at 4 of 4 the badge takes the percentage's place and the bar changes colour.
QWidget *progressHeader(const ProgressFigures &f, QWidget *parent) {
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("progressHeader"));
    box->setStyleSheet(
        QStringLiteral("#progressHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                       " border-radius: 18px; }")
            .arg(AppColors::css(AppColors::ops::heroTop), AppColors::css(AppColors::ops::heroBottom)));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(16, 14, 16, 16);
    col->setSpacing(8);

    auto *top = new QHBoxLayout;
    auto *chipBox = new QWidget(box);
    auto *chips = new FlowLayout(chipBox, 6, 6); // narrow windows wrap the chips
    chips->setContentsMargins(0, 0, 0, 0);
    chips->addWidget(
        chip(QStringLiteral("nameChip"), f.name.isEmpty() ? QStringLiteral("Nhân viên") : f.name, chipBox));
    chips->addWidget(chip(QStringLiteral("roleChip"), roleLabel(f.role), chipBox));
    if (f.shiftLabel) chips->addWidget(chip(QStringLiteral("shiftChip"), *f.shiftLabel, chipBox));
    // The stretch gives the chips all the width the date leaves; the date is aligned to the top,
    // so it stays level with the first line of chips when they wrap.
    top->addWidget(chipBox, 1);
    auto *date = textLabel(f.dateText, 12, AppColors::color(AppColors::white), 500, box);
    date->setObjectName(QStringLiteral("headerDate"));
    top->addWidget(date, 0, Qt::AlignTop);
    col->addLayout(top);

    col->addWidget(
        textLabel(QStringLiteral("TIẾN ĐỘ HÔM NAY"), 11, AppColors::translucent(AppColors::white, 170), 700, box));
    const double ratio = shareOf(f.done, f.total);
    // A day without tasks is not a finished one: at 0 of 0 the total test keeps the badge away
    // whatever shareOf() answers.
    const bool allDone = ratio >= 1 && f.total > 0;
    auto *figures = new QHBoxLayout;
    auto *count = new QLabel(box);
    count->setObjectName(QStringLiteral("progressCount"));
    count->setTextFormat(Qt::RichText);
    // Chained arg() calls fill the lowest marker left, so `done` goes to %1 and `total` to %2.
    // Both are integers and cannot bring markup into the rich text.
    count->setText(
        QStringLiteral("<span style='font-size:30px; font-weight:800;'>%1</span>"
                       "<span style='font-size:16px;'> / %2</span><span style='font-size:13px;'> nhiệm vụ</span>")
            .arg(f.done)
            .arg(f.total));
    count->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::white)));
    figures->addWidget(count, 1, Qt::AlignBottom);
    if (allDone) {
        auto *badge = new QLabel(QStringLiteral("✓ Hoàn thành!"), box);
        badge->setObjectName(QStringLiteral("progressDone"));
        badge->setStyleSheet(
            QStringLiteral("#progressDone { background: %1; color: %2; border-radius: 12px; padding: 4px 12px;"
                           " font-weight: 800; }")
                .arg(AppColors::css(AppColors::ops::allDone), AppColors::css(AppColors::white)));
        figures->addWidget(badge, 0, Qt::AlignBottom);
    } else {
        auto *pct = textLabel(percentText(ratio), 22, AppColors::color(AppColors::white), 800, box);
        pct->setObjectName(QStringLiteral("progressPercent"));
        figures->addWidget(pct, 0, Qt::AlignBottom);
    }
    col->addLayout(figures);
    col->addWidget(
        new OpsBar(ratio, AppColors::color(allDone ? AppColors::ops::allDone : AppColors::ops::done), 8, 0.25, box));
    return box;
}

QWidget *overdueBanner(int count, QWidget *parent) {
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("overdueBanner"));
    box->setStyleSheet(QStringLiteral("#overdueBanner { background: %1; border: 1px solid %2; border-radius: 12px; }")
                           .arg(AppColors::css(AppColors::translucent(AppColors::ops::critical, 24)),
                                AppColors::css(AppColors::translucent(AppColors::ops::critical, 90))));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(lineIcon(QStringLiteral("warning"), AppColors::color(AppColors::ops::critical), 18, box));
    auto *text = textLabel(QString::number(count) + QStringLiteral(" công việc đã quá giờ mục tiêu"), 13,
                           AppColors::color(AppColors::ops::critical), 700, box);
    text->setObjectName(QStringLiteral("overdueText"));
    // Wrapping makes the notice taller in a narrow window, which is why overdueRoom() measures
    // with a real notice and not a fixed height.
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return box;
}

QWidget *overdueRoom(QWidget *parent) {
    auto *room = new QWidget(parent);
    room->setObjectName(QStringLiteral("overdueRoom"));
    auto *col = new QVBoxLayout(room);
    col->setContentsMargins(0, 0, 0, 0);
    // A notice of one task, hidden, holds the room (its height follows the width as the notice's would).
    QWidget *stand = overdueBanner(1, room);
    for (QWidget *w : stand->findChildren<QWidget *>()) w->setObjectName(QString());
    stand->setObjectName(QStringLiteral("overdueRoomStand"));
    // The new name no longer matches the notice's own rule, so the style is replaced too; a
    // transparent border of 1px takes the same space as the coloured one.
    stand->setStyleSheet(QStringLiteral("#overdueRoomStand { border: 1px solid transparent; }")); // the outline's room
    QSizePolicy policy = stand->sizePolicy();
    // Layouts give a hidden widget no space by default; this flag keeps it. sizePolicy() answers a
    // copy, so the changed policy must be set back.
    policy.setRetainSizeWhenHidden(true);
    stand->setSizePolicy(policy);
    stand->hide();
    col->addWidget(stand);
    return room;
}

QWidget *timeGroupHeader(const QString &key, QWidget *parent) {
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("timeGroupHeader"));
    // Holds the bare key for lookups, as the pill's text has a clock glyph in front of it.
    w->setProperty("groupKey", key);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 8, 0, 0);
    // The end-of-shift group has no clock time for a key and gets its own colour; the others share
    // one.
    const QColor tint = AppColors::color(key == kEndOfShift ? AppColors::ops::endOfShift : AppColors::deepNavy);
    auto *p = new QLabel(QStringLiteral("🕐 ") + key, w);
    p->setObjectName(QStringLiteral("timePill"));
    p->setStyleSheet(QStringLiteral("#timePill { background: %1; color: %2; border-radius: 10px; padding: 3px 10px;"
                                    " font-size: 12px; font-weight: 800; }")
                         .arg(AppColors::css(tint), AppColors::css(AppColors::white)));
    row->addWidget(p);
    auto *line = new QFrame(w);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::ops::cardLine)));
    // The stretch lets the line fill whatever width the pill leaves.
    row->addWidget(line, 1, Qt::AlignVCenter);
    return w;
}

QWidget *emptyTasks(QWidget *parent) {
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("emptyTasks"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(16, 32, 16, 32);
    col->setSpacing(6);
    col->addWidget(glyph(QStringLiteral("📋"), 48, w), 0, Qt::AlignHCenter);
    col->addWidget(
        textLabel(QStringLiteral("Chưa có công việc nào"), 16, AppColors::color(AppColors::deepNavy), 800, w), 0,
        Qt::AlignHCenter);
    auto *hint = textLabel(QStringLiteral("Quản lý chưa thiết lập checklist.\nVui lòng liên hệ quản lý để cài đặt."),
                           13, AppColors::color(AppColors::ops::subtle), 400, w);
    // Centres the two lines of text within the label; the alignment given to the layout below
    // centres the label itself in the column.
    hint->setAlignment(Qt::AlignCenter);
    col->addWidget(hint, 0, Qt::AlignHCenter);
    return w;
}

} // namespace app::ops
