/*
 * Shows the time clock page and runs clock-in and clock-out from it. Changes of the session, the
 * open shift or the shift list all lead to render(), which reads the current values itself and
 * updates the page. The body is rebuilt when its owner changes; otherwise the clock, history rows
 * and figures are updated in place. A one-second timer runs while a member's shift with a readable
 * start is open, and refreshes the elapsed time without a full render. A tap on the clock goes
 * through _handleClockAction into a coroutine, with m_busy and m_asking keeping a second action
 * out.
 */
#include "modules/chamcong/ChamCongScreen.h"

#include "core/providers/SessionProvider.h"
#include "core/services/photos/DriveService.h"
#include "core/services/photos/SupabaseStorageFallback.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "main/shell/NavProviders.h"
#include "modules/chamcong/ChamCongProviders.h"
#include "modules/chamcong/ChamCongRules.h"
#include "modules/chamcong/ClockActions.h"
#include "modules/chamcong/ClockButton.h"
#include "modules/chamcong/LocationSettingsDialog.h"
#include "modules/chamcong/ManagerView.h"
#include "modules/chamcong/ShiftWidgets.h"
#include "modules/chamcong/ViewHelpers.h"
#include "platform/state/State.h"
#include "platform/ui/Pickers.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/Restyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace app::chamcong {

using namespace AppColors;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

QString todayText(const QDateTime &now) {
    QString text = platform::ui::vietnamese().toString(now.date(), QStringLiteral("dddd, dd/MM/yyyy"));
    // Vietnamese weekday names come in lower case; the check keeps the index off an empty string.
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

// Gives nothing when the value is no object, or when `clock_in` is missing, not a string or not an
// ISO date. The caller then starts no timer. A time with an offset or "Z" is converted to local
// time.
std::optional<QDateTime> clockInOf(const Json &openShift) {
    if (!openShift.is_object() || !openShift.value("clock_in", Json()).is_string()) return std::nullopt;
    const QDateTime t =
        QDateTime::fromString(QString::fromStdString(openShift["clock_in"].get<std::string>()), Qt::ISODateWithMs);
    if (!t.isValid()) return std::nullopt;
    return t.toLocalTime();
}

} // namespace

ChamCongScreen::ChamCongScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chamCongScreen"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so. The id selector below keeps the colour from spreading to the children.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#chamCongScreen { background: %1; }").arg(css(timeClock::page)));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The app bar.
    auto *bar = new QFrame(this);
    AppTheme::setRole(bar, AppTheme::Role::AppBar);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 10, 12, 10);
    barRow->setSpacing(12);
    m_avatar = new QLabel(bar);
    m_avatar->setObjectName(QStringLiteral("chamCongAvatar"));
    m_avatar->setFixedSize(40, 40);
    m_avatar->setAlignment(Qt::AlignCenter);
    m_avatar->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: white; border-radius: 20px; font-size: 17px;"
                       " font-weight: 700; }")
            .arg(css(white, 0.2)));
    barRow->addWidget(m_avatar);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("Chấm công"), bar);
    AppTheme::setRole(title, AppTheme::Role::AppBarTitle);
    m_date = new QLabel(bar);
    m_date->setObjectName(QStringLiteral("chamCongDate"));
    m_date->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(css(white, 0.75)));
    titles->addWidget(title);
    titles->addWidget(m_date);
    barRow->addLayout(titles, 1);
    m_settings = new QToolButton(bar);
    m_settings->setObjectName(QStringLiteral("locationSettingsButton"));
    m_settings->setToolTip(QStringLiteral("Cài đặt định vị quán"));
    m_settings->setIcon(AppIcons::icon(QStringLiteral("settings"), AppColors::color(white)));
    m_settings->setAutoRaise(true);
    connect(m_settings, &QToolButton::clicked, this, [this] { LocationSettingsDialog::open(this); });
    barRow->addWidget(m_settings);
    root->addWidget(bar);

    // The column, and the right panel on wide layouts.
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("chamCongScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(clearScrollAreaStyle());
    m_column = new QWidget(scroll);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(16, 16, 16, 24);
    m_columnLayout->setSpacing(14);
    scroll->setWidget(m_column);
    m_scroll = scroll;
    body->addWidget(scroll, 3);
    m_panel = new ChamCongRightPanel(this);
    body->addWidget(m_panel);
    root->addLayout(body, 1);

    // The timer is just prepared here; renderClock starts and stops it through the two duration
    // methods.
    m_tick = new QTimer(this);
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &ChamCongScreen::onTick);

    auto &c = ProviderContainer::instance();
    c.listen(this, sessionProvider, [this](const auto &) { render(); });
    c.listen(this, openShiftCCProvider, [this](const auto &) { render(); });
    c.listen(this, _myShiftsProvider, [this](const auto &) { render(); });
    // Draws the state as it is now, without waiting for a first change. The panel's visibility is
    // likewise set at once, before any resize event.
    render();
    updateWidth();

    QPointer<ChamCongScreen> self(this);
    // A zero timer lets the constructor return first; the cleanups run from the event loop, and
    // not at all if the page is gone by then.
    QTimer::singleShot(0, this, [self] {
        if (self) self->startCleanups();
    });
}

