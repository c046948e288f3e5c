/*
 * Builds the panel's two cards once and then refills their content whenever the finance providers
 * change. The constructor makes the scroll area and the card frames, keeps the inner content
 * layouts in m_today and m_recent, and registers one watcher for each provider. The watchers
 * ignore the value they are handed; renderToday and renderRecent read the provider again, clear
 * their layout and fill it with the data, the error or a spinner. The helpers above the class
 * build the rows, and all new widgets get the card's frame as their parent.
 */
#include "modules/finance/widgets/FinanceRightPanel.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/CompactMoney.h"
#include "core/utils/DecimalText.h"
#include "modules/finance/providers/FinanceProviders.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ElidedLabel.h"
#include "shared/widgets/ScrollAnchor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app::cashbook {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

// Turns a QRgb of the palette into the style-sheet text that styledLabel expects, so the rows
// below can pass AppColors values directly.
QLabel *colored(const QString &text, QRgb color, int px, QWidget *parent, QFont::Weight weight = QFont::Normal) {
    return styledLabel(text, px, weight, AppColors::css(color), parent);
}

// An error text can be of any length while the panel's width is fixed and its horizontal scroll
// bar is off, so the label wraps and grows downwards instead.
QLabel *failure(const QString &error, QWidget *parent) {
    QLabel *label = colored(QStringLiteral("Lỗi: ") + error, AppColors::red, 13, parent);
    label->setWordWrap(true);
    return label;
}

// A white card with its heading (icon and title in navy), a thin line and the content layout returned.
QVBoxLayout *card(const QString &title, const QString &icon, const QString &name, QVBoxLayout *into, QWidget *parent) {
    auto *frame = new QFrame(parent);
    // The name has two uses: it identifies the card, and the style sheet below selects by it, so
    // the white rounded background stays on this frame and does not pass to the labels inside.
    frame->setObjectName(name);
    frame->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border-radius: 14px; }").arg(name, AppColors::css(AppColors::white)));
    auto *col = new QVBoxLayout(frame);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(8);
    auto *heading = new QHBoxLayout;
    auto *pic = new QLabel(frame);
    pic->setPixmap(AppIcons::pixmap(icon, AppColors::color(AppColors::navy), 18, frame->devicePixelRatioF()));
    heading->addWidget(pic);
    // The stretch of 1 gives the title the rest of the heading row, which keeps the icon at the
    // left edge.
    heading->addWidget(colored(title, AppColors::navy, 14, frame, QFont::ExtraBold), 1);
    col->addLayout(heading);
    auto *line = new QFrame(frame);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::line)));
    col->addWidget(line);
    auto *content = new QVBoxLayout;
    content->setSpacing(8);
    // Nesting the layout in the frame's column is what makes content->parentWidget() answer the
    // frame later; the render methods rely on that to find the parent for their rows.
    col->addLayout(content);
    into->addWidget(frame);
    return content;
}

// The fixed height of 60 keeps some body in the card while its data loads; the ring sits in the
// middle of it.
QWidget *spinnerArea(QWidget *parent) {
    auto *area = new QWidget(parent);
    area->setFixedHeight(60);
    auto *l = new QVBoxLayout(area);
    l->addWidget(new BusyRing(AppColors::color(AppColors::navy), 18, area), 0, Qt::AlignCenter);
    return area;
}

// A one-line text that gives way with "…" when its row is short of room (the figures beside it never do).
QLabel *giving(const QString &text, QRgb color, int px, QWidget *parent, QFont::Weight weight = QFont::Normal) {
    auto *label = new app::ElidedLabel(text, parent);
    label->setFont(pixelFont(label->font(), px, weight));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(color)));
    // The full text goes into the tooltip, so a title that was cut can still be read.
    platform::ui::setWrittenToolTip(label, text);
    return label;
}

