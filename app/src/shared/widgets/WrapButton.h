#pragma once
// A button whose label wraps between words where its row is narrower than the label (a chip holding a long name): the
// label is a word-wrapped QLabel in the button, which is as tall as its lines and asks for its longest word's width
// at least. An icon, if any, stands before the label.
//
//   auto *chip = new WrapButton(zone.name, QStringLiteral("color: white; font-weight: 600;"), row);
//   chip->setLeadingIcon(zoneIconPixmap(zone.iconCode, Qt::white, 18));
//   chip->setStyleSheet("QPushButton { background: …; border-radius: 16px; }");
#include <QPushButton>

class QLabel;

namespace app {

class WrapButton : public QPushButton {
public:
    // `labelCss` styles the label (a button's style sheet does not reach it: its colour, size and weight).
    WrapButton(const QString &text, const QString &labelCss, QWidget *parent = nullptr,
               QMargins padding = QMargins(12, 7, 12, 7));

    QString label() const;
    QLabel *labelWidget() const { return m_label; }
    void setLeadingIcon(const QPixmap &icon);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    QLabel *m_icon = nullptr;
    QLabel *m_label;
};

} // namespace app