// Called once per page, with the store of the session at that moment. Without a session or a store
// id nothing is cleaned up.
void ChamCongScreen::startCleanups() {
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    if (!session || !session->storeId || session->storeId->isEmpty()) return;
    SupabaseStorageFallbackCleanup::cleanupOldAttendancePhotos(*session->storeId);
    DriveService::cleanupOldDrivePhotos(*session->storeId);
}

bool ChamCongScreen::isTicking() const { return m_tick->isActive(); }

void ChamCongScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateWidth();
}

// The page's own width decides, not the window's: at 700 the panel is hidden, at 701 it shows.
void ChamCongScreen::updateWidth() { m_panel->setVisible(width() >= kWideFrom); }

void ChamCongScreen::render() {
    // The row in view keeps its place in the column (put back first), and the page host's scroll stays.
    ScrollAnchor keepHost(ScrollAnchor::areaOf(this));
    // Locals are destroyed in reverse order, so this anchor must be declared after the host's to
    // be put back before it. Both must exist before the redraw starts.
    ScrollAnchor keep(m_scroll);
    m_redraw.run([this] { renderOnce(); });
}

void ChamCongScreen::renderOnce() {
    auto &c = ProviderContainer::instance();
    const std::optional<SessionData> session = c.read(sessionProvider);
    renderAppBar(session);
    const QString owner = session ? historyOwner(session) : QString();
    // The body has to match the session before the calls below, which use its widgets unchecked.
    // m_bodyBuilt is needed for the first render without a session: the owner is then empty, just
    // like the initial m_bodyOwner, and nothing else would trigger a build.
    if (!m_bodyBuilt || owner != m_bodyOwner) rebuildBody(session);
    if (!session) return;
    if (!m_manager) {
        renderClock();
        renderHistory();
    }
    renderFigures();
}

void ChamCongScreen::renderAppBar(const std::optional<SessionData> &session) {
    const QString name = session ? session->userName : QString();
    m_avatar->setText(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper());
    m_date->setText(todayText(ClockActions::now()));
    m_settings->setVisible(isManager(session));
}

