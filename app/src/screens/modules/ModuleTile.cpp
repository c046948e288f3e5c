/*
 * Draws the module tile and the add tile and runs their press, edit and entrance animations. Title
 * geometry comes from titleLayoutFor(): layoutTitle() stores its result in m_layout, paintEvent()
 * places icon, subtitle and title by it, and heightForTitle() runs the same search to tell how
 * tall a tile must be. Presses arrive through Tap callbacks that move m_scale and m_pressed, while
 * edit mode moves m_jiggleValue; paintEvent() turns these into one transform about the tile's
 * centre. The title changes hands between a QLabel and the painter, so a change to m_scale or
 * m_editing must be followed by syncTitleShown().
 */
#include "screens/modules/ModuleTile.h"

#include "shared/widgets/PaintedText.h"

#include "shared/widgets/TapArea.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/Responsive.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Ripple.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Tap.h"

#include <algorithm>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>
#include <QVariantAnimation>
#include <QtMath>

namespace app {

namespace {

// A round button whose picture alone is scaled: the widget keeps its 28 px, so the area that takes
// the tap stays the same while m_scale changes.
class RemoveBadge : public TapArea {
public:
    explicit RemoveBadge(QWidget *parent) : TapArea(parent) {
        setObjectName(QStringLiteral("removeBadge"));
        setFixedSize(28, 28);
    }
    // Pops in from nothing: elastic, 320 ms after 60 ms.
    void popIn() {
        // The tween's callback holds a QPointer, so a step that comes after the badge is gone does
        // nothing.
        QPointer<RemoveBadge> self(this);
        platform::ui::anim::tween(this, 0.0, 1.0, 320, QEasingCurve::OutElastic, [self](qreal v) {
            if (!self) return;
            self->m_scale = v;
            self->update();
        }, 60);
    }
    qreal scale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The two translations put the scaling's fixed point at the middle, (14, 14); without them
        // the badge would grow out of its top left corner.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(m_scale, m_scale);
        p.translate(-width() / 2.0, -height() / 2.0);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(AppColors::color(AppColors::red));
        // The 2 px pen straddles the outline, so a 26 px circle set in by 1 px fills the 28 px
        // widget exactly and is not cut at its edges.
        p.drawEllipse(QRectF(1, 1, 26, 26));
        p.drawPixmap(QPointF(6, 6), AppIcons::pixmap(QStringLiteral("remove"), Qt::white, 16, devicePixelRatioF()));
    }

private:
    qreal m_scale = 1.0;
};

} // namespace

// Returns a reference to the one value shared by the tiles, so a caller can set it. It is read at
// each press, so a new value counts from the next press on.
int &ModuleTile::tapDelayMs() {
    static int ms = 160;
    return ms;
}

