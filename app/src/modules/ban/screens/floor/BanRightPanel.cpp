/*
 * Draws the side panel of figures and served tables and keeps it current. Changes of the table or
 * session lists, and new zones, lead to the panel's render(), which compares a signature, fills
 * the figures and hands the served tables to a keyed list that keeps the rows still matching. A
 * row follows its own session's items for dishes, amount and staff, so those texts change without
 * passing through the panel. Time takes a separate path: one ticker owned by the panel waits for
 * the shortest time to a change of minute among the rows, then redraws the times alone.
 */
#include "modules/ban/screens/floor/BanRightPanel.h"

#include "modules/ban/screens/BanLabels.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/ShadowStyle.h"
#include "core/utils/MoneyText.h"
#include "modules/ban/providers/BanProviders.h"
#include "modules/ban/screens/voids/SessionVoids.h"
#include "platform/state/State.h"
#include "platform/ui/Dialogs.h"
#include "shared/widgets/CentredStates.h"
#include "shared/widgets/ClockTicker.h"
#include "shared/widgets/ElidedLabel.h"
#include "shared/widgets/ReflowBox.h"
#include "shared/widgets/ScrollAnchor.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace app::ban {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

// Gives a reference to a function-local static, made on first use: assigning to it changes the
// clock for the rows and the panel at once. What is assigned must be callable, since calling an
// empty std::function throws.
std::function<qint64()> &floorClock() {
    static std::function<qint64()> clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return clock;
}

namespace {

// The style is a bare list of declarations, without selector or braces, so a caller can append
// more to it, as the guests badge does.
QLabel *label(const QString &text, int px, int weight, QRgb color, QWidget *parent, bool elided = false) {
    QLabel *l = elided ? new ElidedLabel(text, parent) : new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2; color: %3; background: transparent;")
                         .arg(px)
                         .arg(weight)
                         .arg(AppColors::css(color)));
    return l;
}

QWidget *rule(QWidget *parent) {
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::line)));
    return line;
}

// `_RightCard`: a white card with an icon and a title over its content.
QFrame *rightCard(const QString &title, const QString &icon, QVBoxLayout *&content, QWidget *parent) {
    auto *card = new QFrame(parent);
    // The name serves the selector below: without one, the white background and the round corners
    // would also pass to the labels inside the card.
    card->setObjectName(QStringLiteral("banRightCard"));
    card->setStyleSheet(QStringLiteral("#banRightCard { background: %1; border-radius: 16px; }")
                            .arg(AppColors::css(AppColors::white)));
    ShadowStyle::applyElevation(card, 2);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 14, 14, 14);
    col->setSpacing(10);
    auto *head = new QHBoxLayout;
    auto *i = new QLabel(card);
    i->setPixmap(AppIcons::pixmap(icon, AppColors::color(AppColors::deepNavy), 20));
    head->addWidget(i);
    head->addWidget(label(title, 15, 800, AppColors::deepNavy, card), 1);
    col->addLayout(head);
    // Handed back through the reference parameter: the layout is empty and already belongs to the
    // card, so the caller just adds to it and must not delete it.
    content = new QVBoxLayout;
    content->setSpacing(8);
    col->addLayout(content);
    return card;
}


} // namespace

// ---------------------------------------------------------------------------------------------- serving row