// Drops the old body and builds one of three: a waiting ring, the manager view or the member's
// column. The pointers are reset because other methods read them as the record of what exists: a
// null m_manager means a member body, and a null m_clock or m_stats is skipped. m_busy is left
// alone, so an action still running also shows on a new button.
void ChamCongScreen::rebuildBody(const std::optional<SessionData> &session) {
    m_bodyBuilt = true;
    m_bodyOwner = session ? historyOwner(session) : QString();
    _stopDurationTimer();
    clearLayout(m_columnLayout);
    m_clockHost = nullptr;
    m_clock = nullptr;
    m_stats = nullptr;
    m_historyCount = nullptr;
    m_history = nullptr;
    m_historyRows.reset();
    m_manager = nullptr;
    // The remembered open shift belonged to the previous owner and must not appear under the new
    // one.
    m_lastOpenShift.reset();

    if (!session) {
        auto *ring = new BusyRing(AppColors::color(deepNavy), 32, m_column);
        ring->setObjectName(QStringLiteral("chamCongSignedOut"));
        m_columnLayout->addStretch(1);
        m_columnLayout->addWidget(ring, 0, Qt::AlignHCenter);
        m_columnLayout->addStretch(1);
        return;
    }
    // The clock and history members stay null in this branch, and as renderClock is not called for
    // a manager, the duration timer stays stopped.
    if (isManager(session)) {
        m_manager = new ManagerView(m_column);
        m_columnLayout->addWidget(m_manager);
        m_columnLayout->addStretch(1);
        return;
    }

    // The clock, the figures, the heading and each shift carry keys: the one under the pointer keeps its place.
    m_clockHost = new QWidget(m_column);
    ScrollAnchor::setKey(m_clockHost, QStringLiteral("clock"));
    auto *clockCol = new QVBoxLayout(m_clockHost);
    clockCol->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->addWidget(m_clockHost);

    m_stats = new StatsRow(m_column);
    ScrollAnchor::setKey(m_stats, QStringLiteral("stats"));
    // Hidden until renderHistory has a list that belongs to this session.
    m_stats->hide();
    m_columnLayout->addWidget(m_stats);

    auto *heading = new QWidget(m_column);
    ScrollAnchor::setKey(heading, QStringLiteral("heading"));
    auto *headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->addWidget(textLabel(QStringLiteral("Lịch sử ca"), 16, deepNavy, true, heading), 1);
    m_historyCount = textLabel(QString(), 13, timeClock::subtle, true, heading);
    m_historyCount->setObjectName(QStringLiteral("historyCount"));
    headingRow->addWidget(m_historyCount);
    m_columnLayout->addWidget(heading);

    m_history = new QVBoxLayout;
    m_history->setSpacing(8);
    m_columnLayout->addLayout(m_history);
    m_historyRows = std::make_unique<KeyedRows>(m_history);
    m_columnLayout->addStretch(1);
}

// Ends in one of three states: a skeleton while loading with nothing remembered, an empty host
// after a failed read, or the button. A reload keeps showing the last known value, so the button
// does not flicker away after each invalidation.
void ChamCongScreen::renderClock() {
    const AsyncValue<OpenShift> value = ProviderContainer::instance().read(openShiftCCProvider);
    if (value.hasValue() && !value.isLoading()) {
        m_lastOpenShift = value.value();
        m_lastOpenShiftOwner = m_bodyOwner;
    }
    QLayout *host = m_clockHost->layout();
    // The outer optional says whether a value was ever seen, the inner one whether a shift is
    // open. Testing the outer one means a known "no open shift" is also kept on screen during a
    // reload.
    const bool showLast = value.isLoading() && m_lastOpenShift && m_lastOpenShiftOwner == m_bodyOwner;
    if (value.isLoading() && !showLast) {
        _stopDurationTimer();
        // Repeated renders while loading reuse the skeleton already there.
        if (!m_clockHost->findChild<ClockSkeleton *>()) {
            clearLayout(host);
            m_clock = nullptr;
            host->addWidget(new ClockSkeleton(m_clockHost));
        }
        return;
    }
    if (value.hasError() && !value.isLoading()) {
        _stopDurationTimer();
        clearLayout(host);
        m_clock = nullptr;
        return;
    }
    const OpenShift open = showLast ? *m_lastOpenShift : value.value();
    if (!m_clock) {
        clearLayout(host);
        m_clock = new ClockButton(m_clockHost);
        QPointer<ChamCongScreen> self(this);
        // The button outlives many renders, so the tap reads the open shift afresh instead of
        // capturing the one known when the button was made. During a reload it falls back to the
        // remembered value, which is what the button shows.
        m_clock->disc()->onTap = [self] {
            if (!self) return;
            const AsyncValue<OpenShift> v = ProviderContainer::instance().read(openShiftCCProvider);
            std::optional<Json> shift;
            if (v.hasValue() && !v.isLoading())
                shift = v.value();
            else if (self->m_lastOpenShift)
                shift = *self->m_lastOpenShift;
            self->_handleClockAction(shift);
        };
        host->addWidget(m_clock);
    }
    if (open) {
        // An open shift without a readable start still shows the button as open, but does not
        // start the timer.
        if (const std::optional<QDateTime> in = clockInOf(*open)) _startDurationTimer(*in);
    } else {
        _stopDurationTimer();
    }
    // Comes last because the start and stop calls above set m_elapsed.
    m_clock->setState(open.has_value(), m_elapsed, m_busy);
}

