/*
 * Turns ready figures and stock lists into the dashboard's cards and its side panel; nothing here
 * fetches data, the owner pushes it in through the setters. Fixed figures keep their widgets and
 * only change text, while low-stock lines are cleared and built anew on each call. The getters
 * read back what is shown, from the labels or from dynamic properties stored beside them, so a
 * setter has to keep both in step. Small local helpers make the texts, icons, frames and rows that
 * the cards share.
 */
#include "modules/dashboard/widgets/DashboardCards.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/CompactMoney.h"
#include "modules/dashboard/rules/DashboardRules.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/ElidedLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app::dashboard {

namespace C = AppColors::dashboard;

// Sizes are in pixels, not points, so the text keeps its proportion to the pixel margins used
// around it; "sans-serif" is the fallback where Outfit isn't installed.
QFont outfitFont(int pixelSize, QFont::Weight weight) {
    QFont f;
    f.setFamilies({QStringLiteral("Outfit"), QStringLiteral("sans-serif")});
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

namespace {

// Without `outfit` the label keeps its own font family and only size and weight change. The style
// sheet set here is replaced as a whole by a later `setStyleSheet`, so a caller that restyles the
// label must repeat the colour.
QLabel *makeText(const QString &value, int px, QFont::Weight weight, QRgb color, QWidget *parent, bool outfit = false,
                 bool elide = false) {
    auto *l = elide ? new ElidedLabel(value, parent) : new QLabel(value, parent);
    QFont f = outfit ? outfitFont(px, weight) : l->font();
    if (!outfit) {
        f.setPixelSize(px);
        f.setWeight(weight);
    }
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::css(AppColors::color(color))));
    return l;
}

QLabel *icon(const QString &name, QColor color, int size, QWidget *parent) {
    auto *l = new QLabel(parent);
    // Drawn for the parent's pixel ratio so that it stays sharp on dense screens; `parent` is
    // dereferenced and must not be null.
    l->setPixmap(AppIcons::pixmap(name, color, size, parent->devicePixelRatioF()));
    l->setFixedSize(size, size);
    l->setStyleSheet(QStringLiteral("background: transparent;"));
    return l;
}

// `name` serves as both object name and style selector: the `#name` rule keeps the border and the
// ground on the card itself instead of passing them to its children. It has to be a valid style
// sheet id.
QFrame *whiteCard(const QString &name, QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 16px; border: 1px solid %3; }")
                            .arg(name, AppColors::css(AppColors::white), AppColors::css(AppColors::line, 0.6)));
    return card;
}

QFrame *thinLine(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppColors::css(AppColors::line, 0.6)));
    return line;
}

} // namespace

// ---- HeaderPill

HeaderPill::HeaderPill(const QString &iconName, const QString &label, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("headerPill"));
    setStyleSheet(QStringLiteral("#headerPill { background: %1; border-radius: 14px; }")
                      .arg(AppColors::css(AppColors::white, 0.12)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 12, 5);
    row->setSpacing(5);
    row->addWidget(icon(iconName, AppColors::translucent(AppColors::white, 153), 14, this));
    m_value = makeText(QStringLiteral("0"), 14, QFont::Bold, AppColors::white, this);
    row->addWidget(m_value);
    row->addSpacing(2);
    m_label = makeText(label, 12, QFont::Normal, AppColors::white, this);
    // Replaces the sheet from `makeText` to dim the label to 60 % white, which leaves the value
    // beside it as the stronger text.
    m_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::css(AppColors::white, 0.6)));
    row->addWidget(m_label);
}

void HeaderPill::setValue(const QString &value) { m_value->setText(value); }

// Joins value and label with one space: a value of "12" and a label "đơn" read "12 đơn".
QString HeaderPill::text() const { return m_value->text() + QLatin1Char(' ') + m_label->text(); }

// ---- TodayStat

