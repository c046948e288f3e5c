/*
 * Builds the manager's screen of staff shifts: a card of figures, a day, week or month filter, the
 * shifts still running, and the closed ones gathered per member. Shift history, store location and
 * session come from providers; a change in one of them calls render(), which reads all three again
 * and fits the widgets to them in place. Filter buttons, arrows and date pickers only change
 * m_choice and then render. The realtime feed carries no data into the view: an event invalidates
 * the shift provider, whose new value comes back through the same listener. Rows are matched by
 * key between renders, so open groups and unchanged rows survive a redraw.
 */
#include "modules/chamcong/ManagerView.h"

#include "core/providers/SessionProvider.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "core/utils/CompactMoney.h"
#include "modules/chamcong/ClockActions.h"
#include "modules/chamcong/ShiftWidgets.h"
#include "modules/chamcong/ViewHelpers.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/RealtimeChannel.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/PressKind.h"
#include "platform/ui/Tap.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/LayoutButton.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace app::chamcong {

using namespace AppColors;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

// The count label is named after the header, so "openSection" holds "openSectionCount".
// setHeaderCount() finds it by that rule, and the two must change together.
QWidget *sectionHeader(const QString &icon, QRgb color, const QString &title, const QString &count,
                       const QString &name, QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(2, 10, 2, 2);
    row->addWidget(iconLabel(icon, color, 18, box));
    row->addWidget(textLabel(title, 15, deepNavy, true, box), 1);
    QLabel *countLabel = textLabel(count, 13, color, true, box);
    countLabel->setObjectName(name + QStringLiteral("Count"));
    row->addWidget(countLabel);
    return box;
}

// A header's count, updated in place.
void setHeaderCount(QWidget *header, const QString &count) {
    // The lookup rebuilds the label's name from the header's own object name; a header without
    // such a label is left as it is.
    if (auto *label = header->findChild<QLabel *>(header->objectName() + QStringLiteral("Count")))
        label->setText(count);
}

// The message label starts empty: renderOnce() finds it by the name "managerErrorText" and fills
// it, both for a new box and for a kept one. Retry only invalidates the shift provider; the view
// follows through its listener.
QWidget *errorBox() {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("managerError"));
    auto *col = new QVBoxLayout(box);
    col->addWidget(iconLabel(QStringLiteral("error"), timeClock::close, 40, box), 0, Qt::AlignHCenter);
    QLabel *text = textLabel(QString(), 14, deepNavy, false, box);
    text->setObjectName(QStringLiteral("managerErrorText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    col->addWidget(text);
    auto *retry = new QPushButton(QStringLiteral("Thử lại"), box);
    retry->setObjectName(QStringLiteral("retryShifts"));
    retry->setIcon(AppIcons::icon(QStringLiteral("refresh"), AppColors::color(white), 16));
    QObject::connect(retry, &QPushButton::clicked, box,
                     [] { ProviderContainer::instance().invalidate(_myShiftsProvider); });
    col->addWidget(retry, 0, Qt::AlignHCenter);
    return box;
}

// One row of the sections: its key, how it is built, and how a kept row takes the new data (false: built again).
struct SectionRow {
    // Identifies the row from one render to the next, so it has to be unique within a list. Data
    // placed in the key forces a new widget when it changes.
    QString key;
    std::function<QWidget *()> build;
    std::function<bool(QWidget *)> update;
};

// Adds one column of the figures card and returns its number label, still empty, for the caller to
// fill on each render. The caption label goes out through the pointer, which may be null. The
// divider is put in before the column, so the leftmost figure passes false.
QLabel *figure(QHBoxLayout *row, const QString &icon, const QString &name, QLabel **caption, QWidget *parent,
               bool divider) {
    if (divider) {
        auto *line = new QFrame(parent);
        line->setFixedWidth(1);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(css(white, 0.25)));
        row->addWidget(line);
    }
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(iconLabel(icon, white, 20, parent), 0, Qt::AlignHCenter);
    QLabel *value = textLabel(QString(), 22, white, true, parent);
    value->setObjectName(name);
    value->setAlignment(Qt::AlignCenter);
    col->addWidget(value);
    QLabel *label = textLabel(QString(), 11, white, false, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(css(white, 0.75)));
    col->addWidget(label);
    if (caption) *caption = label;
    row->addLayout(col, 1);
    return value;
}

} // namespace

// ------------------------------------------------------------------------------------------------ NavBtn

