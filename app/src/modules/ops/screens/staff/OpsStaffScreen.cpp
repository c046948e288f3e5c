/*
 * Draws a member's tasks of today from the session, log, template, shift and period providers, and
 * starts the writes that complete a task or hand over the shift. Provider changes and busy changes
 * run through render(), which builds a StaffListView, compares it with the one drawn last and
 * leaves the rows to draw(). The actions are static coroutines that hold the screen by QPointer,
 * because it can be destroyed while they wait; they check it again before touching it. A written
 * completion invalidates the logs provider, and the listener set in the constructor then brings
 * the new logs into the list.
 */
#include "modules/ops/screens/staff/OpsStaffScreen.h"

#include "core/providers/SessionProvider.h"
#include "core/services/photos/PhotoCapture.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppTheme.h"
#include "modules/ops/providers/OpsProviders.h"
#include "modules/ops/rules/OpsClock.h"
#include "modules/ops/rules/OpsStaffRules.h"
#include "modules/ops/screens/staff/HandoverSheet.h"
#include "modules/ops/screens/staff/NoteDialog.h"
#include "modules/ops/screens/staff/StaffListParts.h"
#include "modules/ops/screens/staff/TaskCard.h"
#include "modules/ops/widgets/OpsWidgets.h"
#include "platform/errors/AppError.h"
#include "platform/state/State.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/PullToRefresh.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/KeyedRows.h"
#include "shared/widgets/ReturnWatch.h"
#include "shared/widgets/ScrollAnchor.h"

#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <utility>

namespace app::ops {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;
using platform::ui::Snack;

namespace {


void showMessage(QWidget *context, const QString &text, QRgb background, int ms) {
    platform::ui::SnackOptions options;
    options.background = AppColors::color(background);
    options.durationMs = ms;
    options.bold = true;
    Snack::show(context, text, options);
}

} // namespace

OpsStaffScreen::OpsStaffScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("opsStaffScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_scroll = scrollPage(m_column, this);
    root->addWidget(m_scroll);
    m_pull = new platform::ui::PullToRefresh(m_scroll, [this] { return _ensureLogs(); });
    m_refreshKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    m_refreshKey->setContext(Qt::WindowShortcut);
    m_refreshKey->setEnabled(false); // only while the list is on screen (one F5 per window)
    connect(m_refreshKey, &QShortcut::activated, this, [this] { m_pull->trigger(); });
    // Shown again, or its window active again (the first show has the read started below).
    new ReturnWatch(this, [this] { readAgain(); });

    auto &c = ProviderContainer::instance();
    // Ignores the value it is handed and lets render() read everything again, so one lambda serves
    // providers of different types.
    const auto redraw = [this](const auto &) { render(); };
    c.listen(this, sessionProvider, redraw);
    c.listen(this, opsMyLogsProvider, redraw);
    c.listen(this, opsMyTemplatesProvider, redraw);
    c.listen(this, opsShiftConfigsProvider, redraw);
    // A new day or another current shift: the header shows it at once (whether or not the tasks change), and the
    // tasks it brings get their logs without a refresh.
    c.listen(this, opsPeriodProvider, [this](const OpsPeriod *previous, const OpsPeriod &next) {
        // Without a previous value, or with an equal one, nothing has changed, and another run of
        // ensureLogs() would be wasted.
        if (!previous || *previous == next) return;
        render();
        QTimer::singleShot(0, this, [this] { ensureLogs(QPointer<OpsStaffScreen>(this)); });
    });
    // Draws at once from what the providers hold now; making the logs waits for the event loop, so
    // it does not hold up the constructor.
    render();
    QTimer::singleShot(0, this, [this] { ensureLogs(QPointer<OpsStaffScreen>(this)); });
}

QList<TaskCard *> OpsStaffScreen::cards() const {
    QList<TaskCard *> out;
    // isHidden() asks about the card itself: a card already shown still counts while the whole
    // screen is hidden, which isVisible() would deny.
    for (TaskCard *card : m_scroll->widget()->findChildren<TaskCard *>())
        if (!card->isHidden()) out << card;
    return out;
}

// Two tasks may share a title: the first card found is answered, and null when no card has it.
TaskCard *OpsStaffScreen::cardFor(const QString &title) const {
    for (TaskCard *card : cards())
        if (card->tmpl().title == title) return card;
    return nullptr;
}

void OpsStaffScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_refreshKey->setEnabled(true);
}