ActiveTableRow::ActiveTableRow(const BanTableModel &table, const BanSessionModel &session, const BanZoneModel &zone,
                               QWidget *parent)
    : QFrame(parent), m_table(table), m_session(session), m_zone(zone) {
    // A row stays with the table, session and zone it was made for. Afterwards just the figures
    // and the time move; for another session or a renamed table the panel builds a new row, see
    // shows().
    setObjectName(QStringLiteral("activeTableRow"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 4, 0, 0);
    col->setSpacing(4);
    // The table's name takes the first line whole: the time and the close button stand beside it while it fits,
    // else they move to the line below.
    auto *first = new ReflowBox(this, 6, 4);
    first->setObjectName(QStringLiteral("activeTableHead"));
    auto *dot = new QWidget(first);
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(AppColors::css(zoneColor(zone))));
    // The name wraps where even a line of its own is too narrow for it.
    m_name = label(table.name, 14, 700, AppColors::deepNavy, first);
    m_name->setObjectName(QStringLiteral("activeTableName"));
    m_name->setWordWrap(true);
    m_warn = new QLabel(first);
    m_warn->setPixmap(AppIcons::pixmap(QStringLiteral("warning"), AppColors::color(AppColors::red), 14));
    m_time = new QLabel(first);
    m_close = new QToolButton(first);
    m_close->setObjectName(QStringLiteral("forceCloseButton"));
    m_close->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::color(AppColors::red), 14));
    m_close->setFixedSize(24, 24);
    m_close->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 6px; }")
                               .arg(AppColors::css(AppColors::tables::closeTint)));
    // The click starts the coroutine and lets its task go. Nothing waits for it, so confirmClose()
    // itself has to cope with the row being dropped while the question is open.
    connect(m_close, &QToolButton::clicked, this, [this] { confirmClose(); });
    using Cell = ReflowBox::Cell;
    // A cell without a widget: its stretch of 1 takes the free width of the second line, which
    // pushes the warning, the time and the button to the right.
    const Cell stretch{{}, 1};
    first->setArrangements(
        {{{Cell{{dot}}, Cell{{m_name}, 1}, Cell{{m_warn}}, Cell{{m_time}}, Cell{{m_close}}}},
         {{Cell{{dot}}, Cell{{m_name}, 1}}, {stretch, Cell{{m_warn}}, Cell{{m_time}}, Cell{{m_close}}}}});
    col->addWidget(first);

    // The zone and the amount, then the guests and dishes with the staff: the amount (up to 1.234.567.890 đ) and
    // the count stay whole in the narrow panel, the names elide.
    auto *second = new QHBoxLayout;
    second->setContentsMargins(16, 0, 0, 0);
    m_zoneName = label(zone.name, 12, 400, AppColors::mutedGrey, this, true);
    m_zoneName->setProperty("elides", true); // one line, cut with "…"
    second->addWidget(m_zoneName, 1);
    m_amount = label(QString(), 13, 700, AppColors::deepNavy, this);
    // The line is as tall before the session's lines come as after: the rows below keep their place.
    QSizePolicy keepsHeight = m_amount->sizePolicy();
    keepsHeight.setRetainSizeWhenHidden(true);
    m_amount->setSizePolicy(keepsHeight);
    second->addWidget(m_amount);
    col->addLayout(second);
    auto *third = new QHBoxLayout;
    third->setContentsMargins(16, 0, 0, 0);
    third->setSpacing(6);
    m_badge = label(QString(), 11, 600, AppColors::tables::panelGuests, this);
    // setStyleSheet() replaces the whole sheet, so the font and colour given by label() are put in
    // front of the badge's own declarations.
    m_badge->setStyleSheet(m_badge->styleSheet() +
                           QStringLiteral(" background: %1; border-radius: 6px; padding: 2px 6px;")
                               .arg(AppColors::css(AppColors::tables::guestsBadge)));
    third->addWidget(m_badge, 0, Qt::AlignLeft);
    m_staff = label(QString(), 11, 400, AppColors::mutedGrey, this, true);
    m_staff->setProperty("elides", true); // one line, cut with "…"
    third->addWidget(m_staff, 1);
    col->addLayout(third);
    col->addWidget(rule(this));

    // Stays last in the constructor, because the callback writes to the labels made above. The
    // constructor does not call render() itself: the first texts come from here too. While no list
    // is at hand, loading or failed, the row falls back to default figures instead of keeping the
    // ones before.
    ProviderContainer::instance().watch(this, sessionItemsProvider(session.id),
                                        [this](const AsyncValue<QList<BanSessionItemModel>> &items) {
                                            const auto *list = items.valueOrNull();
                                            m_figures = list ? sessionFigures(*list) : SessionFigures{};
                                            render();
                                        });
}