NavBtn::NavBtn(const QString &icon, QWidget *parent) : QWidget(parent), m_icon(icon) {
    setFixedSize(40, 40);
    platform::ui::setCounts(this); // a step of the week or month
    setAttribute(Qt::WA_TranslucentBackground);
    auto *tap = platform::ui::Tap::on(this);
    tap->accepts = [this](QPoint) { return bool(m_action); }; // deaf without an action
    tap->tapped = [this](const platform::ui::TapPoint &) {
        if (!m_action) return;
        if (!platform::ui::Motion::instant()) {
            // The scale runs 1.0, 0.82, 1.0 over 240 ms, so the button ends at full size. The
            // animation deletes itself when it stops, and belongs to the button in case that goes
            // first.
            auto *press = new QVariantAnimation(this);
            press->setDuration(240);
            press->setStartValue(1.0);
            press->setKeyValueAt(0.5, 0.82);
            press->setEndValue(1.0);
            connect(press, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                m_scale = v.toReal();
                update();
            });
            press->start(QAbstractAnimation::DeleteWhenStopped);
        }
        // Runs a copy because the action can replace m_action while it is running: a step in
        // NavBar leads to a render, which calls setLabel() and from there setAction() on the next
        // button. Calling the member directly would destroy the function during its own call.
        const std::function<void()> action = m_action;
        action();
    };
}

// An empty function switches the button off: taps are refused, the cursor is a plain arrow, and
// paintEvent() draws a grey icon without the white box.
void NavBtn::setAction(std::function<void()> action) {
    m_action = std::move(action);
    setCursor(m_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void NavBtn::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box is 36 px inside the fixed 40 px widget and shrinks around the centre. At the lowest
    // scale, 0.82, the side is 29.52 and the margin (40 - 29.52) / 2 = 5.24 px.
    const qreal side = 36 * m_scale;
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    if (m_action) {
        p.setPen(QPen(AppColors::color(timeClock::closedEdge), 1));
        p.setBrush(AppColors::color(white));
        p.drawRoundedRect(box, 10, 10);
    }
    // Cut to whole pixels for the pixmap: 22 * 0.82 = 18.04 gives 18. The position is worked out
    // from the cut size, so the icon stays centred.
    const int icon = int(22 * m_scale);
    const QColor color = m_action ? AppColors::color(deepNavy) : AppColors::translucent(neutralGrey, 110);
    p.drawPixmap(QPointF((width() - icon) / 2.0, (height() - icon) / 2.0),
                 AppIcons::pixmap(m_icon, color, icon, devicePixelRatioF()));
}

// ------------------------------------------------------------------------------------------------ NavBar

NavBar::NavBar(const QString &name, QWidget *parent) : QFrame(parent) {
    setObjectName(name);
    setFixedHeight(44);
    setAttribute(Qt::WA_StyledBackground);
    // The name is also the style selector, so it must be usable as a style sheet id; the rule then
    // reaches this frame and not its children.
    setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 12px; }").arg(name, css(timeClock::tile)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    m_previous = new NavBtn(QStringLiteral("chevron_left"), this);
    m_previous->setObjectName(QStringLiteral("navPrevious"));
    m_next = new NavBtn(QStringLiteral("chevron_right"), this);
    m_next->setObjectName(QStringLiteral("navNext"));
    m_labelHost = new QWidget(this);
    auto *hostRow = new QHBoxLayout(m_labelHost);
    hostRow->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_previous);
    row->addWidget(m_labelHost, 1);
    row->addWidget(m_next);
    // Going back is possible from the start and is not limited here. The next button gets its
    // action in setLabel(), so it stays off until the first label is set.
    m_previous->setAction([this] { step(-1); });
}

// The direction is stored before the callback runs, because the callback renders and setLabel()
// then reads it to choose the side the new label slides in from. Without a callback nothing else
// happens.
void NavBar::step(int direction) {
    m_direction = direction;
    const std::function<void()> action = direction < 0 ? onPrevious : onNext;
    if (action) action();
}

QString NavBar::label() const { return m_label ? m_label->text() : QString(); }