// Works from its arguments alone, which lets heightForTitle() try heights without touching the
// tile. It pads the shape, sets the subtitle's strip at the bottom, searches for a title font,
// then stacks the title upwards from the subtitle or from the bottom edge.
ModuleTile::TitleLayout ModuleTile::titleLayoutFor(const QString &title, const QFont &base, const QRect &shape,
                                                   bool large) {
    // paintEvent() sets the subtitle's 13 or 12 px by itself; the two places must change together,
    // or the strip measured here no longer suits the text drawn.
    const int titlePx = large ? 22 : 18, subtitlePx = large ? 13 : 12;
    // The size's padding, less on a tile too small for it.
    const int padX = qBound(12, shape.width() / 10, large ? 20 : 14);
    // A small tile with a shape 98 px high gets 98 / 7 = 14 above and 98 / 9 = 10 below; at 60 px
    // high the lower bounds hold and give 10 and 8.
    const int padTop = qBound(10, shape.height() / 7, large ? 20 : 14);
    const int padBottom = qBound(8, shape.height() / 9, large ? 16 : 12);
    TitleLayout out;
    out.content = shape.adjusted(padX, padTop, -padX, -padBottom);
    QFont sub = base;
    sub.setPixelSize(subtitlePx);
    sub.setBold(true);
    const int subtitleH = QFontMetrics(sub).height();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 that lets the strip end
    // on the content's own last row.
    out.subtitleBox = QRect(out.content.left(), out.content.bottom() - subtitleH + 1, out.content.width(), subtitleH);
    QFont f = base;
    f.setWeight(QFont::Black);
    // The title's box at the content's width, broken between words only; empty where a word is wider than the line.
    const auto measure = [&](int px) {
        f.setPixelSize(px);
        const int flags = Qt::AlignLeft | Qt::TextWordWrap;
        // Measured with fractional and with whole-pixel metrics, and the larger height wins, since
        // the same box has to hold the text both as a QLabel and as painted text. The huge height
        // lets the text wrap freely.
        const QRectF need = QFontMetricsF(f).boundingRect(QRectF(0, 0, out.content.width(), 1e6), flags, title);
        const QRect label = QFontMetrics(f).boundingRect(QRect(0, 0, out.content.width(), 1000000), flags, title);
        // Word wrap does not split a word, so a word too long for the line shows up as a width
        // beyond the content's. The invalid QSize tells the callers that this font size cannot be
        // used.
        if (need.width() > out.content.width() + 0.5 || label.width() > out.content.width()) return QSize();
        return QSize(out.content.width(), std::max(qCeil(need.height()), label.height()));
    };
    const auto lineHeight = [&](int px) {
        f.setPixelSize(px);
        return QFontMetrics(f).height();
    };
    const auto linesOf = [&](int px, QSize need) {
        f.setPixelSize(px);
        const QFontMetrics fm(f);
        // A text of n lines is one font height plus n - 1 line spacings. With a height of 20 and a
        // spacing of 22, a box 42 high gives 1 + 22 / 22 = 2 lines.
        return 1 + qMax(0, qRound(double(need.height() - fm.height()) / fm.lineSpacing()));
    };
    // The largest font down to a readable size that holds the title whole on one line above the subtitle, else on
    // two lines, else on three; else the largest font on as many lines as it takes; else the smallest font, which
    // the tile's height must make room for.
    const int readablePx = large ? 16 : 14;
    int px = 0;
    QSize box;
    // Keeps the first size that passes, going down from titlePx. Once px is set, later calls fall
    // straight through, so the order of the calls is the order of preference. A maxLines of 0
    // means no limit.
    const auto tryLines = [&](int maxLines, int smallest) {
        for (int size = titlePx; size >= smallest && !px; --size) {
            const QSize need = measure(size);
            if (!need.isValid() || need.height() > out.content.height()) continue;
            if (maxLines && linesOf(size, need) > maxLines) continue;
            // Only the one-line pass insists on room for the subtitle; with more lines the title
            // may take that room and the subtitle goes.
            if (maxLines == 1 && need.height() + 4 + subtitleH > out.content.height()) continue;
            px = size;
            box = need;
        }
    };
    // For a small tile this tries 18 to 14 px on one line, then 18 to 14 px on two, then on three:
    // a large font on two lines is taken only after 14 px on one line has failed.
    for (const int maxLines : {1, 2, 3}) tryLines(maxLines, readablePx);
    tryLines(0, kSmallestTitlePx);
    // No size fitted. The title still gets a box at the smallest font, perhaps taller than the
    // content, and fits = false is what keeps heightForTitle() searching. An overlong word has no
    // valid measure, so one line's height stands in.
    if (!px) {
        px = kSmallestTitlePx;
        box = measure(px);
        out.fits = false;
        if (!box.isValid()) box = QSize(out.content.width(), lineHeight(px));
    }
    out.titlePx = px;
    out.subtitle = out.content.height() >= box.height() + 4 + subtitleH;
    // Here bottom is the first row below the title: 4 px above the subtitle, or just past the
    // content when the subtitle is dropped.
    const int bottom = out.subtitle ? out.subtitleBox.top() - 4 : out.content.bottom() + 1;
    out.title = QRect(out.content.left(), bottom - box.height(), out.content.width(), box.height());
    return out;
}

// Lightness 0.5 becomes 0.72, while 0.9 stops at 1.0; without the bound the sum would leave the
// range that fromHslF() accepts.
QColor ModuleTile::lighten(const QColor &c) {
    float h, s, l, a;
    c.getHslF(&h, &s, &l, &a);
    return QColor::fromHslF(h, qBound(0.0f, s + 0.05f, 1.0f), qBound(0.0f, l + 0.22f, 1.0f), a);
}

QColor ModuleTile::darken(const QColor &c) {
    float h, s, l, a;
    c.getHslF(&h, &s, &l, &a);
    return QColor::fromHslF(h, s, qBound(0.0f, l - 0.18f, 1.0f), a);
}

