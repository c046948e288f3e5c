/*
 * Shows the day's checklist progress for a manager by rebuilding the whole page from one derived
 * snapshot, `m_data`. A change in the logs, templates or roles leads to render(), which reads all
 * three again, derives the figures and creates the cards anew. What must outlive a rebuild, namely
 * which cards are open, is therefore kept in sets on the dashboard and not in the cards. Tapping a
 * card changes its set and renders again; tapping a staff row inside an open role card opens that
 * person's checklist.
 */
#include "modules/ops/screens/dashboard/OpsManagerDashboard.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/ops/providers/OpsProviders.h"
#include "modules/ops/rules/OpsClock.h"
#include "modules/ops/screens/dashboard/ChecklistSheet.h"
#include "modules/ops/widgets/OpsWidgets.h"
#include "modules/ops/widgets/SummaryCard.h"
#include "platform/state/State.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/ScrollAnchor.h"
#include "shared/widgets/TapArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTransform>
#include <QVBoxLayout>

namespace app::ops {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

QString ofText(int done, int total) { return QString::number(done) + QLatin1Char('/') + QString::number(total); }

// A tappable card on the page.
TapArea *tapCard(const QString &name, QWidget *parent) {
    // The style selects by object name, so border and radius stay on the card and are not
    // inherited by the labels and rows inside it. The attribute makes a plain widget paint that
    // background. Several cards share one name, which is why they carry properties to tell them
    // apart.
    auto *c = new TapArea(parent);
    c->setObjectName(name);
    c->setAttribute(Qt::WA_StyledBackground);
    c->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                         .arg(name, AppColors::css(AppColors::white), AppColors::css(AppColors::ops::cardLine)));
    return c;
}

QLabel *chevron(bool up, QWidget *parent) {
    // There is only the downward arrow; the open state turns it by 180 degrees. The property
    // records the direction, which could not be read from the pixmap.
    QPixmap arrow = AppIcons::pixmap(QStringLiteral("expand_more"), AppColors::color(AppColors::mutedGrey), 20);
    if (up) arrow = arrow.transformed(QTransform().rotate(180));
    auto *l = new QLabel(parent);
    l->setObjectName(QStringLiteral("chevron"));
    l->setProperty("pointsUp", up);
    l->setPixmap(arrow);
    return l;
}

QFrame *divider(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::ops::cardLine)));
    return line;
}

// The percentage over "done/total", both in the band colour.
QWidget *figures(double pct, int done, int total, QWidget *parent) {
    // Three of four tasks show the percentage with "3/4" below it. The colour is worked out once
    // from `pct`, so both lines stay in the same band.
    auto *w = new QWidget(parent);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const QColor color = bandColor(pct);
    auto *p = textLabel(percentText(pct), 16, color, 800, w);
    p->setObjectName(QStringLiteral("bandPercent"));
    p->setAlignment(Qt::AlignRight);
    auto *d = textLabel(ofText(done, total), 11, color, 600, w);
    d->setObjectName(QStringLiteral("bandCount"));
    d->setAlignment(Qt::AlignRight);
    col->addWidget(p);
    col->addWidget(d);
    return w;
}

} // namespace

