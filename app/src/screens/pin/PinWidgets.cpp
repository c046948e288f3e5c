/*
 * Draws and animates the PIN page's parts: a row of four dots and a keypad of round or square
 * keys. A click on a PinKey emits its text, PinKeypad passes the signal on, and the owner decides
 * what the key means and reports the digit count back through PinDots::setCount(). The widgets
 * hold no PIN, just fill levels, scale and sizes. For layout, the owner asks PinKeypad which key
 * size fits a height and then sets it, so the size formulas must agree with the real grid.
 */
#include "screens/pin/PinWidgets.h"

#include "shared/widgets/PaintedText.h"

#include "core/theme/AppColors.h"
#include "platform/ui/Motion.h"
#include "platform/ui/PressKind.h"
#include "platform/ui/Ripple.h"
#include "shared/widgets/LineIcon.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QtMath>

namespace app {

PinDots::PinDots(QColor filled, QColor hollow, QWidget *parent)
    : QWidget(parent), m_filled(std::move(filled)), m_hollow(std::move(hollow)) {
    setFixedHeight(32);
    // Four 20 px cells, three 20 px gaps and 14 px on both sides make 168 px. The side room holds
    // the shake, which moves the dots by less than 12 px, and the outline.
    setMinimumWidth(4 * 20 + 3 * 20 + 2 * 14);
    for (int i = 0; i < 4; ++i) {
        auto *a = new QVariantAnimation(this);
        a->setEasingCurve(QEasingCurve::OutCubic);
        connect(a, &QVariantAnimation::valueChanged, this, [this, i](const QVariant &v) {
            m_fill[i] = v.toReal();
            update();
        });
        m_anims[i] = a;
    }
}

// Dots below the count go to 1, the others to 0; a count outside 0 to 4 is clamped.
void PinDots::setCount(int filled) {
    m_count = qBound(0, filled, 4);
    for (int i = 0; i < 4; ++i) {
        const qreal target = i < m_count ? 1.0 : 0.0;
        QVariantAnimation *a = m_anims[i];
        // A dot at rest on its target is skipped. A running one is not: a dot just told to fill
        // may still stand at 0, and if the digit is deleted that animation has to be stopped. The
        // + 1 is there because qFuzzyCompare() does not work against zero.
        if (qFuzzyCompare(m_fill[i] + 1, target + 1) && a->state() != QAbstractAnimation::Running) continue;
        a->stop();
        const int ms = platform::ui::Motion::duration(150);
        if (ms == 0) {
            m_fill[i] = target;
            continue;
        }
        a->setDuration(ms);
        // Starts from the present fill, so a dot reversed halfway does not jump.
        a->setStartValue(m_fill[i]);
        a->setEndValue(target);
        a->start();
    }
    update();
}

void PinDots::shake(int ms) {
    auto *a = new QVariantAnimation(this);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(qMax(1, platform::ui::Motion::duration(ms)));
    connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const qreal t = v.toReal();
        // Three full swings that die away: at t = 1/12 the sine is 1 and the offset 12 * 11/12 =
        // 11 px; at t = 1 it is 0.
        m_offset = 12.0 * qSin(t * M_PI * 6) * (1.0 - t);
        update();
    });
    connect(a, &QVariantAnimation::finished, this, [this] {
        m_offset = 0;
        update();
    });
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void PinDots::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal gap = 20;
    const qreal base = 16;
    const qreal total = 4 * 20 + 3 * gap;
    // At the minimum width of 168 px the row of 140 px starts at 14 px, moved by the shake. The
    // cells keep their 20 px whatever the dot's size, so a filling dot does not push its
    // neighbours.
    qreal x = (width() - total) / 2 + m_offset;
    const qreal cy = height() / 2.0;
    for (int i = 0; i < 4; ++i) {
        const qreal f = m_fill[i];
        const qreal d = base + 4 * f;  // a filled dot is slightly larger
        const QRectF r(x + 10 - d / 2, cy - d / 2, d, d);
        QColor fill = m_filled;
        // The fill level serves as opacity, so an empty dot shows just its ring.
        fill.setAlphaF(f);
        p.setBrush(fill);
        QColor ring = f > 0.5 ? m_filled : m_hollow;
        p.setPen(QPen(ring, 2));
        p.drawEllipse(r);
        x += 20 + gap;
    }
}

PinKey::PinKey(const QString &key, Shape shape, int size, QWidget *parent)
    : QAbstractButton(parent), m_key(key), m_shape(shape), m_size(size), m_ripple(new platform::ui::Ripple(this)) {
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    // Keeps the keyboard focus on the page that reads typed digits.
    setFocusPolicy(Qt::NoFocus);
    platform::ui::setKeypadKey(this); // a PIN repeats digits; a press inside a key is its own
    setAccessibleName(key == kBackspaceKey ? QStringLiteral("Xoá") : key);
    // Square keys keep their full size; the ripple is their answer to a press.
    connect(this, &QAbstractButton::pressed, this, [this] { animateScale(m_shape == Round ? 0.88 : 1.0); });
    connect(this, &QAbstractButton::released, this, [this] { animateScale(1.0); });
    // clicked comes on a release inside the key, so sliding the finger off cancels the digit.
    connect(this, &QAbstractButton::clicked, this, [this] { emit keyPressed(m_key); });
}

void PinKey::mousePressEvent(QMouseEvent *event) {
    // Square keys answer a press with a ripple from the finger.
    if (m_shape == Square && event->button() == Qt::LeftButton) m_ripple->start(event->position());
    QAbstractButton::mousePressEvent(event);
}

