/*
 * Provides the controls that choose a report's period, in two forms: ReportPeriodBar with sliding
 * pills above a previous/next bar, and PeriodChipBar with chips and a picker button. Both own a
 * PeriodSelection and change it the same way: copy it, edit the copy and pass it to apply(), which
 * stores it, redraws the controls through refresh() and then calls changed. The pills and the nav
 * bar don't touch the selection; they report taps through callbacks. The week and month pickers
 * are coroutines that can outlive the bar, so they hold it through a QPointer.
 */
#include "modules/reports/widgets/PeriodControls.h"

#include "platform/ui/WrittenText.h"
#include "shared/widgets/PaintedText.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/CompactMoney.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/PressKind.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Tap.h"

#include <QAbstractAnimation>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace anim = platform::ui::anim;

namespace {

QColor navy() { return AppColors::color(AppColors::reports::navy); }
QColor muted() { return AppColors::color(AppColors::mutedGrey); }

// Pixel sizes are whole numbers in QFont, so the size is rounded: 12.5 becomes 13.
QFont boldFont(const QFont &base, qreal px) {
    QFont f = base;
    f.setPixelSize(qRound(px));
    f.setWeight(QFont::Bold);
    return f;
}

// The label between the nav bar's buttons: the text and a calendar tile; a new text slides in while the old fades.
class NavLabel : public TapArea {
public:
    explicit NavLabel(QWidget *parent) : TapArea(parent) {
        setObjectName(QStringLiteral("reportNavLabel"));
        setAccessibleName(QStringLiteral("reportNavLabel"));
    }
    // Starts the slide to a new text. An unchanged text returns early, so a refresh that alters
    // nothing doesn't replay it. During a running slide the text that was coming in becomes the
    // old one, and the one before it disappears at once. A direction of 1 brings the text in from
    // the right, -1 from the left.
    void change(const QString &text, int direction) {
        if (text == m_text) return;
        if (m_anim) m_anim->stop();
        m_old = m_text;
        m_text = text;
        setAccessibleName(text);
        m_dir = direction;
        // Time runs linearly here because paintEvent applies a different curve to each of the two
        // texts.
        m_anim = anim::tween(this, 0, 1, ReportNavBar::kSlideMs, QEasingCurve::Linear, [this](qreal v) {
            m_t = v;
            update();
        });
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(boldFont(font(), 12.5));
        const QFontMetrics fm(p.font());
        const int tile = 22;
        auto drawAt = [&](const QString &text, qreal dx, qreal opacity) {
            if (text.isEmpty() || opacity <= 0) return;
            // The text, a 6 px gap and the 22 px tile are centred as one block, then shifted by
            // dx.
            const int w = fm.horizontalAdvance(text) + 6 + tile;
            const qreal x = (width() - w) / 2.0 + dx;
            p.setOpacity(opacity);
            p.setPen(navy());
            PaintedText::draw(p, this, QRectF(x, 0, w - tile, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
            const QRectF box(x + w - tile, (height() - tile) / 2.0, tile, tile);
            QPainterPath path;
            path.addRoundedRect(box, 6, 6);
            p.fillPath(path, AppColors::translucent(AppColors::reports::navy, 25));
            // Insetting the 22 px tile by 4 on each side leaves 14 px, the size the pixmap is
            // requested at.
            p.drawPixmap(box.adjusted(4, 4, -4, -4).toRect(),
                         AppIcons::pixmap(QStringLiteral("calendar"), navy(), 14, devicePixelRatioF()));
        };
        // Halfway through, with a width of 200, in is 0.875 and out is 0.125: the old text still
        // has opacity 0.875, while the new one has the same opacity and sits 0.125 * 0.3 * 200 =
        // 7.5 px from its place. At the end the old text has opacity 0 and is skipped.
        const qreal in = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_t);
        const qreal out = QEasingCurve(QEasingCurve::InCubic).valueForProgress(m_t);
        drawAt(m_old, 0, 1 - out);
        drawAt(m_text, (1 - in) * 0.3 * width() * m_dir, in);
    }

private:
    QString m_text;
    QString m_old;
    int m_dir = 1;
    // Progress of the slide from 0 to 1. It starts at 1, the resting state.
    qreal m_t = 1;
    QPointer<QAbstractAnimation> m_anim;
};

// The first of January two years back: for any day in 2024 that is 1 January 2022.
QDate firstPickable(const QDate &today) { return QDate(today.year() - 2, 1, 1); }

} // namespace

// ---- PeriodPills

PeriodPills::PeriodPills(ReportPeriod period, QWidget *parent)
    : QWidget(parent), m_period(period), m_highlight(int(period)) {
    setObjectName(QStringLiteral("reportPeriodPills"));
    setFixedHeight(40);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A pill is chosen by a press and its release on that same pill.
    platform::ui::Tap::on(this)->tapped = [this](const platform::ui::TapPoint &at) {
        const int index = pillAt(at.pos.x());
        if (index != pillAt(at.pressPos.x())) return;
        const auto chosen = ReportPeriod(index);
        // The pills move before the callback runs, so when the owner's refresh sets the same
        // period again, setPeriod() returns at once. Tapping the pill already chosen still calls
        // onChosen.
        setPeriod(chosen);
        if (onChosen) onChosen(chosen);
    };
}

// Maps an x position to a pill, leaving out the 4 px margin of the tray. With a width of 308 a
// pill is 100 wide, so x = 250 gives 2.46 and pill 2. The bounds put taps on the margins on the
// nearest pill: x = 306 gives 3.02, which becomes 2.
int PeriodPills::pillAt(int x) const {
    const qreal w = (width() - 8) / 3.0;
    return qBound(0, int((x - 4) / w), 2);
}

void PeriodPills::setPeriod(ReportPeriod period) {
    if (period == m_period) return;
    m_period = period;
    if (m_move) m_move->stop();
    // Starts from the highlight's current position, not from the old period's index, so a change
    // made during a move continues without a jump.
    m_move = anim::tween(this, m_highlight, int(period), kMoveMs, QEasingCurve::OutCubic, [this](qreal v) {
        m_highlight = v;
        update();
    });
}

// The resting place of a period's pill, whatever the position of the moving highlight.
QRect PeriodPills::pillRect(ReportPeriod period) const {
    const qreal w = (width() - 8) / 3.0;
    return QRectF(4 + w * int(period), 4, w, height() - 8).toRect();
}

void PeriodPills::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tray;
    tray.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(tray, AppColors::translucent(AppColors::reports::navy, 15));
    const qreal w = (width() - 8) / 3.0;
    // m_highlight is a position in units of pills and may be fractional: with pills 100 wide, 0.5
    // puts the left edge at 54, halfway between the first two.
    const QRectF pill(4 + w * m_highlight, 4, w, height() - 8);
    QPainterPath shape;
    shape.addRoundedRect(pill, 9, 9);
    platform::ui::paintShadow(p, shape, AppColors::translucent(AppColors::reports::navy, 60), QPointF(0, 2), 8, -1);
    p.fillPath(shape, navy());
    p.setFont(boldFont(font(), 12));
    for (int i = 0; i < 3; ++i) {
        const QRectF r(4 + w * i, 4, w, height() - 8);
        // The text turns white as the navy pill covers it.
        const qreal cover = qMax<qreal>(0, 1 - qAbs(m_highlight - i));
        QColor c = muted();
        const QColor white = AppColors::color(AppColors::white);
        c.setRgbF(c.redF() + (white.redF() - c.redF()) * cover, c.greenF() + (white.greenF() - c.greenF()) * cover,
                  c.blueF() + (white.blueF() - c.blueF()) * cover);
        p.setPen(c);
        PaintedText::draw(p, this, r, Qt::AlignCenter, reportPeriodLabel(ReportPeriod(i)));
    }
}