void OpsStaffScreen::readAgain() {
    auto &c = ProviderContainer::instance();
    // The clock may have passed a shift change or midnight while the list was out of view.
    c.invalidate(opsPeriodProvider);
    c.invalidate(opsTemplatesProvider);
    c.invalidate(opsStoreRolesProvider);
    c.invalidate(opsShiftConfigsProvider);
    // Comes after the invalidations, so the templates are asked for once their sources are marked
    // for a new read.
    ensureLogs(QPointer<OpsStaffScreen>(this), true);
}

void OpsStaffScreen::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Two enabled F5 shortcuts in one window are ambiguous to Qt, which then emits
    // activatedAmbiguously instead of activated, and neither list would refresh.
    m_refreshKey->setEnabled(false);
}

// Tells whose list is shown: user "u1" in store "s1" gives "u1|s1", the same user without a store
// "u1|", and no session an empty string.
QString OpsStaffScreen::sessionKey() const {
    const std::optional<SessionData> s = ProviderContainer::instance().read(sessionProvider);
    if (!s) return {};
    return s->userId + QLatin1Char('|') + s->storeId.value_or(QString());
}

void OpsStaffScreen::render() {
    auto &c = ProviderContainer::instance();
    const QString key = sessionKey();
    // Another member or store: the kept lists must go, or the former member's tasks would stand in
    // while the new ones load.
    if (key != m_shownKey) {
        m_shownKey = key;
        m_lastLogs.reset();
        m_lastTemplates.reset();
        m_shownLate.clear();
    }
    const AsyncValue<QList<OpsDailyLogModel>> logs = c.read(opsMyLogsProvider);
    const AsyncValue<QList<OpsTaskTemplateModel>> templates = c.read(opsMyTemplatesProvider);
    // A provider without a value, as in a first read or a failed one, leaves the kept copy alone,
    // so a re-read does not swap the list for the spinner.
    if (templates.hasValue()) m_lastTemplates = templates.value();
    if (logs.hasValue()) m_lastLogs = logs.value();

    StaffListView view;
    // An error counts once no read is running. It also drops the kept logs, so a retry that has no
    // value yet shows the spinner and not the list from before the failure.
    if (logs.hasError() && !logs.isLoading()) {
        view.state = QStringLiteral("error");
        view.error = QStringLiteral("Lỗi: ") + logs.errorText();
        m_lastLogs.reset();
    } else if (!m_lastLogs) {
        view.state = QStringLiteral("loading");
    } else {
        view = listView(*m_lastLogs);
        // Remembers late tasks across redraws. Say log "a" is overdue now: its id goes into
        // m_shownLate. When a later view has it completed, "a" lands in lateRoom, and if no other
        // task is overdue then, bannerRoom keeps the banner's height, so the cards do not jump
        // under the finger.
        m_shownLate.unite(view.overdue);
        for (const OpsDailyLogModel &log : std::as_const(view.logs))
            if (log.isCompleted() && m_shownLate.contains(log.id)) view.lateRoom.insert(log.id);
        view.bannerRoom = view.overdue.isEmpty() && !m_shownLate.isEmpty();
    }
    // The same picture again (a feed that delivers an unchanged list): the cards stay, a press on one goes on.
    if (m_drawn && *m_drawn == view) return;
    // The new view is stored before the widgets change, so callbacks that read m_drawn see what is
    // being drawn, while the old view lives on in `before` for the comparison in draw().
    const std::optional<StaffListView> before = std::exchange(m_drawn, view);
    m_state = view.state;
    // Lives until render() returns, so it spans every change made to the column below.
    ScrollAnchor keep(m_scroll);
    if (view.state != QLatin1String("list")) {
        // Reset along with the column: the next list view finds no rows object and builds the
        // handover button and the rows anew.
        m_rows.reset();
        clearLayout(m_column);
        if (view.state == QLatin1String("error"))
            m_column->addWidget(centredText(QStringLiteral("opsStaffError"), view.error, this), 1);
        else
            m_column->addWidget(centredProgress(this), 1);
        return;
    }
    if (!m_rows) {
        // The rows, then the handover button and the room below it, which stay across redraws.
        clearLayout(m_column);
        auto *handover = new QPushButton(QStringLiteral("Bàn Giao Ca"), this);
        handover->setObjectName(QStringLiteral("handoverButton"));
        AppTheme::setRole(handover, AppTheme::Role::OutlinedButton);
        handover->setMinimumHeight(46);
        handover->setCursor(Qt::PointingHandCursor);
        // The button outlives redraws, so it takes the logs from m_drawn when pressed; a captured
        // list would be the one from the day the button was made.
        connect(handover, &QPushButton::clicked, this, [this] {
            if (m_drawn) _showHandoverSheet(m_drawn->logs);
        });
        m_column->addSpacing(6);
        m_column->addWidget(handover);
        m_column->addStretch(1);
        m_rows = std::make_unique<KeyedRows>(m_column);
    }
    // After "loading" or "error" there are no row widgets left to keep, so draw() gets null and
    // compares nothing.
    draw(view, before && before->state == QLatin1String("list") ? &*before : nullptr);
}

