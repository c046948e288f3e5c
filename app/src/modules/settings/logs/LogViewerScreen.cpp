/*
 * Shows a store's log rows as expandable cards under a card of filters. A fetch bumps a generation
 * number and runs as a coroutine that holds the page through a QPointer; after its awaits it
 * checks that the page still exists and that its number is still the newest before it writes.
 * Results land in the shared entry list and two flags, and showResult() turns those into the ring,
 * a hint or the cards, so state has to be changed first and showResult() called after it. A change
 * of store resets this state and reloads the staff names.
 */
#include "modules/settings/logs/LogViewerScreen.h"

#include "core/providers/CurrentStoreProvider.h"
#include "core/repositories/StoreCalls.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "core/utils/AppLogger.h"
#include "core/utils/Responsive.h"
#include "modules/settings/logs/LogRepository.h"
#include "modules/settings/logs/LogViewerRules.h"
#include "modules/settings/screens/SettingsParts.h"
#include "platform/errors/AppError.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Snack.h"
#include "platform/ui/Tap.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/LazyCardList.h"

#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::logs {

using platform::state::ProviderContainer;
using platform::ui::Snack;
using settings::makeText;

namespace {

// The match is exact and case-sensitive, so "error" in lower case or an unknown level gets
// logOther.
QRgb levelColor(const QString &level) {
    if (level == QLatin1String("ERROR")) return AppColors::settings::logError;
    if (level == QLatin1String("WARNING")) return AppColors::settings::logWarning;
    if (level == QLatin1String("INFO")) return AppColors::settings::logInfo;
    return AppColors::settings::logOther;
}

// One entry: mark, staff name and level badge, message and time; a tap shows or hides the details.
class EntryCard : public QFrame {
public:
    explicit EntryCard(const Json &row, QWidget *parent = nullptr) : QFrame(parent) {
        setObjectName(QStringLiteral("logEntry"));
        setCursor(Qt::PointingHandCursor);
        // The handler reads m_details on a later tap, by which time the constructor has set it.
        platform::ui::Tap::on(this, [this] { m_details->setVisible(!m_details->isVisible()); });
        // The selector uses the object name because QLabel is a QFrame too; a bare QFrame rule
        // would draw the border around the labels inside.
        setStyleSheet(QStringLiteral("QFrame#logEntry { background: %1; border: 1px solid %2; border-radius: 12px; }")
                          .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::line)));
        QString level = text(row, "level");
        // An empty level counts as INFO for the colour as well as the badge text.
        if (level.isEmpty()) level = QStringLiteral("INFO");
        const QRgb color = levelColor(level);
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(12, 10, 12, 10);
        auto *head = new QHBoxLayout;
        head->setSpacing(10);
        auto *mark = new QLabel(this);
        mark->setPixmap(AppIcons::pixmap(_getIconForTag(text(row, "tag")), AppColors::color(color), 22));
        head->addWidget(mark, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *titleRow = new QHBoxLayout;
        const QString staff = text(row, "staff_name");
        titleRow->addWidget(
            makeText(staff.isEmpty() ? QStringLiteral("Hệ thống") : staff, AppColors::deepNavy, 14, true, this));
        auto *badge = new QLabel(_getTranslatedLevel(level), this);
        badge->setStyleSheet(
            QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px; font-size: 11px;")
                .arg(AppColors::css(color), AppColors::css(color, 0.12)));
        titleRow->addWidget(badge, 0, Qt::AlignTop);
        titleRow->addStretch(1);
        texts->addLayout(titleRow);
        auto *message = makeText(text(row, "message"), AppColors::labelBrown, 13, false, this);
        message->setObjectName(QStringLiteral("logMessage"));
        texts->addWidget(message);
        // A row that is not an object or has no created_at passes an empty Json to listTime()
        // instead of indexing a missing key.
        texts->addWidget(makeText(listTime(row.is_object() && row.contains("created_at") ? row["created_at"] : Json()),
                                  AppColors::mutedGrey, 11, false, this));
        head->addLayout(texts, 1);
        v->addLayout(head);
        m_details = new QWidget(this);
        m_details->setObjectName(QStringLiteral("logDetails"));
        auto *dv = new QVBoxLayout(m_details);
        // The left margin of 32 is the 22 px mark plus the 10 px spacing of the head row, so the
        // details line up with the texts above.
        dv->setContentsMargins(32, 6, 0, 0);
        const QString details = text(row, "details");
        if (!details.isEmpty()) {
            dv->addWidget(makeText(QStringLiteral("Chi tiết kỹ thuật (Technical Details):"), AppColors::deepNavy, 12,
                                   true, m_details));
            auto *box = new QLabel(details, m_details);
            box->setWordWrap(true);
            box->setTextInteractionFlags(Qt::TextSelectableByMouse);
            box->setStyleSheet(
                QStringLiteral(
                    "background: %1; font-family: monospace; font-size: 12px; padding: 8px; border-radius: 8px;")
                    .arg(AppColors::css(AppColors::settings::codeBox)));
            dv->addWidget(box);
        } else {
            dv->addWidget(makeText(QStringLiteral("Không có thông tin kỹ thuật bổ sung."), AppColors::mutedGrey, 12,
                                   false, m_details));
        }
        // Hidden explicitly, so that showing the card later does not open the details with it.
        m_details->hide();
        v->addWidget(m_details);
    }

private:
    QWidget *m_details;
};

