/*
 * Shows a PDF held in memory and lets the user share or print it. The constructor builds the bar,
 * page view and a hidden print row, loads the bytes through a buffer, then starts the printer
 * lookup that may reveal that row. Sharing first writes the bytes to the documents folder, while
 * printing passes them on directly. The asynchronous flows hold the screen through a QPointer and
 * test it after waiting, because the screen can be closed meanwhile.
 */
#include "modules/tinhluong/screens/PdfPreviewScreen.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/tinhluong/widgets/PayrollPageParts.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Printing.h"
#include "platform/facades/Share.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <velico/Paths.h>

namespace app::tinhluong {

// Accepts only a name that lands directly in the documents folder: "a/b.pdf" or "../b.pdf"
// resolves to another parent folder and throws, as does an empty name. Returns the absolute path.
QString PdfPreviewScreen::writeDocument(const QString &fileName, const QByteArray &bytes) {
    const QString folder = QDir(velico::paths::documentsDir()).absolutePath();
    const QString path = QDir(folder).absoluteFilePath(fileName);
    if (fileName.isEmpty() || QFileInfo(path).absolutePath() != folder)
        throw platform::AppError(QStringLiteral("Tên tệp không hợp lệ: ") + fileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // or short write leaves an earlier file of that name as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw platform::AppError(QStringLiteral("Không ghi được tệp ") + fileName + QStringLiteral(": ") +
                                 file.errorString());
    return path;
}

PdfPreviewScreen::PdfPreviewScreen(QString title, QString subtitle, QByteArray pdf, QString fileName, QWidget *parent)
    : QWidget(parent), m_title(std::move(title)), m_pdf(std::move(pdf)), m_fileName(std::move(fileName)) {
    setObjectName(QStringLiteral("pdfPreviewScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#pdfPreviewScreen { background: %1; }").arg(AppColors::css(AppColors::payroll::page)));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *bar = new PayrollPageBar(QStringLiteral("previewBack"), this);
    bar->setTitles(m_title, subtitle);
    m_share = bar->addAction(QStringLiteral("share"), QStringLiteral("previewShare"), QStringLiteral("Chia sẻ PDF"));
    connect(m_share, &QPushButton::clicked, this, &PdfPreviewScreen::share);
    root->addWidget(bar);

    // The buffer belongs to the document because the document reads from it and needs it to
    // outlive this constructor.
    m_document = new QPdfDocument(this);
    auto *buffer = new QBuffer(m_document);
    buffer->setData(m_pdf);
    buffer->open(QIODevice::ReadOnly);
    m_view = new QPdfView(this);
    m_view->setObjectName(QStringLiteral("previewPages"));
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setDocument(m_document);
    root->addWidget(m_view, 1);

    // The ring is a child of the view and sits outside any layout, hence the fixed position over
    // the pages.
    m_ring = new BusyRing(AppColors::color(AppColors::orange), 32, m_view);
    m_ring->setObjectName(QStringLiteral("previewLoading"));
    m_ring->move(16, 16);

    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("previewActions"));
    auto *actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(16, 8, 16, 12);
    m_print = new QPushButton(QStringLiteral("In"), m_actions);
    m_print->setObjectName(QStringLiteral("previewPrint"));
    m_print->setIcon(AppIcons::icon(QStringLiteral("print"), AppColors::color(AppColors::white), 20));
    connect(m_print, &QPushButton::clicked, this, &PdfPreviewScreen::print);
    actions->addStretch(1);
    actions->addWidget(m_print);
    m_actions->hide();
    root->addWidget(m_actions);

    // Connected before load() so that a status change during that call already reaches the ring.
    connect(m_document, &QPdfDocument::statusChanged, this,
            [this](QPdfDocument::Status status) { m_ring->setVisible(status == QPdfDocument::Status::Loading); });
    m_document->load(buffer);
    m_ring->setVisible(m_document->status() != QPdfDocument::Status::Ready);
    lookForPrinters(this);
}

// The ring is deleted along with the view, so the status handler is cut off first; otherwise a
// late status change would use a dangling m_ring.
PdfPreviewScreen::~PdfPreviewScreen() {
    // The view first: its renderer waits for the page being drawn before the document goes.
    m_document->disconnect(this);
    delete m_view;
}

bool PdfPreviewScreen::isRendered() const {
    return m_document->status() == QPdfDocument::Status::Ready && m_document->pageCount() > 0;
}

// isVisible() also depends on the parents, so this stays false until the screen itself is shown,
// even when printers were found.
bool PdfPreviewScreen::canPrint() const { return m_actions->isVisible(); }

QCoro::Task<> PdfPreviewScreen::lookForPrinters(QPointer<PdfPreviewScreen> self) {
    QList<platform::PrinterInfo> printers;
    try {
        printers = co_await platform::Printing::listPrinters();
    } catch (...) {
        co_return; // no printing offered
    }
    if (self && !printers.isEmpty()) self->m_actions->show();
}

// The button stays disabled until printFlow ends, so a second tap can't start a parallel job.
void PdfPreviewScreen::print() {
    m_print->setEnabled(false);
    printFlow(this, m_pdf, m_fileName);
}

// Takes the bytes and name by value, so the job keeps its data if the screen is destroyed while it
// runs.
QCoro::Task<> PdfPreviewScreen::printFlow(QPointer<PdfPreviewScreen> self, QByteArray pdf, QString jobName) {
    try {
        co_await platform::Printing::layoutPdf(pdf, jobName);
    } catch (...) {
        const QString text = QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception());
        if (self) platform::ui::Snack::error(self, text);
    }
    // Reached after success and failure alike, so an error never leaves the button disabled.
    if (self) self->m_print->setEnabled(true);
}

void PdfPreviewScreen::share() {
    m_share->setEnabled(false);
    shareFlow(this, m_pdf, m_fileName, m_title);
}

// A write error from writeDocument lands in the same catch as a sharing error, and both appear as
// one message.
QCoro::Task<> PdfPreviewScreen::shareFlow(QPointer<PdfPreviewScreen> self, QByteArray pdf, QString fileName,
                                          QString text) {
    try {
        const QStringList files{writeDocument(fileName, pdf)};
        const QStringList types{QStringLiteral("application/pdf")};
        co_await platform::Share::shareFiles(files, text, QString(), types);
    } catch (...) {
        const QString message = QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception());
        if (self) platform::ui::Snack::error(self, message);
    }
    if (self) self->m_share->setEnabled(true);
}

} // namespace app::tinhluong

#include "moc_PdfPreviewScreen.cpp"