// m_editing starts false whatever isEditing says, because setEditing() returns at once when
// nothing changes; the call at the end then does the full switch, after the badge, the title and
// the scale animation exist.
ModuleTile::ModuleTile(ModuleTileData data, bool isEditing, bool isEven, QWidget *parent)
    : QWidget(parent), m_data(std::move(data)), m_editing(false), m_isEven(isEven),
      m_ripple(new platform::ui::Ripple(this)), m_scaleMotion(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("moduleTile_") + m_data.key);
    setMinimumSize(120, 110);
    m_scaleMotion->setEasingCurve(QEasingCurve::InOutCubic);
    // The title is synced at each step, so the label goes away as soon as the scale leaves 1 and
    // returns on the step that reaches it.
    connect(m_scaleMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_scale = v.toReal();
        syncTitleShown();
        update();
    });
    // Whole, over more lines where the tile is narrower than it.
    m_title = new QLabel(m_data.title, this);
    m_title->setObjectName(QStringLiteral("tileTitle"));
    m_title->setProperty("identifies", true);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Lets a press on the words go through to the tile underneath.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::css(AppColors::white)));
    auto *badge = new RemoveBadge(this);
    badge->onTap = [this] { emit removeRequested(); };
    badge->hide();
    m_badge = badge;
    // A press flashes and ripples from the finger and shrinks the tile; the tap acts a moment after the release.
    // In edit mode the tile takes the press and does nothing with it.
    auto *tap = platform::ui::Tap::on(this);
    tap->pressed = [this, tap](QPoint at) {
        // Set anew at each press, since edit mode and the shared delay can both change between
        // presses.
        tap->actAfterMs = m_editing ? 0 : tapDelayMs();
        if (m_editing) return;
        m_tapPoint = at;
        m_pressed = true;
        m_ripple->start(m_tapPoint);
        QPointer<ModuleTile> self(this);
        // The flash ends 250 ms after the press even if the finger is still down.
        QTimer::singleShot(250, this, [self] {
            if (!self) return;
            self->m_pressed = false;
            self->update();
        });
        update();
    };
    tap->pressedChanged = [this, tap](bool down) {
        if (m_editing) return;
        animateScale(down ? 0.84 : 1.0, down ? 100 : 300);
        // A change to "not down" while the tap itself still reports down means the finger left the
        // tile without lifting. After a real lift the ripple and flash are left to run out.
        if (down || !tap->isDown()) return;
        // The finger slid away.
        m_ripple->stop();
        m_pressed = false;
        update();
    };
    // The tap acts `tapDelayMs` after the release; a second press meanwhile does nothing (one tap, one page).
    tap->tapped = [this](const platform::ui::TapPoint &) {
        if (!m_editing) emit tapped();
    };
    setEditing(isEditing);
}

ModuleTile::~ModuleTile() = default;

// Leaves kBadgeOverlap free at the top and the right, so the badge in the widget's corner can
// stick out over the tile's edge.
QRectF ModuleTile::tileRect() const {
    return QRectF(0, kBadgeOverlap, width() - kBadgeOverlap, height() - kBadgeOverlap);
}

// The margins leave room for the shadow, most of it below because the shadow is drawn 7 px down. A
// 200 × 180 tile has its shape at (4, 11), 183 × 159. heightForTitle() repeats these sums, so a
// change here must be made there too.
QRectF ModuleTile::shapeRect() const { return tileRect().adjusted(4, 2, -4, -10); }

void ModuleTile::layoutTitle() {
    // The size class is kept with the layout: paintEvent() must use the one the boxes were
    // measured for, and showEvent() compares it with the window's.
    m_layoutLarge = largeFor(Responsive::windowWidth(this));
    m_layout = titleLayoutFor(m_data.title, font(), shapeRect().toRect(), m_layoutLarge);
    QFont f = font();
    f.setPixelSize(m_layout.titlePx);
    f.setWeight(QFont::Black);
    m_title->setFont(f);
    m_title->setGeometry(m_layout.title);
}

