/*
 * Draws one kitchen ticket as a card and hands the cook's clicks to the `CardHandlers` it was
 * given; it writes nothing itself. `build` replaces the header, the item lines and the buttons
 * when the ticket, its status or the compact mode changes. Lighter changes keep the widgets:
 * `setOverdue` recolours the card, and a repeating timer refreshes the waiting time alone.
 * `m_header`, `m_badge`, `m_timer` and `m_quantities` point at the widgets of the latest build, so
 * they have to be set again by each one before `applyColours` and `refreshTimer` use them. The
 * accessors at the end read the card back and leave out widgets already dropped.
 */
#include "modules/bep/screens/TicketCard.h"

#include "core/theme/AppColors.h"
#include "core/utils/DecimalText.h"
#include "modules/bep/rules/KitchenRules.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/FlowLayout.h"
#include "shared/widgets/ReflowBox.h"
#include "shared/widgets/Restyle.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::bep {

namespace C = AppColors::kitchenBoard;
using AppColors::css;

namespace {

// Modifiers come in bold and notes in italics, so `bold` also tells the two kinds apart. Word wrap
// lets a long note grow downwards instead of widening the card.
QLabel *chip(const QString &text, QRgb colour, bool bold, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("chip"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 8px;"
                                        " padding: 1px 6px; font-size: 11px; %4")
                             .arg(css(colour), css(colour, 0.12), css(colour, 0.4),
                                  bold ? QStringLiteral("font-weight: bold;") : QStringLiteral("font-style: italic;")));
    return label;
}

// A compact card (a narrow column) takes a smaller type for its buttons.
QPushButton *actionButton(const QString &text, QRgb colour, bool filled, bool compact, QWidget *parent) {
    // A filled button puts the page colour on a solid background and marks the main step; the
    // others have coloured text on an 8 % tint. Compact mode narrows the padding from 6 to 4 px
    // and sets the type to 13 px.
    auto *b = platform::ui::writtenButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { min-height: 36px; border-radius: 10px; font-weight: bold;"
                                    " color: %1; background: %2; border: 1px solid %3; padding: 0 %4px; %5 }")
                         .arg(filled ? css(C::page) : css(colour), filled ? css(colour) : css(colour, 0.08),
                              css(colour, filled ? 1.0 : 0.6), compact ? QStringLiteral("4") : QStringLiteral("6"),
                              compact ? QStringLiteral("font-size: 13px;") : QString()));
    return b;
}

} // namespace

// The status settles the colour for done and cooking tickets; only the others are coloured by
// their age. A waiting ticket of 12 minutes gets `C::late`, while a cooking one of 25 minutes
// keeps `C::cooking`.
QRgb accentFor(const QString &status, qint64 elapsedMs) {
    if (status == KitchenStatus::kDone) return C::done;
    if (status == KitchenStatus::kCooking) return C::cooking;
    const double minutes = double(elapsedMs) / 60000.0;
    if (minutes >= 20) return C::waiting;
    if (minutes >= 10) return C::late;
    if (minutes >= 5) return C::cooking;
    return C::done;
}

// Unlike `accentFor`, age comes before the cooking status here, so a ticket cooking for 25 minutes
// shows its timer in `C::waiting` although the card's accent stays `C::cooking`. Done still wins
// over any age.
QRgb timerColorFor(const QString &status, qint64 elapsedMs) {
    const qint64 m = elapsedMs / 60000;
    if (status == KitchenStatus::kDone) return C::done;
    if (m >= 20) return C::waiting;
    if (m >= 10) return C::late;
    if (status == KitchenStatus::kCooking || m >= 5) return C::cooking;
    return C::done;
}

// Done is tested first, so a finished ticket has no badge even when `overdue` is set. The empty
// text is also the sign for `applyColours` to hide the badge.
QString statusBadgeText(const QString &status, bool overdue) {
    if (status == KitchenStatus::kDone) return {};
    if (overdue) return QStringLiteral("TRỄ 30P!");
    return status == KitchenStatus::kWaiting ? QStringLiteral("MỚI") : QStringLiteral("LÀM");
}