void ChamCongScreen::renderHistory() {
    auto &c = ProviderContainer::instance();
    const std::optional<SessionData> session = c.read(sessionProvider);
    const AsyncValue<ShiftHistory> value = c.read(_myShiftsProvider);
    // The pointer leads into `value`, which must therefore stay alive until the rows are set; the
    // row callbacks below also reach the list through it.
    const QList<ShiftRecord> *shifts = shiftsOf(value, session);
    m_stats->setVisible(shifts != nullptr);
    m_historyCount->setText(shifts ? QString::number(shifts->size()) + QStringLiteral(" ca") : QString());
    // For rows under a fixed key whose content does not change: returning true keeps the existing
    // widget.
    const auto keep = [](QWidget *, int) { return true; };
    if (!shifts) {
        // A failed read shows its error only once it has settled; while a retry runs, the ring
        // takes its place.
        if (value.hasError() && !value.isLoading()) {
            const QString text = QStringLiteral("Lỗi: ") + value.errorText();
            m_historyRows->setRows(
                {QStringLiteral("error")},
                [&](int) {
                    QLabel *error = textLabel(text, 14, timeClock::close, false, m_column);
                    error->setObjectName(QStringLiteral("historyError"));
                    error->setWordWrap(true);
                    return error;
                },
                [&](QWidget *error, int) {
                    static_cast<QLabel *>(error)->setText(text);
                    return true;
                });
        } else {
            m_historyRows->setRows(
                {QStringLiteral("loading")},
                [&](int) {
                    auto *ring = new BusyRing(AppColors::color(deepNavy), 28, m_column);
                    ring->setObjectName(QStringLiteral("historyLoading"));
                    return ring;
                },
                keep);
            m_history->setAlignment(m_historyRows->at(0), Qt::AlignHCenter);
        }
        return;
    }
    if (shifts->isEmpty()) {
        m_historyRows->setRows(
            {QStringLiteral("empty")}, [&](int) { return new EmptyShifts(QString(), m_column); }, keep);
        return;
    }
    // The badges read the store's point once the first row is drawn, and hold it while the page lives.
    if (!m_watchingLocation) {
        // Set before listening so that later renders do not add another listener each time.
        m_watchingLocation = true;
        c.listen(this, _storeLocationProvider, [this](const auto &) { render(); });
    }
    const AsyncValue<StoreLocation> location = c.read(_storeLocationProvider);
    std::optional<StoreLocation> point;
    if (location.hasValue() && !location.isLoading()) point = location.value();
    const QDateTime now = ClockActions::now();
    // A shift's row stays while its shift is unchanged.
    QStringList keys;
    // The prefix keeps shift keys apart from the fixed "error", "loading" and "empty" keys used
    // above.
    for (const ShiftRecord &s : *shifts) keys << QStringLiteral("shift:") + s.id;
    m_historyRows->setRows(
        keys,
        [&](int i) {
            auto *row = new ShiftRow((*shifts)[i], ShiftRow::Kind::Full, false, m_column);
            row->setStoreLocation(point);
            row->refresh(now);
            return row;
        },
        [&](QWidget *w, int i) {
            auto *row = static_cast<ShiftRow *>(w);
            // The same id with other content, such as a shift that has since been clocked out,
            // asks for a new row; an unchanged one just gets the current point and time.
            if (row->shift() != (*shifts)[i]) return false;
            row->setStoreLocation(point);
            row->refresh(now);
            return true;
        });
}

