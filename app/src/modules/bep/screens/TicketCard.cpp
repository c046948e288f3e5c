#include "modules/bep/screens/TicketCard.h"

#include "core/theme/AppColors.h"
#include "core/utils/DecimalText.h"
#include "modules/bep/rules/KitchenRules.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/ElidedLabel.h"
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

QPushButton *actionButton(const QString &text, QRgb colour, bool filled, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { min-height: 36px; border-radius: 10px; font-weight: bold;"
                                    " color: %1; background: %2; border: 1px solid %3; padding: 0 10px; }")
                         .arg(filled ? css(C::page) : css(colour), filled ? css(colour) : css(colour, 0.08),
                              css(colour, filled ? 1.0 : 0.6)));
    return b;
}

} // namespace

QRgb accentFor(const QString &status, qint64 elapsedMs) {
    if (status == KitchenStatus::kDone) return C::done;
    if (status == KitchenStatus::kCooking) return C::cooking;
    const double minutes = double(elapsedMs) / 60000.0;
    if (minutes >= 20) return C::waiting;
    if (minutes >= 10) return C::late;
    if (minutes >= 5) return C::cooking;
    return C::done;
}

QRgb timerColorFor(const QString &status, qint64 elapsedMs) {
    const qint64 m = elapsedMs / 60000;
    if (status == KitchenStatus::kDone) return C::done;
    if (m >= 20) return C::waiting;
    if (m >= 10) return C::late;
    if (status == KitchenStatus::kCooking || m >= 5) return C::cooking;
    return C::done;
}

QString statusBadgeText(const QString &status, bool overdue) {
    if (status == KitchenStatus::kDone) return {};
    if (overdue) return QStringLiteral("TRỄ 30P!");
    return status == KitchenStatus::kWaiting ? QStringLiteral("MỚI") : QStringLiteral("LÀM");
}

TicketCard::TicketCard(TicketWithItems shown, QString status, bool overdue, CardHandlers handlers, QWidget *parent)
    : QFrame(parent), m_shown(std::move(shown)), m_status(std::move(status)), m_overdue(overdue),
      m_handlers(std::move(handlers)) {
    if (!m_handlers.nowMs) m_handlers.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    setObjectName(QStringLiteral("ticketCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 10, 10);
    column->setSpacing(6);
    m_tick.setInterval(5000);
    connect(&m_tick, &QTimer::timeout, this, &TicketCard::refreshTimer);
    m_tick.start();
    build();
}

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

void TicketCard::setOverdue(bool overdue) {
    const QRgb accent = accentFor(m_status, m_handlers.nowMs() - m_shown.ticket.sentAt);
    if (overdue == m_overdue && accent == m_accent) return;
    m_overdue = overdue;
    m_accent = accent;
    applyColours();
}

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
    restyle(m_header, QStringLiteral("background: %1; border-radius: 8px;").arg(css(m_accent, 0.08)));
    for (QLabel *qty : std::as_const(m_quantities))
        restyle(qty, QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 5px;"
                                    " font-weight: bold;")
                         .arg(css(m_accent), css(m_accent, 0.15)));
    m_badge->setText(statusBadgeText(m_status, m_overdue));
    const QRgb badgeColour = m_overdue ? C::waiting : m_status == KitchenStatus::kWaiting ? C::late : C::cooking;
    restyle(m_badge, QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px;"
                                    " font-weight: bold; font-size: 11px;")
                         .arg(css(badgeColour), css(badgeColour, 0.15)));
    m_badge->setVisible(!m_badge->text().isEmpty());
}