// Returned by reference so that the interval can be changed. Each card reads it once, in its
// constructor, so a change reaches only the cards made afterwards.
int &TicketCard::tickMs() {
    static int ms = 5000;
    return ms;
}

TicketCard::TicketCard(TicketWithItems shown, QString status, bool overdue, CardHandlers handlers, bool compact,
                       QWidget *parent)
    : QFrame(parent), m_shown(std::move(shown)), m_status(std::move(status)), m_overdue(overdue),
      m_compact(compact), m_handlers(std::move(handlers)) {
    // `build`, `setOverdue` and `refreshTimer` call `nowMs` without checking it, so the system
    // clock has to be filled in before any of them runs. The other handlers may stay empty and are
    // tested at each click.
    if (!m_handlers.nowMs) m_handlers.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    setObjectName(QStringLiteral("ticketCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 6, 8);
    column->setSpacing(6);
    m_tick.setInterval(tickMs());
    connect(&m_tick, &QTimer::timeout, this, &TicketCard::refreshTimer);
    m_tick.start();
    build();
}

// An equal ticket with the same status keeps its widgets and goes through the cheap path;
// `overdue` alone never causes a rebuild. In any other case the three fields are stored first,
// because `build` reads them.
void TicketCard::setTicket(const TicketWithItems &shown, const QString &status, bool overdue) {
    if (shown == m_shown && status == m_status) {
        setOverdue(overdue);
        return;
    }
    m_shown = shown;
    m_status = status;
    m_overdue = overdue;
    build();
}

// A rebuild is needed because the mode changes the structure of the item lines, not only their
// style.
void TicketCard::setCompact(bool compact) {
    if (compact == m_compact) return;
    m_compact = compact;
    build();
}

// The accent is compared as well as the flag, because time alone can change it: a waiting ticket
// going from 9 to 10 minutes turns from `C::cooking` to `C::late` with `overdue` still false. The
// card's own tick does not do this, so the accent follows the age only when this method or `build`
// is called.
void TicketCard::setOverdue(bool overdue) {
    const QRgb accent = accentFor(m_status, m_handlers.nowMs() - m_shown.ticket.sentAt);
    if (overdue == m_overdue && accent == m_accent) return;
    m_overdue = overdue;
    m_accent = accent;
    applyColours();
}

// The order matters. The accent comes first because `applyColours` paints with it, and the old
// quantity labels are forgotten before `buildLine` adds new ones. The colours and the timer text
// come last, since they need the header's labels to exist.
void TicketCard::build() {
    m_accent = accentFor(m_status, m_handlers.nowMs() - m_shown.ticket.sentAt);
    m_quantities.clear();
    auto *column = static_cast<QVBoxLayout *>(layout());
    clearLayout(column);
    column->addWidget(buildHeader());
    for (const KitchenTicketItemModel &item : m_shown.items) column->addWidget(buildLine(item));
    column->addWidget(buildButtons());
    applyColours();
    refreshTimer();
}

void TicketCard::applyColours() {
    restyle(this, QStringLiteral("#ticketCard { background: %1; border: 1px solid %2; border-left: 6px solid %3;"
                                 " border-radius: 12px; } QLabel { color: %4; }")
                      .arg(css(C::card), css(m_accent, m_status == KitchenStatus::kDone ? 0.2 : 0.45), css(m_accent),
                           css(C::text)));
    // By name: a bare declaration would reach every label of the header and draw each as a box.
    restyle(m_header, QStringLiteral("#cardHeader { background: %1; border-radius: 8px; }").arg(css(m_accent, 0.08)));
    // These labels sit in lines made by `buildLine`; the list spares a search for them, but holds
    // only as long as that build's widgets do.
    for (QLabel *qty : std::as_const(m_quantities))
        restyle(qty, QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 5px;"
                                    " font-weight: bold;")
                         .arg(css(m_accent), css(m_accent, 0.15)));
    m_badge->setText(statusBadgeText(m_status, m_overdue));
    // Overdue outranks the status, so a late ticket has the same badge colour whether it is
    // waiting or cooking.
    const QRgb badgeColour = m_overdue ? C::waiting : m_status == KitchenStatus::kWaiting ? C::late : C::cooking;
    restyle(m_badge, QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px;"
                                    " font-weight: bold; font-size: 11px;")
                         .arg(css(badgeColour), css(badgeColour, 0.15)));
    m_badge->setVisible(!m_badge->text().isEmpty());
    // As wide as "TRỄ 30P!" from the start, so the minute's check never moves the header's parts to another row.
    if (!m_badge->text().isEmpty() && m_badge->minimumWidth() == 0) {
        // The width is measured with the longest text in place, after the restyle because font and
        // padding count, and then the real text returns. A minimum width of 0 marks a badge not
        // yet measured, so this happens once for each badge label.
        const QString text = m_badge->text();
        m_badge->setText(statusBadgeText(m_status, true));
        m_badge->setMinimumWidth(m_badge->sizeHint().width());
        m_badge->setText(text);
    }
}