// Tries heights in steps of 4 px from the given one. An overlong word fits at no height, so the
// search gives up at four times the width: from 110 at width 120 it ends at 482 at the latest.
int ModuleTile::heightForTitle(int width, int height) const {
    const bool large = largeFor(Responsive::windowWidth(this));
    // The shape's height is the tile's less what tileRect and shapeRect take.
    const int chrome = kBadgeOverlap + 12;
    const int shapeWidth = width - kBadgeOverlap - 8;
    for (int h = height;; h += 4) {
        const QRect shape(0, 0, shapeWidth, h - chrome);
        if (titleLayoutFor(m_data.title, font(), shape, large).fits || h >= 4 * width) return h;
    }
}

// The label is a child widget, which the painter's transform does not move, so it may show only
// when the tile is upright and at full size.
void ModuleTile::syncTitleShown() { m_title->setVisible(!m_editing && qFuzzyCompare(m_scale, 1.0)); }

qreal ModuleTile::rotation() const { return 0.048 * qSin(2 * M_PI * m_jiggleValue); }

void ModuleTile::setJiggle(qreal v) {
    m_jiggleValue = v;
    update();
}

void ModuleTile::setEditing(bool editing) {
    if (editing == m_editing) return;
    // Set before the calls below, since syncTitleShown(), also called from endPress(), reads it to
    // decide whether the label shows.
    m_editing = editing;
    m_badge->setVisible(editing);
    syncTitleShown();
    if (editing) {
        // Cancels a tap still waiting out its delay, so a tile that has just entered edit mode
        // does not open its page.
        endPress();
        static_cast<RemoveBadge *>(m_badge)->popIn();
        startJiggle();
    } else {
        stopJiggle();
    }
    update();
}

void ModuleTile::startJiggle() {
    if (m_jiggle) m_jiggle->stop();
    delete m_jiggle;
    m_jiggle = nullptr;
    // Half a cycle ahead of the even tiles, so neighbours lean opposite ways; the value is upright
    // too, so the tile does not jump.
    if (!m_isEven) setJiggle(0.5);
    if (platform::ui::Motion::instant()) return;
    // From v to 1, then 0 → 1 without end.
    auto *first = new QVariantAnimation(this);
    first->setStartValue(m_jiggleValue);
    first->setEndValue(1.0);
    // The time shrinks with the distance, so the first run keeps the loop's speed: from 0.5 it
    // takes 190 of the 380 ms.
    first->setDuration(int(380 * (1.0 - m_jiggleValue)));
    connect(first, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setJiggle(v.toReal()); });
    connect(first, &QVariantAnimation::finished, this, [this, first] {
        // A run that has been replaced, or that ends after edit mode was left, must not start a
        // loop.
        if (!m_editing || m_jiggle != first) return;
        auto *loop = new QVariantAnimation(this);
        loop->setStartValue(0.0);
        loop->setEndValue(1.0);
        loop->setDuration(380);
        loop->setLoopCount(-1);
        connect(loop, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setJiggle(v.toReal()); });
        m_jiggle = loop;
        // Deleted later because this handler is running inside a signal of that very object.
        first->deleteLater();
        loop->start();
    });
    // Stored before the start, because the finished handler compares m_jiggle with this run.
    m_jiggle = first;
    first->start();
}

void ModuleTile::stopJiggle() {
    if (m_jiggle) m_jiggle->stop();
    delete m_jiggle;
    m_jiggle = nullptr;
    // Goes to the nearer end of the cycle: 0.3 runs back to 0 and 0.7 on to 1. Both ends are the
    // same angle, so the reset to 0 afterwards changes nothing but where the next rocking begins.
    const qreal target = settleTarget(m_jiggleValue);
    if (platform::ui::Motion::instant()) {
        setJiggle(0);
        return;
    }
    auto *settle = new QVariantAnimation(this);
    settle->setStartValue(m_jiggleValue);
    settle->setEndValue(target);
    settle->setDuration(200);
    settle->setEasingCurve(QEasingCurve::OutCubic);
    connect(settle, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setJiggle(v.toReal()); });
    connect(settle, &QVariantAnimation::finished, this, [this] { setJiggle(0); });
    settle->start(QAbstractAnimation::DeleteWhenStopped);
}