// Compares by value, table and zone through their maps, so a change in a mapped field makes the
// row unfit and the panel builds another. The figures are left out, since the row's own watch
// brings them.
bool ActiveTableRow::shows(const BanTableModel &table, const BanSessionModel &session, const BanZoneModel &zone) const {
    return table.toMap() == m_table.toMap() && session == m_session && zone.toMap() == m_zone.toMap();
}

// Asks for the label's own hidden flag: isVisible() would also be false whenever the row or the
// panel around it is not on screen.
bool ActiveTableRow::warns() const { return !m_warn->isHidden(); }

// Counts from the clock at the moment of the call, not from the minute last drawn, so the closing
// question does not depend on a tick having come.
QString ActiveTableRow::elapsedStr() const {
    return elapsedText(elapsedMinutes(m_session.openedAt, floorClock()()), false);
}

void ActiveTableRow::renderTime(qint64 nowMs) {
    const qint64 minutes = elapsedMinutes(m_session.openedAt, nowMs);
    // The optional starts empty and an empty one equals no number, so the first call draws. Later
    // calls within the same minute leave here, before a label or a style sheet is touched.
    if (m_shownMinutes == minutes) return;
    m_shownMinutes = minutes;
    const bool warn = elapsedWarns(minutes);
    m_warn->setVisible(warn);
    m_time->setText(elapsedText(minutes));
    m_time->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: %1;")
                              .arg(AppColors::css(warn ? AppColors::red : AppColors::mutedGrey)));
}

qint64 ActiveTableRow::msToNextMinute(qint64 nowMs) const { return msUntilElapsedChanges(m_session.openedAt, nowMs); }

void ActiveTableRow::render() {
    renderTime(floorClock()());
    m_badge->setText(QString::number(m_session.guestCount) + QStringLiteral(" khách • ") +
                     QString::number(m_figures.dishes) + QStringLiteral(" món"));
    // Cleared as well as hidden, because texts() reads the label without asking whether it is
    // shown; an amount of 0 thus reads as an empty string there. The staff line below works the
    // same way.
    m_amount->setText(m_figures.amount > 0 ? fmtVnd(m_figures.amount) : QString());
    m_amount->setVisible(m_figures.amount > 0);
    m_staff->setText(m_figures.staff.isEmpty() ? QString() : QStringLiteral("NV: ") + m_figures.staff);
    m_staff->setVisible(!m_figures.staff.isEmpty());
}

QStringList ActiveTableRow::texts() const {
    return {m_name->text(), m_time->text(), m_zoneName->text(), m_badge->text(), m_amount->text(), m_staff->text()};
}

QCoro::Task<> ActiveTableRow::confirmClose() {
    // Copied before the question: while it is open, a change of the lists can drop this row, and
    // m_session goes with it.
    const QString sessionId = m_session.id;
    QPointer<ActiveTableRow> self(this);
    const QString title = QStringLiteral("Đóng session \"") + m_table.name + QStringLiteral("\"?");
    const QString body = QStringLiteral("Session này đang mở ") + elapsedStr() +
                         QStringLiteral(". Bạn có chắc muốn đóng không?");
    platform::ui::ConfirmOptions options;
    options.destructive = true;
    const QString action = QStringLiteral("Đóng session");
    const bool yes = co_await platform::ui::confirm(this, title, body, action, options);
    // Tested after the wait and before the row is used again. A row that has gone ends the flow
    // without closing the session, even when the answer was yes.
    if (!yes || !self) co_return;
    co_await forceCloseSession(self, sessionId);
}

// ---------------------------------------------------------------------------------------------- panel