// A figure line: a dot in the colour, the label in navy, the value bold in the colour at the right.
QWidget *statRow(const QString &label, const QString &value, QRgb color, const QString &name, QWidget *parent) {
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    auto *dot = new QFrame(row);
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(AppColors::css(color)));
    l->addWidget(dot);
    // The label takes the spare width and is the part that shrinks; the value has no stretch and
    // keeps the width of its text.
    l->addWidget(giving(label, AppColors::navy, 13, row), 1);
    auto *v = colored(value, color, 13, row, QFont::Bold);
    // Each figure row uses the same name for its value, so a lookup has to start from the row's
    // own name, such as "todayIncome".
    v->setObjectName(QStringLiteral("value"));
    l->addWidget(v);
    return row;
}

// Separates figure rows with the same line colour as the card's heading, here at 0.6 opacity so
// that it looks weaker than the heading's line.
QFrame *thinLine(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::line, 0.6)));
    return line;
}

} // namespace

FinanceRightPanel::FinanceRightPanel(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("financeRightPanel"));
    setFixedWidth(kWidth);
    setStyleSheet(QStringLiteral("#financeRightPanel { background: %1; }").arg(AppColors::css(AppColors::sidePanel)));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    // The content widget follows the viewport's width. Without this it would keep its own size,
    // and the rows could not shrink to the panel.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The panel only scrolls down: its rows fit its width (descriptions give way, amounts stay whole).
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("panelContent"));
    content->setStyleSheet(
        QStringLiteral("#panelContent { background: %1; }").arg(AppColors::css(AppColors::sidePanel)));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(12);
    m_today = card(QStringLiteral("Hôm nay"), QStringLiteral("calendar"), QStringLiteral("todayCard"), col, content);
    m_recent = card(QStringLiteral("Giao dịch gần đây"), QStringLiteral("receipt"), QStringLiteral("recentCard"), col,
                    content);
    // Takes the height left over, so short cards stay at the top instead of being spread over the
    // panel.
    col->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    auto &c = ProviderContainer::instance();
    // The watchers come last because their callbacks use m_scroll and the two content layouts,
    // which must exist by then.
    c.watch(this, todayFinanceStatsProvider, [this](const auto &) { renderToday(); });
    c.watch(this, filteredRecordsProvider, [this](const auto &) { renderRecent(); });
}

void FinanceRightPanel::renderToday() {
    // Created before the layout is cleared and destroyed on return, so it spans the whole rebuild,
    // during which the content's height changes.
    ScrollAnchor keep(m_scroll);
    clearLayout(m_today);
    // The card's frame: the content layout is nested in the frame's own layout, and parentWidget()
    // walks up to the widget that holds it.
    QWidget *host = m_today->parentWidget();
    // Kept in a local because the pointer taken from it on the next line is used through the whole
    // branch.
    const AsyncValue<FinanceStats> stats = ProviderContainer::instance().read(todayFinanceStatsProvider);
    // The value is asked for first, so a state that carries both a value and an error shows its
    // figures. The error text comes next, and the spinner is left for a state with neither.
    if (const FinanceStats *s = stats.valueOrNull()) {
        m_today->addWidget(statRow(QStringLiteral("Thu"), _fmt(s->income), AppColors::green, "todayIncome", host));
        m_today->addWidget(thinLine(host));
        m_today->addWidget(statRow(QStringLiteral("Chi"), _fmt(s->expense), AppColors::red, "todayExpense", host));
        m_today->addWidget(thinLine(host));
        // Zero counts as a gain and is shown green with a "+". A loss gets no sign here; its text
        // is whatever _fmt makes of the negative number.
        const bool gain = s->profit >= 0;
        m_today->addWidget(statRow(QStringLiteral("Lãi ròng"),
                                   (gain ? QStringLiteral("+") : QString()) + _fmt(s->profit),
                                   gain ? AppColors::green : AppColors::red, "todayProfit", host));
        // An income above zero keeps the division below valid, and a profit of exactly zero leaves
        // the margin row out together with its separator.
        if (s->income > 0 && s->profit != 0) {
            m_today->addWidget(thinLine(host));
            // Profit as a share of income: a profit of 500,000 on an income of 2,000,000 gives
            // 0.25 * 100 = 25, which is then rounded with 1 decimal place asked for. A loss gives
            // a negative margin.
            const QString margin = roundedDecimalText(s->profit / s->income * 100, 1) + QLatin1Char('%');
            m_today->addWidget(statRow(QStringLiteral("Biên LN"), margin, AppColors::navy, "todayMargin", host));
        }
    } else if (stats.hasError()) {
        m_today->addWidget(failure(stats.errorText(), host));
    } else {
        m_today->addWidget(spinnerArea(host));
    }
}