TodayStat::TodayStat(const QString &label, const QString &iconName, QRgb color, QWidget *parent)
    : QFrame(parent), m_color(color) {
    setObjectName(QStringLiteral("todayStat"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(4);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(20, 20);
    col->addWidget(m_icon);
    m_value = makeText(QString(), 18, QFont::Bold, AppColors::ink, this);
    m_value->setWordWrap(true);
    col->addWidget(m_value);
    m_label = makeText(label, 11, QFont::Normal, AppColors::mutedGrey, this);
    col->addWidget(m_label);
    // Comes last because `setLook` draws into `m_icon`, which has to exist by then.
    setLook(iconName, color);
}

// Changes the icon and the ground (the same colour at 10 %) together; label and value stay, so a
// tile can switch between a normal and a warning look and still be found by its label.
void TodayStat::setLook(const QString &iconName, QRgb color) {
    m_color = color;
    m_icon->setPixmap(AppIcons::pixmap(iconName, AppColors::color(color), 20, devicePixelRatioF()));
    setStyleSheet(QStringLiteral("#todayStat { background: %1; border-radius: 14px; }").arg(AppColors::css(color, 0.1)));
}

void TodayStat::setValue(const QString &value) {
    m_value->setToolTip(value);
    m_value->setText(value); // a figure, whole: it wraps before its unit where the tile is narrow
    // `value()` reads this property and not the label's text, so it has to be set along with it.
    m_value->setProperty("fullText", value);
}

QString TodayStat::value() const { return m_value->property("fullText").toString(); }
QString TodayStat::label() const { return m_label->text(); }

// ---- TodayCard

TodayCard::TodayCard(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("todayCard"));
    setStyleSheet(QStringLiteral("#todayCard { background: %1; border-radius: 18px; }").arg(AppColors::css(AppColors::white)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 16);
    col->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->addWidget(makeText(QStringLiteral("Hôm nay"), 17, QFont::ExtraBold, AppColors::deepNavy, this, true));
    head->addStretch(1);
    m_time = makeText(QString(), 13, QFont::Medium, AppColors::mutedGrey, this, true);
    head->addWidget(m_time);
    col->addLayout(head);
    m_spinner = new BusyRing(AppColors::color(AppColors::navy), 22, this);
    col->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_grid = new QWidget(this);
    auto *grid = new QGridLayout(m_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    // Equal stretch gives both columns the same width whatever the length of their texts.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The order of these cells is a contract: `showFigures` addresses the tiles by index, so a
    // cell moved or inserted here needs the same change there.
    const struct {
        const char16_t *label;
        const char *icon;
        QRgb color;
    } cells[] = {
        {u"Giá TB / đơn", "payments", C::avgOrder},   {u"Số đơn", "receipt", C::orders},
        {u"Khách hôm nay", "people", C::customers},    {u"Sắp hết hàng", "check_circle", C::stockOk},
        {u"Huỷ Bàn / Huỷ Bill", "cancel", C::voids},
    };
    int i = 0;
    for (const auto &cell : cells) {
        auto *stat = new TodayStat(QString::fromUtf16(cell.label), QString::fromLatin1(cell.icon), cell.color, m_grid);
        // Fills the grid row by row in two columns: index 3 goes to row 1, column 1, and the fifth
        // cell, index 4, to row 2, column 0.
        grid->addWidget(stat, i / 2, i % 2);
        m_stats << stat;
        ++i;
    }
    col->addWidget(m_grid);
    // The card starts in its loading state, with the ring on view until the first `showFigures`.
    m_grid->hide();
}

// Only hides the tiles; they keep their last figures until `showFigures` overwrites them.
void TodayCard::showLoading(const QString &timeText) {
    m_time->setText(timeText);
    m_spinner->show();
    m_grid->hide();
}

void TodayCard::showFigures(const TodayFigures &f, int lowStockCount, const QString &timeText) {
    m_time->setText(timeText);
    m_spinner->hide();
    m_grid->show();
    m_stats[0]->setValue(_fmt(f.avgPerOrder));
    m_stats[1]->setValue(QString::number(f.orderCount));
    m_stats[2]->setValue(QString::number(f.uniqueCustomers));
    // Both branches set value and look, since the tile is reused: after a count of 3 ("3 sản
    // phẩm", warning icon) a count of 0 must bring back "Ổn định" with the check icon and its
    // colour.
    if (lowStockCount > 0) {
        m_stats[3]->setValue(QString::number(lowStockCount) + QStringLiteral(" sản phẩm"));
        m_stats[3]->setLook(QStringLiteral("warning"), C::lowStock);
    } else {
        m_stats[3]->setValue(QStringLiteral("Ổn định"));
        m_stats[3]->setLook(QStringLiteral("check_circle"), C::stockOk);
    }
    m_stats[4]->setValue(QString::number(f.voidCount) + QStringLiteral(" lượt"));
}

// Asks for visibility relative to this card, so the answer holds even while the card or its page
// isn't on screen; a plain `isVisible` would then report loading.
bool TodayCard::isLoading() const { return !m_grid->isVisibleTo(this); }

// Matches the whole label exactly, and gives null when no tile carries it.
TodayStat *TodayCard::stat(const QString &label) const {
    for (TodayStat *s : m_stats)
        if (s->label() == label) return s;
    return nullptr;
}

QString TodayCard::timeText() const { return m_time->text(); }

// ---- LowStockCard

LowStockCard::LowStockCard(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("lowStockCard"));
    setStyleSheet(QStringLiteral("#lowStockCard { background: %1; border-radius: 18px; border: 1px solid %2; }")
                      .arg(AppColors::css(C::badgeGround), AppColors::css(C::lowStock, 0.25)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(6);
    auto *head = new QHBoxLayout;
    head->addWidget(icon(QStringLiteral("warning"), AppColors::color(C::lowStock), 18, this));
    head->addWidget(makeText(QStringLiteral("Sắp hết hàng"), 15, QFont::Bold, C::lowStock, this, true), 1);
    head->addWidget(makeText(QStringLiteral("Nhập thêm →"), 13, QFont::DemiBold, C::lowStock, this, true));
    col->addLayout(head);
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(4);
    col->addLayout(m_lines);
}

// Rebuilds the lines from the first three items in the order given, without sorting: five items
// give three lines. An empty list leaves just the heading, as the card's own visibility isn't
// changed here.
void LowStockCard::setItems(const QList<StockItem> &items) {
    clearLayout(m_lines);
    for (int i = 0; i < items.size() && i < 3; ++i) {
        QLabel *line = makeText(QStringLiteral("• ") + items[i].name, 13, QFont::Normal, AppColors::ink, this, true);
        line->setObjectName(QStringLiteral("lowStockLine"));
        m_lines->addWidget(line);
    }
}

QStringList LowStockCard::lines() const {
    QStringList out;
    // `findChildren` goes by parent and not by layout, so a label that has left the layout may
    // still turn up; those marked `discarded` are skipped.
    for (QLabel *l : findChildren<QLabel *>(QStringLiteral("lowStockLine")))
        if (!l->property("discarded").toBool()) out << l->text();
    return out;
}

// ---- DashboardRightPanel

namespace {

// A white card: the icon and title in navy, a thin line, then the content (returned).
QVBoxLayout *panelCard(const QString &title, const QString &iconName, QFrame *frame) {
    auto *col = new QVBoxLayout(frame);
    col->setContentsMargins(14, 12, 14, 14);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(icon(iconName, AppColors::color(AppColors::navy), 16, frame));
    head->addWidget(makeText(title, 13, QFont::Bold, AppColors::navy, frame, true), 1);
    col->addLayout(head);
    col->addWidget(thinLine(frame));
    auto *content = new QVBoxLayout;
    content->setSpacing(0);
    col->addLayout(content);
    // This layout is nested, yet its `parentWidget()` resolves to `frame`; the panel's setters use
    // that to find the card that must own new rows.
    return content;
}

// The properties are what `rowValue` reads, and the object name "value" is how `setFigures` finds
// the label to update later. The row must stay the label's direct parent, because the update
// reaches the properties through it.
QWidget *statRow(const QString &label, const QString &value, QRgb color, QWidget *parent) {
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("statRow"));
    row->setProperty("label", label);
    row->setProperty("value", value);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 8, 0, 8);
    l->setSpacing(8);
    auto *dot = new QFrame(row);
    dot->setFixedSize(8, 8);
    // A radius of 4 on an 8 px square makes a round dot.
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(AppColors::css(color)));
    l->addWidget(dot);
    l->addWidget(makeText(label, 13, QFont::Normal, AppColors::ink, row, true), 1);
    QLabel *shown = makeText(value, 13, QFont::Bold, color, row, true);
    shown->setObjectName(QStringLiteral("value"));
    l->addWidget(shown);
    return row;
}

} // namespace

DashboardRightPanel::DashboardRightPanel(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("dashboardRightPanel"));
    setFixedWidth(kWidth);
    setStyleSheet(QStringLiteral("#dashboardRightPanel { background: %1; }").arg(AppColors::css(AppColors::sidePanel)));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("dashboardPanelContent"));
    content->setStyleSheet(
        QStringLiteral("#dashboardPanelContent { background: %1; }").arg(AppColors::css(AppColors::sidePanel)));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(12, 12, 12, 80);
    col->setSpacing(12);
    QFrame *todayCard = whiteCard(QStringLiteral("panelToday"), content);
    m_today = panelCard(QStringLiteral("Hôm nay"), QStringLiteral("add_chart"), todayCard);
    col->addWidget(todayCard);
    m_lowCard = whiteCard(QStringLiteral("panelLowStock"), content);
    m_low = panelCard(QStringLiteral("Hàng sắp hết"), QStringLiteral("warning"), m_lowCard);
    // Stock rows have no margins of their own, so the gap comes from the layout; the rows of the
    // first card bring 8 px above and below instead.
    m_low->setSpacing(8);
    col->addWidget(m_lowCard);
    m_lowCard->hide();
    // Takes up the spare height, so the cards stay at the top of a tall panel.
    col->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // Builds the rows at once with default figures, so the card is never empty and `rowValue`
    // finds its rows before any data arrives. Needs `m_today`, hence its place at the end.
    setFigures({});
}