// Makes the parts and lists the ways to arrange them, from one row down to one thing a line. The
// badge and the timer are left without text here; `applyColours` and `refreshTimer` fill them at
// the end of `build`.
QWidget *TicketCard::buildHeader() {
    auto *header = new ReflowBox(this, 6, 4);
    header->setObjectName(QStringLiteral("cardHeader"));
    header->setContentsMargins(6, 4, 6, 4);
    m_header = header;
    // The zone and the table's name wrap rather than cut: the round, the timer and the print button move below
    // them first when the card is narrow.
    const QString zone = m_shown.ticket.zoneLabel.value_or(m_shown.ticket.zoneId.value_or(QString()));
    QList<QWidget *> names;
    if (!zone.isEmpty()) {
        auto *z = new QLabel(zone.toUpper(), header);
        z->setObjectName(QStringLiteral("zoneLabel"));
        z->setWordWrap(true);
        z->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;").arg(css(C::dim)));
        names << z;
    }
    auto *table = new QLabel(m_shown.ticket.tableLabel.value_or(QStringLiteral("Bàn")), header);
    table->setObjectName(QStringLiteral("tableLabel"));
    table->setProperty("identifies", true);
    table->setWordWrap(true);
    table->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    names << table;

    // Only lines not yet done are counted, so a ticket of 3 items with 1 ticked reads "2 món".
    const auto open = std::count_if(m_shown.items.begin(), m_shown.items.end(),
                                    [](const KitchenTicketItemModel &i) { return !i.done; });
    auto *round = new QLabel(QStringLiteral("Đợt %1\n%2 món").arg(m_shown.ticket.round).arg(open), header);
    round->setObjectName(QStringLiteral("roundChip"));
    round->setAlignment(Qt::AlignCenter);
    round->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 6px;"
                                        " font-size: 12px;")
                             .arg(css(C::text), css(C::text, 0.06)));
    m_badge = new QLabel(header);
    m_badge->setObjectName(QStringLiteral("statusBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_timer = new QLabel(header);
    m_timer->setObjectName(QStringLiteral("waitTimer"));
    auto *print = actionButton(QStringLiteral("🖨 In phiếu"), C::late, false, m_compact, header);
    connect(print, &QPushButton::clicked, this, [this] {
        if (m_handlers.onPrint) m_handlers.onPrint(m_shown);
    });

    using Cell = ReflowBox::Cell;
    const Cell name{names, 1}; // no alignment: a wrapped label takes the whole width its height is worked out for
    // An empty cell that stretches takes up the spare width, so the parts before it keep their own
    // size at the left.
    const Cell gap{{}, 1};
    // Each arrangement places the same parts: the names, the round, the badge, the timer and the
    // print button. A part added to the header has to go into all five.
    header->setArrangements({
        // One row: the name, the round, then the badge, the timer and the print button stacked at the right.
        {{name, Cell{{round}, 0, Qt::AlignVCenter}, Cell{{m_badge, m_timer, print}, 0, Qt::AlignRight}}},
        // The name with its badge, then the round, the timer and the print button.
        {{name, Cell{{m_badge}, 0, Qt::AlignRight | Qt::AlignTop}},
         {Cell{{round}}, Cell{{m_timer}, 0, Qt::AlignVCenter}, gap, Cell{{print}, 0, Qt::AlignRight}}},
        // The print button on a line of its own.
        {{name, Cell{{m_badge}, 0, Qt::AlignRight | Qt::AlignTop}},
         {Cell{{round}}, Cell{{m_timer}, 0, Qt::AlignVCenter}, gap},
         {Cell{{print}, 1}}},
        // The round and the timer on lines of their own.
        {{name, Cell{{m_badge}, 0, Qt::AlignRight | Qt::AlignTop}},
         {Cell{{round}}, gap},
         {Cell{{m_timer}}, gap},
         {Cell{{print}, 1}}},
        // One thing a line.
        {{name}, {Cell{{m_badge}}, gap}, {Cell{{round}}, gap}, {Cell{{m_timer}}, gap}, {Cell{{print}, 1}}},
    });
    return header;
}

// Makes the row for one item: check mark, quantity, name with its chips, and the note button while
// the card is open. It also adds the quantity label to `m_quantities`, so that `applyColours` can
// tint it.
QWidget *TicketCard::buildLine(const KitchenTicketItemModel &item) {
    const bool cardDone = m_status == KitchenStatus::kDone;
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("itemLine"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(5);
    auto *check = new QPushButton(item.done ? QStringLiteral("✓") : QString(), line);
    check->setObjectName(QStringLiteral("checkMark"));
    // A click does not flip the mark by itself. The mark shows `item.done` as it was at the build,
    // and changes when `setTicket` brings a changed ticket.
    check->setCheckable(false);
    check->setFixedSize(24, 24);
    // A 24-px circle: the box of the style sheet's minimum (20 + border) is the fixed size.
    check->setStyleSheet(QStringLiteral("QPushButton { min-height: 20px; min-width: 20px; padding: 0;"
                                        " border-radius: 12px; color: %1;"
                                        " background: %2; border: 2px solid %3; font-weight: bold; }")
                             .arg(css(C::text), item.done ? css(C::done) : QStringLiteral("transparent"),
                                  item.done ? css(C::done) : css(C::cardLine)));
    const QString ticketId = m_shown.ticket.id;
    // The item and the id are captured as copies, because `item` refers into `m_shown`, which
    // `setTicket` may replace while the button lives on. The last argument tells the handler
    // whether the card was still open.
    connect(check, &QPushButton::clicked, this, [this, item, ticketId, cardDone] {
        if (m_handlers.onToggle) m_handlers.onToggle(item, ticketId, !cardDone);
    });
    auto *qty = new QLabel(QStringLiteral("x%1").arg(qint64(item.quantity)), line);
    qty->setAlignment(Qt::AlignCenter);
    m_quantities << qty;
    if (m_compact) { // the quantity under the check mark leaves the name its room
        auto *left = new QVBoxLayout;
        left->setSpacing(2);
        left->addWidget(check, 0, Qt::AlignHCenter);
        left->addWidget(qty, 0, Qt::AlignHCenter);
        left->addStretch();
        row->addLayout(left);
    } else {
        row->addWidget(check, 0, Qt::AlignTop);
        row->addWidget(qty, 0, Qt::AlignTop);
    }

    auto *texts = new QVBoxLayout;
    auto *name = new QLabel(item.productName, line);
    name->setObjectName(QStringLiteral("itemName"));
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(css(item.done ? C::dim : C::text)));
    texts->addWidget(name);
    const LineChips chips = lineChips(item);
    auto *chipRow = new FlowLayout(nullptr, 4, 4);
    for (const QString &m : chips.modifiers) {
        // The text decides the colour: a modifier holding " x", such as "Pearl x2", counts as a
        // topping and gets `C::late`, any other gets `C::option`.
        const bool topping = m.contains(QStringLiteral(" x"));
        chipRow->addWidget(chip(m, topping ? C::late : C::option, true, line));
    }
    // A note of blanks alone is skipped, so no chip appears with only its pin.
    if (item.freeNote && !item.freeNote->trimmed().isEmpty())
        chipRow->addWidget(chip(QStringLiteral("📌 ") + item.freeNote->trimmed(), C::cooking, false, line));
    if (chips.kitchenNote) chipRow->addWidget(chip(QStringLiteral("👨‍🍳 ") + *chips.kitchenNote, C::kitchenNote, false, line));
    // The raw note is a fallback for items where `lineChips` gave no modifiers; beside modifiers
    // it is left out.
    if (chips.modifiers.isEmpty() && item.note && !item.note->isEmpty())
        chipRow->addWidget(chip(QStringLiteral("📝 ") + *item.note, C::cooking, false, line));
    // The row was made without a parent, so nothing owns it until it is added. An empty one is
    // deleted here, or it would leak.
    if (chipRow->count() > 0)
        texts->addLayout(chipRow);
    else
        delete chipRow;
    row->addLayout(texts, 1);

    // A done card offers no note editing, though its check marks still work.
    if (!cardDone) {
        auto *edit = new QPushButton(QStringLiteral("✎"), line);
        edit->setObjectName(QStringLiteral("editNote"));
        edit->setToolTip(QStringLiteral("Ghi chú bếp"));
        edit->setFlat(true);
        edit->setStyleSheet(QStringLiteral("QPushButton { min-height: 24px; color: %1; background: transparent;"
                                           " border: none; padding: 0 2px; }")
                                .arg(css(C::dim)));
        connect(edit, &QPushButton::clicked, this, [this, item] {
            if (m_handlers.onEditNote) m_handlers.onEditNote(item);
        });
        row->addWidget(edit, 0, Qt::AlignTop);
    }
    return line;
}

// The status picks the buttons: one large step forward for waiting and cooking, and three smaller
// choices for everything else, which includes done.
QWidget *TicketCard::buildButtons() {
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 4, 0, 0);
    // Returns a click handler for one action word. `m_shown` is read at the moment of the click,
    // so the handler receives the ticket the card then holds, while the word is kept as a copy.
    auto act = [this](const QString &word) {
        return [this, word] {
            if (m_handlers.onAction) m_handlers.onAction(m_shown, word);
        };
    };
    if (m_status == KitchenStatus::kWaiting) {
        auto *b = actionButton(QStringLiteral("▶ Bắt đầu làm"), C::cooking, true, m_compact, box);
        connect(b, &QPushButton::clicked, this, act(QStringLiteral("start")));
        row->addWidget(b);
    } else if (m_status == KitchenStatus::kCooking) {
        auto *b = actionButton(QStringLiteral("✓ Xong"), C::done, true, m_compact, box);
        connect(b, &QPushButton::clicked, this, act(QStringLiteral("done")));
        row->addWidget(b);
    } else {
        auto *reopen = actionButton(QStringLiteral("↩ Mở lại"), C::cooking, false, m_compact, box);
        connect(reopen, &QPushButton::clicked, this, act(QStringLiteral("reopen")));
        auto *archive = actionButton(QStringLiteral("🧹 Dọn phiếu"), C::dim, false, m_compact, box);
        connect(archive, &QPushButton::clicked, this, act(QStringLiteral("archive")));
        auto *print = actionButton(QStringLiteral("🖨 In"), C::late, false, m_compact, box);
        connect(print, &QPushButton::clicked, this, [this] {
            if (m_handlers.onPrint) m_handlers.onPrint(m_shown);
        });
        // One row when the three fit, else two, else one a line.
        auto *reflow = new ReflowBox(box, 6, 6);
        // The buttons were created as children of `box`; they move into `reflow` because it is the
        // one that arranges them.
        for (QPushButton *b : {reopen, archive, print}) b->setParent(reflow);
        using Cell = ReflowBox::Cell;
        // When one row is too narrow, the archive button is the first to drop to a line of its
        // own, leaving reopen and print side by side.
        reflow->setArrangements({{{Cell{{reopen}}, Cell{{archive}, 1}, Cell{{print}}}},
                                 {{Cell{{reopen}, 1}, Cell{{print}, 1}}, {Cell{{archive}, 1}}},
                                 {{Cell{{reopen}, 1}}, {Cell{{print}, 1}}, {Cell{{archive}, 1}}}});
        row->addWidget(reflow, 1);
    }
    return box;
}