QPushButton *barAction(QWidget *bar, const QString &icon, const QString &tip, const char *name) {
    auto *b = new QPushButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setIcon(AppIcons::icon(icon, AppColors::color(AppColors::white)));
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 36px; }"));
    b->setFixedWidth(40);
    return b;
}

// Puts a caption above a field. Adding the field to the inner layout reparents it to the new
// wrapper, and the wrapper is what layoutFilters() moves around.
QWidget *labelled(const QString &label, QWidget *field, QWidget *parent) {
    auto *w = new QWidget(parent);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    v->addWidget(makeText(label, AppColors::labelBrown, 12, true, w));
    v->addWidget(field);
    return w;
}

} // namespace

// The widgets and m_fields must exist before the first showRange(), setTimes(), layoutFilters()
// and showResult(), which write to them. Signals and the store watch come last, so a handler finds
// a finished page.
LogViewerScreen::LogViewerScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("logViewerScreen"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QStringLiteral("QWidget#logViewerScreen { background: %1; }").arg(AppColors::css(AppColors::settings::page)));
    // The window starts as today alone; with the default times it runs from 00:00 to 23:59 of that
    // day.
    m_from = m_to = QDate::currentDate();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    QFrame *bar = settings::makePageBar(this, QStringLiteral("Nhật Ký Hoạt Động & Lỗi"), false);
    // makePageBar() gives the bar a QHBoxLayout, which this cast depends on.
    auto *barRow = static_cast<QHBoxLayout *>(bar->layout());
    QPushButton *copy =
        barAction(bar, QStringLiteral("description"), QStringLiteral("Sao chép Logs"), "copyLogsAction");
    QPushButton *refresh = barAction(bar, QStringLiteral("refresh"), QStringLiteral("Tải lại"), "refreshLogsAction");
    QPushButton *wipe = barAction(bar, QStringLiteral("delete"), QStringLiteral("Xóa sạch"), "clearLogsAction");
    barRow->addWidget(copy);
    barRow->addWidget(refresh);
    barRow->addWidget(wipe);
    root->addWidget(bar);

    // One list under the title: the filter card scrolls above the entries, so the entries take the page's height
    // in a short window too; the hint or the ring fills the view under the card.
    m_list = new LazyCardList({.stepMs = 0, .durationMs = 0}, this);
    m_list->setObjectName(QStringLiteral("logList"));
    // fitState() repeats the margin of 12 and the gap of 8 by hand, so change both places
    // together.
    m_list->setMargins(12, 12, 12, LazyCardList::kEndRoom, 8);
    QVBoxLayout *cardBody = nullptr;
    QFrame *card = settings::makeCard(this, &cardBody, 12);
    m_filters = new QGridLayout;
    m_filters->setHorizontalSpacing(12);
    m_filters->setVerticalSpacing(8);
    cardBody->addLayout(m_filters);

    m_rangeButton = new QPushButton(card);
    m_rangeButton->setObjectName(QStringLiteral("rangeButton"));
    AppTheme::setRole(m_rangeButton, AppTheme::Role::OutlinedButton);
    m_staff = new QComboBox(card);
    m_staff->setObjectName(QStringLiteral("staffFilter"));
    // Until the store's names are loaded kAll is the sole choice, and fetch() reads it as no staff
    // filter.
    m_staff->addItem(kAll);
    m_startButton = new QPushButton(card);
    m_startButton->setObjectName(QStringLiteral("startTimeButton"));
    AppTheme::setRole(m_startButton, AppTheme::Role::OutlinedButton);
    m_endButton = new QPushButton(card);
    m_endButton->setObjectName(QStringLiteral("endTimeButton"));
    AppTheme::setRole(m_endButton, AppTheme::Role::OutlinedButton);
    m_tag = new QComboBox(card);
    m_tag->setObjectName(QStringLiteral("tagFilter"));
    // The key travels as item data, so fetch() gets the tag without depending on the label or
    // position.
    for (const TagChoice &t : tagChoices()) m_tag->addItem(t.label, t.key);
    m_level = new QComboBox(card);
    m_level->setObjectName(QStringLiteral("levelFilter"));
    // This box holds labels alone. fetch() uses the selected index to look up the value in
    // levelChoices(), so the items must keep that list's order.
    for (const LevelChoice &l : levelChoices()) m_level->addItem(l.label);
    m_fields = {labelled(QStringLiteral("Khoảng thời gian"), m_rangeButton, card),
                labelled(QStringLiteral("Nhân viên"), m_staff, card),
                labelled(QStringLiteral("Giờ bắt đầu"), m_startButton, card),
                labelled(QStringLiteral("Giờ kết thúc"), m_endButton, card),
                labelled(QStringLiteral("Loại thao tác"), m_tag, card),
                labelled(QStringLiteral("Phân loại Log"), m_level, card)};
    m_fetch = new QPushButton(QStringLiteral("Truy xuất Log"), card);
    m_fetch->setObjectName(QStringLiteral("fetchLogsButton"));
    m_fetch->setIcon(AppIcons::icon(QStringLiteral("search"), Qt::white));
    m_fetch->setStyleSheet(QStringLiteral("QPushButton { min-height: 44px; }"));
    cardBody->addWidget(m_fetch);
    m_list->setHeader(card);

    m_state = new QWidget(this);
    m_state->setObjectName(QStringLiteral("logResultState"));
    auto *sv = new QVBoxLayout(m_state);
    sv->setContentsMargins(0, 0, 0, 0);
    m_ring = new BusyRing(AppColors::color(AppColors::navy), 32, m_state);
    sv->addWidget(m_ring, 0, Qt::AlignCenter);
    m_message = makeText(QStringLiteral("Vui lòng chọn bộ lọc và nhấn nút \"Truy xuất Log\" để tải nhật ký."),
                         AppColors::mutedGrey, 14, false, m_state);
    m_message->setObjectName(QStringLiteral("logResultMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    sv->addWidget(m_message);
    m_list->setFooter(m_state);
    // Both sizes feed fitState(): the viewport sets the room, and the card's height changes with
    // its columns and wrapped text.
    m_list->viewport()->installEventFilter(this);
    card->installEventFilter(this);
    root->addWidget(m_list, 1);

    showRange();
    setTimes(m_start, m_end);
    layoutFilters();
    showResult();

    QPointer<LogViewerScreen> self(this);
    connect(m_fetch, &QPushButton::clicked, this, &LogViewerScreen::_fetchLogs);
    connect(refresh, &QPushButton::clicked, this, &LogViewerScreen::_fetchLogs);
    connect(copy, &QPushButton::clicked, this, &LogViewerScreen::_copyToClipboard);
    connect(wipe, &QPushButton::clicked, this, &LogViewerScreen::_clearLogs);
    connect(m_rangeButton, &QPushButton::clicked, this, [self] {
        // The coroutine lambda captures nothing and takes the pointer as a parameter. Parameters
        // are copied into the coroutine frame, while captures would live in a lambda object that
        // is gone once the coroutine has suspended.
        [](QPointer<LogViewerScreen> s) -> QCoro::Task<> {
            if (!s) co_return;
            platform::ui::DateRangePickerOptions o;
            o.initialRange = platform::ui::DateRange{s->m_from, s->m_to};
            o.firstDate = QDate(2025, 1, 1);
            // The last selectable day is tomorrow: on 10 May at 15:00, adding 24 hours gives 11
            // May.
            o.lastDate = QDateTime::currentDateTime().addSecs(24 * 3600).date();
            const std::optional<platform::ui::DateRange> range = co_await platform::ui::showDateRangePicker(s, o);
            if (s && range) s->setRange(range->start, range->end);
        }(self);
    });
    // One routine serves both time buttons. The other end of the window is read from the page
    // after the await, so a value changed meanwhile is kept.
    const auto pickTime = [self](bool start) {
        [](QPointer<LogViewerScreen> s, bool isStart) -> QCoro::Task<> {
            if (!s) co_return;
            platform::ui::TimePickerOptions o;
            o.initialTime = isStart ? s->m_start : s->m_end;
            const std::optional<QTime> t = co_await platform::ui::showTimePicker(s, o);
            if (!s || !t) co_return;
            if (isStart)
                s->setTimes(*t, s->m_end);
            else
                s->setTimes(s->m_start, *t);
        }(self, start);
    };
    connect(m_startButton, &QPushButton::clicked, this, [pickTime] { pickTime(true); });
    connect(m_endButton, &QPushButton::clicked, this, [pickTime] { pickTime(false); });

    // The new id is ignored here, because the coroutines ask rows::currentStore() for it when they
    // run.
    ProviderContainer::instance().watch(this, currentStoreIdProvider,
                                        [this](const std::optional<QString> &) { storeChanged(); });
}

QStringList LogViewerScreen::staffChoicesShown() const {
    QStringList out;
    for (int i = 0; i < m_staff->count(); ++i) out << m_staff->itemText(i);
    return out;
}

// Takes effect with the next fetch; entries already on screen stay as they are.
void LogViewerScreen::setRange(QDate from, QDate to) {
    m_from = from;
    m_to = to;
    showRange();
}

// Seconds are dropped, so 08:30:45 becomes 08:30 and the button text matches what logWindow()
// receives.
void LogViewerScreen::setTimes(QTime start, QTime end) {
    m_start = QTime(start.hour(), start.minute());
    m_end = QTime(end.hour(), end.minute());
    m_startButton->setText(m_start.toString(QStringLiteral("HH:mm")));
    m_endButton->setText(m_end.toString(QStringLiteral("HH:mm")));
}

void LogViewerScreen::showRange() {
    m_rangeButton->setText(m_from.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") +
                           m_to.toString(QStringLiteral("dd/MM/yyyy")));
}

void LogViewerScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutFilters();
}

