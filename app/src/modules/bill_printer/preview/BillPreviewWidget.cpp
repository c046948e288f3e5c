/*
 * Shows a receipt template as a strip of paper inside a scroll area. redraw turns the template
 * into a box through drawReceiptPreview, hands it to the BoxView and keeps the texts and picture
 * addresses that come back; placePaper then sizes the paper and the view from the viewport's
 * width. Pictures that are not cached yet are loaded, and their arrival draws the receipt again.
 */
#include "modules/bill_printer/preview/BillPreviewWidget.h"

#include "modules/bill_printer/preview/BoxView.h"
#include "modules/bill_printer/preview/ReceiptPreview.h"

#include "core/theme/AppColors.h"
#include "core/widgets/ImageLoader.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app::bill_printer {

namespace {
constexpr int kPaperPadding = 12;
}

BillPreviewWidget::BillPreviewWidget(BillBlockTemplate templ, QWidget *parent)
    : QScrollArea(parent), m_templ(std::move(templ)) {
    setObjectName(QStringLiteral("billPreview"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("billPreviewContent"));
    content->setStyleSheet(
        QStringLiteral("#billPreviewContent { background: %1; }").arg(AppColors::css(AppColors::printing::page)));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 12, 0, 12);
    m_paper = new QFrame(content);
    m_paper->setObjectName(QStringLiteral("billPreviewPaper"));
    m_paper->setStyleSheet(QStringLiteral("#billPreviewPaper { background: %1; border: 1px solid %2; }")
                               .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::printing::cardEdge)));
    auto *paperCol = new QVBoxLayout(m_paper);
    paperCol->setContentsMargins(kPaperPadding, kPaperPadding, kPaperPadding, kPaperPadding);
    m_view = new BoxView(m_paper);
    paperCol->addWidget(m_view);
    col->addWidget(m_paper, 0, Qt::AlignHCenter | Qt::AlignTop);
    col->addStretch(1);
    setWidget(content);
    // Only the box is set here; the paper gets its size from resizeEvent, once the viewport has
    // its width.
    redraw();
}

void BillPreviewWidget::setTemplate(BillBlockTemplate templ) {
    m_templ = std::move(templ);
    redraw();
    // Placed after the redraw, because the width follows the new paper size and the height is
    // measured on the new box.
    placePaper();
}

int BillPreviewWidget::paperWidth() const { return m_paper->width(); }

void BillPreviewWidget::redraw() {
    const ReceiptDrawing drawing = drawReceiptPreview(m_templ, QDateTime::currentDateTime(),
                                                      [](const QString &url) { return ImageLoader::cached(url); });
    m_texts = drawing.texts;
    m_urls = drawing.pictureUrls;
    m_qrPlaceholders = drawing.qrPlaceholders;
    m_view->setBox(drawing.box);
    for (const QString &url : drawing.pictureUrls) {
        if (ImageLoader::cached(url) || m_requested.contains(url)) continue;
        // Marked before the load starts, so a redraw in the meantime does not ask for the same
        // address twice.
        m_requested.insert(url);
        // Turns null when the widget is destroyed, so a callback that comes later does nothing.
        QPointer<BillPreviewWidget> self(this);
        ImageLoader::load(url, this, [self](const QImage &) {
            if (self) self->redraw();
        });
    }
}

void BillPreviewWidget::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    placePaper();
}

void BillPreviewWidget::placePaper() {
    const int available = viewport()->width();
    // A viewport of 400 at a share of 0.8 gives 320, and the view is then measured at 320 - 24 =
    // 296; a very narrow viewport stops at 2 * 12 + 20 = 44.
    const int width = std::max(kPaperPadding * 2 + 20, int(available * previewPaperShare(m_templ.paperSize)));
    m_paper->setFixedWidth(width);
    m_view->setFixedHeight(m_view->heightForWidth(width - 2 * kPaperPadding));
}

} // namespace app::bill_printer

#include "moc_BillPreviewWidget.cpp"
