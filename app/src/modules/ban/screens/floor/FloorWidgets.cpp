/*
 * Draws the floor's parts: the strip of zone chips, the table cards and the screen shown before
 * anything is set up. Chips and cards share one press handler and report taps and long presses
 * through callbacks that their owner sets. A card takes its table and session from the owner but
 * follows the session's items by itself, and redraws when they change. Its text goes from lines()
 * through layOutIn() to paintEvent(), and heightForWidth() uses the same layout, so the height
 * asked for matches what is painted. ZoneTabBar rebuilds its chips only when the zones or the
 * selection differ from those shown.
 */
#include "modules/ban/screens/floor/FloorWidgets.h"

#include "shared/widgets/PaintedText.h"

#include "modules/ban/screens/BanLabels.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "core/utils/MoneyText.h"
#include "modules/ban/providers/BanProviders.h"
#include "modules/ban/screens/floor/ZoneIcons.h"
#include "platform/state/State.h"

#include <QtMath>
#include "platform/ui/Motion.h"
#include "platform/ui/Tap.h"
#include "shared/widgets/ChipStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app::ban {

namespace {

QColor mix(const QColor &a, const QColor &b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}


// A name that is neither small nor large counts as the normal size. The scale multiplies paddings
// and fonts alike, so a 12 px padding becomes 9.84 on a small card and 14.4 on a large one.
qreal sizeScale(const QString &cardSize) {
    if (cardSize == TableCardSize::kSmall) return 0.82;
    if (cardSize == TableCardSize::kLarge) return 1.2;
    return 1.0;
}

QFont fontOf(qreal px, int weight) {
    QFont f;
    // Rounds to whole pixels and never goes below 8: 11 px at scale 0.5 is 5.5, rounds to 6 and is
    // raised to 8. Measuring and painting must both use this function, or the text won't fit the
    // boxes made for it.
    f.setPixelSize(qMax(8, qRound(px)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

} // namespace

// ---------------------------------------------------------------------------------------------- press area

PressArea::PressArea(QWidget *parent) : QWidget(parent), onLongPress(platform::ui::Tap::on(this)->longPressed) {
    setCursor(Qt::PointingHandCursor);
    platform::ui::Tap *rule = platform::ui::Tap::of(this);
    // The position of the tap is dropped; what follows doesn't depend on where the area was hit.
    rule->tapped = [this](const platform::ui::TapPoint &) { tap(); };
    rule->longPressMs = kLongPressMs;
}

// ---------------------------------------------------------------------------------------------- zone chip

ZoneChip::ZoneChip(const QString &label, int iconCode, QColor color, bool selected, bool addStyle, QWidget *parent)
    : PressArea(parent), m_label(label), m_icon(iconCode), m_color(color), m_selected(selected), m_add(addStyle) {
    setFixedHeight(36);
}

// Must use the same font as paintEvent(), including the bolder weight when selected. The extra 54
// px are 14 before the icon, 18 for it, 6 between and 16 after the text: a label 50 px wide gives
// a chip of 104, with its text from 38 to 88.
QSize ZoneChip::sizeHint() const {
    const QFontMetrics fm(fontOf(13, m_selected ? QFont::Bold : QFont::Medium));
    return {fm.horizontalAdvance(m_label) + 16 + 18 + 6 + 14, 36};
}

void ZoneChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel in on each side leaves room for the outer half of the 1.4 px pen, which would
    // otherwise be clipped.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPen pen(m_color, 1.4);
    if (m_add) pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.setBrush(m_selected ? m_color : AppColors::color(AppColors::white));
    // Half the height as radius makes round ends: a 36 px chip has a 34 px box and a radius of 17.
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    // Selecting swaps the colours: white ink on the zone's colour instead of that colour on white.
    const QColor ink = m_selected ? AppColors::color(AppColors::white) : m_color;
    p.drawPixmap(QPointF(14, (height() - 18) / 2.0), zoneIconPixmap(m_icon, ink, 18));
    p.setPen(ink);
    p.setFont(fontOf(13, m_selected ? QFont::Bold : QFont::Medium));
    PaintedText::draw(p, this, QRectF(14 + 18 + 6, 0, width() - 38, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
}

// ---------------------------------------------------------------------------------------------- tab bar

ZoneTabBar::ZoneTabBar(QWidget *parent) : QWidget(parent) {
    // Sets up the empty strip once. The row belongs to the ChipStrip; m_row only points at it, and
    // setZones() empties and refills it.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new ChipStrip(this);
    scroll->setLeastHeight(56);
    scroll->setProperty("scrollsSideways", true); // the store's own zones, as many as it has
    QWidget *strip = scroll->widget();
    strip->setObjectName(QStringLiteral("zoneStrip"));
    strip->setStyleSheet(QStringLiteral("#zoneStrip { background: transparent; }"));
    m_row = scroll->row();
    m_row->setContentsMargins(12, 8, 12, 8);
    m_row->setSpacing(8);
    outer->addWidget(scroll);
}

// Rebuilds the strip as the chip for all tables, one chip per zone, then the adding chip. Indices
// given to and reported by the bar are shifted by one: 0 is all tables, and zones[0] is 1.
void ZoneTabBar::setZones(const QList<BanZoneModel> &zones, int selectedIndex) {
    // A refresh that brings the same zones keeps the chips, so a press on one is not lost to its redraw.
    std::string shown = std::to_string(selectedIndex);
    // The whole content of each zone goes into the comparison text, so a new name, colour, icon or
    // order causes a rebuild, as does a different selected index.
    for (const BanZoneModel &zone : zones) shown += '\n' + zone.toMap().dump();
    // The list of chips is empty only before the first call, since even a store without zones gets
    // two chips. The test makes that first call build the strip in any case.
    if (!m_chips.isEmpty() && shown == m_shown) return;
    m_shown = std::move(shown);
    // Deleted later and not at once, because the call can come from a chip's own tap: the owner's
    // onSelect may answer by passing the new selection straight back.
    for (ZoneChip *chip : m_chips) chip->deleteLater();
    m_chips.clear();
    while (QLayoutItem *item = m_row->takeAt(0)) delete item;
    // Records the chip as well as placing it; a chip missing from m_chips would be left behind at
    // the next rebuild.
    auto add = [this](ZoneChip *chip) {
        m_chips << chip;
        m_row->addWidget(chip);
    };
    auto *all = new ZoneChip(QStringLiteral("Tất cả"), kAllZonesIcon, AppColors::color(AppColors::deepNavy),
                             selectedIndex == 0, false);
    // The callback is looked up at the time of the tap, so the owner may set or replace onSelect
    // after the chips are built.
    all->onTap = [this] { if (onSelect) onSelect(0); };
    add(all);
    for (int i = 0; i < zones.size(); ++i) {
        // A copy, because the long-press handler keeps the zone after the caller's list may be
        // gone. onEdit therefore receives the zone as it was when the strip was built.
        const BanZoneModel zone = zones[i];
        auto *chip = new ZoneChip(zone.name, zone.iconCode, zoneColor(zone), selectedIndex == i + 1, false);
        chip->onTap = [this, i] { if (onSelect) onSelect(i + 1); };
        chip->onLongPress = [this, zone] { if (onEdit) onEdit(zone); };
        add(chip);
    }
    // The adding chip is never shown as selected and has the dashed outline; it gets no edit
    // handler, as no zone stands behind it.
    auto *plus = new ZoneChip(QStringLiteral("Thêm khu"), kAddZoneIcon, AppColors::color(AppColors::mutedGrey),
                              false, true);
    plus->onTap = [this] { if (onAdd) onAdd(); };
    add(plus);
    // Takes up the spare width so that the chips stay packed at the left. It is a layout item too,
    // which is why a rebuild empties the row itself and not just the chips.
    m_row->addStretch(1);
}

// ---------------------------------------------------------------------------------------------- empty state

FloorEmptyState::FloorEmptyState(std::function<void()> onSetUp, QWidget *parent) : QWidget(parent) {
    // The stretches at the top and bottom of the column keep the content centred in height.
    setObjectName(QStringLiteral("floorEmptyState"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(32, 32, 32, 32);
    col->setSpacing(10);
    col->addStretch(1);
    auto *chair = new QLabel(this);
    chair->setAlignment(Qt::AlignCenter);
    chair->setPixmap(AppEmoji::pixmap(QStringLiteral("🪑"), 64));
    col->addWidget(chair);
    auto *title = new QLabel(QStringLiteral("Bắt đầu thiết lập"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 800; color: %1;")
                             .arg(AppColors::css(AppColors::deepNavy)));
    col->addWidget(title);
    auto *lines = new QLabel(
        QStringLiteral("Thêm khu vực (Trong nhà, Ngoài trời...)\nRồi thêm bàn vào từng khu"), this);
    lines->setAlignment(Qt::AlignCenter);
    lines->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(AppColors::css(AppColors::mutedGrey)));
    col->addWidget(lines);
    auto *button = new QPushButton(AppIcons::icon(QStringLiteral("add"), Qt::white, 20),
                                   QStringLiteral("Bắt đầu thiết lập ngay"), this);
    button->setObjectName(QStringLiteral("floorSetUpButton"));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 12px;"
                                         " min-height: 48px; font-size: 15px; font-weight: 700; }")
                              .arg(AppColors::css(AppColors::deepNavy)));
    // The callback is copied into the connection, and an empty one makes the button do nothing.
    connect(button, &QPushButton::clicked, this, [onSetUp] { if (onSetUp) onSetUp(); });
    col->addWidget(button);
    col->addStretch(1);
}

// ---------------------------------------------------------------------------------------------- table card

TableCard::TableCard(const BanTableModel &table, std::optional<BanSessionModel> session, const BanZoneModel &zone,
                     const QString &cardSize, QWidget *parent)
    : PressArea(parent), m_table(table), m_session(std::move(session)), m_zone(zone), m_size(cardSize) {
    setObjectName(QStringLiteral("tableCard"));
    // The share is how far the card is painted as occupied, from 0 for free to 1. It starts at its
    // end value, so a new card shows its state without an animation.
    m_share = m_session ? 1 : 0;
    followItems();
}

// Compares the old and new sessions before the old one is replaced, then does only what the
// difference calls for. The same session with another guest count keeps its watch; another session
// on the same table gets a new watch but no animation, as the card stays occupied.
void TableCard::setSession(std::optional<BanSessionModel> session) {
    const bool was = m_session.has_value();
    // No session counts as an empty id, so guests arriving or leaving registers as a change just
    // as a swap of sessions does.
    const bool changedSession = (m_session ? m_session->id : QString()) != (session ? session->id : QString());
    m_session = std::move(session);
    // Has to follow the assignment above, because followItems() reads the id from m_session.
    if (changedSession) followItems();
    if (was != m_session.has_value()) {
        // Starts from the share as it stands, not from 0 or 1, so a change during a running
        // animation doesn't make the colour jump.
        const qreal from = m_share;
        const qreal to = m_session ? 1 : 0;
        platform::ui::anim::tween(this, from, to, 300, QEasingCurve::InOutCubic, [this](qreal v) {
            m_share = v;
            update();
        });
    }
    updateGeometry(); // its lines may take another height
    update();
}

// Lets go of the old guard and figures before anything else, so that the dishes and amount of an
// earlier session are never shown under a new one. A free table ends up with no guard and blank
// figures.
void TableCard::followItems() {
    m_itemsGuard.reset();
    m_figures = {};
    if (!m_session) return;
    m_itemsGuard = std::make_unique<QObject>();
    platform::state::ProviderContainer::instance().watch(
        m_itemsGuard.get(), sessionItemsProvider(m_session->id),
        [this](const platform::state::AsyncValue<QList<BanSessionItemModel>> &items) {
            // A null list means there is no value to show, and the figures go blank; the card then
            // counts 0 dishes and leaves out staff and amount.
            const QList<BanSessionItemModel> *list = items.valueOrNull();
            m_figures = list ? sessionFigures(*list) : SessionFigures{};
            updateGeometry(); // the staff and amount lines may take another height
            update();
        });
}

// The order is a contract with layOutIn(): 0 is the badge, 1 the name, 2 the seats or guests, and
// what follows is optional. A free table has exactly three entries, an occupied one up to five.
QStringList TableCard::lines() const {
    QStringList out;
    out << (m_session ? QStringLiteral("● Có khách") : QStringLiteral("○ Trống")) << m_table.name;
    if (!m_session) {
        out << QString::number(m_table.capacity) + QStringLiteral(" chỗ");
        return out;
    }
    out << QString::number(m_session->guestCount) + QStringLiteral(" khách • ") + QString::number(m_figures.dishes) +
               QStringLiteral(" món");
    // A small card leaves the staff out to save height; the other sizes show it when there is a
    // name to show.
    if (m_size != TableCardSize::kSmall && !m_figures.staff.isEmpty())
        out << QStringLiteral("NV: ") + m_figures.staff;
    // An amount of 0 adds no line, so the card doesn't grow before something has been ordered.
    if (m_figures.amount > 0) out << fmtVnd(m_figures.amount);
    return out;
}

namespace {

// `text` in lines no wider than `width`, broken at spaces (a word wider than a line breaks where the line ends).
QStringList wrappedLines(const QString &text, const QFontMetricsF &fm, qreal width) {
    // Takes the longest start that fits, then moves back to a space. With 7 characters to a line,
    // "Bàn VIP 12" is cut at 7 and gives "Bàn VIP" and "12". Blank text gives an empty list.
    QStringList lines;
    QString rest = text.trimmed();
    while (!rest.isEmpty()) {
        if (fm.horizontalAdvance(rest) <= width) {
            lines << rest;
            break;
        }
        // The cut never falls below 1, so each round uses up at least one character and the loop
        // ends even at a width of 0.
        int cut = int(rest.size());
        while (cut > 1 && fm.horizontalAdvance(rest.left(cut)) > width) --cut;
        // Looks one character past the cut, so that a word ending exactly at the limit is kept
        // whole and not sent to the next line.
        const int space = int(rest.left(cut + 1).lastIndexOf(QLatin1Char(' ')));
        if (space > 0) cut = space;
        lines << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    return lines;
}

// Splits at spaces as wrappedLines() does, so a result no wider than the line means that no word
// will be broken inside. Empty text gives 0.
qreal widestWord(const QString &text, const QFontMetricsF &fm) {
    qreal widest = 0;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = qMax(widest, fm.horizontalAdvance(word));
    return widest;
}

// An amount ("1.235.607.890 đ") in lines no wider than `width`, broken only between its groups of digits (the
// "." stays at the end of its line) or before the currency sign, never inside a group.
QStringList wrappedFigure(const QString &text, const QFontMetricsF &fm, qreal width) {
    QStringList pieces; // each with what follows it: "1.", "235.", "890 ", "đ"
    QString piece;
    for (const QChar c : text) {
        piece += c;
        if (c == QLatin1Char('.') || c == QLatin1Char(' ')) {
            pieces << piece;
            piece.clear();
        }
    }
    if (!piece.isEmpty()) pieces << piece;
    QStringList lines;
    QString line;
    for (const QString &p : pieces) {
        // Measured without the trailing space, which isn't painted. The test for an empty line
        // lets a piece wider than the card stand on its own line instead of putting a blank one
        // before it.
        if (!line.isEmpty() && fm.horizontalAdvance((line + p).trimmed()) > width) {
            lines << line.trimmed();
            line.clear();
        }
        line += p;
    }
    if (!line.trimmed().isEmpty()) lines << line.trimmed();
    return lines;
}

} // namespace

// Uses the same box, one pixel in on each side, as paintEvent().
TableCard::Layout TableCard::layOut() const { return layOutIn(QRectF(rect()).adjusted(1, 1, -1, -1)); }

// Turns the texts into placed lines for a given box without touching the card, so it serves
// painting, measuring and paintedLines() alike. It settles the scale first, then the badge's row,
// then stacks the other lines below. The box's width decides the wrapping; its height affects only
// the scale.
TableCard::Layout TableCard::layOutIn(const QRectF &box) const {
    const QStringList texts = lines();
    Layout out;
    // The size's scale, smaller on a card too short for the badge's row and the name under it.
    const auto headHeight = [](qreal s) {
        // The padding above and below, the icon, the gap and the name: at scale 1 that is 24 + 20
        // + 6, so 50 px plus the height of one line of the name.
        return 24 * s + qRound(20 * s) + 6 * s + QFontMetricsF(fontOf(17 * s, QFont::Black)).height();
    };
    // Starts from the size's own scale and steps down by 0.02 until the head fits, with 2 px of
    // tolerance, or the scale reaches about 0.5. Below that the content may run past the box.
    qreal s = sizeScale(m_size);
    while (s > 0.5 && headHeight(s) > box.height() + 2) s -= 0.02;
    out.scale = s;
    const qreal pad = 12 * s;
    const QRectF inner = box.adjusted(pad, pad, -pad, -pad);
    out.iconSize = qRound(20 * s);
    const QFontMetricsF badgeMetrics(fontOf(11 * s, QFont::Bold));
    // The badge at the right of its row; on a card too narrow for it, over two lines.
    const QStringList badge = wrappedLines(texts[0], badgeMetrics, inner.width());
    // At least the icon's height is kept for this row, even when the badge's text is lower, so the
    // name never starts beside the icon.
    qreal badgeBottom = inner.top() + out.iconSize;
    // A badge on one line gets a box as tall as the icon, and paintEvent() centres it in height
    // against the icon.
    if (badge.size() == 1) {
        out.lines << Line{texts[0], QRectF(inner.left(), inner.top(), inner.width(), out.iconSize), 11 * s,
                          QFont::Bold, Line::Badge};
    } else {
        qreal by = inner.top();
        for (const QString &part : badge) {
            out.lines << Line{part, QRectF(inner.left(), by, inner.width(), badgeMetrics.height()), 11 * s, QFont::Bold,
                              Line::Badge};
            by += badgeMetrics.height();
        }
        badgeBottom = qMax(badgeBottom, by);
    }
    // The zone's icon only where the badge leaves it room.
    out.icon = out.iconSize + 4 * s + badgeMetrics.horizontalAdvance(texts[0]) <= inner.width();

    // Under the badge, top to bottom: the name, the guests or seats, the staff and the amount. A name or a figure
    // wider than the card goes on over as many lines as it needs (the grid gives the card their height; an amount
    // breaks between its groups of digits); only the staff line stays one line, cut with "…".
    QList<Line> wanted{{texts[1], {}, 17 * s, QFont::Black, Line::Name}, {texts[2], {}, 12 * s, QFont::Medium, Line::Detail}};
    // The staff line is known by its prefix, which must stay the same as the one lines() writes;
    // anything else after the third text is treated as an amount.
    for (int i = 3; i < texts.size(); ++i) {
        if (texts[i].startsWith(QStringLiteral("NV: ")))
            wanted << Line{texts[i], {}, 11 * s, QFont::Normal, Line::Staff};
        else
            wanted << Line{texts[i], {}, 14 * s, QFont::ExtraBold, Line::Amount};
    }
    // The same 6 px gap that headHeight() counts; change both together.
    qreal y = badgeBottom + 6 * s;
    for (Line line : wanted) {
        // A name breaks only between its words: on a card too narrow for its longest word it takes a smaller size.
        if (line.kind == Line::Name || line.kind == Line::Detail)
            while (line.px > 8 && widestWord(line.text, QFontMetricsF(fontOf(line.px, line.weight))) > inner.width())
                line.px -= 0.5;
        // Made after the shrinking above, since both the wrapping and the line's height depend on
        // the final size.
        const QFontMetricsF fm(fontOf(line.px, line.weight));
        const QStringList parts = line.kind == Line::Staff    ? QStringList{line.text}
                                  : line.kind == Line::Amount ? wrappedFigure(line.text, fm, inner.width())
                                                              : wrappedLines(line.text, fm, inner.width());
        // The search for each part starts after the one before it, so repeated words get their own
        // places: in "Bàn Bàn" split in two, the parts begin at 0 and 4.
        int at = 0;
        for (const QString &part : parts) {
            Line placed = line;
            placed.text = part;
            // Only a text that was split records its whole and its offset. paintEvent() takes an
            // offset of 0 or more as the sign to draw a part, so unsplit lines must keep their
            // default.
            if (parts.size() > 1) {
                placed.whole = line.text;
                placed.from = int(line.text.indexOf(part, at));
                at = qMax(at, placed.from + int(part.size()));
            }
            placed.box = QRectF(inner.left(), y, inner.width(), fm.height());
            out.lines << placed;
            y += fm.height() + 2 * s;
        }
    }
    // Takes back the gap added after the last line and adds the lower padding in its place.
    out.bottom = y - 2 * s + pad;
    return out;
}

// Lays out in a box of practically endless height, so the scale isn't reduced and the result is
// the height the card would like. Left edge and width match layOut(), which keeps the wrapping
// equal. A bottom of 97.3 gives 98, plus the 1 px margin: 99.
int TableCard::heightForWidth(int width) const {
    return qCeil(layOutIn(QRectF(1, 1, width - 2, 1e6)).bottom) + 1;
}

// Gives the texts after wrapping, so a name over two lines counts as two entries. The staff line
// comes back in full even where painting shortens it.
QStringList TableCard::paintedLines() const {
    QStringList out;
    for (const Line &line : layOut().lines) out << line.text;
    return out;
}

// Answers for the card's present size, so the result can change when the card is resized.
bool TableCard::paintsZoneIcon() const { return layOut().icon; }

// Places nothing by itself: positions, sizes and line breaks come from layOut(), and only the
// colours are decided while painting. They follow m_share, which lets the card fade between free
// and occupied.
void TableCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Layout layout = layOut();
    const qreal s = layout.scale;
    const QColor zone = zoneColor(m_zone);
    const QColor white = AppColors::color(AppColors::white);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor border = zone;
    // The border fades out as the fill takes on the zone's colour: alpha 0.25 on a free card,
    // 0.125 halfway and 0 when occupied.
    border.setAlphaF(0.25 * (1 - m_share));
    p.setPen(QPen(border, 1.5));
    p.setBrush(mix(white, zone, m_share));
    p.drawRoundedRect(box, 14 * s, 14 * s);

    // The same 12 px padding as in layOutIn(), so the icon lines up with the badge's row.
    const QPointF corner = box.topLeft() + QPointF(12 * s, 12 * s);
    if (layout.icon) p.drawPixmap(corner, zoneIconPixmap(m_zone.iconCode, mix(zone, white, m_share), layout.iconSize));
    for (const Line &line : layout.lines) {
        // White is right for the occupied badge, the staff and the amount, which appear only with
        // a session; the other kinds are recoloured below.
        QColor color = white;
        // The badge follows m_session and not m_share: its text changes at once with the session,
        // and its colour changes with it.
        if (line.kind == Line::Badge && !m_session) color = AppColors::color(AppColors::tables::free);
        if (line.kind == Line::Name) color = mix(AppColors::color(AppColors::deepNavy), white, m_share);
        if (line.kind == Line::Detail) color = mix(AppColors::color(AppColors::tables::mutedNavy), white, m_share);
        p.setFont(fontOf(line.px, line.weight));
        p.setPen(color);
        // The badge keeps to the right because the zone's icon sits at the left of the same row;
        // the other lines start at the left.
        const int align =
            line.kind == Line::Badge ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
        if (line.from >= 0)
            PaintedText::drawPart(p, this, line.box, align, line.text, line.whole, line.from);
        else
            PaintedText::draw(p, this, line.box, align, line.text,
                              line.kind == Line::Staff ? PaintedText::MayShorten : PaintedText::Whole);
    }
}

} // namespace app::ban

#include "moc_FloorWidgets.cpp"
