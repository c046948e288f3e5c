/*
 * Builds the widgets that show attendance shifts and fills them from ShiftRecord data.
 * Constructors lay out the labels once and keep pointers to the ones that change; the setters
 * later update just those, so a value label stays blank until its first setShifts or refresh.
 * Figures and the choice of badge are computed by rules outside the widgets, which only turn the
 * results into text and colour. A shift row needs two calls after construction: refresh for its
 * duration and setStoreLocation for its badge. Child widgets belong to their Qt parent, which
 * deletes them.
 */
#include "modules/chamcong/ShiftWidgets.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/ElidedLabel.h"
#include "shared/widgets/NetworkImage.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace app::chamcong {

namespace {

using namespace AppColors;

QLabel *chip(const QString &text, QRgb foreground, QRgb background, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; padding: 1px 6px;"
                                        " font-size: 11px; font-weight: 700; }")
                             .arg(css(foreground), css(background)));
    // The fixed size policy holds the chip at the size its text and padding ask for, so a layout
    // with spare width does not stretch its coloured background.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// The name is more than a label for lookup: the caller's style rule selects it as "#name", so the
// rule paints the frame itself and not the labels inside. A name that differs from the selector
// leaves the card unstyled.
QFrame *card(QWidget *parent, const QString &name) {
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setAttribute(Qt::WA_StyledBackground);
    return frame;
}

} // namespace

QLabel *iconLabel(const QString &name, QRgb color, int size, QWidget *parent) {
    auto *label = new QLabel(parent);
    // The pixel ratio is read once, from the parent, and is 1.0 without one; a label moved later
    // to a screen of another ratio keeps this pixmap.
    label->setPixmap(AppIcons::pixmap(name, AppColors::color(color), size, parent ? parent->devicePixelRatioF() : 1.0));
    label->setFixedSize(size, size);
    return label;
}

QLabel *textLabel(const QString &text, int pixelSize, QRgb color, bool bold, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    // The fallback is applied to the label's own font before size and weight are set, so these two
    // act on the font finally used. The colour goes through the style sheet instead.
    QFont f = AppEmoji::withFallback(label->font());
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(css(color)));
    return label;
}

void paintAvatarPlaceholder(QPainter &p, const QRectF &box) {
    p.fillRect(box, AppColors::color(timeClock::tile));
    // The icon takes 60 % of the box and is centred: a 44-px box at 0,0 gives 26.4, so the target
    // starts at 8.8, rounds to a 26-px square at 9,9, and the pixmap is asked for at 26.
    const qreal icon = box.width() * 0.6;
    const QRectF r(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon);
    p.drawPixmap(r.toRect(), AppIcons::pixmap(QStringLiteral("person"), AppColors::color(mutedGrey), int(icon)));
}

NetworkImage *shiftPhoto(const ShiftRecord &shift, int size, QWidget *parent) {
    // The placeholder's painter is passed as a function; a shift without a photo hands over an
    // empty URL.
    auto *photo = new NetworkImage(size, 8, paintAvatarPlaceholder, parent);
    photo->setObjectName(QStringLiteral("shiftPhoto"));
    photo->setUrl(shift.photoUrl.value_or(QString()));
    return photo;
}

// ------------------------------------------------------------------------------------------------ figures

namespace {
// Returns the number's label, not the chip, because only the number changes later; the object name
// goes to that label too. The stretch of 1 gives each chip an equal claim on the row's width.
QLabel *statChip(QHBoxLayout *row, const QString &icon, const QString &label, QRgb color, const QString &name,
                 QWidget *parent) {
    auto *box = card(parent, QStringLiteral("statChip"));
    box->setStyleSheet(QStringLiteral("#statChip { background: white; border-radius: 12px; border: 1px solid %1; }")
                           .arg(css(timeClock::closedEdge)));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(8, 10, 8, 10);
    col->setSpacing(2);
    col->addWidget(iconLabel(icon, color, 20, box), 0, Qt::AlignHCenter);
    QLabel *value = textLabel(QString(), 20, color, true, box);
    value->setObjectName(name);
    value->setAlignment(Qt::AlignCenter);
    col->addWidget(value);
    QLabel *caption = textLabel(label, 11, timeClock::subtle, false, box);
    caption->setAlignment(Qt::AlignCenter);
    col->addWidget(caption);
    row->addWidget(box, 1);
    return value;
}
} // namespace

StatsRow::StatsRow(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("statsRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_todayShifts = statChip(row, QStringLiteral("today"), QStringLiteral("Ca hôm nay"), deepNavy,
                             QStringLiteral("statTodayShifts"), this);
    m_todayHours = statChip(row, QStringLiteral("timer"), QStringLiteral("Giờ hôm nay"), timeClock::warning,
                            QStringLiteral("statTodayHours"), this);
    m_weekHours = statChip(row, QStringLiteral("calendar"), QStringLiteral("Giờ tuần"), timeClock::open,
                           QStringLiteral("statWeekHours"), this);
}

