#pragma once
// The on-screen receipt preview: the template it is given drawn on a strip of paper with the sample order
// (ReceiptPreview.h), the paper 60 % ("58mm"), 100 % ("a4") or 80 % of the width, centred, scrolling
// vertically inside whatever box its host gives it. A VietQR picture is downloaded once per run and address.
#include "modules/bill_printer/models/BillBlockTemplate.h"

#include <QScrollArea>
#include <QSet>

class QFrame;

namespace app::bill_printer {

class BoxView;

class BillPreviewWidget : public QScrollArea {
    Q_OBJECT
public:
    explicit BillPreviewWidget(BillBlockTemplate templ, QWidget *parent = nullptr);

    void setTemplate(BillBlockTemplate templ);
    const BillBlockTemplate &templ() const { return m_templ; }

    // What the paper shows, top to bottom (tests and diagnostics).
    const QStringList &texts() const { return m_texts; }
    const QStringList &pictureUrls() const { return m_urls; }
    int qrPlaceholders() const { return m_qrPlaceholders; }
    int paperWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    void placePaper();

    BillBlockTemplate m_templ;
    QFrame *m_paper;
    BoxView *m_view;
    QStringList m_texts;
    QStringList m_urls;
    int m_qrPlaceholders = 0;
    QSet<QString> m_requested;
};

} // namespace app::bill_printer