void LogViewerScreen::layoutFilters() {
    const bool wide = Responsive::isTabletWidth(width());
    // The count is tested too because m_wide starts as false: on a narrow page the first call
    // would otherwise return with an empty grid.
    if (wide == m_wide && m_filters->count() == m_fields.size()) return;
    m_wide = wide;
    // removeWidget() takes a field out of the grid but leaves it alive, so it can be placed again.
    for (QWidget *f : m_fields) m_filters->removeWidget(f);
    for (int i = 0; i < m_fields.size(); ++i) {
        // In two columns field 3 goes to row 1, column 1 (3 / 2 and 3 % 2); in one column it goes
        // to row 3.
        if (wide)
            m_filters->addWidget(m_fields[i], i / 2, i % 2);
        else
            m_filters->addWidget(m_fields[i], i, 0);
    }
}

// Loading wins over the other two flags, so the cards of the last fetch disappear while a new one
// runs, although their rows stay in m_entries.
void LogViewerScreen::showResult() {
    const auto none = [](int) -> QWidget * { return nullptr; };
    m_ring->setVisible(m_loading);
    if (m_loading) {
        m_message->hide();
        m_list->setItems({}, none);
        fitState();
        return;
    }
    if (!m_searched || m_entries.isEmpty()) {
        m_message->setText(m_searched
                               ? QStringLiteral("Không tìm thấy bản ghi nhật ký nào.")
                               : QStringLiteral("Vui lòng chọn bộ lọc và nhấn nút \"Truy xuất Log\" để tải nhật ký."));
        m_message->show();
        m_list->setItems({}, none);
        fitState();
        return;
    }
    m_message->hide();
    // With the ring and the message hidden this takes the footer's minimum height back to 0, so no
    // blank area follows the cards.
    fitState();
    // The builder keeps its own copy of the rows. QList shares the data, so the copy is cheap, and
    // later changes to m_entries do not shift the indexes under it.
    const QList<Json> rows = m_entries;
    QStringList ids;
    for (const Json &row : rows) ids << QString::fromStdString(row.value("id", Json()).dump());
    m_list->setItems(ids, [rows](int i) { return static_cast<QWidget *>(new EntryCard(rows[i])); });
}