void StatsRow::setShifts(const QList<ShiftRecord> &shifts, const QDateTime &now) {
    // All three figures come from one call with one `now`, so the day and the week are not cut at
    // different moments.
    const MemberStats stats = memberStats(shifts, now);
    m_todayShifts->setText(QString::number(stats.todayShifts));
    m_todayHours->setText(hoursText(stats.todayMinutes));
    m_weekHours->setText(hoursText(stats.weekMinutes));
}

// ------------------------------------------------------------------------------------------------ badge

LocationBadgeLabel::LocationBadgeLabel(QWidget *parent) : QLabel(parent) {
    setObjectName(QStringLiteral("locationBadge"));
    setFont(AppEmoji::withFallback(font()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Hidden explicitly, so that showing the row does not reveal an empty badge; setBadge shows it
    // once there is something to say.
    hide();
}

// The kind is stored first, so kind() is right for a hidden badge too. With None the old text and
// colour stay on the hidden label; both are replaced before it is shown again.
void LocationBadgeLabel::setBadge(const LocationBadge &badge) {
    m_kind = badge.kind;
    if (badge.kind == BadgeKind::None) {
        hide();
        return;
    }
    // Any kind other than Offsite and AtStore takes the no-GPS colour, so a newly added BadgeKind
    // lands here until it gets a branch of its own.
    const QRgb background = badge.kind == BadgeKind::Offsite   ? timeClock::close
                            : badge.kind == BadgeKind::AtStore ? timeClock::open
                                                               : timeClock::noGps;
    setText(badge.text);
    setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 6px; padding: 1px 6px;"
                                 " font-size: 11px; font-weight: 700; }")
                      .arg(css(background)));
    show();
}

// ------------------------------------------------------------------------------------------------ rows