// ---- RNavBtn

RNavBtn::RNavBtn(const QString &icon, std::function<void()> action, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_action(std::move(action)) {
    setFixedSize(44, 44);
    platform::ui::setCounts(this); // a step of the period
    // Passes the action through setAction() so that a button built with an empty one starts out
    // disabled.
    setAction(m_action);
    platform::ui::Tap::on(this, [this] {
        if (!m_action) return;
        // A second tap during the shrink stops it midway. A stopped animation that hasn't reached
        // its end doesn't emit finished, so the earlier tap's return to full size can't start over
        // the new one.
        if (m_press) m_press->stop();
        m_press = anim::tween(this, 1.0, 0.8, kPressMs, QEasingCurve::InOutQuad, [this](qreal v) {
            m_scale = v;
            update();
        });
        connect(m_press, &QAbstractAnimation::finished, this, [this] {
            m_press = anim::tween(this, 0.8, 1.0, kPressMs, QEasingCurve::InOutQuad, [this](qreal v) {
                m_scale = v;
                update();
            });
        });
        const auto action = m_action; // the action may replace this button's action
        action();
    });
}

// An empty function is the button's off state. The cursor, the enabled flag and the painting all
// follow from m_action, so they change together here.
void RNavBtn::setAction(std::function<void()> action) {
    m_action = std::move(action);
    setCursor(m_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setEnabled(bool(m_action));
    update();
}

void RNavBtn::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves 2 px around the 40 px button, and the press scales the box about its centre: at 0.8
    // it is 32 px wide with a corner radius of 8.
    const QRectF full(2, 2, 40, 40);
    const QPointF c = full.center();
    const QRectF box(c.x() - 20 * m_scale, c.y() - 20 * m_scale, 40 * m_scale, 40 * m_scale);
    QPainterPath shape;
    shape.addRoundedRect(box, 10 * m_scale, 10 * m_scale);
    if (m_action) {
        platform::ui::paintShadow(p, shape, AppColors::translucent(AppColors::reports::navy, 40), QPointF(0, 2), 6, -1);
        p.fillPath(shape, AppColors::color(AppColors::white));
    }
    QColor icon = m_action ? navy() : muted();
    if (!m_action) icon.setAlphaF(0.3);
    // The icon is requested at 20 px for any scale and drawn into a smaller square, 16 px at scale
    // 0.8, so the press needs no new pixmap size per frame.
    const int s = qRound(20 * m_scale);
    p.drawPixmap(QRect(qRound(c.x() - s / 2.0), qRound(c.y() - s / 2.0), s, s),
                 AppIcons::pixmap(m_icon, icon, 20, devicePixelRatioF()));
}

// ---- ReportNavBar

ReportNavBar::ReportNavBar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportNavBar"));
    // A QWidget subclass doesn't paint its style sheet background or border without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(44);
    setStyleSheet(QStringLiteral("#reportNavBar { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(AppColors::css(AppColors::reports::navy, 0.05), AppColors::css(AppColors::reports::navy, 0.12)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_prev = new RNavBtn(QStringLiteral("chevron_left"), [this] {
        // Set before the callback, because the callback can lead straight to setLabel(), which
        // passes the direction on to the slide.
        m_direction = -1;
        if (onPrevious) onPrevious();
    }, this);
    m_prev->setObjectName(QStringLiteral("reportNavPrev"));
    row->addWidget(m_prev);
    auto *label = new NavLabel(this);
    label->onTap = [this] {
        if (onLabel) onLabel();
    };
    // setLabel() casts this pointer back to NavLabel, so it must not be given another kind of
    // widget.
    m_labelArea = label;
    row->addWidget(label, 1);
    // Starts without an action, and so disabled, until setCanGoNext(true) supplies one.
    m_next = new RNavBtn(QStringLiteral("chevron_right"), {}, this);
    m_next->setObjectName(QStringLiteral("reportNavNext"));
    row->addWidget(m_next);
}

