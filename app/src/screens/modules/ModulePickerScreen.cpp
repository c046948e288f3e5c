/*
 * Shows the modules that are not active yet as a grid of painted cards under a collapsing header,
 * and activates the one chosen. The constructor filters the registry, and layoutCards() arranges
 * the cards again on each resize. A press travels from the card's chosen signal to choose(), which
 * marks the page busy and the card added, then starts runChoice(). That coroutine waits, activates
 * the module and closes the route with its key, or on an error restores the card and clears the
 * busy mark.
 */
#include "screens/modules/ModulePickerScreen.h"

#include "shared/widgets/PaintedText.h"

#include "core/providers/AppProviders.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "core/utils/Responsive.h"
#include "platform/async/Delay.h"
#include "platform/errors/AppError.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "platform/ui/Tap.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QtMath>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app {

// ---- PickerCard --------------------------------------------------------------------------------------------

QColor PickerCard::darker75(const QColor &c) {
    // Each channel is rounded on its own, so 200 becomes 150 and 255 becomes 191. Alpha is not
    // carried over: the result is opaque.
    return QColor(qRound(c.red() * 0.75), qRound(c.green() * 0.75), qRound(c.blue() * 0.75));
}

PickerCard::PickerCard(ModuleTileData tile, int position, QWidget *parent) : QFrame(parent), m_tile(std::move(tile)) {
    setObjectName(QStringLiteral("pickerCard_") + m_tile.key);
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(120, 120);
    // The last argument grows by 70 with each position (0, 70, 140 and so on), so the cards do not
    // all fade in alike.
    platform::ui::anim::fade(this, 0.0, 1.0, 300, QEasingCurve::OutCubic, position * 70);
    // An added module takes the press and does nothing with it.
    auto *tap = platform::ui::Tap::on(this, [this] {
        if (!m_added) emit chosen(this);
    });
    tap->pressedChanged = [this](bool down) {
        // An added card never counts as pressed, so it doesn't shrink under the pointer.
        m_pressed = down && !m_added;
        update();
    };
}

// This works in both directions: runChoice() passes false to make the card selectable again after
// a failed activation.
void PickerCard::setAdded(bool added) {
    m_added = added;
    setCursor(added ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void PickerCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The wider gap at the bottom leaves room inside the widget for the shadow, which is the
    // card's shape moved down by 5 px.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -8);
    // Moving the origin to the centre, scaling and moving it back makes a pressed card shrink
    // towards its middle instead of its top left corner.
    p.translate(box.center());
    const qreal s = m_pressed ? 0.94 : 1.0;
    p.scale(s, s);
    p.translate(-box.center());
    const QColor base = m_added ? AppColors::color(AppColors::green) : m_tile.qcolor();
    QPainterPath shape;
    shape.addRoundedRect(box, 22, 22);
    QColor shadow = base;
    shadow.setAlphaF(0.25);
    p.fillPath(shape.translated(0, 5), shadow);
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, m_added ? AppColors::color(AppColors::addedGreen) : base);
    g.setColorAt(1, darker75(base));
    p.fillPath(shape, g);

    const QRectF sq(box.left() + 14, box.top() + 14, 44, 44);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::translucent(AppColors::white, 51));
    p.drawRoundedRect(sq, 12, 12);
    // 13 is half of the 26 px icon, which centres it in the square.
    p.drawPixmap(QPointF(sq.center().x() - 13, sq.center().y() - 13),
                 AppIcons::pixmap(m_added ? QStringLiteral("check") : m_tile.icon, Qt::white, 26, devicePixelRatioF()));

    QFont f = font();
    // The texts are placed from the bottom up: this pill first, the subtitle 8 px above it, then
    // the title 2 px above the subtitle. A taller title therefore grows towards the icon.
    const QRectF pill(box.left() + 14, box.bottom() - 14 - 24, m_added ? 92 : 70, 24);
    p.setBrush(AppColors::translucent(AppColors::white, 60));
    p.drawRoundedRect(pill, 12, 12);
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    PaintedText::draw(p, this, pill, Qt::AlignCenter, m_added ? QStringLiteral("✓ Đã thêm") : QStringLiteral("+ Thêm"));

    f.setPixelSize(12);
    f.setBold(false);
    p.setFont(f);
    const qreal subH = p.fontMetrics().height();
    const QRectF sub(box.left() + 14, pill.top() - 8 - subH, box.width() - 28, subH);
    QColor subColor = Qt::white;
    subColor.setAlphaF(0.85);
    p.setPen(subColor);
    const QString subtitle = m_added ? QStringLiteral("Đã thêm vào dashboard!") : m_tile.subtitle;
    PaintedText::draw(p, this, sub, Qt::AlignLeft | Qt::AlignVCenter, subtitle, PaintedText::MayShorten);
    // The box is 4 px narrower than the card, so this width equals the cardWidth - 32 that
    // extraTitleHeight() measures with. The two must stay equal, or the reserved height would not
    // match the painted title.
    const TitleFit fit = titleFit(box.width() - 28);
    p.setFont(fit.font);
    const QRectF title(box.left() + 14, sub.top() - 2 - fit.height, box.width() - 28, fit.height);
    p.setPen(Qt::white);
    PaintedText::draw(p, this, title, fit.flags, m_tile.title);
}