// Builds the lasting frame, the scroll area and its column; what lies in the column belongs to
// render().
OpsManagerDashboard::OpsManagerDashboard(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("opsManagerDashboard"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_scroll = scrollPage(m_column, this);
    root->addWidget(m_scroll);
    auto &c = ProviderContainer::instance();
    // The delivered value is ignored, because render() needs all three providers together and
    // reads them itself. One generic lambda therefore fits their different value types.
    const auto redraw = [this](const auto &) { render(); };
    c.listen(this, opsLiveTodayLogsProvider, redraw);
    c.listen(this, opsTemplatesProvider, redraw);
    c.listen(this, opsStoreRolesProvider, redraw);
    // Draws what the providers hold now, so the page is not blank until the first change.
    render();
}

// Replaces the whole content of the column. Pointers to cards from an earlier call must not be
// kept, and state that should survive belongs in members.
void OpsManagerDashboard::render() {
    auto &c = ProviderContainer::instance();
    const AsyncValue<QList<OpsDailyLogModel>> logs = c.read(opsLiveTodayLogsProvider);
    // Has to be created before clearLayout(), while the old cards still fill the page. As a local
    // it lasts until the function returns, on the early returns too, so the new content is in
    // place when it ends.
    ScrollAnchor keep(m_scroll);
    clearLayout(m_column);
    // Progress is shown only for the very first load. A reload that still has its previous value
    // keeps the list on screen, and a failure without a value goes on as an empty day.
    if (logs.isLoading() && !logs.hasValue()) {
        m_state = QStringLiteral("loading");
        // Cleared so that no figures from an earlier render remain beside the "loading" state.
        m_data = {};
        m_column->addWidget(centredProgress(this), 1);
        return;
    }
    m_state = QStringLiteral("list");
    // A cell without a value (failed, or not there yet) counts as an empty list.
    m_data = OpsDashboardData::derive(logs.valueOr({}), c.read(opsTemplatesProvider).valueOr({}),
                                      c.read(opsStoreRolesProvider).valueOr({}), OpsClock::now());
    m_column->addWidget(heroCard());
    if (!m_data.overdueNames.isEmpty()) m_column->addWidget(overdueAlert());
    // The summary above stays even on an empty day. The placeholder takes the free height with its
    // stretch of 1, so the closing addStretch() is skipped by returning here.
    if (m_data.total == 0) {
        m_column->addWidget(emptyDay(), 1);
        return;
    }
    if (!m_data.roleGroups.isEmpty()) {
        m_column->addWidget(sectionLabel(QStringLiteral("Theo Vai Trò"), this));
        for (const OpsRoleGroup &group : m_data.roleGroups) m_column->addWidget(roleCard(group));
    }
    if (!m_data.timeSlots.isEmpty()) {
        m_column->addWidget(sectionLabel(QStringLiteral("Timeline Hôm Nay"), this));
        for (const OpsTimeSlot &slot : m_data.timeSlots) m_column->addWidget(slotCard(slot));
    }
    // Takes up the height left over, so that a few cards stay at the top instead of being spread
    // over the page.
    m_column->addStretch(1);
}

// Relies on `m_data` being derived already. The total and the completed count are always shown,
// while the other two appear only above zero: 10 tasks with 6 done, 4 in progress and none missed
// give three pills, without "Bỏ sót".
QWidget *OpsManagerDashboard::heroCard() {
    SummaryFigures f;
    f.caption = QStringLiteral("TỔNG QUAN HÔM NAY");
    f.share = m_data.ratio;
    f.allDone = m_data.allDone();
    // The bar has three cases: all done, on track, and one colour for whatever other state
    // heroState() reports.
    f.bar = m_data.heroState() == OpsDashboardData::Hero::AllDone   ? AppColors::ops::allDone
            : m_data.heroState() == OpsDashboardData::Hero::OnTrack ? AppColors::ops::done
                                                                    : AppColors::ops::close;
    f.pills = {{m_data.total, QStringLiteral("Tổng")}, {m_data.completed, QStringLiteral("Xong")}};
    if (m_data.inProgress() > 0) f.pills.append({m_data.inProgress(), QStringLiteral("Đang làm")});
    if (m_data.missed > 0) f.pills.append({m_data.missed, QStringLiteral("Bỏ sót")});
    return summaryCard(f, this);
}

// Meant for a non-empty list, which render() checks first. The number is the count of names, so
// two names A and B give "2 nhân viên có việc quá giờ: A, B"; it does not say how many tasks are
// late.
QWidget *OpsManagerDashboard::overdueAlert() {
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("overdueAlert"));
    box->setStyleSheet(QStringLiteral("#overdueAlert { background: %1; border: 1px solid %2; border-radius: 12px; }")
                           .arg(AppColors::css(AppColors::translucent(AppColors::ops::critical, 24)),
                                AppColors::css(AppColors::translucent(AppColors::ops::critical, 90))));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(lineIcon(QStringLiteral("warning"), AppColors::color(AppColors::ops::critical), 18, box), 0,
                   Qt::AlignTop);
    auto *text =
        textLabel(QString::number(m_data.overdueNames.size()) + QStringLiteral(" nhân viên có việc quá giờ: ") +
                      m_data.overdueNames.join(QStringLiteral(", ")),
                  13, AppColors::color(AppColors::ops::critical), 700, box);
    text->setObjectName(QStringLiteral("overdueAlertText"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return box;
}

QWidget *OpsManagerDashboard::emptyDay() {
    auto *w = new QWidget(this);
    w->setObjectName(QStringLiteral("emptyDay"));
    auto *col = new QVBoxLayout(w);
    // One part of the free height goes above the content and two parts below it, so the block sits
    // somewhat over the middle.
    col->addStretch(1);
    col->addWidget(lineIcon(QStringLiteral("checklist"), AppColors::color(AppColors::lightGrey), 56, w), 0,
                   Qt::AlignHCenter);
    col->addWidget(
        textLabel(QStringLiteral("Chưa có dữ liệu hôm nay"), 16, AppColors::color(AppColors::deepNavy), 800, w), 0,
        Qt::AlignHCenter);
    col->addWidget(textLabel(QStringLiteral("Nhân viên chưa bắt đầu nhiệm vụ."), 13,
                             AppColors::color(AppColors::ops::subtle), 400, w),
                   0, Qt::AlignHCenter);
    col->addStretch(2);
    return w;
}

// remove() tells whether the key was there: if so, the card is now closed, otherwise the key is
// inserted and the card opens. `key` may belong to the handler of the card that render() clears
// away, so it must not be read after that call.
void OpsManagerDashboard::toggleRole(const QString &key) {
    if (!m_openRoles.remove(key)) m_openRoles.insert(key);
    render();
}

// Works like toggleRole(), with the slot's label as the key. Several slots can be open together,
// since no other label is removed.
void OpsManagerDashboard::toggleSlot(const QString &label) {
    if (!m_openSlots.remove(label)) m_openSlots.insert(label);
    render();
}

// Builds the card in its open or closed form from `m_openRoles`; it has no way to open itself and
// depends on the next render(). The group's key identifies it, while the label is only for
// display. The staff rows are worked out only for an open card.
QWidget *OpsManagerDashboard::roleCard(const OpsRoleGroup &group) {
    const bool open = m_openRoles.contains(group.key);
    auto *card = tapCard(QStringLiteral("roleCard"), this);
    // The anchor key has to be the same after a rebuild, hence the group's key and not a position.
    // The prefix keeps a role apart from a time slot of the same name.
    ScrollAnchor::setKey(card, QStringLiteral("role:") + group.key);
    card->setProperty("groupLabel", group.label);
    card->setProperty("groupKey", group.key);
    // Captures a copy of the key, not `group`, which lies in `m_data` and is replaced at the next
    // render.
    card->onTap = [this, key = group.key] { toggleRole(key); };
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new OpsDot(group.color, 12, card), 0, Qt::AlignVCenter);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(6);
    middle->addWidget(textLabel(group.label, 15, AppColors::color(AppColors::deepNavy), 800, card));
    middle->addWidget(new OpsBar(group.pct(), bandColor(group.pct()), 6, 0.15, card));
    head->addLayout(middle, 1);
    head->addWidget(figures(group.pct(), group.completed(), int(group.entries.size()), card));
    head->addWidget(chevron(open, card));
    col->addLayout(head);
    if (!open) return card;
    col->addWidget(divider(card));
    for (const OpsStaffGroup &staff : group.byStaff()) {
        auto *row = new TapArea(card);
        row->setObjectName(QStringLiteral("staffRow"));
        row->setProperty("staffName", staff.name);
        // The whole staff group is copied into the handler. byStaff() returns a list that lives
        // only for this loop, so a captured reference would dangle by the time of the tap.
        row->onTap = [this, staff] { _showChecklist(staff); };
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(10);
        line->addWidget(new InitialBadge(staff.name, AppColors::color(AppColors::deepNavy), 30, row));
        auto *mid = new QVBoxLayout;
        mid->setSpacing(4);
        mid->addWidget(textLabel(staff.name, 14, AppColors::color(AppColors::deepNavy), 700, row));
        mid->addWidget(new OpsBar(staff.pct(), bandColor(staff.pct()), 4, 0.15, row));
        line->addLayout(mid, 1);
        // Counts this person's entries within this role group alone: two done of five read "2/5",
        // in the band colour of the small bar beside it.
        auto *count =
            textLabel(ofText(staff.completed(), int(staff.entries.size())), 12, bandColor(staff.pct()), 700, row);
        count->setObjectName(QStringLiteral("staffCount"));
        line->addWidget(count);
        line->addWidget(lineIcon(QStringLiteral("chevron_right"), AppColors::color(AppColors::mutedGrey), 18, row));
        col->addWidget(row);
    }
    return card;
}

// The time-slot counterpart of roleCard(), with the label serving as text, open-state key and
// anchor key at once. Changing how labels are written therefore also changes which cards count as
// open.
QWidget *OpsManagerDashboard::slotCard(const OpsTimeSlot &slot) {
    const bool open = m_openSlots.contains(slot.label);
    auto *card = tapCard(QStringLiteral("slotCard"), this);
    ScrollAnchor::setKey(card, QStringLiteral("slot:") + slot.label);
    card->setProperty("slotLabel", slot.label);
    card->onTap = [this, label = slot.label] { toggleSlot(label); };
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 10, 14, 10);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(pill(slot.label, AppColors::color(AppColors::deepNavy), card));
    // The stretch of 1 gives the bar all the width that the label, the count and the arrow leave
    // over.
    head->addWidget(new OpsBar(slot.pct(), bandColor(slot.pct()), 6, 0.15, card), 1);
    auto *count = textLabel(ofText(slot.completed(), int(slot.entries.size())), 12, bandColor(slot.pct()), 700, card);
    count->setObjectName(QStringLiteral("slotCount"));
    head->addWidget(count);
    head->addWidget(chevron(open, card));
    col->addLayout(head);
    if (!open) return card;
    col->addWidget(divider(card));
    // The rows are plain layouts without a tap handler. Each names its staff member, because one
    // slot can mix the tasks of several people, while a checklist sheet covers just one.
    for (const OpsLogEntry &entry : slot.entries) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        // Uses the same mark as the checklist sheet, so a status looks alike in both places; here
        // it has no word beneath it.
        row->addWidget(statusIcon(entry.log, card), 0, Qt::AlignTop);
        auto *text = new QVBoxLayout;
        text->setSpacing(0);
        auto *title = textLabel(entry.title, 13, AppColors::color(AppColors::deepNavy), 700, card);
        title->setObjectName(QStringLiteral("slotEntryTitle"));
        text->addWidget(title);
        text->addWidget(textLabel(entry.staff, 12, AppColors::color(AppColors::ops::subtle), 400, card));
        row->addLayout(text, 1);
        col->addLayout(row);
    }
    return card;
}

// `staff` may be the copy held by the tapped row. That is enough, since the sheet has taken its
// texts when show() returns, and a later render() leaves the open sheet as it is.
void OpsManagerDashboard::_showChecklist(const OpsStaffGroup &staff) { ChecklistSheet::show(this, staff); }

} // namespace app::ops

#include "moc_OpsManagerDashboard.cpp"