void NavBar::setLabel(const QString &text, bool nextAllowed) {
    // Done before the early return below: the clock alone can make the next period available while
    // the label text stays the same.
    if (nextAllowed) m_next->setAction([this] { step(1); });
    else m_next->setAction({});
    // The redraw timer passes the same text again and again; returning here keeps the label from
    // being rebuilt and sliding in each time.
    if (m_label && m_label->text() == text) return;
    clearLayout(m_labelHost->layout());
    // A changed label gets a whole new clickable face, since the slide plays on a widget entering
    // the bar. m_label moves on to the new text, which label() and the check above read.
    auto *face = new LayoutButton;
    face->setObjectName(QStringLiteral("navPick"));
    face->setFlat(true);
    face->setCursor(Qt::PointingHandCursor);
    face->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 0px; }"));
    face->setMinimumHeight(36);
    // onPick is read at the moment of the click, so the owner can set it after the label has been
    // built.
    connect(face, &QPushButton::clicked, this, [this] {
        if (onPick) onPick();
    });
    auto *row = new QHBoxLayout(face);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    row->addWidget(iconLabel(QStringLiteral("calendar"), deepNavy, 16, face));
    m_label = textLabel(text, 14, deepNavy, true, face);
    m_label->setObjectName(QStringLiteral("navLabel"));
    row->addWidget(m_label);
    row->addStretch(1);
    auto *slide = new platform::ui::anim::Transition(face, m_labelHost);
    m_labelHost->layout()->addWidget(slide);
    // A step forward starts at +0.35 and comes in from the right, a step back at -0.35 from the
    // left. With direction 0 the label simply appears.
    if (m_direction != 0) slide->fadeSlideIn(QPointF(0.35 * m_direction, 0), 280, QEasingCurve::OutCubic);
}

// ------------------------------------------------------------------------------------------------ group

