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

// Rows 1 2 3 / 4 5 6 / 7 8 9 / (empty) 0 ⌫.
class PinKeypad : public QWidget {
    Q_OBJECT
public:
    PinKeypad(PinKey::Shape shape, int keySize, int spacing, QWidget *parent = nullptr);
    PinKey *key(const QString &key) const;
    // Keys of another size (a shorter window): the rows keep their order, the gaps scale with `spacing`.
    void setKeySize(int keySize, int spacing);
    int keySize() const { return m_keySize; }

signals:
    void keyPressed(const QString &key);

private:
    QList<PinKey *> m_keys;
    QList<QWidget *> m_gaps;
    int m_keySize;
};

inline const QString kBackspaceKey = QStringLiteral("⌫");

} // namespace app
