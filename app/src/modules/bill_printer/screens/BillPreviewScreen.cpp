/*
 * Renders a bill to PDF and shows it in a page with print and share buttons. The constructor draws
 * the waiting view and starts generate(), which stores either the bytes or an error text and calls
 * render() again. render() picks the body from those two results, and resizeEvent() repeats it
 * when the layout has to change. The coroutines hold the page through a QPointer, since it may be
 * closed while they wait.
 */
#include "modules/bill_printer/screens/BillPreviewScreen.h"

#include "modules/bill_printer/pdf/BillPdfGenerator.h"
#include "modules/bill_printer/screens/PrintingAppBar.h"
#include "platform/ui/WrittenText.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Printing.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"

#include <QBuffer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace app::bill_printer {

using AppColors::css;
namespace P = AppColors::printing;

namespace {

constexpr int kColumnWidth = 340;
// The comparison is strict: a page 600 wide still gets the narrow layout, 601 the wide one.
constexpr int kWideAbove = 600;

QPushButton *barButton(const QString &name, const QString &icon, const QString &text, QWidget *parent) {
    auto *b = platform::ui::writtenButton(text, parent);
    b->setIcon(AppIcons::icon(icon, Qt::white));
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: white; border: none;"
                                    " min-height: 36px; padding: 0 10px; font-weight: bold; }"));
    return b;
}

} // namespace

// Without a navigator for `context` this ends at once and no page is made.
QCoro::Task<> showBillPreview(QWidget *context, BillData job) {
    platform::ui::Navigator *nav = platform::ui::Navigator::of(context);
    if (!nav) co_return;
    co_await nav->push(new BillPreviewScreen(std::move(job)));
}

// Returned by reference, so assigning to it replaces the renderer for pages opened afterwards. The
// default draws the kitchen ticket for "bepNong".
BillPreviewScreen::Renderer &BillPreviewScreen::renderer() {
    static Renderer r = [](BillData job) { return BillPdfGenerator::generateKitchenTicket(std::move(job), "bepNong"); };
    return r;
}

BillPreviewScreen::BillPreviewScreen(BillData job, QWidget *parent) : QWidget(parent), m_job(std::move(job)) {
    setObjectName(QStringLiteral("billPreviewScreen"));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#billPreviewScreen { background: %1; }").arg(css(P::darkPage)));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    QFrame *bar = printingAppBar(this, QStringLiteral("Phiếu Bếp"));
    // Has to exist before render() is called below, which sets its visibility.
    m_share = barButton(QStringLiteral("previewShare"), QStringLiteral("link"), QString(), bar);
    m_share->setToolTip(QStringLiteral("Chia sẻ"));
    m_share->hide();
    bar->layout()->addWidget(m_share);
    connect(m_share, &QPushButton::clicked, this, [this] { share(this); });
    m_root->addWidget(bar);
    // Shows the waiting view first; generate() replaces it once a result is there.
    render();
    generate(this, m_job);
}

QCoro::Task<> BillPreviewScreen::generate(QPointer<BillPreviewScreen> self, BillData job) {
    QByteArray pdf;
    QString error;
    try {
        // A copy in the coroutine's own frame keeps the callable alive while its task runs, even
        // if renderer() is assigned meanwhile.
        const Renderer render = renderer();
        pdf = co_await render(std::move(job));
        // An empty result counts as a failure, so the user gets a message instead of a blank
        // preview.
        if (pdf.isEmpty()) error = QStringLiteral("Không tạo được tệp PDF");
    } catch (...) {
        error = platform::errorText(std::current_exception());
    }
    if (!self) co_return; // the page closed: the result is dropped
    if (error.isEmpty())
        self->m_pdf = pdf;
    else
        self->m_error = error;
    self->render();
}