QWidget *TicketCard::buildHeader() {
    auto *header = new QWidget(this);
    m_header = header;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(6, 4, 4, 4);
    auto *left = new QVBoxLayout;
    const QString zone = m_shown.ticket.zoneLabel.value_or(m_shown.ticket.zoneId.value_or(QString()));
    // Zone and table names elide: the round, the timer and the print button keep their room in a narrow column.
    if (!zone.isEmpty()) {
        auto *z = new ElidedLabel(zone.toUpper(), header);
        z->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;").arg(css(C::dim)));
        left->addWidget(z);
    }
    auto *table = new ElidedLabel(m_shown.ticket.tableLabel.value_or(QStringLiteral("Bàn")), header);
    table->setObjectName(QStringLiteral("tableLabel"));
    table->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    left->addWidget(table);
    row->addLayout(left, 1);

    const auto open = std::count_if(m_shown.items.begin(), m_shown.items.end(),
                                    [](const KitchenTicketItemModel &i) { return !i.done; });
    auto *round = new QLabel(QStringLiteral("Đợt %1\n%2 món").arg(m_shown.ticket.round).arg(open), header);
    round->setObjectName(QStringLiteral("roundChip"));
    round->setAlignment(Qt::AlignCenter);
    row->addWidget(round);

    auto *right = new QVBoxLayout;
    m_badge = new QLabel(header);
    m_badge->setObjectName(QStringLiteral("statusBadge"));
    right->addWidget(m_badge, 0, Qt::AlignRight);
    m_timer = new QLabel(header);
    m_timer->setObjectName(QStringLiteral("waitTimer"));
    right->addWidget(m_timer, 0, Qt::AlignRight);
    auto *print = actionButton(QStringLiteral("🖨 In phiếu"), C::late, false, header);
    connect(print, &QPushButton::clicked, this, [this] {
        if (m_handlers.onPrint) m_handlers.onPrint(m_shown);
    });
    right->addWidget(print, 0, Qt::AlignRight);
    row->addLayout(right);
    return header;
}

QWidget *TicketCard::buildLine(const KitchenTicketItemModel &item) {
    const bool cardDone = m_status == KitchenStatus::kDone;
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("itemLine"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 2);
    auto *check = new QPushButton(item.done ? QStringLiteral("✓") : QString(), line);
    check->setObjectName(QStringLiteral("checkMark"));
    check->setCheckable(false);
    check->setFixedSize(26, 26);
    // A 26-px circle: the box of the style sheet's minimum (22 + border) is the fixed size.
    check->setStyleSheet(QStringLiteral("QPushButton { min-height: 22px; min-width: 22px; padding: 0;"
                                        " border-radius: 13px; color: %1;"
                                        " background: %2; border: 2px solid %3; font-weight: bold; }")
                             .arg(css(C::text), item.done ? css(C::done) : QStringLiteral("transparent"),
                                  item.done ? css(C::done) : css(C::cardLine)));
    const QString ticketId = m_shown.ticket.id;
    connect(check, &QPushButton::clicked, this, [this, item, ticketId, cardDone] {
        if (m_handlers.onToggle) m_handlers.onToggle(item, ticketId, !cardDone);
    });
    row->addWidget(check, 0, Qt::AlignTop);

    auto *qty = new QLabel(QStringLiteral("x%1").arg(qint64(item.quantity)), line);
    m_quantities << qty;
    row->addWidget(qty, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    auto *name = new QLabel(item.productName, line);
    name->setObjectName(QStringLiteral("itemName"));
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(css(item.done ? C::dim : C::text)));
    texts->addWidget(name);
    const LineChips chips = lineChips(item);
    auto *chipRow = new QHBoxLayout;
    chipRow->setSpacing(4);
    for (const QString &m : chips.modifiers) {
        const bool topping = m.contains(QStringLiteral(" x"));
        chipRow->addWidget(chip(m, topping ? C::late : C::option, true, line));
    }
    if (item.freeNote && !item.freeNote->trimmed().isEmpty())
        chipRow->addWidget(chip(QStringLiteral("📌 ") + item.freeNote->trimmed(), C::cooking, false, line));
    if (chips.kitchenNote) chipRow->addWidget(chip(QStringLiteral("👨‍🍳 ") + *chips.kitchenNote, C::kitchenNote, false, line));
    if (chips.modifiers.isEmpty() && item.note && !item.note->isEmpty())
        chipRow->addWidget(chip(QStringLiteral("📝 ") + *item.note, C::cooking, false, line));
    chipRow->addStretch();
    texts->addLayout(chipRow);
    row->addLayout(texts, 1);

    if (!cardDone) {
        auto *edit = new QPushButton(QStringLiteral("✎"), line);
        edit->setObjectName(QStringLiteral("editNote"));
        edit->setToolTip(QStringLiteral("Ghi chú bếp"));
        edit->setFlat(true);
        edit->setStyleSheet(QStringLiteral("QPushButton { min-height: 24px; color: %1; background: transparent;"
                                           " border: none; padding: 0 6px; }")
                                .arg(css(C::dim)));
        connect(edit, &QPushButton::clicked, this, [this, item] {
            if (m_handlers.onEditNote) m_handlers.onEditNote(item);
        });
        row->addWidget(edit, 0, Qt::AlignTop);
    }
    return line;
}