// The ring or the hint fills the view under the filter card (and the list's end room), as a result area would.
void LogViewerScreen::fitState() {
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false for both
    // until the page is shown, and the height would come out as 0.
    const bool shown = !m_ring->isHidden() || !m_message->isHidden();
    int rest = 0;
    if (shown) {
        const QWidget *card = m_list->header();
        // 24 is the list's left and right margin, 12 each.
        const int width = m_list->viewport()->width() - 24;
        const int cardHeight = card->hasHeightForWidth() && width > 0 ? card->heightForWidth(width)
                                                                        : card->sizeHint().height();
        // Viewport height less the top margin, the card, the gap and the end room: a 700 px
        // viewport with a 300 px card leaves 380 less kEndRoom. In a short window this can go
        // below zero, hence the limit that follows.
        rest = m_list->viewport()->height() - 12 - cardHeight - 8 - LazyCardList::kEndRoom;
    }
    const int height = std::max(rest, 0);
    if (m_state->minimumHeight() != height) m_state->setMinimumHeight(height);
}

bool LogViewerScreen::eventFilter(QObject *watched, QEvent *event) {
    // This filter just listens; the event still goes on to the list or the card.
    if (event->type() == QEvent::Resize && (watched == m_list->viewport() || watched == m_list->header())) fitState();
    return QWidget::eventFilter(watched, event);
}