EmployeeGroup::EmployeeGroup(const EmployeeGroupData &group, const QDateTime &now, bool expanded, QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("employeeGroup"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#employeeGroup { background: white; border-radius: 12px; border: 1px solid %1; }")
                      .arg(css(timeClock::closedEdge)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(6);

    // As tall as the member's name at the card's width: a long name wraps between its words.
    auto *header = new LayoutButton(this);
    header->setObjectName(QStringLiteral("groupHeader"));
    header->setFlat(true);
    header->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; text-align: left; padding: 0px; }"));
    header->setMinimumHeight(48);
    ScrollAnchor::setKey(header, QStringLiteral("header"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    // A member without a name gets "?" in the tile, as there is no first letter to take.
    const QString initial = group.name.isEmpty() ? QStringLiteral("?") : group.name.left(1).toUpper();
    QLabel *tile = textLabel(initial, 16, deepNavy, true, header);
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(38, 38);
    tile->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; }")
                            .arg(css(deepNavy), css(timeClock::tile)));
    row->addWidget(tile);
    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    QLabel *name = textLabel(group.name, 14, deepNavy, true, header);
    name->setObjectName(QStringLiteral("groupName"));
    name->setWordWrap(true);
    m_summary = textLabel(QString(), 12, timeClock::subtle, false, header);
    m_summary->setObjectName(QStringLiteral("groupSummary"));
    names->addWidget(name);
    names->addWidget(m_summary);
    row->addLayout(names, 1);
    m_chevron = new QLabel(header);
    row->addWidget(m_chevron);
    col->addWidget(header);

    m_body = new QWidget(this);
    auto *bodyCol = new QVBoxLayout(m_body);
    bodyCol->setContentsMargins(0, 0, 0, 0);
    bodyCol->setSpacing(2);
    bodyCol->addWidget(AppTheme::makeDivider(m_body));
    // The divider already holds the first place in this layout; the 1 starts the shift rows after
    // it.
    m_rows = std::make_unique<KeyedRows>(bodyCol, 1);
    // Has to come after m_summary and m_rows are created, since setGroup() writes to both.
    setGroup(group, now);
    col->addWidget(m_body);
    // A click flips the state, fades the body in only when it opens, and reports the new state.
    // The report is made here and not in setExpanded(), so setting the state from code does not
    // call onToggled.
    connect(header, &QPushButton::clicked, this, [this] {
        setExpanded(!m_expanded);
        if (m_expanded) platform::ui::anim::fade(m_body, 0.0, 1.0, 220, QEasingCurve::InOutQuad);
        if (onToggled) onToggled(m_expanded);
    });
    // Starts from the opposite state so that setExpanded() does not return early. For a folded
    // group m_expanded is true for a moment, then setExpanded(false) hides the body and draws the
    // chevron, which has no picture before this.
    m_expanded = !expanded;
    setExpanded(expanded);
}

void EmployeeGroup::setExpanded(bool expanded) {
    if (m_expanded == expanded) return;
    m_expanded = expanded;
    m_body->setVisible(expanded);
    QTransform turn;
    // One downward chevron serves both states: turned by 180 degrees it points up while the group
    // is open.
    turn.rotate(expanded ? 180 : 0);
    m_chevron->setPixmap(AppIcons::pixmap(QStringLiteral("expand_more"), AppColors::color(timeClock::subtle), 22,
                                          devicePixelRatioF())
                             .transformed(turn, Qt::SmoothTransformation));
}

// Brings the card to new data without rebuilding it, so its open or folded state stays. The
// summary is worked out again even for the same shifts, because it also depends on the time. The
// name in the header is set once in the constructor; a card must therefore be reused only for the
// same member.
void EmployeeGroup::setGroup(const EmployeeGroupData &group, const QDateTime &now) {
    m_group = group;
    m_summary->setText(groupSummary(group, now));
    QStringList keys;
    for (const ShiftRecord &s : group.shifts) keys << QStringLiteral("closed:") + s.id;
    // A row whose shift is unchanged is kept and only refreshed for the time; for a changed shift
    // the update answers false and the row is built again. Both functions hold the arguments by
    // reference, so they are valid only during this call.
    m_rows->setRows(
        keys,
        [&](int i) {
            auto *row = new ShiftRow(group.shifts[i], ShiftRow::Kind::Compact, false, m_body);
            row->refresh(now);
            return row;
        },
        [&](QWidget *w, int i) {
            auto *row = static_cast<ShiftRow *>(w);
            if (row->shift() != group.shifts[i]) return false;
            row->refresh(now);
            return true;
        });
}

QList<ShiftRow *> EmployeeGroup::rows() const {
    QList<ShiftRow *> rows;
    // The cast holds because setGroup() puts nothing but ShiftRow widgets into m_rows.
    for (QWidget *row : m_rows->rows()) rows << static_cast<ShiftRow *>(row);
    return rows;
}

// Reaches the rows that exist now. Rows made later by setGroup() start without a location, so this
// has to be called again after it, as renderOnce() does.
void EmployeeGroup::setStoreLocation(const std::optional<StoreLocation> &location) {
    for (ShiftRow *row : rows()) row->setStoreLocation(location);
}

// ------------------------------------------------------------------------------------------------ the view

ManagerView::ManagerView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("managerView"));
    const QDateTime now = ClockActions::now();
    // The week and the month both start at the current one, taken from a single reading of the
    // clock. Both are kept whichever period is chosen.
    m_choice.weekStart = _mondayOf(now);
    m_choice.year = now.date().year();
    m_choice.month = now.date().month();

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);

    m_head = new QWidget(this);
    auto *headCol = new QVBoxLayout(m_head);
    headCol->setContentsMargins(0, 0, 0, 0);
    headCol->setSpacing(10);

    auto *refreshRow = new QHBoxLayout;
    refreshRow->addStretch(1);
    auto *refresh = new QPushButton(QStringLiteral("Làm mới"), m_head);
    refresh->setObjectName(QStringLiteral("refreshShifts"));
    refresh->setIcon(AppIcons::icon(QStringLiteral("refresh"), AppColors::color(deepNavy), 16));
    AppTheme::setRole(refresh, AppTheme::Role::TextButton);
    connect(refresh, &QPushButton::clicked, this, [] { ProviderContainer::instance().invalidate(_myShiftsProvider); });
    refreshRow->addWidget(refresh);
    headCol->addLayout(refreshRow);

    m_stats = new QFrame(m_head);
    m_stats->setObjectName(QStringLiteral("managerStats"));
    m_stats->setAttribute(Qt::WA_StyledBackground);
    m_stats->setStyleSheet(QStringLiteral("#managerStats { background: %1; border-radius: 16px; }").arg(css(deepNavy)));
    auto *statsRow = new QHBoxLayout(m_stats);
    statsRow->setContentsMargins(12, 14, 12, 14);
    // Two captions never change and are written once below. The middle one is kept in
    // m_periodLabel because its text follows the chosen period.
    QLabel *openCaption = nullptr;
    QLabel *hoursCaption = nullptr;
    m_openCount = figure(statsRow, QStringLiteral("people"), QStringLiteral("mgrOpenCount"), &openCaption, m_stats, false);
    m_periodCount = figure(statsRow, QStringLiteral("today"), QStringLiteral("mgrPeriodCount"), &m_periodLabel, m_stats, true);
    m_totalHours = figure(statsRow, QStringLiteral("timer"), QStringLiteral("mgrTotalHours"), &hoursCaption, m_stats, true);
    openCaption->setText(QStringLiteral("Đang làm"));
    hoursCaption->setText(QStringLiteral("Tổng giờ"));
    headCol->addWidget(m_stats);

    auto *filter = new QFrame(m_head);
    filter->setObjectName(QStringLiteral("mgrFilterBar"));
    filter->setAttribute(Qt::WA_StyledBackground);
    filter->setStyleSheet(QStringLiteral("#mgrFilterBar { background: %1; border-radius: 12px; }").arg(css(timeClock::tile)));
    auto *filterRow = new QHBoxLayout(filter);
    filterRow->setContentsMargins(4, 4, 4, 4);
    filterRow->setSpacing(4);
    // The order must match the values of Period: the index is cast to Period on a click and
    // compared with int(m_choice.period) when the chosen segment is coloured.
    const QStringList labels = {QStringLiteral("Hôm nay"), QStringLiteral("Tuần này"), QStringLiteral("Tháng này")};
    for (int i = 0; i < labels.size(); ++i) {
        auto *segment = platform::ui::writtenButton(labels[i], filter);
        segment->setObjectName(QStringLiteral("period%1").arg(i));
        connect(segment, &QPushButton::clicked, this, [this, i] { setPeriod(Period(i)); });
        filterRow->addWidget(segment, 1);
        m_segments.append(segment);
    }
    headCol->addWidget(filter);

    // Both bars are built once, and renderOnce() shows the one that fits the period. Their
    // callbacks change m_choice and render, which gives the bar its new label.
    m_weekBar = new NavBar(QStringLiteral("weekNavBar"), m_head);
    m_weekBar->onPrevious = [this] { stepWeek(-1); };
    m_weekBar->onNext = [this] { stepWeek(1); };
    m_weekBar->onPick = [this] { pickWeek(); };
    m_monthBar = new NavBar(QStringLiteral("monthNavBar"), m_head);
    m_monthBar->onPrevious = [this] { stepMonth(-1); };
    m_monthBar->onNext = [this] { stepMonth(1); };
    m_monthBar->onPick = [this] { pickMonth(); };
    headCol->addWidget(m_weekBar);
    headCol->addWidget(m_monthBar);
    ScrollAnchor::setKey(m_head, QStringLiteral("head"));
    col->addWidget(m_head);

    auto *sections = new QWidget(this);
    m_sections = new QVBoxLayout(sections);
    m_sections->setContentsMargins(0, 0, 0, 0);
    m_sections->setSpacing(8);
    // Room for the row under the pointer to keep its place when "Đang làm ca" goes while the page is scrolled less
    // than its height, or a member's group moves from below it to above it while the page is at its end.
    m_sections->addWidget(new ScrollSlack(ScrollSlack::Edge::Above, sections));
    m_sections->addWidget(new ScrollSlack(ScrollSlack::Edge::Below, sections));
    // The two slack widgets are already in the layout; starting at 1 places the rows between them.
    m_rows = std::make_unique<KeyedRows>(m_sections, 1);
    col->addWidget(sections);

    auto &c = ProviderContainer::instance();
    // The listeners ignore the value they are given: render() reads all the providers itself, so
    // one path serves each kind of change.
    c.listen(this, _myShiftsProvider, [this](const auto &) { render(); });
    c.listen(this, _storeLocationProvider, [this](const auto &) { render(); });
    c.listen(this, sessionProvider, [this](const auto &) { render(); });
    render();

    QPointer<ManagerView> self(this);
    // Puts the subscription off until control is back in the event loop, after the constructor has
    // finished.
    QTimer::singleShot(0, this, [self] {
        if (self) self->subscribeRealtime();
    });
    // Parts of the screen depend on the time alone, such as the running shifts and whether the
    // next week or month may be opened. The timer redraws them from the data already held, without
    // fetching.
    m_redrawTimer = new QTimer(this);
    m_redrawTimer->setInterval(redrawMs);
    connect(m_redrawTimer, &QTimer::timeout, this, &ManagerView::render);
    m_redrawTimer->start();
}