// The first call creates the rows and later ones change them in place, with the label as the key.
// A new label adds a row at the end; the colour is applied only at creation.
void DashboardRightPanel::setFigures(const TodayFigures &f) {
    const struct {
        const char16_t *label;
        QString value;
        QRgb color;
    } rows[] = {
        {u"Doanh thu", _fmt(f.revenue), C::revenue},
        {u"Số đơn", QString::number(f.orderCount), C::orders},
        {u"Khách", QString::number(f.uniqueCustomers), C::customers},
        {u"TB/đơn", _fmt(f.avgPerOrder), C::avgOrder},
        {u"Huỷ Bàn / Huỷ Bill", QString::number(f.voidCount) + QStringLiteral(" lượt"), C::voids},
    };
    QWidget *host = m_today->parentWidget();
    for (const auto &r : rows) {
        const QString label = QString::fromUtf16(r.label);
        // `value()` gives a null pointer for a label not yet in the map, which leads on to the
        // creation below.
        if (QLabel *value = m_values.value(label)) {
            value->setText(r.value);
            // Keeps the row's property equal to the shown text; without this `rowValue` would go
            // on returning the first value.
            value->parentWidget()->setProperty("value", r.value);
            continue;
        }
        // A line goes before each new row except the first, so five rows get four lines.
        if (!m_values.isEmpty()) m_today->addWidget(thinLine(host));
        QWidget *row = statRow(label, r.value, r.color, host);
        m_values.insert(label, row->findChild<QLabel *>(QStringLiteral("value")));
        m_today->addWidget(row);
    }
    // Pins the card to the height its rows need, so that the panel's layout scrolls instead of
    // squeezing them.
    host->setMinimumHeight(host->minimumSizeHint().height());
}