// Turns the logs into the picture to draw without touching a widget. Templates come from the kept
// copy, so tasks keep their titles while the templates are read again.
StaffListView OpsStaffScreen::listView(const QList<OpsDailyLogModel> &logs) const {
    auto &c = ProviderContainer::instance();
    const std::optional<SessionData> session = c.read(sessionProvider);
    // Taken once, so the date in the header and the overdue test belong to the same moment.
    const QDateTime now = OpsClock::now();
    StaffListView view;
    view.state = QStringLiteral("list");
    view.logs = logs;
    for (const OpsTaskTemplateModel &t : m_lastTemplates.value_or(QList<OpsTaskTemplateModel>{}))
        view.templates.insert(t.id, t);
    ProgressFigures &figures = view.figures;
    figures.name = session ? session->userName : QString();
    figures.role = session ? session->role : QString();
    figures.dateText = viLongDate(now.date());
    figures.total = int(logs.size());
    figures.done =
        int(std::count_if(logs.begin(), logs.end(), [](const OpsDailyLogModel &l) { return l.isCompleted(); }));
    // The current shift is the period's, the one the member's tasks are chosen by.
    const std::optional<QString> shiftId = c.read(opsPeriodProvider).shiftId;
    // With no current shift, or one missing from the configs, shiftLabel stays unset and the
    // header has no shift chip.
    for (const ShiftConfig &shift : c.read(opsShiftConfigsProvider).valueOr({}))
        if (shiftId && shift.id == *shiftId) {
            figures.shiftLabel = shift.name + QStringLiteral(" • ") + shift.timeLabel();
            break;
        }
    for (const OpsDailyLogModel &log : logs) {
        const auto t = view.templates.constFind(log.templateId);
        // A log whose template is not known has no target time to be judged by, so it is not
        // counted as overdue.
        if (t != view.templates.constEnd() && isOverdue(log, &*t, now.time())) view.overdue.insert(log.id);
    }
    // Copies of the sets belong to the view, so a change in either makes it differ from the last
    // one and brings a redraw.
    view.busy = m_busy;
    view.expanded = m_expanded;
    return view;
}

