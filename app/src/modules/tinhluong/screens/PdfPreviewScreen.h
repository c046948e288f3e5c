#pragma once
// A payslip PDF on screen: its pages (a progress ring while they render), "In" when the system lists a printer
// (the print dialog, the file name as job name) and "Chia sẻ PDF" (written to the documents folder, then the
// share sheet with the page title as text; a failure shows "Lỗi: …").
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QPdfDocument;
class QPdfView;
class QPushButton;

namespace app::tinhluong {

class PdfPreviewScreen : public QWidget {
    Q_OBJECT
public:
    PdfPreviewScreen(QString title, QString subtitle, QByteArray pdf, QString fileName, QWidget *parent = nullptr);
    ~PdfPreviewScreen() override;

    QPdfDocument *document() const { return m_document; }
    bool isRendered() const;
    bool canPrint() const;
    void print();
    void share();

    // Writes `bytes` as `fileName` in the documents folder (replacing a file of that name); answers the path.
    // AppError when the name would leave the folder or the file cannot be written.
    static QString writeDocument(const QString &fileName, const QByteArray &bytes);

private:
    static QCoro::Task<> lookForPrinters(QPointer<PdfPreviewScreen> self);
    static QCoro::Task<> printFlow(QPointer<PdfPreviewScreen> self, QByteArray pdf, QString jobName);
    static QCoro::Task<> shareFlow(QPointer<PdfPreviewScreen> self, QByteArray pdf, QString fileName, QString text);

    QString m_title;
    QByteArray m_pdf;
    QString m_fileName;
    QPdfDocument *m_document = nullptr;
    QPdfView *m_view = nullptr;
    QWidget *m_ring = nullptr;
    QWidget *m_actions = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_share = nullptr;
};

} // namespace app::tinhluong