void LogViewerScreen::storeChanged() {
    ++m_storeGeneration;
    ++m_fetchGeneration; // a fetch for the old store lands nowhere
    m_entries.clear();
    m_searched = false;
    // The outdated fetch returns without resetting this flag, so it is cleared here or the ring
    // would stay.
    m_loading = false;
    m_staff->clear();
    m_staff->addItem(kAll);
    showResult();
    _fetchStaffNames(QPointer<LogViewerScreen>(this), m_storeGeneration);
}

// Fills the staff box after a store switch. A later switch raises m_storeGeneration and makes this
// result void. A failure is swallowed and leaves the box with what it holds.
QCoro::Task<> LogViewerScreen::_fetchStaffNames(QPointer<LogViewerScreen> self, int generation) {
    try {
        const std::optional<QString> store = co_await rows::currentStore();
        if (!store) co_return;
        const QStringList names = co_await LogRepository::fetchStaffNames(*store);
        if (!self || self->m_storeGeneration != generation) co_return;
        // The choice is read just before the box is emptied and set again if the new list contains
        // it; otherwise the box goes to kAll.
        const QString chosen = self->m_staff->currentText();
        self->m_staff->clear();
        self->m_staff->addItems(staffChoices(names));
        const int at = self->m_staff->findText(chosen);
        self->m_staff->setCurrentIndex(at >= 0 ? at : self->m_staff->findText(kAll));
    } catch (...) {
    }
}

// The ring appears before the request starts. Raising the generation voids a fetch still in
// flight, so after two presses the second result is shown even if the first arrives later.
void LogViewerScreen::_fetchLogs() {
    m_loading = true;
    m_searched = true;
    showResult();
    fetch(QPointer<LogViewerScreen>(this), ++m_fetchGeneration);
}