PickerCard::TitleFit PickerCard::titleFit(qreal width) const {
    // The module's name, whole: on one line at the largest size from 16 px down to 13 px that holds it, else on
    // lines of its own at 14 px.
    TitleFit fit;
    fit.font = font();
    fit.font.setBold(true);
    // The loop tries 16, 15, 14 and 13 px and stops at 13 even if the name is still too wide. The
    // check after it tells the two outcomes apart and switches to wrapping.
    for (int px = 16;; --px) {
        fit.font.setPixelSize(px);
        if (px <= 13 || QFontMetricsF(fit.font, this).horizontalAdvance(m_tile.title) <= width) break;
    }
    if (QFontMetricsF(fit.font, this).horizontalAdvance(m_tile.title) > width) {
        fit.font.setPixelSize(14);
        fit.flags = Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap;
    }
    // The rectangle is practically unlimited in height, so the result is the full height of the
    // wrapped lines, or of the single line.
    fit.height = QFontMetricsF(fit.font, this).boundingRect(QRectF(0, 0, width, 1e6), fit.flags, m_tile.title).height();
    return fit;
}

int PickerCard::extraTitleHeight(int cardWidth, int height) const {
    const TitleFit fit = titleFit(cardWidth - 32);
    if (!(fit.flags & Qt::TextWordWrap)) return 0;
    // Lines of their own stand between the icon and the subtitle: the card's margins, the icon, the name, the
    // subtitle, the button and the shadow.
    QFont sub = font();
    sub.setPixelSize(12);
    // The fixed parts add up to 122 px. With a name 36 px high and a subtitle of 15 px the card
    // needs 173 px, so a height of 150 gives 23 extra. These numbers mirror paintEvent() and have
    // to change with it.
    const qreal need = 2 + 14 + 44 + 6 + fit.height + 2 + QFontMetricsF(sub, this).height() + 8 + 24 + 14 + 8;
    return qMax(0, qCeil(need) - height);
}

// ---- PickerHeader ------------------------------------------------------------------------------------------

PickerHeader::PickerHeader(QString countText, QWidget *parent)
    : QWidget(parent), m_count(std::move(countText)), m_back(new QPushButton(this)) {
    setObjectName(QStringLiteral("pickerHeader"));
    // The widget's height is the only record of how far the header is collapsed; collapse()
    // derives everything from it.
    setFixedHeight(kOpen);
    m_back->setObjectName(QStringLiteral("pickerBack"));
    m_back->setIcon(AppIcons::icon(QStringLiteral("arrow_back"), Qt::white));
    m_back->setFlat(true);
    m_back->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;min-height:36px;padding:0;}"));
    // The button never moves. Its centre lies at y = 28, the middle of the closed header, and the
    // closed title lines up with it.
    m_back->setGeometry(8, 10, 44, 36);
}

// Scrolling by 30 px gives a height of 100. From 74 px on it stays at 56, and a negative offset
// leaves it at 130.
void PickerHeader::followScroll(int offset) { setFixedHeight(qBound(kClosed, kOpen - offset, kOpen)); }

// A height of 93 gives 37 / 74 = 0.5, halfway closed.
qreal PickerHeader::collapse() const { return qreal(kOpen - height()) / (kOpen - kClosed); }

void PickerHeader::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), AppColors::color(AppColors::deepNavy));
    const qreal t = collapse();
    // Open: the title under the back button, the count below it. Closed: the title beside the button.
    QFont f = font();
    f.setFamilies({QStringLiteral("Outfit")});
    // All sizes and positions are interpolated with t: the title goes from 24 to 18 px, the icon
    // from 24 to 20 px, and the left edge from 16 to 60, just past the button's right edge at 52.
    f.setPixelSize(qRound(24 - 6 * t));
    f.setWeight(QFont::ExtraBold);
    const qreal iconSize = 24 - 4 * t;
    const qreal fh = QFontMetricsF(f).height();
    const qreal titleTop = 56 * (1 - t) + (28 - fh / 2) * t;
    const qreal left = 16 + 44 * t;
    const QRectF iconBox(left, titleTop + (fh - iconSize) / 2, iconSize, iconSize);
    p.drawPixmap(iconBox.topLeft(), AppIcons::pixmap(QStringLiteral("add_chart"), Qt::white, int(iconSize),
                                                     devicePixelRatioF()));
    p.setFont(f);
    p.setPen(Qt::white);
    // The box starts 8 px after the icon and ends 16 px before the right edge.
    const QRectF titleBox(iconBox.right() + 8, titleTop, width() - iconBox.right() - 24, fh);
    PaintedText::draw(p, this, titleBox, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Thêm Modules"));
    if (t < 0.6) {
        QFont small = font();
        small.setPixelSize(14);
        p.setFont(small);
        QColor c = AppColors::translucent(AppColors::white, 180);
        // The count fades faster than the header closes: at t = 0.3 it has half its opacity, and
        // from 0.6 on it is not drawn.
        c.setAlphaF(c.alphaF() * (1 - t / 0.6));
        p.setPen(c);
        PaintedText::draw(p, this, QRectF(16, titleBox.bottom() + 4, width() - 32, 20), Qt::AlignLeft | Qt::AlignVCenter, m_count);
    }
}