ManagerView::~ManagerView() {
    // m_feed is empty when there was no session or store to subscribe for, or when subscribing
    // failed.
    if (m_feed) m_feed->unsubscribe();
}

// Listens for changes to this store's rows in staff_shifts. For a store "abc" the channel is
// "mgr_shifts_abc" and the filter "store_id=eq.abc". Without a session or a store id it returns
// and the view works without a feed.
void ManagerView::subscribeRealtime() {
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    if (!session || !session->storeId || session->storeId->isEmpty()) return;
    try {
        const QString store = *session->storeId;
        auto channel = platform::backend::sb().channel(QStringLiteral("mgr_shifts_") + store);
        platform::backend::PostgresChangeFilter filter;
        filter.table = QStringLiteral("staff_shifts");
        filter.filter = QStringLiteral("store_id=eq.") + store;
        QPointer<ManagerView> self(this);
        // The change itself is not read. Invalidating the provider has the whole history fetched
        // again, so the screen always comes from one source. The guarded pointer covers an event
        // that arrives after the view is gone.
        channel->onPostgresChanges(filter, [self](const platform::backend::PostgresChange &) {
            if (self) ProviderContainer::instance().invalidate(_myShiftsProvider);
        });
        channel->subscribe([self](platform::backend::ChannelStatus status, const QString &) {
            if (self && status == platform::backend::ChannelStatus::PostgresReady) self->m_feedReady = true;
        });
        // Assigned last, so an exception on the way leaves m_feed empty and the destructor has
        // nothing to end.
        m_feed = channel;
    } catch (const std::exception &e) {
        // A failed feed is logged and goes no further; the refresh button still fetches the
        // shifts.
        qInfo().noquote() << "[ChamCong] shift feed error: " + platform::errorText(e);
    }
}