// The filters are read before the first await, so the query keeps the values from the moment of
// the press even if the user changes them while it runs.
QCoro::Task<> LogViewerScreen::fetch(QPointer<LogViewerScreen> self, int generation) {
    if (!self) co_return;
    LogQuery query;
    const auto [from, to] = logWindow(self->m_from, self->m_to, self->m_start, self->m_end);
    query.from = from;
    query.to = to;
    const int level = self->m_level->currentIndex();
    // The bounds test covers -1, the index Qt gives when nothing is selected.
    if (level >= 0 && level < levelChoices().size()) query.level = levelChoices()[level].value;
    const QString tag = self->m_tag->currentData().toString();
    if (!tag.isEmpty() && tag != kAll) query.tag = tag;
    const QString staff = self->m_staff->currentText();
    if (!staff.isEmpty() && staff != kAll) query.staffName = staff;
    try {
        const std::optional<QString> store = co_await rows::currentStore();
        // Thrown inside the try, so a missing store takes the same error path as a failed request.
        if (!store) throw platform::AppError(QStringLiteral("Chưa xác định được ID cửa hàng."));
        query.storeId = *store;
        const QList<Json> rows = co_await LogRepository::fetchLogs(query);
        if (!self || self->m_fetchGeneration != generation) co_return;
        self->m_entries = rows;
    } catch (...) {
        // An outdated failure is dropped silently. A current one leaves m_entries alone, so the
        // rows of the last successful fetch are shown again.
        if (!self || self->m_fetchGeneration != generation) co_return;
        Snack::error(self, QStringLiteral("Lỗi tải nhật ký: ") + platform::errorText(std::current_exception()));
    }
    self->m_loading = false;
    self->showResult();
}

// Copies what m_entries holds, which during a running fetch is still the previous result.
void LogViewerScreen::_copyToClipboard() {
    if (m_entries.isEmpty()) {
        Snack::info(this, QStringLiteral("Không có nhật ký để sao chép!"));
        return;
    }
    QGuiApplication::clipboard()->setText(copyText(m_entries));
    Snack::success(this, QStringLiteral("Đã sao chép toàn bộ nhật ký vào Clipboard!"));
}

void LogViewerScreen::_clearLogs() {
    [](QPointer<LogViewerScreen> self) -> QCoro::Task<> {
        platform::ui::ConfirmOptions o;
        o.destructive = true;
        o.cancelLabel = QStringLiteral("Hủy");
        const bool yes = co_await platform::ui::confirm(
            self, QStringLiteral("Xác nhận xóa"),
            QStringLiteral("Bạn có chắc chắn muốn xóa toàn bộ nhật ký lỗi trên máy này và đám mây không?"),
            QStringLiteral("Xóa hết"), o);
        // The page may be gone by the time the dialog is answered, so the pointer is tested along
        // with the answer.
        if (yes && self) self->clearConfirmed();
    }(QPointer<LogViewerScreen>(this));
}

void LogViewerScreen::clearConfirmed() { clear(QPointer<LogViewerScreen>(this)); }

QCoro::Task<> LogViewerScreen::clear(QPointer<LogViewerScreen> self) {
    if (!self) co_return;
    self->m_loading = true;
    self->showResult();
    bool cleared = false;
    try {
        const std::optional<QString> store = co_await rows::currentStore();
        if (!store) throw platform::AppError(QStringLiteral("Chưa xác định được ID cửa hàng."));
        // Store rows go first, then this device's files. If the first step throws, the second is
        // skipped and the local files are kept.
        co_await LogRepository::clearLogs(*store);
        co_await AppLogger::clearLocalLogs();
        cleared = true;
    } catch (...) {
        if (self)
            Snack::error(self, QStringLiteral("Lỗi xóa nhật ký: ") + platform::errorText(std::current_exception()));
    }
    if (!self) co_return;
    self->m_loading = false;
    self->showResult();
    if (cleared) {
        // Fetches again with the present filters, so the list shows what the store holds now
        // instead of assuming that it is empty.
        self->_fetchLogs();
        Snack::success(self, QStringLiteral("Đã xóa sạch nhật ký!"));
    }
}

} // namespace app::logs

#include "moc_LogViewerScreen.cpp"