// ---- ModulePickerScreen ------------------------------------------------------------------------------------

int &ModulePickerScreen::firstWaitMs() {
    // The caller gets a reference to this one static value, so writing to it changes the wait for
    // every screen's later choices.
    static int ms = 80;
    return ms;
}

int &ModulePickerScreen::secondWaitMs() {
    static int ms = 350;
    return ms;
}

int ModulePickerScreen::columnsFor(int w) {
    // The limits are exclusive: a width of exactly 1200 gives 5 columns and exactly 600 gives 2.
    // aspectFor() uses the same limits, so the two should change together.
    if (w > 1200) return 6;
    if (w > 900) return 5;
    if (w > 600) return 4;
    return 2;
}

double ModulePickerScreen::aspectFor(int w) {
    if (w > 1200) return 1.2;
    if (w > 900) return 1.15;
    if (w > 600) return 1.1;
    // Below 1 the card is taller than it is wide, which suits the two-column layout.
    return 0.88;
}

ModulePickerScreen::ModulePickerScreen(QStringList activeKeys, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("modulePicker"));
    // The offered modules keep the registry's order, and active keys the registry does not know
    // have no effect.
    for (const ModuleTileData &t : moduleTileRegistry())
        if (!activeKeys.contains(t.key)) m_offered << t;

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // The header takes its text once, so the list of offered modules has to be complete before
    // this line.
    m_header = new PickerHeader(countText(), this);
    connect(m_header->backButton(), &QPushButton::clicked, this, [this] { platform::ui::Navigator::of(this)->pop(); });
    col->addWidget(m_header);

    if (m_offered.isEmpty()) {
        auto *empty = new QWidget(this);
        empty->setObjectName(QStringLiteral("pickerEmpty"));
        auto *ec = new QVBoxLayout(empty);
        ec->addStretch(1);
        auto *check = new QLabel(empty);
        check->setPixmap(AppIcons::pixmap(QStringLiteral("check"), AppColors::color(AppColors::green), 64,
                                          devicePixelRatioF()));
        check->setAlignment(Qt::AlignCenter);
        ec->addWidget(check);
        auto *t1 = new QLabel(QStringLiteral("Tất cả bật rồi! 🎉"), empty);
        t1->setAlignment(Qt::AlignCenter);
        t1->setFont(AppEmoji::withFallback(t1->font()));
        t1->setStyleSheet(QStringLiteral("color:%1;font-size:20px;font-weight:700;")
                          .arg(AppColors::css(AppColors::deepNavy)));
        ec->addWidget(t1);
        auto *t2 = new QLabel(QStringLiteral("Không còn module nào để thêm"), empty);
        t2->setAlignment(Qt::AlignCenter);
        t2->setStyleSheet(QStringLiteral("color:%1;").arg(AppColors::css(AppColors::mutedGrey)));
        ec->addWidget(t2);
        ec->addStretch(1);
        col->addWidget(empty, 1);
        // In this case there is no grid, no scroll area and no card. layoutCards() relies on the
        // null grid to do nothing on later resizes.
        return;
    }

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *gridHost = new QWidget(scroll);
    gridHost->setObjectName(QStringLiteral("pickerGrid"));
    m_grid = new QGridLayout(gridHost);
    m_grid->setContentsMargins(16, 16, 16, 16);
    m_grid->setSpacing(16);
    for (int i = 0; i < m_offered.size(); ++i) {
        auto *card = new PickerCard(m_offered[i], i, gridHost);
        connect(card, &PickerCard::chosen, this, &ModulePickerScreen::choose);
        m_cards << card;
    }
    scroll->setWidget(gridHost);
    col->addWidget(scroll, 1);
    // The header collapses from 130 to 56 px as the grid scrolls.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_header, &PickerHeader::followScroll);
    m_scroll = scroll;
    // The cards are only children of the grid's host until this call puts them into the layout.
    layoutCards();
}