// Also runs on each tick, since minutes of open shifts count towards the member's sums. Without a
// list the panel is given an empty one, while the hidden stats row is left as it is.
void ChamCongScreen::renderFigures() {
    auto &c = ProviderContainer::instance();
    const std::optional<SessionData> session = c.read(sessionProvider);
    const auto history = c.read(_myShiftsProvider);
    const QList<ShiftRecord> *shifts = shiftsOf(history, session);
    const QList<ShiftRecord> list = shifts ? *shifts : QList<ShiftRecord>{};
    const QDateTime now = ClockActions::now();
    m_panel->setShifts(list, now);
    if (m_stats && shifts) m_stats->setShifts(list, now);
}

void ChamCongScreen::_startDurationTimer(const QDateTime &clockIn) {
    // Renders come often; restarting a running QTimer would push its next tick back by a full
    // second each time. A different clock-in still gets through and resets the count.
    if (m_tick->isActive() && m_tickFrom == clockIn) return;
    m_tickFrom = clockIn;
    // Clocked in at 08:00:00 and now 08:02:05 gives 125 seconds. A start that lies ahead of this
    // device's clock gives 0 instead of a negative time.
    m_elapsed = std::max<qint64>(0, clockIn.secsTo(ClockActions::now()));
    m_tick->start();
}

void ChamCongScreen::_stopDurationTimer() {
    m_tick->stop();
    m_elapsed = 0;
}

void ChamCongScreen::onTick() {
    const QDateTime now = ClockActions::now();
    // Measured anew from the start rather than counted up, so late or skipped ticks, for instance
    // after the device slept, cause no drift.
    m_elapsed = std::max<qint64>(0, m_tickFrom.secsTo(now));
    if (m_clock) m_clock->setState(m_clock->disc()->isOpen(), m_elapsed, m_busy);
    // A closed shift's duration is fixed, so just the open rows need the new time.
    for (ShiftRow *row : m_column->findChildren<ShiftRow *>())
        if (!row->shift().clockOut) row->refresh(now);
    renderFigures();
}

// The flag is stored as well as shown, because the button may be absent now or be rebuilt during
// the action; renderClock then passes the flag on.
void ChamCongScreen::setBusy(bool busy) {
    m_busy = busy;
    if (m_clock) m_clock->setState(m_clock->disc()->isOpen(), m_elapsed, m_busy);
}

void ChamCongScreen::_handleClockAction(std::optional<Json> openShift) {
    // m_asking covers the time the question is open, when m_busy is still false; without it a
    // second tap could open a second question.
    if (m_busy || m_asking) return;
    // The task is not kept. A QCoro task starts at once and runs to its first suspension inside
    // this call, so m_busy or m_asking is already set when a next tap can arrive.
    runClockAction(this, std::move(openShift));
}

// Static, with its arguments taken by value, so they live in the coroutine's frame and no bare
// `this` is held. The page can be deleted during any co_await, so `self` is tested again after
// each one before it is used.
QCoro::Task<> ChamCongScreen::runClockAction(QPointer<ChamCongScreen> self, std::optional<Json> openShift) {
    if (!openShift) {
        self->setBusy(true);
        co_await ClockActions::clockIn(QPointer<QWidget>(self.data()));
        if (self) self->setBusy(false);
        co_return;
    }
    // A missing or non-text id becomes an empty string.
    const QString shiftId = openShift->value("id", Json()).is_string()
                                ? QString::fromStdString((*openShift)["id"].get<std::string>())
                                : QString();
    // The question comes first; the page is busy only once the member said yes.
    self->m_asking = true;
    const bool yes = co_await ClockActions::confirmClockOut(QPointer<QWidget>(self.data()));
    if (!self) co_return;
    // Cleared before the answer is looked at, so that a "no" also frees the button for the next
    // tap.
    self->m_asking = false;
    if (!yes) co_return;
    self->setBusy(true);
    co_await ClockActions::clockOut(QPointer<QWidget>(self.data()), shiftId);
    if (self) self->setBusy(false);
}

} // namespace app::chamcong

#include "moc_ChamCongScreen.cpp"