ShiftRow::ShiftRow(const ShiftRecord &shift, Kind kind, bool showName, QWidget *parent)
    : QFrame(parent), m_shift(shift) {
    const bool compact = kind == Kind::Compact;
    // Open or closed is decided once, from the missing clock-out, and fixes the edge colour, the
    // times, the LIVE chip and the duration's colour. refresh() changes none of these, so a shift
    // closed since then needs a new row.
    const bool open = !shift.clockOut.has_value();
    setObjectName(compact ? QStringLiteral("shiftRowCompact") : QStringLiteral("shiftRow"));
    setAttribute(Qt::WA_StyledBackground);
    const QRgb edge = open ? timeClock::open : timeClock::closedEdge;
    if (compact) {
        setStyleSheet(QStringLiteral("#shiftRowCompact { background: transparent; }"));
    } else {
        // One arg() fills both %1 places. The border-left rule must come after the border rule, or
        // the 1-px border would override the 4-px coloured edge.
        setStyleSheet(QStringLiteral("#shiftRow { background: white; border: 1px solid %1; border-left: 4px solid %1;"
                                     " border-radius: 10px; }")
                          .arg(css(edge)));
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(compact ? 4 : 10, compact ? 6 : 10, compact ? 4 : 12, compact ? 6 : 10);
    row->setSpacing(10);
    // Aligned to the top, so the photo stays beside the first line when a wrapped name or an
    // address makes the column taller.
    row->addWidget(shiftPhoto(shift, compact ? 36 : 44, this), 0, Qt::AlignTop);

    auto *col = new QVBoxLayout;
    col->setSpacing(3);
    if (showName) {
        QLabel *name = textLabel(shift.staffName, 14, deepNavy, true, this);
        name->setObjectName(QStringLiteral("shiftStaffName"));
        name->setWordWrap(true); // a long name wraps between its words
        col->addWidget(name);
    }
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    line->setAlignment(Qt::AlignVCenter);
    // The day is that of the clock-in alone: a shift from 22:00 to 02:00 shows the day it began.
    line->addWidget(textLabel(shift.clockIn.toString(QStringLiteral("dd/MM")), 12, timeClock::subtle, false, this));
    const QString in = shift.clockIn.toString(QStringLiteral("HH:mm"));
    QString times;
    // The else branch may dereference clockOut because `open` is false only when it holds a value.
    if (open) times = in + QStringLiteral(" → Đang làm");
    else times = in + QStringLiteral(" → ") + shift.clockOut->toString(QStringLiteral("HH:mm"));
    QLabel *timeChip = chip(times, open ? timeClock::open : deepNavy, timeClock::tile, this);
    timeChip->setObjectName(QStringLiteral("shiftTimes"));
    line->addWidget(timeChip);
    if (open) {
        QLabel *live = chip(QStringLiteral("LIVE"), white, timeClock::open, this);
        live->setObjectName(QStringLiteral("liveTag"));
        line->addWidget(live);
    }
    // Added for each row, even though it starts hidden: a hidden widget takes no room in the
    // layout, and setStoreLocation can show it later without rebuilding the row.
    m_badge = new LocationBadgeLabel(this);
    line->addWidget(m_badge);
    // This tag depends on the shift alone, so it is there from the start and does not wait for the
    // store's location as the badge does.
    if (shift.offsite()) {
        QLabel *tag = chip(offsiteTag(), white, timeClock::close, this);
        tag->setObjectName(QStringLiteral("offsiteTag"));
        line->addWidget(tag);
    }
    line->addStretch(1);
    col->addLayout(line);
    // An absent and an empty address both leave the line out, so the card gets shorter instead of
    // holding a blank line.
    if (shift.address && !shift.address->isEmpty()) {
        // An address may end with "…" at the card's width (whole in its tooltip).
        auto *address = new ElidedLabel(*shift.address, this);
        QFont f = AppEmoji::withFallback(address->font());
        f.setPixelSize(11);
        address->setFont(f);
        address->setStyleSheet(QStringLiteral("color: %1;").arg(css(timeClock::subtle)));
        address->setObjectName(QStringLiteral("shiftAddress"));
        address->setProperty("elides", true);
        platform::ui::setWrittenToolTip(address, *shift.address);
        col->addWidget(address);
    }
    // The column takes the spare width, which keeps the duration at the right edge.
    row->addLayout(col, 1);

    // Left blank here, since the text depends on the current time, which refresh() brings.
    m_duration = textLabel(QString(), compact ? 13 : 15, open ? timeClock::open : deepNavy, true, this);
    m_duration->setObjectName(QStringLiteral("shiftDuration"));
    row->addWidget(m_duration, 0, Qt::AlignVCenter);
}

// Works from the shift copied at construction, so it can be called again whenever the store's
// location arrives or changes; an absent location is passed on for locationBadge to judge.
void ShiftRow::setStoreLocation(const std::optional<StoreLocation> &location) {
    m_badge->setBadge(locationBadge(m_shift, location));
}

void ShiftRow::refresh(const QDateTime &now) { m_duration->setText(m_shift.durationStr(now)); }

// ------------------------------------------------------------------------------------------------ empty

EmptyShifts::EmptyShifts(const QString &text, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("emptyShifts"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#emptyShifts { background: white; border-radius: 14px; }"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 28, 16, 28);
    col->setSpacing(8);
    col->addWidget(iconLabel(QStringLiteral("fingerprint"), lightGrey, 56, this), 0, Qt::AlignHCenter);
    QLabel *title = textLabel(text.isEmpty() ? QStringLiteral("Chưa có ca nào") : text, 15, deepNavy, true, this);
    title->setObjectName(QStringLiteral("emptyShiftsText"));
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    // Only the title follows the caller's text; this hint is the same in each case.
    QLabel *hint = textLabel(QStringLiteral("Nhấn nút để bắt đầu ca làm việc đầu tiên"), 12, timeClock::subtle, false, this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    col->addWidget(hint);
}

// ------------------------------------------------------------------------------------------------ right panel

namespace {
// The divider goes above the row, so the caller leaves it out for the first one and no line
// appears under the heading. The returned value label is what setShifts fills.
QLabel *panelRow(QVBoxLayout *col, const QString &label, QRgb color, const QString &name, bool divider,
                 QWidget *parent) {
    if (divider) col->addWidget(AppTheme::makeDivider(parent));
    auto *row = new QHBoxLayout;
    row->addWidget(textLabel(label, 13, timeClock::subtle, false, parent));
    row->addStretch(1);
    QLabel *value = textLabel(QString(), 15, color, true, parent);
    value->setObjectName(name);
    row->addWidget(value);
    col->addLayout(row);
    return value;
}
} // namespace

ChamCongRightPanel::ChamCongRightPanel(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("chamCongRightPanel"));
    setFixedWidth(kWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 16, 16, 16);
    auto *box = card(this, QStringLiteral("overviewCard"));
    box->setStyleSheet(QStringLiteral("#overviewCard { background: white; border-radius: 14px; }"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->addWidget(iconLabel(QStringLiteral("fingerprint"), deepNavy, 20, box));
    head->addWidget(textLabel(QStringLiteral("Tổng quan"), 15, deepNavy, true, box), 1);
    col->addLayout(head);
    m_total = panelRow(col, QStringLiteral("Tổng ca"), deepNavy, QStringLiteral("panelTotal"), false, box);
    m_open = panelRow(col, QStringLiteral("Đang làm"), timeClock::open, QStringLiteral("panelOpen"), true, box);
    m_today = panelRow(col, QStringLiteral("Hôm nay"), timeClock::warning, QStringLiteral("panelToday"), true, box);
    m_hours = panelRow(col, QStringLiteral("Tổng giờ"), deepNavy, QStringLiteral("panelHours"), true, box);
    outer->addWidget(box);
    // The stretch takes the height left over and keeps the card at the top.
    outer->addStretch(1);
}

void ChamCongRightPanel::setShifts(const QList<ShiftRecord> &shifts, const QDateTime &now) {
    // totalHours arrives as finished text, while the three counts are turned into text here;
    // today's gets a unit, so 3 reads "3 ca".
    const PanelFigures f = panelFigures(shifts, now);
    m_total->setText(QString::number(f.total));
    m_open->setText(QString::number(f.open));
    m_today->setText(QString::number(f.today) + QStringLiteral(" ca"));
    m_hours->setText(f.totalHours);
}

} // namespace app::chamcong

#include "moc_ShiftWidgets.cpp"