void FinanceRightPanel::renderRecent() {
    ScrollAnchor keep(m_scroll);
    clearLayout(m_recent);
    QWidget *host = m_recent->parentWidget();
    const AsyncValue<QList<FinanceRecordModel>> records = ProviderContainer::instance().read(filteredRecordsProvider);
    const QList<FinanceRecordModel> *list = records.valueOrNull();
    // No list means a failed or still running load. An empty list is a real answer and is handled
    // separately below.
    if (!list) {
        if (records.hasError())
            m_recent->addWidget(failure(records.errorText(), host));
        else
            m_recent->addWidget(spinnerArea(host));
        return;
    }
    if (list->isEmpty()) {
        auto *none = colored(QStringLiteral("Chưa có giao dịch"), AppColors::mutedGrey, 12, host);
        none->setAlignment(Qt::AlignCenter);
        m_recent->addWidget(none);
        return;
    }
    // mid() answers fewer records when the list is shorter than five, so no length check is
    // needed. Nothing is sorted here: the rows keep the order of the provider's list.
    for (const FinanceRecordModel &r : list->mid(0, 5)) {
        // One colour serves the tile's tint, the arrow and the amount, so the three agree on the
        // record's type.
        const QRgb color = r.isIncome() ? AppColors::green : AppColors::red;
        auto *row = new QWidget(host);
        row->setObjectName(QStringLiteral("recentRow"));
        auto *l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(10);
        auto *tile = new QLabel(row);
        tile->setFixedSize(30, 30);
        tile->setAlignment(Qt::AlignCenter);
        // The same colour at 0.1 opacity gives a pale tile behind the full-strength arrow.
        tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(AppColors::css(color, 0.1)));
        tile->setPixmap(AppIcons::pixmap(r.isIncome() ? QStringLiteral("arrow_down") : QStringLiteral("arrow_up"),
                                         AppColors::color(color), 16, row->devicePixelRatioF()));
        l->addWidget(tile);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        // The fallback word is used when the record has no description at all; a description that
        // is present but empty stays empty.
        const QString title = r.description.value_or(r.isIncome() ? QStringLiteral("Thu") : QStringLiteral("Chi"));
        auto *name = giving(title, AppColors::ink, 13, row, QFont::DemiBold);
        name->setObjectName(QStringLiteral("recentTitle"));
        name->setProperty("elides", true); // the row's description: one line, cut with "…"
        texts->addWidget(name);
        texts->addWidget(
            colored(r.recordedAt.toLocalTime().toString(QStringLiteral("HH:mm")), AppColors::mutedGrey, 11, row));
        l->addLayout(texts, 1);
        // The sign follows the record's type and not the number, so an expense with a positive
        // amount still reads with "-".
        auto *amount = colored((r.isIncome() ? QStringLiteral("+") : QStringLiteral("-")) + _fmt(r.amount), color, 13,
                               row, QFont::Bold);
        amount->setObjectName(QStringLiteral("recentAmount"));
        l->addWidget(amount);
        m_recent->addWidget(row);
    }
}

} // namespace app::cashbook

#include "moc_FinanceRightPanel.cpp"
