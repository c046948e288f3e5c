#pragma once
// A drop-down whose shown choice is cut with "…" to the width it is given, instead of asking its layout for the
// width of its longest choice (a long supplier name widens a sheet past a narrow window). The list it opens shows
// the choices whole; the placeholder shows while nothing is chosen.
#include <QComboBox>

namespace app {

class ElidedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ElidedComboBox(QWidget *parent = nullptr);
    // The choice (or placeholder) as drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace app