// Changes the period alone. The week and month last viewed stay in m_choice, so coming back to
// them shows the same place.
void ManagerView::setPeriod(Period period) {
    m_choice.period = period;
    render();
}

void ManagerView::stepWeek(int direction) {
    // Whole weeks are added, so a Monday stays a Monday. There is no limit here: going past the
    // current week is prevented by switching off the bar's next button.
    m_choice.weekStart = m_choice.weekStart.addDays(7 * direction);
    render();
}

void ManagerView::stepMonth(int direction) {
    // The namespace has to be written out: a plain stepMonth would find this method, which hides
    // the free function.
    chamcong::stepMonth(m_choice.year, m_choice.month, direction);
    render();
}

void ManagerView::setWeekOf(const QDate &day) {
    // Any day of a week leads to the same start, so a picked Thursday opens the week of the Monday
    // three days before. Noon keeps clear of midnight, which a daylight saving change can skip.
    m_choice.weekStart = _mondayOf(QDateTime(day, QTime(12, 0)));
    render();
}

void ManagerView::setMonthOf(const QDate &day) {
    m_choice.year = day.year();
    m_choice.month = day.month();
    render();
}

void ManagerView::pickWeek() {
    const QDate today = ClockActions::now().date();
    platform::ui::DatePickerOptions options;
    options.helpText = QStringLiteral("Chọn ngày trong tuần muốn xem");
    // The calendar runs from 1 January of last year up to today, so a future week cannot be
    // picked.
    options.firstDate = QDate(today.year() - 1, 1, 1);
    options.lastDate = today;
    options.initialDate = m_choice.weekStart.date();
    options.accent = AppColors::color(deepNavy);
    QPointer<ManagerView> self(this);
    // The view and options are passed as parameters, which are copied into the coroutine. Captures
    // would be lost with the temporary lambda at the first co_await. The view may close while the
    // picker is open, so self is checked again afterwards; without a picked day the choice stays.
    [](QPointer<ManagerView> self, platform::ui::DatePickerOptions options) -> QCoro::Task<> {
        const std::optional<QDate> day = co_await platform::ui::showDatePicker(self, options);
        if (self && day) self->setWeekOf(*day);
    }(self, options);
}

void ManagerView::pickMonth() {
    const QDate today = ClockActions::now().date();
    platform::ui::DatePickerOptions options;
    options.helpText = QStringLiteral("Chọn tháng muốn xem");
    options.firstDate = QDate(today.year() - 2, 1, 1);
    options.lastDate = today;
    // The picker works in days, so the month is shown by its first day. setMonthOf() uses only the
    // year and month of the answer, so any day in the month will do.
    options.initialDate = QDate(m_choice.year, m_choice.month, 1);
    options.accent = AppColors::color(deepNavy);
    QPointer<ManagerView> self(this);
    [](QPointer<ManagerView> self, platform::ui::DatePickerOptions options) -> QCoro::Task<> {
        const std::optional<QDate> day = co_await platform::ui::showDatePicker(self, options);
        if (self && day) self->setMonthOf(*day);
    }(self, options);
}