// Lists the wanted rows from top to bottom, each under a stable key, and hands them to KeyedRows
// together with a flag saying whether the data behind the row is unchanged.
void OpsStaffScreen::draw(const StaffListView &view, const StaffListView *before) {
    // Each row: its key, whether it shows the same as before, and how it is built.
    struct Row {
        QString key;
        bool same;
        // The builders capture copies, not references into the view, because the callbacks they
        // set on a card go on living after this call.
        std::function<QWidget *()> build;
    };
    QList<Row> rows;
    rows.append({QStringLiteral("header"), before && before->figures == view.figures,
                 [this, figures = view.figures] { return progressHeader(figures, this); }});
    // The banner shows a number and no names, so the count alone decides: {a, b} late before and
    // {b, c} late now is 2 both times, and the banner stays.
    if (!view.overdue.isEmpty())
        rows.append({QStringLiteral("overdue"), before && before->overdue.size() == view.overdue.size(),
                     [this, n = int(view.overdue.size())] { return overdueBanner(n, this); }});
    else if (view.bannerRoom) // the last overdue task done: the tasks below stay where they were
        rows.append({QStringLiteral("overdueRoom"), before && before->bannerRoom, [this] { return overdueRoom(this); }});
    if (view.logs.isEmpty()) rows.append({QStringLiteral("empty"), true, [this] { return emptyTasks(this); }});

    // Looked up by id and not by position, since logs can move between groups or be added in
    // between.
    QHash<QString, OpsDailyLogModel> logsBefore;
    if (before)
        for (const OpsDailyLogModel &log : before->logs) logsBefore.insert(log.id, log);
    // Must compare everything a TaskCard is built from: the log, its template and the four state
    // flags. A new input left out here would leave an outdated card on screen. `before` may be
    // null; logsBefore is empty then, and the && chain stops before `before` is used.
    const auto sameCard = [&](const OpsDailyLogModel &log, const OpsTaskTemplateModel &tmpl) {
        const auto was = logsBefore.constFind(log.id);
        return was != logsBefore.constEnd() && *was == log && before->templates.value(log.templateId) == tmpl &&
               before->expanded.contains(log.id) == view.expanded.contains(log.id) &&
               before->overdue.contains(log.id) == view.overdue.contains(log.id) &&
               before->busy.contains(log.id) == view.busy.contains(log.id) &&
               before->lateRoom.contains(log.id) == view.lateRoom.contains(log.id);
    };
    for (const OpsTimeGroup &group : groupByTime(view.logs, view.templates)) {
        // The prefix keeps a group's key apart from log ids and the fixed keys. A heading shows
        // nothing but its key, so it counts as the same.
        rows.append({QStringLiteral("group:") + group.key, true,
                     [this, key = group.key] { return timeGroupHeader(key, this); }});
        for (const OpsDailyLogModel &log : group.logs) {
            // An unknown template gives a default one, so the log still gets its card.
            const OpsTaskTemplateModel tmpl = view.templates.value(log.templateId);
            TaskCard::State state;
            state.expanded = view.expanded.contains(log.id);
            state.overdue = view.overdue.contains(log.id);
            state.busy = view.busy.contains(log.id);
            state.lateRoom = view.lateRoom.contains(log.id);
            rows.append({log.id, sameCard(log, tmpl), [this, log, tmpl, state] {
                             auto *card = new TaskCard(log, tmpl, state, this);
                             // The callbacks hold the log and template the card was built with;
                             // once either changes, sameCard() is false and a new card brings new
                             // copies.
                             card->onComplete = [this, log, tmpl] { _complete(log, tmpl); };
                             card->onLongPress = [this, log] { _completeWithNote(log); };
                             // m_expanded lets a rebuilt card open as it was. Noting the toggle in
                             // m_drawn as well keeps the next render() from taking the card for
                             // changed and replacing it.
                             card->onToggle = [this, id = log.id](bool expanded) {
                                 if (expanded)
                                     m_expanded.insert(id);
                                 else
                                     m_expanded.remove(id);
                                 if (m_drawn) m_drawn->expanded = m_expanded; // the card shows it already
                             };
                             return card;
                         }});
        }
    }

    QStringList keys;
    for (const Row &row : rows) keys << row.key;
    // Both callbacks index `rows`, so `keys` must have the same order and length.
    m_rows->setRows(
        keys, [&](int i) { return rows[i].build(); }, [&](QWidget *, int i) { return rows[i].same; });
}