// The slide takes the direction of the last arrow press, also when the new label comes from a
// picker or a change of pill.
void ReportNavBar::setLabel(const QString &label) {
    m_label = label;
    static_cast<NavLabel *>(m_labelArea)->change(label, m_direction);
}

void ReportNavBar::setCanGoNext(bool allowed) {
    if (allowed == m_next->isActive()) return;
    if (!allowed) {
        // This can run from inside the next button's own action, when a step reaches the newest
        // period. The button runs a copy of its action, so clearing the stored one here doesn't
        // destroy the function being executed.
        m_next->setAction({});
        return;
    }
    m_next->setAction([this] {
        m_direction = 1;
        if (onNext) onNext();
    });
}

// ---- ReportPeriodBar

ReportPeriodBar::ReportPeriodBar(PeriodSelection selection, QWidget *parent)
    : QWidget(parent), m_selection(std::move(selection)) {
    setObjectName(QStringLiteral("reportPeriodBar"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 4);
    col->setSpacing(8);
    m_pills = new PeriodPills(m_selection.period, this);
    m_pills->onChosen = [this](ReportPeriod period) {
        PeriodSelection next = m_selection;
        // Replaces the period alone. The chosen week and month stay in the selection, so coming
        // back to a period finds it where it was left.
        next.period = period;
        apply(next);
    };
    col->addWidget(m_pills);
    m_nav = new ReportNavBar(this);
    m_nav->onPrevious = [this] {
        PeriodSelection next = m_selection;
        if (next.period == ReportPeriod::week) next.previousWeek();
        else next.previousMonth();
        apply(next);
    };
    m_nav->onNext = [this] {
        PeriodSelection next = m_selection;
        if (next.period == ReportPeriod::week) next.nextWeek();
        else next.nextMonth();
        apply(next);
    };
    m_nav->onLabel = [this] {
        if (m_selection.period == ReportPeriod::week) pickWeek();
        else pickMonth();
    };
    col->addWidget(m_nav);
    // Calls refresh() and not apply(), so building the bar doesn't report a change.
    refresh();
}

// The selection is stored before changed runs, so a listener that reads it gets the new period.
void ReportPeriodBar::apply(const PeriodSelection &next) {
    m_selection = next;
    refresh();
    if (changed) changed();
}

// Brings the pills and the nav bar in line with m_selection. Whether the next arrow is available
// is worked out against the current time on each call, not remembered.
void ReportPeriodBar::refresh() {
    m_pills->setPeriod(m_selection.period);
    const QDateTime now = reportNow();
    switch (m_selection.period) {
    case ReportPeriod::today:
        m_nav->hide();
        // Returns instead of breaking, because the show() after the switch would bring the nav bar
        // back.
        return;
    case ReportPeriod::week:
        m_nav->setLabel(reportWeekLabel(m_selection.weekStart));
        m_nav->setCanGoNext(m_selection.canGoNextWeek(now));
        break;
    case ReportPeriod::month:
        m_nav->setLabel(reportMonthLabel(m_selection.month, m_selection.year));
        m_nav->setCanGoNext(m_selection.canGoNextMonth(now));
        break;
    }
    m_nav->show();
}

void ReportPeriodBar::pickWeek() { runPicker(QPointer<ReportPeriodBar>(this), true); }
void ReportPeriodBar::pickMonth() { runPicker(QPointer<ReportPeriodBar>(this), false); }

// The bar can be destroyed while the picker is open. The QPointer parameter lives in the
// coroutine's own frame and becomes null in that case, which a captured this couldn't show.
QCoro::Task<> ReportPeriodBar::runPicker(QPointer<ReportPeriodBar> self, bool week) {
    if (!self) co_return;
    const QDate initial = week ? self->m_selection.weekStart.date()
                               : QDate(self->m_selection.year, self->m_selection.month, 1);
    QWidget *context = self;
    std::optional<QDate> picked;
    if (week) picked = co_await pickReportWeek(context, initial);
    else picked = co_await pickReportMonth(context, initial);
    // Must be checked again after the wait, before self is used. An empty result leaves the
    // selection alone and doesn't call changed.
    if (!self || !picked) co_return;
    // Copied after the wait, so that a change made to the selection in the meantime isn't
    // overwritten with older values.
    PeriodSelection next = self->m_selection;
    if (week) {
        // The picker returns a single day, which _mondayOf turns into the start of the week.
        next.weekStart = _mondayOf(QDateTime(*picked, QTime(0, 0)));
    } else {
        // The day is dropped: picking 17 March 2024 stores year 2024 and month 3.
        next.year = picked->year();
        next.month = picked->month();
    }
    self->apply(next);
}

// ---- PeriodChipBar

PeriodChipBar::PeriodChipBar(PeriodSelection selection, QWidget *parent)
    : QWidget(parent), m_selection(std::move(selection)) {
    setObjectName(QStringLiteral("reportChipBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#reportChipBar { background: %1; border-bottom: 1px solid %2; }")
                      .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::reports::cardLine)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    // The chips are added in the order of the period values, which lets chip() and refresh() use
    // int(period) as the index.
    for (int i = 0; i < 3; ++i) {
        const auto period = ReportPeriod(i);
        auto *chip = platform::ui::writtenButton(reportPeriodLabel(period), this);
        chip->setObjectName(QStringLiteral("reportChip%1").arg(i));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 16px;"
                                           " padding: 0 14px; min-height: 32px; font-size: 12px; font-weight: 700; }"
                                           " QPushButton:checked { background: %4; color: %5; border-color: %4; }")
                                .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::deepNavy),
                                     AppColors::css(AppColors::reports::cardLine), AppColors::css(AppColors::reports::navy),
                                     AppColors::css(AppColors::white)));
        // Listens to clicked and not toggled, because the setChecked() calls in refresh() emit
        // toggled and would come back in here.
        connect(chip, &QPushButton::clicked, this, [this, period] {
            if (period == m_selection.period) {
                // A checkable button has already flipped its state when clicked arrives, so
                // tapping the selected chip has just unchecked it. refresh() checks it again, and
                // changed isn't called.
                refresh(); // the selected chip stays as it is
                return;
            }
            PeriodSelection next = m_selection;
            next.period = period;
            apply(next);
        });
        m_chips << chip;
        row->addWidget(chip);
    }
    row->addStretch(1);
    m_picker = new QPushButton(this);
    m_picker->setObjectName(QStringLiteral("reportChipPicker"));
    m_picker->setFlat(true);
    m_picker->setCursor(Qt::PointingHandCursor);
    m_picker->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1;"
                                           " font-size: 13px; font-weight: 700; min-height: 32px; padding: 0 6px; }")
                                .arg(AppColors::css(AppColors::reports::navy)));
    connect(m_picker, &QPushButton::clicked, this, [this] { runPicker(QPointer<PeriodChipBar>(this)); });
    row->addWidget(m_picker);
    refresh();
}