BanRightPanel::BanRightPanel(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("banRightPanel"));
    setFixedWidth(kWidth);
    setStyleSheet(QStringLiteral("#banRightPanel { background: %1; border-left: 1px solid %2; }")
                      .arg(AppColors::css(AppColors::sidePanel), AppColors::css(AppColors::line)));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("banRightContent"));
    content->setStyleSheet(QStringLiteral("#banRightContent { background: transparent; }"));
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(16, 16, 16, 80);
    body->setSpacing(14);

    // Room for the row under the pointer to keep its place when the rows above it go by more than the panel is
    // scrolled, or rows below it go while the panel is at its end.
    body->addWidget(new ScrollSlack(ScrollSlack::Edge::Above, content));
    m_progress = centredProgress(content);
    body->addWidget(m_progress);
    QVBoxLayout *figures = nullptr;
    m_overview = rightCard(QStringLiteral("Tổng quan"), QStringLiteral("bar_chart"), figures, content);
    body->addWidget(m_overview);
    struct Figure {
        const char *label;
        QRgb color;
    };
    // The order matters: render() fills m_values by index from an array in this same order. A line
    // added here needs its value there and a higher bound in that loop.
    const Figure rows[] = {{"Trống", AppColors::tables::panelFree},
                           {"Đang phục vụ", AppColors::tables::panelServing},
                           {"Tổng", AppColors::deepNavy},
                           {"Số khách", AppColors::tables::panelGuests}};
    bool firstRow = true;
    for (const Figure &r : rows) {
        if (!firstRow) figures->addWidget(rule(content));
        firstRow = false;
        auto *line = new QHBoxLayout;
        auto *mark = new QWidget(content);
        mark->setFixedSize(8, 8);
        mark->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(AppColors::css(r.color)));
        line->addWidget(mark);
        line->addWidget(label(QString::fromUtf8(r.label), 13, 500, AppColors::ink, content), 1);
        QLabel *value = label(QString(), 14, 800, r.color, content);
        line->addWidget(value);
        m_values << value;
        figures->addLayout(line);
    }
    QVBoxLayout *serving = nullptr;
    m_serving = rightCard(QStringLiteral("Đang phục vụ"), QStringLiteral("people"), serving, content);
    body->addWidget(m_serving);
    m_none = label(QStringLiteral("Chưa có bàn nào có khách"), 13, 400, AppColors::mutedGrey, content);
    m_none->setAlignment(Qt::AlignCenter);
    serving->addWidget(m_none);
    // The note about no guests holds index 0 of this layout, so the rows start at 1.
    m_rows = std::make_unique<KeyedRows>(serving, 1);
    body->addWidget(new ScrollSlack(ScrollSlack::Edge::Below, content));
    body->addStretch(1);
    m_scroll->setWidget(content);
    // A scroll area's viewport fills its own background by default, which would cover the panel's
    // colour.
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll);
    // The first function gives the wait until a shown minute changes, or none without rows; the
    // second redraws the times when that wait is over.
    m_ticker = new ClockTicker(
        this, [this] { return msToNextMinute(); }, [this] { renderTimes(); });
    auto &c = ProviderContainer::instance();
    // The listeners bring later changes; the render() after them draws the state the lists are in
    // now. A further call with the same state costs no more than a comparison of signatures.
    c.listen(this, allBanTablesProvider, [this](const auto &) { render(); });
    c.listen(this, activeSessionsProvider, [this](const auto &) { render(); });
    render();
}

// The zones come from the screen, not from a provider read here. They go into the signature once
// both lists are loaded, so handing over equal zones again redraws nothing.
void BanRightPanel::setZones(const QList<BanZoneModel> &zones) {
    m_zones = zones;
    render();
}

QStringList BanRightPanel::figures() const {
    QStringList out;
    if (m_overview->isHidden()) return out;
    for (const QLabel *l : m_values) out << l->text();
    return out;
}

bool BanRightPanel::ticking() const { return m_ticker->isActive(); }

// One reading of the clock serves the whole list, so two tables opened at the same moment cannot
// show different minutes.
void BanRightPanel::renderTimes() {
    const qint64 now = floorClock()();
    for (ActiveTableRow *row : rows()) row->renderTime(now);
}