// Starts from the present scale, so a quick release grows back from wherever the shrinking had got
// to. The animation object is made at the first press and reused.
void PinKey::animateScale(qreal to) {
    if (!m_scaleAnim) {
        m_scaleAnim = new QVariantAnimation(this);
        connect(m_scaleAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_scale = v.toReal();
            update();
        });
    }
    m_scaleAnim->stop();
    const int ms = platform::ui::Motion::duration(100);
    if (ms == 0) {
        m_scale = to;
        update();
        return;
    }
    m_scaleAnim->setDuration(ms);
    m_scaleAnim->setStartValue(m_scale);
    m_scaleAnim->setEndValue(to);
    m_scaleAnim->start();
}

QRectF PinKey::face() const {
    return QRectF((width() - m_size) / 2.0, (height() - m_size) / 2.0, m_size, m_size);
}

void PinKey::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Just the drawing shrinks; the widget and its touch area keep their size. A 76 px key at 0.88
    // is drawn 66.88 px wide, and its text goes from 27 to 24 px.
    const qreal side = m_size * m_scale;  // smaller while pressed
    const QRectF box(face().center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    const bool dark = m_shape == Round;
    using namespace AppColors;
    // From here on `face` is the colour and hides the method of that name, which was used just
    // above.
    QColor face = dark ? translucent(white, isDown() ? 56 : 28) : color(isDown() ? AppColors::pressedFace : white);
    p.setPen(dark ? QPen(translucent(white, 40), 1) : QPen(color(line), 1));
    p.setBrush(face);
    if (m_shape == Round) {
        p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        QPainterPath keyShape;
        keyShape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.drawPath(keyShape);
        p.save();
        // Keeps the ripple inside the rounded corners.
        p.setClipPath(keyShape);
        m_ripple->paint(p, box, color(deepNavy));
        p.restore();
    }
    const QColor ink = dark ? color(white) : color(deepNavy);
    if (m_key == kBackspaceKey) {
        const qreal s = side * 0.36;
        LineIcon::paint(p, LineIcon::Backspace, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s), ink);
        return;
    }
    QFont f = font();
    f.setPixelSize(int(side * 0.36));
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(ink);
    PaintedText::draw(p, this, box, Qt::AlignCenter, m_key);
}

void PinKey::setSize(int size) {
    m_size = size;
    setFixedSize(size, size);
    update();
}

// The first key size is also the largest: it stays in m_largest as the upper limit and as the base
// for scaling the gaps.
PinKeypad::PinKeypad(PinKey::Shape shape, int keySize, int spacing, QWidget *parent)
    : QWidget(parent), m_keySize(keySize), m_largest(keySize), m_spacing(spacing) {
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(spacingAt(keySize));
    grid->setVerticalSpacing(rowGapAt(keySize));
    const QStringList rows[4] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"", "0", kBackspaceKey}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            const QString k = rows[r][c];
            if (k.isEmpty()) {
                // An empty widget of key size holds the bottom left cell, so "0" stays in the
                // middle column. It is remembered because it has to be resized along with the
                // keys.
                auto *gap = new QWidget(this);
                gap->setFixedSize(keySize, keySize);
                grid->addWidget(gap, r, c);
                m_gaps << gap;
                continue;
            }
            auto *key = new PinKey(k, shape, keySize, this);
            key->setObjectName(QStringLiteral("pinKey_") + (k == kBackspaceKey ? QStringLiteral("del") : k));
            connect(key, &PinKey::keyPressed, this, &PinKeypad::keyPressed);
            grid->addWidget(key, r, c);
            m_keys << key;
        }
    }
}

// Gaps shrink with the keys. With 24 px at a key size of 76, keys of 48 get 24 * 48 / 76 = 15 px;
// multiplying first matters, as 48 / 76 is 0 in whole numbers.
int PinKeypad::spacingAt(int keySize) const { return qMax(6, m_spacing * keySize / m_largest); }

// Rows stand closer than columns: 15 px across gives 15 * 3 / 5 = 9 px down, and no less than 4.
int PinKeypad::rowGapAt(int keySize) const { return qMax(4, spacingAt(keySize) * 3 / 5); }

void PinKeypad::setKeySize(int keySize) {
    if (keySize == m_keySize) return;
    m_keySize = keySize;
    for (PinKey *key : std::as_const(m_keys)) key->setSize(keySize);
    for (QWidget *gap : std::as_const(m_gaps)) gap->setFixedSize(keySize, keySize);
    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        grid->setHorizontalSpacing(spacingAt(keySize));
        grid->setVerticalSpacing(rowGapAt(keySize));
        grid->invalidate();
    }
    updateGeometry(); // the screen measures its layout with the new size at once
}

// Must match the grid: four rows, three row gaps, no margins. 76 px keys need 4 * 76 + 3 * 14 =
// 346 px.
int PinKeypad::heightAt(int keySize) const { return 4 * keySize + 3 * rowGapAt(keySize); }

// Tries sizes downwards from the largest. For 300 px, 67 needs 304 and fails, 66 needs 264 + 36 =
// 300 and is returned. The lower limit comes back unchecked, so the caller has to test whether it
// fits.
int PinKeypad::largestKeyFor(int height, int smallest) const {
    for (int key = m_largest; key > smallest; --key)
        if (heightAt(key) <= height) return key;
    return smallest;
}

// Null for a text without a key, the empty cell included, since that one is not in m_keys.
PinKey *PinKeypad::key(const QString &k) const {
    for (PinKey *key : m_keys)
        if (key->key() == k) return key;
    return nullptr;
}

} // namespace app

#include "moc_PinWidgets.cpp"