// m_busy is a set, not a counter: completePhoto() and writeCompletion() both add the id, and a
// single removal frees the card.
void OpsStaffScreen::setBusy(const QString &logId, bool busy) {
    if (busy)
        m_busy.insert(logId);
    else
        m_busy.remove(logId);
    render();
}

void OpsStaffScreen::showError(const std::exception_ptr &error) {
    Snack::error(this, QStringLiteral("Lỗi: ") + platform::errorText(error));
}

QCoro::Task<> OpsStaffScreen::_ensureLogs() { return ensureLogs(QPointer<OpsStaffScreen>(this)); }

QCoro::Task<> OpsStaffScreen::ensureLogs(QPointer<OpsStaffScreen> self, bool quiet) {
    if (!self) co_return;
    // Counts runs as they start, including those that find no templates or fail.
    ++self->m_ensureRuns;
    try {
        const QList<OpsTaskTemplateModel> mine = co_await ProviderContainer::instance().future(opsMyTemplatesProvider);
        // Without templates there is nothing to make, and the logs are not read again.
        if (mine.isEmpty()) co_return;
        // The local shared_ptr keeps the repository alive across the wait.
        const std::shared_ptr<OpsRepository> repo = opsRepository();
        co_await repo->ensureMyLogsToday(mine);
        // Goes to the container and not to the screen, so the logs are marked for a new read even
        // if the screen is gone by now.
        ProviderContainer::instance().invalidate(opsMyLogsProvider);
    } catch (...) {
        if (self && !quiet) self->showError(std::current_exception());
    }
}

void OpsStaffScreen::_complete(const OpsDailyLogModel &log, const OpsTaskTemplateModel &tmpl) {
    if (m_busy.contains(log.id)) return;
    if (tmpl.requiresPhoto) {
        _completeWithPhoto(log);
        return;
    }
    // The returned task is dropped on purpose of flow: a QCoro task starts at once and runs on
    // without its handle.
    writeCompletion(QPointer<OpsStaffScreen>(this), log.id, std::nullopt, std::nullopt);
}

void OpsStaffScreen::_completeWithNote(const OpsDailyLogModel &log) {
    if (m_busy.contains(log.id)) return;
    completeNoted(QPointer<OpsStaffScreen>(this), log.id);
}

void OpsStaffScreen::_completeWithPhoto(const OpsDailyLogModel &log) {
    if (m_busy.contains(log.id)) return;
    completePhoto(QPointer<OpsStaffScreen>(this), log.id);
}

void OpsStaffScreen::_showHandoverSheet(const QList<OpsDailyLogModel> &logs) {
    handover(QPointer<OpsStaffScreen>(this), logs);
}

// The parameters are taken by value because they must outlive the waits in the coroutine's frame;
// a reference to a caller's string could dangle.
QCoro::Task<bool> OpsStaffScreen::writeCompletion(QPointer<OpsStaffScreen> self, QString logId,
                                                  std::optional<QString> notes, std::optional<QString> photoUrl) {
    if (!self) co_return false;
    self->setBusy(logId, true);
    bool written = false;
    try {
        const std::shared_ptr<OpsRepository> repo = opsRepository();
        co_await repo->completeTask(logId, notes, photoUrl);
        ProviderContainer::instance().invalidate(opsMyLogsProvider);
        // Set last, so an exception from any step above leaves the answer false; the catch then
        // falls through to freeing the card.
        written = true;
    } catch (...) {
        if (self) self->showError(std::current_exception());
    }
    if (self) self->setBusy(logId, false);
    co_return written;
}