QString ModulePickerScreen::countText() const {
    return QString::number(m_offered.size()) + QStringLiteral(" tính năng có thể thêm");
}

PickerCard *ModulePickerScreen::card(const QString &key) const {
    for (PickerCard *c : m_cards)
        if (c->tile().key == key) return c;
    // A key that is unknown or already active has no card, so callers must expect null.
    return nullptr;
}

void ModulePickerScreen::layoutCards() {
    if (!m_grid) return;
    // The window's width picks the columns and the proportions, while the page's own width below
    // gives the room to share out.
    const int w = Responsive::windowWidth(this);
    const int cols = columnsFor(w);
    // 32 is the grid's left and right margin, and 16 the gap between columns. At 1000 px for both
    // widths there are 5 columns: 1000 - 32 - 64 = 904, cards 180 wide and 156 high. The minimum
    // of 200 keeps the result positive for a very narrow page.
    const int available = qMax(200, width()) - 32 - 16 * (cols - 1);
    const int cardHeight = int(available / cols / aspectFor(w));
    // Cards are placed again only when the column count changes. It starts at 0, so the first call
    // always places them.
    if (cols != m_columns) {
        m_columns = cols;
        for (PickerCard *c : m_cards) m_grid->removeWidget(c);
        for (int i = 0; i < m_cards.size(); ++i) m_grid->addWidget(m_cards[i], i / cols, i % cols);
        // Six is the most columnsFor() returns. Going through all six takes the stretch from
        // columns that are no longer used, which would otherwise keep claiming width.
        for (int c = 0; c < 6; ++c) m_grid->setColumnStretch(c, c < cols ? 1 : 0);
    }
    // A row where a name takes more lines grows for them: the icon keeps its place above the name.
    const int cardWidth = available / cols;
    for (int row = 0; row * cols < m_cards.size(); ++row) {
        int extra = 0;
        // The upper bound is cut to the number of cards, since the last row may not be full.
        for (int i = row * cols; i < qMin(int(m_cards.size()), (row + 1) * cols); ++i)
            extra = qMax(extra, m_cards[i]->extraTitleHeight(cardWidth, qMax(120, cardHeight)));
        // The whole row gets the largest extra height, so its cards stay equally high, and never
        // below 120 px before that extra.
        for (int i = row * cols; i < qMin(int(m_cards.size()), (row + 1) * cols); ++i)
            m_cards[i]->setFixedHeight(qMax(120, cardHeight) + extra);
    }
}

void ModulePickerScreen::resizeEvent(QResizeEvent *) { layoutCards(); }

void ModulePickerScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::color(AppColors::cream));
}

namespace {
// The key is a copy and both widgets are guarded pointers, because the page or the card may be
// gone after any of the waits.
QCoro::Task<> runChoice(QPointer<ModulePickerScreen> screen, QPointer<PickerCard> card, QString key) {
    co_await platform::delay(ModulePickerScreen::firstWaitMs());
    co_await platform::delay(ModulePickerScreen::secondWaitMs());
    // If the page was closed during the waits, the choice is dropped before anything is activated.
    if (!screen) co_return;
    try {
        // The local shared_ptr keeps the repository alive until the awaited activation has
        // finished.
        const std::shared_ptr<ModuleRepository> repo =
            platform::state::ProviderContainer::instance().read(moduleRepositoryProvider);
        co_await repo->activate(key);
    } catch (const std::exception &e) {
        if (!screen) co_return;
        // choose() showed the card as added in advance, so a failure has to take that back.
        // Clearing the busy mark below then allows another attempt.
        if (card) card->setAdded(false);
        platform::ui::Snack::error(screen, QStringLiteral("Lỗi: ") + platform::errorText(e));
        screen->setProperty("pickerBusy", false);
        co_return;
    }
    // If the page went away during the activation, the module stays activated and there is just no
    // route left to close.
    if (!screen) co_return;
    platform::ui::Navigator *nav = platform::ui::Navigator::of(screen);
    // The route is closed only if this page is still the current one. The result is a QString
    // inside std::any, so the receiver must cast it to exactly that type.
    if (nav && nav->isCurrent(screen)) nav->closeRoute(screen, std::any(key));
}
} // namespace

void ModulePickerScreen::choose(PickerCard *card) {
    if (!card || card->isAdded()) return;
    // A second choice while the first one runs is ignored: the page closes once, with the first key.
    if (property("pickerBusy").toBool()) return;
    // The mark is a dynamic property that runChoice() clears on an error only. After a success it
    // stays set until the page is gone.
    setProperty("pickerBusy", true);
    card->setAdded(true);
    runChoice(QPointer<ModulePickerScreen>(this), QPointer<PickerCard>(card), card->tile().key);
}

} // namespace app

#include "moc_ModulePickerScreen.cpp"