// One run at a time, from where the tile is now: a release that comes before the press's shrink has drawn a frame
// turns it back rather than running beside it.
void ModuleTile::animateScale(qreal to, int ms) {
    m_scaleMotion->stop();
    // With motion off, the tile hidden or the scale already there, the value is set at once. It is
    // set exactly, so the comparison with 1.0 in syncTitleShown() holds and the label comes back.
    if (platform::ui::Motion::instant() || !isVisible() || qFuzzyCompare(m_scale, to)) {
        m_scale = to;
        syncTitleShown();
        update();
        return;
    }
    m_scaleMotion->setStartValue(m_scale);
    m_scaleMotion->setEndValue(to);
    m_scaleMotion->setDuration(ms);
    m_scaleMotion->start();
}

void ModuleTile::endPress() {
    if (auto *tap = platform::ui::Tap::of(this)) tap->cancel();
    m_pressed = false;
    // stop() leaves the scale where the run had got to, so it is put back to 1 by hand before the
    // title is synced.
    m_scaleMotion->stop();
    m_scale = 1.0;
    syncTitleShown();
    update();
}

void ModuleTile::hideEvent(QHideEvent *) {
    // The page a tap opened covers the home before the tile has grown back: it is whole when the home shows again.
    endPress();
}

void ModuleTile::showEvent(QShowEvent *) {
    // The window can cross the 450 px limit without this tile being resized, so the size class is
    // checked again whenever the tile shows.
    if (largeFor(Responsive::windowWidth(this)) != m_layoutLarge) layoutTitle();
}

void ModuleTile::resizeEvent(QResizeEvent *) {
    m_badge->move(width() - m_badge->width(), 0);
    layoutTitle();
}

void ModuleTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = tileRect();
    // Everything below is drawn in plain tile coordinates; moving the origin to the centre and
    // back makes the tile lean and shrink about its middle. Edit mode uses a fixed 0.92 and
    // ignores the press scale.
    p.translate(box.center());
    if (m_editing) {
        p.scale(0.92, 0.92);
        p.rotate(qRadiansToDegrees(rotation()));
    } else {
        p.scale(m_scale, m_scale);
    }
    p.translate(-box.center());

    const QColor base = m_data.qcolor();
    QPainterPath shape;
    shape.addRoundedRect(shapeRect(), 26, 26);
    QColor shadow = base;
    shadow.setAlphaF(0.42);
    platform::ui::paintShadow(p, shape, shadow, QPointF(0, 7), 18, -4);
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, lighten(base));
    g.setColorAt(1, darken(base));
    p.fillPath(shape, g);

    p.save();
    // Keeps the two circles, the ripple and the flash inside the rounded corners; the shadow comes
    // before it because it lies outside the shape.
    p.setClipPath(shape);
    const QRectF inner = shape.boundingRect();
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::translucent(AppColors::white, 22));
    p.drawEllipse(QPointF(inner.right() - 10, inner.top() + 12), inner.width() * 0.35, inner.width() * 0.35);
    p.drawEllipse(QPointF(inner.right() - 30, inner.bottom() + 10), inner.width() * 0.25, inner.width() * 0.25);

    const bool large = m_layoutLarge;
    const qreal square = large ? 62 : 48, icon = large ? 36 : 26, corner = large ? 18 : 14;
    const QRectF content = m_layout.content;
    // A short tile shrinks the icon's square to the room above the title, never over it.
    const qreal side = std::min(square, m_layout.title.top() - 6 - content.top());
    if (side >= 24) {
        const QRectF sq(content.topLeft(), QSizeF(side, side));
        const qreal glyph = icon * side / square;
        p.setBrush(AppColors::translucent(AppColors::white, 51));
        p.setPen(QPen(AppColors::translucent(AppColors::white, 89), 1));
        p.drawRoundedRect(sq, corner * side / square, corner * side / square);
        p.drawPixmap(QPointF(sq.center().x() - glyph / 2, sq.center().y() - glyph / 2),
                     AppIcons::pixmap(m_data.icon, Qt::white, int(glyph), devicePixelRatioF()));
    }
    if (m_layout.subtitle) {
        QFont f = font();
        f.setPixelSize(large ? 13 : 12);
        f.setBold(true);
        p.setFont(f);
        QColor sub = Qt::white;
        sub.setAlphaF(0.85);
        p.setPen(sub);
        PaintedText::draw(p, this, m_layout.subtitleBox, Qt::AlignLeft | Qt::AlignVCenter, m_data.subtitle,
                          PaintedText::MayShorten);
    }
    // isHidden() tells whether the label itself was hidden, not whether the tile is on screen, so
    // the title is drawn either by the label or here, never by both.
    if (m_title->isHidden()) {
        p.setFont(m_title->font());
        p.setPen(Qt::white);
        PaintedText::draw(p, this, m_layout.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_data.title);
    }

    // Painted last, so that they lie over the icon and the painted text.
    m_ripple->paint(p, inner, Qt::white);
    if (m_pressed) p.fillPath(shape, AppColors::translucent(AppColors::white, int(255 * 0.32)));
    p.restore();
}