// Runs at each tick and at the end of `build`, and touches the timer label alone. At 12 minutes
// the text is `C::late` on the stronger 0.18 tint with a clear border; from 20 minutes the border
// shows too.
void TicketCard::refreshTimer() {
    const qint64 elapsed = m_handlers.nowMs() - m_shown.ticket.sentAt;
    const QRgb colour = timerColorFor(m_status, elapsed);
    const qint64 minutes = elapsed / 60000;
    // The `bep::` is needed: inside the class, `waitText` would name the member function, which
    // takes no argument.
    m_timer->setText(QStringLiteral("⏱ ") + bep::waitText(elapsed));
    // The border is always there (clear below 20 minutes), so the card keeps its height when it turns late.
    restyle(m_timer, QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px;"
                                    " border: 1px solid %3;")
                         .arg(css(colour), css(colour, minutes >= 10 ? 0.18 : 0.10),
                              minutes >= 20 ? css(colour, 0.5) : QStringLiteral("transparent")));
    // As wide as two-digit minutes from the start, so a minute passing never moves the header's parts about.
    if (m_timer->minimumWidth() == 0) {
        // The same measuring as for the badge: a sample text sets the minimum width once for each
        // timer label, then the real text goes back.
        const QString text = m_timer->text();
        m_timer->setText(QStringLiteral("⏱ 88 phút"));
        m_timer->setMinimumWidth(m_timer->sizeHint().width());
        m_timer->setText(text);
    }
}

