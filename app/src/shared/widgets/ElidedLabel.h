#pragma once
// A one-line label that cuts its text with "…" to the width it is given, instead of asking its layout for the
// text's full width (which pushes neighbours away or makes a list scroll sideways). The full text stays text().
#include <QLabel>

namespace app {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override;
    // The text as drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace app
