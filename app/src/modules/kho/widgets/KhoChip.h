#pragma once
// A rounded pill that can be marked (the purchasing pages' supplier and tag chips): filled with its colour,
// white text and a 1.5 border when marked; white, grey text and a 1 border otherwise. The change is animated
// over 150 ms. It may show an icon before its label and a close mark (×) after it. A label wider than its row wraps.
//
//   auto *chip = new KhoChip(supplier.name, KhoChip::accentLook(), this);
//   chip->setMarked(supplier.id == chosenId);
//   chip->onTap = [this, supplier] { choose(supplier); };
#include "shared/widgets/TapArea.h"

#include <QColor>
#include <QString>

namespace app {

class KhoChip : public TapArea {
    Q_OBJECT
public:
    struct Look {
        QColor fill, border, text;             // marked
        QColor idleFill, idleBorder, idleText; // not marked
    };
    static Look accentLook();           // violet when marked
    static Look filledLook(QColor fill); // the colour when marked

    KhoChip(QString label, Look look, QWidget *parent = nullptr);

    QString text() const { return m_label; }
    bool isMarked() const { return m_marked; }
    // Animated over 150 ms; `animate` false jumps (a chip drawn afresh).
    void setMarked(bool marked, bool animate = true);
    void setIcon(const QString &iconName) { m_icon = iconName; update(); }
    void setRemovable(bool removable);
    bool isRemovable() const { return m_removable; }

    QSize sizeHint() const override;
    // Narrower than its label when the row has no more room: the label wraps between words (a supplier's long
    // name) and the chip grows taller.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int besideLabel() const; // the width the chip takes beside its label

    QString m_label;
    Look m_look;
    QString m_icon;
    bool m_removable = false;
    bool m_marked = false;
    qreal m_t = 0; // 0 idle … 1 marked
};

} // namespace app
