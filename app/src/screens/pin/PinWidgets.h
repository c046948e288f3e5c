#pragma once
// The pieces of the PIN pages: the row of four dots (with its shake), the keys and the keypad.
#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace platform::ui {
class Ripple;
}

namespace app {

// Four dots: as many filled (accent, slightly larger) as digits entered; each dot changes over 150 ms.
// shake() moves the row sideways (elastic, up to 12 px) over the given time.
class PinDots : public QWidget {
    Q_OBJECT
public:
    explicit PinDots(QColor filled, QColor hollow, QWidget *parent = nullptr);
    void setCount(int filled);
    int count() const { return m_count; }
    void shake(int ms);
    qreal offset() const { return m_offset; }
    QSize sizeHint() const override { return {4 * 20 + 3 * 20, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_filled;
    QColor m_hollow;
    int m_count = 0;
    qreal m_fill[4] = {0, 0, 0, 0};
    QVariantAnimation *m_anims[4] = {};
    qreal m_offset = 0;
};

// One key: a digit, or "⌫" drawn as a backspace icon. Fires when released over it (a press that is dragged
// away fires nothing). Round keys shrink to 0.88 while pressed (100 ms); square ones show a ripple.
class PinKey : public QAbstractButton {
    Q_OBJECT
public:
    enum Shape { Round, Square };
    PinKey(const QString &key, Shape shape, int size, QWidget *parent = nullptr);
    QString key() const { return m_key; }
    QSize sizeHint() const override { return {m_size, m_size}; }
    void setSize(int size);
    // The key as drawn at rest (a circle's or a rounded square's box), in the key's coordinates: the press area, the
    // whole widget, holds it.
    QRectF face() const;
    platform::ui::Ripple *ripple() const { return m_ripple; }

signals:
    void keyPressed(const QString &key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void animateScale(qreal to);
    QString m_key;
    Shape m_shape;
    int m_size;
    platform::ui::Ripple *m_ripple;
    qreal m_scale = 1.0;
    QVariantAnimation *m_scaleAnim = nullptr;
};

// Rows 1 2 3 / 4 5 6 / 7 8 9 / (empty) 0 ⌫, `spacing` apart side by side and 3/5 of it from row to row.
class PinKeypad : public QWidget {
    Q_OBJECT
public:
    // The smallest key a screen gives: a fingertip.
    static constexpr int kFingertip = 40;

    PinKeypad(PinKey::Shape shape, int keySize, int spacing, QWidget *parent = nullptr);
    PinKey *key(const QString &key) const;
    QList<PinKey *> keys() const { return m_keys; }
    // Keys of another size (a shorter window): the rows keep their order, the gaps keep their share of the key (never
    // less than a few pixels: the keys stay apart).
    void setKeySize(int keySize);
    int keySize() const { return m_keySize; }
    int largestKey() const { return m_largest; }
    // The keypad's height with keys of `keySize`.
    int heightAt(int keySize) const;
    // The largest key from the keypad's first size down to `smallest` whose rows fit in `height`; `smallest` when
    // none does.
    int largestKeyFor(int height, int smallest) const;

signals:
    void keyPressed(const QString &key);

private:
    int spacingAt(int keySize) const;
    int rowGapAt(int keySize) const;
    QList<PinKey *> m_keys;
    QList<QWidget *> m_gaps;
    int m_keySize;
    int m_largest;  // the first size
    int m_spacing;  // the gap beside a key of the first size
};

inline const QString kBackspaceKey = QStringLiteral("⌫");

} // namespace app
