#pragma once
// A widget that shows a layout of the printed pages' boxes (pdf/PdfBoxes.h) at its own width, one point to
// the logical pixel: the on-screen previews are laid out and painted by the same code as the PDFs. Its height
// follows its width (heightForWidth).
//
//   auto *view = new BoxView;
//   view->setBox(pdf::column({pdf::text(BoxView::fonts(), "PHIẾU BẾP", BoxView::font({"Outfit"}, 18, 900))}));
#include "modules/bill_printer/pdf/PdfBoxes.h"

#include <QImage>
#include <QWidget>

namespace app::bill_printer {

class BoxView : public QWidget {
    Q_OBJECT
public:
    explicit BoxView(QWidget *parent = nullptr);

    void setBox(pdf::BoxPtr box);
    const pdf::BoxPtr &box() const { return m_box; }

    // What screen layouts are measured on: a 72-dpi device, pictographs kept (drawn from the emoji font).
    static const pdf::Fonts &fonts();
    // A font of `families` (the emoji font behind them) `size` logical pixels high, CSS weight 100–900.
    static QFont font(const QStringList &families, qreal size, int weight = 400, bool italic = false);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    pdf::BoxPtr m_box;
    QImage m_painted; // the box at the current size; null when it must be painted again
};

} // namespace app::bill_printer