// The shortest wait among the rows: with 42000, 5000 and 58000 ms the result is 5000. The search
// starts at the largest qint64, so the first row's wait takes its place; an empty list has to
// return before that, or this huge number would come out as a wait.
std::optional<qint64> BanRightPanel::msToNextMinute() const {
    const QList<ActiveTableRow *> list = rows();
    if (list.isEmpty()) return std::nullopt;
    const qint64 now = floorClock()();
    qint64 wait = std::numeric_limits<qint64>::max();
    for (const ActiveTableRow *row : list) wait = std::min(wait, row->msToNextMinute(now));
    return wait;
}

// While loading or after a failure the old rows still exist in the hidden card but are not
// reported, so a ticker that asks then gets no wait. The cast holds because render() builds
// nothing but ActiveTableRow for this list.
QList<ActiveTableRow *> BanRightPanel::rows() const {
    QList<ActiveTableRow *> out;
    if (m_serving->isHidden()) return out;
    for (QWidget *row : m_rows->rows()) out << static_cast<ActiveTableRow *>(row);
    return out;
}

void BanRightPanel::render() {
    auto &c = ProviderContainer::instance();
    const auto tables = c.read(allBanTablesProvider);
    const auto sessions = c.read(activeSessionsProvider);
    // A failure of either list comes before loading. Both states have a fixed signature, so a
    // second failure or loading notice in a row ends at the comparison below.
    QString signature = tables.hasError() || sessions.hasError() ? QStringLiteral("failed")
                        : !tables.hasValue() || !sessions.hasValue()
                            ? QStringLiteral("loading")
                            : floorSignature(tables.value(), sessions.value(), m_zones);
    if (signature == m_signature) return;
    m_signature = signature;
    // Made before a card is shown, hidden or changed, and alive until the method ends, so it spans
    // the whole change of height.
    ScrollAnchor keep(m_scroll);
    const bool failed = tables.hasError() || sessions.hasError();
    const bool loaded = !failed && tables.hasValue() && sessions.hasValue();
    m_progress->setVisible(!failed && !loaded);
    m_overview->setVisible(loaded);
    m_serving->setVisible(loaded);
    // The old texts and rows stay behind in the hidden cards. The next loaded state has another
    // signature than this one, so it gets past the comparison and brings them up to date.
    if (!loaded) return;
    const PanelFigures f = panelFigures(tables.value(), sessions.value(), m_zones);
    const QString values[] = {
        QString::number(f.free) + QStringLiteral(" bàn"), QString::number(f.serving) + QStringLiteral(" bàn"),
        QString::number(f.total) + QStringLiteral(" bàn"), QString::number(f.guests) + QStringLiteral(" người")};
    for (int i = 0; i < 4; ++i) m_values[i]->setText(values[i]);
    m_none->setVisible(f.servingTables.isEmpty());
    QStringList ids;
    for (const BanTableModel &t : f.servingTables) ids << t.id;
    const OpenSessions open = sessions.value();
    const auto zoneOf = [this](const BanTableModel &t) { return zoneForTable(t, m_zones); };
    // For a table already listed, the second function says whether its row still fits; otherwise
    // the first builds one. Both refer to locals of this method, so they are good for the length
    // of this call and must not be stored.
    m_rows->setRows(
        ids,
        [&](int i) -> QWidget * {
            const BanTableModel &t = f.servingTables[i];
            return new ActiveTableRow(t, open.value(t.id), zoneOf(t), m_serving);
        },
        [&](QWidget *row, int i) {
            const BanTableModel &t = f.servingTables[i];
            return static_cast<ActiveTableRow *>(row)->shows(t, open.value(t.id), zoneOf(t));
        });
    // Rows may have come or gone, and with them the one whose minute changes first.
    m_ticker->reschedule();
}

} // namespace app::ban

#include "moc_BanRightPanel.cpp"