QCoro::Task<> OpsStaffScreen::completeNoted(QPointer<OpsStaffScreen> self, QString logId) {
    const std::optional<NoteAnswer> answer = co_await NoteDialog::ask(self);
    // Tapping outside or Escape completes nothing; "Bỏ qua" completes without a note.
    if (!answer || !self) co_return;
    // "Bỏ qua" arrives here too, as an answer whose notes are unset.
    co_await writeCompletion(self, logId, answer->notes, std::nullopt);
}

QCoro::Task<> OpsStaffScreen::completePhoto(QPointer<OpsStaffScreen> self, QString logId) {
    if (!self) co_return;
    // Busy from before the capture on, so the card takes no second completion while the photo is
    // taken, uploaded and written.
    self->setBusy(logId, true);
    PhotoCaptureOptions options;
    options.maxWidth = kPhotoMaxWidth;
    options.quality = kPhotoQuality;
    options.tag = QStringLiteral("[OpsStaff]");
    const std::optional<QString> photo = co_await capturePhoto(options);
    if (!self) co_return;
    // Read after the capture, as the member may have signed out meanwhile; the upload needs the
    // store id.
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    if (!photo || !session) {
        // writeCompletion() is not reached on this path, so the card is freed here.
        self->setBusy(logId, false);
        co_return;
    }
    platform::ui::SnackOptions saving;
    saving.durationMs = kSavingPhotoMs;
    saving.leading = [](QWidget *parent) { return new BusyRing(AppColors::color(AppColors::white), 16, parent); };
    // The message can time out before the upload ends, hence the QPointer and the check before it
    // is dismissed.
    QPointer<QWidget> savingNotice = Snack::show(self, QStringLiteral("Đang lưu ảnh bằng chứng..."), saving);

    const std::shared_ptr<OpsRepository> repo = opsRepository();
    const OpsProofUpload upload = co_await repo->uploadProofPhoto(*photo, logId, session->storeId.value_or(QString()));
    // An upload that answers no url still completes the task, without a proof photo; the last
    // message below tells the member so.
    const bool written = co_await writeCompletion(self, logId, std::nullopt, upload.url);
    if (savingNotice) Snack::dismiss(savingNotice);
    // After a failed write the error is already on screen, and no result message may cover it.
    if (!written || !self) co_return;
    if (upload.onDrive)
        showMessage(self, QStringLiteral("✅ Hoàn thành · Ảnh lưu Google Drive"), AppColors::ops::done, kPhotoResultMs);
    else if (upload.url)
        showMessage(self, QStringLiteral("✅ Hoàn thành · Ảnh lưu Cloud"), AppColors::ops::done, kPhotoResultMs);
    else
        showMessage(self, QStringLiteral("✅ Hoàn thành (lưu ảnh thất bại)"), AppColors::ops::high, kPhotoResultMs);
}

QCoro::Task<> OpsStaffScreen::handover(QPointer<OpsStaffScreen> self, QList<OpsDailyLogModel> logs) {
    if (!self) co_return;
    auto *sheet = new HandoverSheet(logs);
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    const std::any result = co_await platform::ui::showBottomSheet(self, sheet, options);
    // The sheet writes the handover itself and answers true once saved; closing it any other way
    // counts as false and shows no message.
    if (!self || !platform::ui::resultAs<bool>(result).value_or(false)) co_return;
    showMessage(self, QStringLiteral("📋 Bàn giao ca đã lưu!"), AppColors::navy, platform::ui::SnackDuration::Standard);
}

} // namespace app::ops

#include "moc_OpsStaffScreen.cpp"