// Builds a new body each time instead of updating the old one. deleteLater() acts only when
// control is back in the event loop, so the old body is taken out of the layout and hidden first;
// otherwise both could be visible for a moment.
void BillPreviewScreen::render() {
    if (m_body) {
        m_root->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_share->setVisible(m_error.isEmpty() && isReady());
    QWidget *body;
    // With no error and no PDF yet the ring and the waiting text appear; with an error only its
    // text does, without the ring.
    if (!m_error.isEmpty() || !isReady()) {
        body = new QWidget(this);
        auto *col = new QVBoxLayout(body);
        col->addStretch(1);
        if (m_error.isEmpty()) col->addWidget(new BusyRing(Qt::white, 28, body), 0, Qt::AlignCenter);
        auto *text = new QLabel(m_error.isEmpty() ? QStringLiteral("Đang tạo hoá đơn...")
                                                  : QStringLiteral("Lỗi tạo hoá đơn:\n") + m_error,
                                body);
        text->setObjectName(QStringLiteral("previewStatus"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(css(AppColors::white, 0.7)));
        col->addWidget(text);
        col->addStretch(1);
    } else {
        body = pdfPane();
    }
    m_body = body;
    m_root->addWidget(body, 1);
}

QWidget *BillPreviewScreen::pdfPane() {
    // Kept so that resizeEvent() can tell whether the body on screen still suits the width.
    m_wideBody = width() > kWideAbove;
    auto *pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("previewPane"));
    pane->setStyleSheet(
        QStringLiteral("#previewPane { background: %1; }").arg(css(m_wideBody ? P::darkerPage : P::darkPage)));
    auto *outer = new QHBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget(pane);
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(8, 4, 8, 4);
    actions->addStretch(1);
    QPushButton *standard = barButton(QStringLiteral("previewPrint"), QStringLiteral("print"), QString(), column);
    standard->setToolTip(QStringLiteral("In"));
    QPushButton *named =
        barButton(QStringLiteral("previewPrintJob"), QStringLiteral("print"), QStringLiteral("In phiếu"), column);
    // Both buttons print the same bytes; this one passes an empty job name, the other passes
    // jobName().
    connect(standard, &QPushButton::clicked, this, [this] { print(this, QString()); });
    connect(named, &QPushButton::clicked, this, [this] { print(this, jobName()); });
    actions->addWidget(standard);
    actions->addWidget(named);
    col->addLayout(actions);

    auto *document = new QPdfDocument(column);
    // The document reads from the buffer after load() returns, so the buffer is its child and
    // lives as long. Both go with the column when the body is replaced. The data is set before
    // opening because QBuffer ignores setData() while open.
    auto *buffer = new QBuffer(document);
    buffer->setData(m_pdf);
    buffer->open(QIODevice::ReadOnly);
    document->load(buffer);
    auto *view = new QPdfView(column);
    view->setObjectName(QStringLiteral("previewPdf"));
    view->setFrameShape(QFrame::NoFrame);
    QPalette palette = view->palette(); // the view fills around its pages with the dark role
    palette.setColor(QPalette::Dark, AppColors::color(m_wideBody ? P::darkerPage : P::darkPage));
    view->setPalette(palette);
    view->setDocument(document);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    col->addWidget(view, 1);
    // A wide page centres a column of fixed width, and the view fits its pages to that; a narrow
    // page gives the column all its width.
    if (m_wideBody) {
        column->setFixedWidth(kColumnWidth);
        outer->addWidget(column, 0, Qt::AlignHCenter);
    } else {
        outer->addWidget(column, 1);
    }
    return pane;
}

void BillPreviewScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Going from 580 to 640 crosses the limit and rebuilds the body; from 640 to 900 does not, so
    // the PDF is not loaded again at each step of a drag. The status view has no wide form and is
    // left alone.
    if (isReady() && m_error.isEmpty() && (width() > kWideAbove) != m_wideBody) render();
}

// `self` must be valid on entry, as it is read before the first wait. The bytes are copied so that
// printing can go on after the page closes; an error is then dropped, as there is no page to show
// it on.
QCoro::Task<> BillPreviewScreen::print(QPointer<BillPreviewScreen> self, QString jobName) {
    const QByteArray pdf = self->m_pdf;
    try {
        co_await platform::Printing::layoutPdf(pdf, jobName);
    } catch (...) {
        if (self)
            platform::ui::Snack::error(self, QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception()));
    }
}

QCoro::Task<> BillPreviewScreen::share(QPointer<BillPreviewScreen> self) {
    const QByteArray pdf = self->m_pdf;
    // Read before the wait, like the bytes, so that sharing does not need the page afterwards.
    const QString file = self->fileName();
    try {
        co_await platform::Printing::sharePdf(pdf, file);
    } catch (...) {
        if (self)
            platform::ui::Snack::error(self, QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception()));
    }
}

} // namespace app::bill_printer

#include "moc_BillPreviewScreen.cpp"
