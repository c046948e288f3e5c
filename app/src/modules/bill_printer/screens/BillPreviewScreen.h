#pragma once
// "Phiếu Bếp": a kitchen print job rendered as a kitchen-ticket PDF with the hot kitchen's stored template,
// previewed on a dark page with print buttons (the system print dialog) and, once ready, "Chia sẻ" (the file
// "phieu_bep_<code>.pdf"). A result that arrives after the page closed is dropped.
//
//   showBillPreview(this, job);   // pushes the page; the task completes when it closes
#include "modules/bill_printer/models/BillData.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;
class QPushButton;

namespace app::bill_printer {

QCoro::Task<> showBillPreview(QWidget *context, BillData job);

class BillPreviewScreen : public QWidget {
    Q_OBJECT
public:
    explicit BillPreviewScreen(BillData job, QWidget *parent = nullptr);

    // What renders the job (tests put a slower or failing one): the kitchen-ticket PDF for "bepNong".
    using Renderer = std::function<QCoro::Task<QByteArray>(BillData)>;
    static Renderer &renderer();

    bool isReady() const { return !m_pdf.isEmpty(); }
    const QByteArray &pdf() const { return m_pdf; }
    const QString &error() const { return m_error; }
    QString jobName() const { return QStringLiteral("phieu_bep_") + m_job.code; }
    QString fileName() const { return jobName() + QStringLiteral(".pdf"); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    QWidget *pdfPane();
    static QCoro::Task<> generate(QPointer<BillPreviewScreen> self, BillData job);
    static QCoro::Task<> print(QPointer<BillPreviewScreen> self, QString jobName);
    static QCoro::Task<> share(QPointer<BillPreviewScreen> self);

    BillData m_job;
    QByteArray m_pdf;
    QString m_error;
    QPushButton *m_share;
    QVBoxLayout *m_root;
    QPointer<QWidget> m_body;
    bool m_wideBody = false;
};

} // namespace app::bill_printer