// Finds the card's children of a type and name, without those of an earlier build. A dropped line
// may carry the "discarded" mark while its buttons and labels do not, so the parents are checked
// too, up to but not including the card.
template <typename T>
QList<T *> TicketCard::current(const QString &name) const {
    QList<T *> out;
    for (T *w : findChildren<T *>(name)) {
        bool dropped = false;
        for (const QWidget *p = w; p && p != this && !dropped; p = p->parentWidget())
            dropped = p->property("discarded").toBool();
        if (!dropped) out << w;
    }
    return out;
}

QString TicketCard::badgeText() const { return m_badge->text(); }
// Cuts the clock sign and the space that `refreshTimer` puts in front, two UTF-16 units together.
// A change of that prefix has to be matched here.
QString TicketCard::waitText() const { return m_timer->text().mid(2); }

// Buttons made by `actionButton` are given no object name in this file, while check marks and note
// buttons have one, so the empty name picks out the action buttons. The header's print button is
// among them.
QStringList TicketCard::buttonTexts() const {
    QStringList texts;
    for (QPushButton *b : current<QPushButton>())
        if (b->objectName().isEmpty()) texts << platform::ui::writtenText(b);
    return texts;
}

QStringList TicketCard::chipTexts() const {
    QStringList texts;
    for (QLabel *l : current<QLabel>(QStringLiteral("chip"))) texts << l->text();
    return texts;
}

// Matches part of the text and returns the first hit, or null. On a done card "In" fits both the
// header's print button and the one at the bottom, so a test that means one of them needs a longer
// text.
QPushButton *TicketCard::button(const QString &text) const {
    for (QPushButton *b : current<QPushButton>())
        if (platform::ui::writtenText(b).contains(text)) return b;
    return nullptr;
}

// The names used here are those set in `buildLine`; renaming them there would leave these lists
// empty without an error.
QList<QPushButton *> TicketCard::checkMarks() const { return current<QPushButton>(QStringLiteral("checkMark")); }
QList<QPushButton *> TicketCard::noteButtons() const { return current<QPushButton>(QStringLiteral("editNote")); }

} // namespace app::bep

#include "moc_TicketCard.cpp"