// ---- AddModuleTile -----------------------------------------------------------------------------------------

AddModuleTile::AddModuleTile(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("addModuleTile"));
    setMinimumSize(120, 110);
    setCursor(Qt::PointingHandCursor);
    // Enters once: after 80 ms it grows from 75 % (elastic, 420 ms) while fading in over 200 ms.
    QPointer<AddModuleTile> self(this);
    // The growth and the fade share the 80 ms delay so that they start together. The growth only
    // changes the painting; the widget's own size stays as it is.
    platform::ui::anim::tween(this, 0.75, 1.0, 420, QEasingCurve::OutElastic, [self](qreal v) {
        if (!self) return;
        self->m_entrance = v;
        self->update();
    }, 80);
    platform::ui::anim::fade(this, 0.0, 1.0, 200, QEasingCurve::OutCubic, 80);
    auto *tap = platform::ui::Tap::on(this, [this] { emit tapped(); });
    tap->pressedChanged = [this](bool down) {
        m_pressed = down;
        update();
    };
}

void AddModuleTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The same margins as the module tile's tileRect() and shapeRect() together, so the two kinds
    // line up side by side.
    const QRectF box = QRectF(rect()).adjusted(4, ModuleTile::kBadgeOverlap + 2, -4 - ModuleTile::kBadgeOverlap, -10);
    p.translate(box.center());
    // The two factors multiply, so a press during the entrance shrinks the tile from the size it
    // has reached.
    const qreal s = (m_pressed ? 0.93 : 1.0) * m_entrance;
    p.scale(s, s);
    p.translate(-box.center());
    p.setPen(QPen(AppColors::color(AppColors::line), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 26, 26);
    QFont f = font();
    f.setPixelSize(15);
    f.setBold(true);
    const QFontMetricsF fm(f);
    const QString word = QStringLiteral("Thêm");
    const qreal textH = fm.height(), gap = 8, pad = 6;
    const QColor grey = AppColors::color(AppColors::mutedGrey);
    // The square and the word under it, centred; the square shrinks to the room a short tile leaves, and below
    // 24 px the plus stands beside the word.
    const qreal side = std::min<qreal>(52, box.height() - 2 * pad - gap - textH);
    if (side >= 24) {
        const qreal top = box.center().y() - (side + gap + textH) / 2;
        const QRectF sq(box.center().x() - side / 2, top, side, side);
        const int glyph = qRound(28 * side / 52);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::color(AppColors::sand));
        p.drawRoundedRect(sq, 16 * side / 52, 16 * side / 52);
        p.drawPixmap(QPointF(sq.center().x() - glyph / 2.0, sq.center().y() - glyph / 2.0),
                     AppIcons::pixmap(QStringLiteral("add"), grey, glyph, devicePixelRatioF()));
        p.setPen(grey);
        p.setFont(f);
        PaintedText::draw(p, this, QRectF(box.left(), sq.bottom() + gap, box.width(), textH), Qt::AlignCenter, word);
    } else {
        const int glyph = 20;
        // Icon, a 4 px gap and the word are centred as one group; the word's box then runs on to
        // the tile's right edge.
        const qreal rowW = glyph + 4 + fm.horizontalAdvance(word);
        const qreal left = box.center().x() - rowW / 2;
        p.drawPixmap(QPointF(left, box.center().y() - glyph / 2.0),
                     AppIcons::pixmap(QStringLiteral("add"), grey, glyph, devicePixelRatioF()));
        p.setPen(grey);
        p.setFont(f);
        PaintedText::draw(p, this,
                          QRectF(left + glyph + 4, box.center().y() - textH / 2, box.right() - left - glyph - 4, textH),
                          Qt::AlignLeft | Qt::AlignVCenter, word);
    }
}

} // namespace app

#include "moc_ModuleTile.cpp"