QPushButton *PeriodChipBar::chip(ReportPeriod period) const { return m_chips.value(int(period)); }

// A week starting on 6 May gives "T06/05", March 2024 gives "T3/2024", and the current month gets
// its own wording. The text is empty for today, when refresh() hides the button.
QString PeriodChipBar::pickerLabel() const {
    switch (m_selection.period) {
    case ReportPeriod::today:
        return {};
    case ReportPeriod::week:
        return QStringLiteral("T") + m_selection.weekStart.date().toString(QStringLiteral("dd/MM"));
    case ReportPeriod::month:
        break;
    }
    const QDate today = reportNow().date();
    if (m_selection.year == today.year() && m_selection.month == today.month()) return QStringLiteral("Tháng này");
    return QStringLiteral("T%1/%2").arg(m_selection.month).arg(m_selection.year);
}

void PeriodChipBar::refresh() {
    // Sets both the checked and the unchecked chips, which also clears the chip chosen before.
    for (int i = 0; i < m_chips.size(); ++i) m_chips[i]->setChecked(i == int(m_selection.period));
    const bool week = m_selection.period == ReportPeriod::week;
    m_picker->setVisible(m_selection.period != ReportPeriod::today);
    m_picker->setText(pickerLabel());
    m_picker->setIcon(AppIcons::icon(week ? QStringLiteral("today") : QStringLiteral("calendar"),
                                     AppColors::color(AppColors::reports::navy), 18));
}