// The way in for each redraw. The anchor is a local, so it lives from before the first widget
// changes until the redraw is over; calling renderOnce() directly would lose that hold on the
// scroll position.
void ManagerView::render() {
    ScrollAnchor keep(ScrollAnchor::areaOf(this)); // the page host's scroll stays through the redraw
    m_redraw.run([this] { renderOnce(); });
}

// Draws the state as it is now. Without shifts the head is hidden and a single row, error or
// loading, takes the place of the list. Otherwise the figures and filter are updated first and the
// list of rows is built after them.
void ManagerView::renderOnce() {
    auto &c = ProviderContainer::instance();
    const std::optional<SessionData> session = c.read(sessionProvider);
    const AsyncValue<ShiftHistory> value = c.read(_myShiftsProvider);
    // shifts is a plain pointer obtained from value and session, so both locals must stay in scope
    // for as long as it is used.
    const QList<ShiftRecord> *shifts = shiftsOf(value, session);
    const QDateTime now = ClockActions::now();

    if (!shifts) {
        m_head->hide();
        // An error counts only once loading has ended, so pressing retry replaces the message with
        // the ring while the new fetch runs.
        if (value.hasError() && !value.isLoading()) {
            const QString text = QStringLiteral("Lỗi tải dữ liệu:\n") + value.errorText();
            // Shared by the build and the update of the error row. It returns true so that a box
            // already shown is kept and takes the new message.
            const auto setText = [&](QWidget *box) {
                box->findChild<QLabel *>(QStringLiteral("managerErrorText"))->setText(text);
                return true;
            };
            m_rows->setRows(
                {QStringLiteral("error")},
                [&](int) {
                    QWidget *box = errorBox();
                    setText(box);
                    return box;
                },
                [&](QWidget *box, int) { return setText(box); });
        } else {
            m_rows->setRows(
                {QStringLiteral("loading")},
                [](int) -> QWidget * {
                    auto *ring = new BusyRing(AppColors::color(deepNavy), 32);
                    ring->setObjectName(QStringLiteral("managerLoading"));
                    return ring;
                },
                [](QWidget *, int) { return true; });
            // Must follow setRows(): the alignment can be set only for a widget that is already in
            // the layout.
            m_sections->setAlignment(m_rows->at(0), Qt::AlignHCenter);
        }
        return;
    }
    m_head->show();

    // The period applies to filtered alone. Open shifts are taken from the whole history, so the
    // first section and its count stay the same whichever period is chosen.
    const QList<ShiftRecord> filtered = applyFilter(*shifts, m_choice, now);
    QList<ShiftRecord> open;
    for (const ShiftRecord &s : *shifts)
        if (!s.clockOut) open.append(s);
    // Only closed shifts add to the hours. With three shifts in the period, one of them still
    // open, the card shows 3 shifts, the history header says "2 ca", and the hours are those of
    // the two.
    qint64 closedMinutes = 0;
    int closedCount = 0;
    for (const ShiftRecord &s : filtered) {
        if (!s.clockOut) continue;
        closedMinutes += wholeMinutes(s, now);
        ++closedCount;
    }
    m_openCount->setText(QString::number(open.size()));
    m_periodCount->setText(QString::number(filtered.size()));
    m_periodLabel->setText(periodCountLabel(m_choice.period));
    m_totalHours->setText(hoursText(closedMinutes));
    for (int i = 0; i < m_segments.size(); ++i) {
        const bool chosen = int(m_choice.period) == i;
        m_segments[i]->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 9px; padding: 8px;"
                           " font-weight: 700; }")
                .arg(chosen ? css(deepNavy) : QStringLiteral("transparent"), chosen ? css(white) : css(deepNavy)));
    }
    m_weekBar->setVisible(m_choice.period == Period::Week);
    m_monthBar->setVisible(m_choice.period == Period::Month);
    // Both labels are set even while a bar is hidden, so it is already right when its period is
    // chosen.
    m_weekBar->setLabel(weekLabel(m_choice.weekStart), weekNextAllowed(m_choice.weekStart, now));
    m_monthBar->setLabel(monthLabel(m_choice.year, m_choice.month), monthNextAllowed(m_choice.year, m_choice.month, now));

    const AsyncValue<StoreLocation> location = c.read(_storeLocationProvider);
    std::optional<StoreLocation> point;
    // A location that is loading or failed counts as none. The rows are then given an empty point,
    // and the listener renders again when the value arrives.
    if (location.hasValue() && !location.isLoading()) point = location.value();

    // Rows are kept by key: a section's header, an open shift ("open:" + id, built again when it changed), a
    // member's closed shifts ("group:" + name, its rows kept by shift).
    QList<SectionRow> rows;
    // With nobody at work the whole section is left out, header included. The functions below hold
    // copies of their data, so each row description stands by itself.
    if (!open.isEmpty()) {
        const QString count = QString::number(open.size()) + QStringLiteral(" người");
        rows.append({QStringLiteral("section:open"),
                     [count] {
                         return sectionHeader(QStringLiteral("radio"), timeClock::open, QStringLiteral("Đang làm ca"),
                                              count, QStringLiteral("openSection"), nullptr);
                     },
                     [count](QWidget *header) {
                         setHeaderCount(header, count);
                         return true;
                     }});
        for (const ShiftRecord &s : open)
            rows.append({QStringLiteral("open:") + s.id,
                         [s, point, now] {
                             auto *row = new ShiftRow(s, ShiftRow::Kind::Full, true);
                             row->setStoreLocation(point);
                             row->refresh(now);
                             return row;
                         },
                         [s, point, now](QWidget *w) {
                             auto *row = static_cast<ShiftRow *>(w);
                             // A shift that has changed in any compared field gets a new row. An
                             // unchanged one keeps its widget and takes only the location and the
                             // time.
                             if (row->shift() != s) return false;
                             row->setStoreLocation(point);
                             row->refresh(now);
                             return true;
                         }});
    }
    // Unlike the open section, this header is always there, with "0 ca" when the period has no
    // closed shift.
    const QString closed = QString::number(closedCount) + QStringLiteral(" ca");
    rows.append({QStringLiteral("section:history"),
                 [closed] {
                     return sectionHeader(QStringLiteral("history"), deepNavy, QStringLiteral("Lịch sử ca"), closed,
                                          QStringLiteral("historySection"), nullptr);
                 },
                 [closed](QWidget *header) {
                     setHeaderCount(header, closed);
                     return true;
                 }});
    const QList<EmployeeGroupData> groups = groupClosed(filtered);
    if (groups.isEmpty()) {
        const QString text = emptyText(m_choice.period);
        // The text is part of the key, so another period's text makes a new widget. The update can
        // therefore do nothing and still be right.
        rows.append({QStringLiteral("empty:") + text, [text] { return new EmptyShifts(text); },
                     [](QWidget *) { return true; }});
    }
    QPointer<ManagerView> self(this);
    for (const EmployeeGroupData &g : groups)
        rows.append({QStringLiteral("group:") + g.name,
                     [self, g, point, now] {
                         // A rebuilt group opens as the manager last left it, and one never
                         // toggled starts folded. self is used unchecked because the build runs
                         // inside this render; onToggled fires later and has to check it.
                         auto *group = new EmployeeGroup(g, now, self->m_expanded.value(g.name, false));
                         const QString name = g.name;
                         group->onToggled = [self, name](bool expanded) {
                             if (self) self->m_expanded.insert(name, expanded);
                         };
                         group->setStoreLocation(point);
                         return group;
                     },
                     [g, point, now](QWidget *w) {
                         auto *group = static_cast<EmployeeGroup *>(w);
                         // The order matters: setGroup() may create rows, and they have no
                         // location until the next call gives them one. The kept card also keeps
                         // its open or folded state.
                         group->setGroup(g, now);
                         group->setStoreLocation(point);
                         return true;
                     }});

    // The keys follow the order of rows, so index i means the same entry in both. The functions
    // passed on refer to the local list and must not be called after this method returns.
    QStringList keys;
    for (const SectionRow &row : std::as_const(rows)) keys << row.key;
    m_rows->setRows(
        keys, [&](int i) { return rows[i].build(); }, [&](QWidget *row, int i) { return rows[i].update(row); });
}

} // namespace app::chamcong

#include "moc_ManagerView.cpp"