QWidget *TicketCard::buildButtons() {
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 4, 0, 0);
    auto act = [this](const QString &word) {
        return [this, word] {
            if (m_handlers.onAction) m_handlers.onAction(m_shown, word);
        };
    };
    if (m_status == KitchenStatus::kWaiting) {
        auto *b = actionButton(QStringLiteral("▶ Bắt đầu làm"), C::cooking, true, box);
        connect(b, &QPushButton::clicked, this, act(QStringLiteral("start")));
        row->addWidget(b);
    } else if (m_status == KitchenStatus::kCooking) {
        auto *b = actionButton(QStringLiteral("✓ Xong"), C::done, true, box);
        connect(b, &QPushButton::clicked, this, act(QStringLiteral("done")));
        row->addWidget(b);
    } else {
        auto *reopen = actionButton(QStringLiteral("↩ Mở lại"), C::cooking, false, box);
        connect(reopen, &QPushButton::clicked, this, act(QStringLiteral("reopen")));
        auto *archive = actionButton(QStringLiteral("🧹 Dọn phiếu"), C::dim, false, box);
        connect(archive, &QPushButton::clicked, this, act(QStringLiteral("archive")));
        auto *print = actionButton(QStringLiteral("🖨 In"), C::late, false, box);
        connect(print, &QPushButton::clicked, this, [this] {
            if (m_handlers.onPrint) m_handlers.onPrint(m_shown);
        });
        // Two lines, so the three keep their labels in a narrow column.
        auto *grid = new QGridLayout;
        grid->setSpacing(6);
        grid->addWidget(reopen, 0, 0);
        grid->addWidget(print, 0, 1);
        grid->addWidget(archive, 1, 0, 1, 2);
        row->addLayout(grid, 1);
    }
    return box;
}

void TicketCard::refreshTimer() {
    const qint64 elapsed = m_handlers.nowMs() - m_shown.ticket.sentAt;
    const QRgb colour = timerColorFor(m_status, elapsed);
    const qint64 minutes = elapsed / 60000;
    m_timer->setText(QStringLiteral("⏱ ") + bep::waitText(elapsed));
    restyle(m_timer,
            QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px; %3")
                .arg(css(colour), css(colour, minutes >= 10 ? 0.18 : 0.10),
                     minutes >= 20 ? QStringLiteral("border: 1px solid %1;").arg(css(colour, 0.5)) : QString()));
}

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
QString TicketCard::waitText() const { return m_timer->text().mid(2); }

QStringList TicketCard::buttonTexts() const {
    QStringList texts;
    for (QPushButton *b : current<QPushButton>())
        if (b->objectName().isEmpty()) texts << b->text();
    return texts;
}

QStringList TicketCard::chipTexts() const {
    QStringList texts;
    for (QLabel *l : current<QLabel>(QStringLiteral("chip"))) texts << l->text();
    return texts;
}

QPushButton *TicketCard::button(const QString &text) const {
    for (QPushButton *b : current<QPushButton>())
        if (b->text().contains(text)) return b;
    return nullptr;
}

QList<QPushButton *> TicketCard::checkMarks() const { return current<QPushButton>(QStringLiteral("checkMark")); }
QList<QPushButton *> TicketCard::noteButtons() const { return current<QPushButton>(QStringLiteral("editNote")); }

} // namespace app::bep

#include "moc_TicketCard.cpp"