void PeriodChipBar::apply(const PeriodSelection &next) {
    m_selection = next;
    refresh();
    if (changed) changed();
}

// Opens the week or month picker for the selected period and applies the result. As in
// ReportPeriodBar, the bar is held weakly and tested again after the wait.
QCoro::Task<> PeriodChipBar::runPicker(QPointer<PeriodChipBar> self) {
    if (!self) co_return;
    // Decided once before the wait, and used both to choose the picker and to read its result, so
    // a date picked as a week isn't taken for a month.
    const bool week = self->m_selection.period == ReportPeriod::week;
    const QDate initial = week ? self->m_selection.weekStart.date()
                               : QDate(self->m_selection.year, self->m_selection.month, 1);
    QWidget *context = self;
    std::optional<QDate> picked;
    if (week) picked = co_await pickReportWeek(context, initial);
    else picked = co_await pickReportMonth(context, initial);
    if (!self || !picked) co_return;
    PeriodSelection next = self->m_selection;
    if (week) {
        next.weekStart = _mondayOf(QDateTime(*picked, QTime(0, 0)));
    } else {
        next.year = picked->year();
        next.month = picked->month();
    }
    self->apply(next);
}

// Offers days from firstPickable() to today, so a later day can't be chosen. Today comes from
// reportNow(), the same clock the bars use. The options are a local of the coroutine and stay
// alive while the dialog is awaited.
QCoro::Task<std::optional<QDate>> pickReportWeek(QWidget *context, QDate initial) {
    const QDate today = reportNow().date();
    platform::ui::DatePickerOptions options{.initialDate = initial,
                                            .firstDate = firstPickable(today),
                                            .lastDate = today,
                                            .helpText = QStringLiteral("Chọn tuần muốn xem")};
    co_return co_await platform::ui::showDatePicker(context, options);
}

// Uses the same day picker and the same limits as the week, with another help text. It returns a
// full date, from which the callers take the year and month.
QCoro::Task<std::optional<QDate>> pickReportMonth(QWidget *context, QDate initial) {
    const QDate today = reportNow().date();
    platform::ui::DatePickerOptions options{.initialDate = initial,
                                            .firstDate = firstPickable(today),
                                            .lastDate = today,
                                            .helpText = QStringLiteral("Chọn tháng muốn xem")};
    co_return co_await platform::ui::showDatePicker(context, options);
}

} // namespace app

#include "moc_PeriodControls.cpp"