// Clears and rebuilds the rows, and shows the card only when there are items. Up to five are taken
// in the given order, so a list of seven shows its first five.
void DashboardRightPanel::setLowStock(const QList<StockItem> &items) {
    clearLayout(m_low);
    m_lowCard->setVisible(!items.isEmpty());
    QWidget *host = m_low->parentWidget();
    for (int i = 0; i < items.size() && i < 5; ++i) {
        auto *row = new QWidget(host);
        row->setObjectName(QStringLiteral("lowStockRow"));
        const QString remaining = remainingLabel(items[i].stockQty, items[i].unit);
        // The name and the remaining amount are stored as one string for `lowStockLines`, so that
        // it needn't gather them from the row's labels.
        row->setProperty("line", items[i].name + QStringLiteral(" — ") + remaining);
        auto *l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(8);
        l->addWidget(icon(QStringLiteral("inventory"), AppColors::color(C::itemIcon), 16, row));
        QLabel *name = makeText(items[i].name, 13, QFont::Medium, AppColors::ink, row, true);
        name->setWordWrap(true); // a product's name, whole: a long one goes on over more lines
        l->addWidget(name, 1);
        QLabel *badge = makeText(remaining, 11, QFont::Bold, C::lowStock, row, true);
        // Replaces the sheet from `makeText`, which is why the text colour is given again next to
        // the ground and padding.
        badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;")
                                 .arg(AppColors::css(C::lowStock), AppColors::css(C::badgeGround)));
        l->addWidget(badge);
        m_low->addWidget(row);
    }
}

// Returns the text as displayed, already formatted, and an empty string when no row has that
// label.
QString DashboardRightPanel::rowValue(const QString &label) const {
    for (QWidget *row : findChildren<QWidget *>(QStringLiteral("statRow")))
        if (!row->property("discarded").toBool() && row->property("label").toString() == label)
            return row->property("value").toString();
    return QString();
}

QStringList DashboardRightPanel::lowStockLines() const {
    QStringList out;
    // `isHidden` looks at the card's own hidden flag, so a panel that isn't on screen yet still
    // reports its lines, while a card hidden for lack of items gives an empty list.
    if (m_lowCard->isHidden()) return out;
    for (QWidget *row : findChildren<QWidget *>(QStringLiteral("lowStockRow")))
        if (!row->property("discarded").toBool()) out << row->property("line").toString();
    return out;
}

} // namespace app::dashboard

#include "moc_DashboardCards.cpp"
