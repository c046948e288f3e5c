/*
 * Serves the printing channel. listPrinters and directPrintPdf answer synchronously; layoutPdf and
 * sharePdf are coroutines that wait for a dialog and answer false when the user cancels. Both
 * print paths decode the bytes with argPdf, load them with loadPdf and set up a QPrinter for
 * printPdfToQueue or printPdf, while sharePdf writes the bytes to the chosen file unparsed. The
 * dialogs come in through the constructor, so a caller can replace them.
 */
#include "PrintingPlugin.h"

#include "DialogAwait.h"
#include "PdfPrint.h"
#include "PluginArgs.h"
#include "SharePlugin.h"

#include <velico/Channels.h>
#include <velico/JsonBytes.h>
#include <velico/Paths.h>

#include <QDebug>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace hostplugins {
namespace {

using engine::ChannelError;

// `ok` starts false, so a missing argument fails the same check as bytes that cannot be decoded.
QByteArray argPdf(const Json &args) {
    bool ok = false;
    const Json *v = argFind(args, "bytes");
    const QByteArray bytes = v ? velico::jsonToBytes(*v, &ok) : QByteArray();
    if (!ok) badArgument("bytes");
    return bytes;
}

Json listPrinters() {
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    Json out = Json::array();
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters()) {
        out.push_back({{"name", info.printerName().toStdString()},
                       {"description", info.description().toStdString()},
                       {"location", info.location().toStdString()},
                       {"model", info.makeAndModel().toStdString()},
                       {"isDefault", info.printerName() == defaultName},
                       {"isAvailable", info.state() != QPrinter::Error}});
    }
    return out;
}

Json directPrint(const Json &args) {
    const QString name = engine::argString(args, "printer");
    const QString job = engine::argStringOr(args, "name", QStringLiteral("Velico POS"));
    // Loading comes before the printer lookup, so a broken PDF is reported as a bad argument even
    // when the printer is unknown too.
    auto document = loadPdf(argPdf(args));
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    // An empty name is refused; the default printer is not used in its place.
    if (name.isEmpty() || info.isNull()) {
        throw ChannelError(ChannelError::kFailed, QStringLiteral("Không tìm thấy máy in \"%1\"").arg(name));
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(job);
    const int id = printPdfToQueue(*document, printer);
    // One arg() call with three strings substitutes in a single pass, so a printer name containing
    // %3 is logged as it is.
    qInfo().noquote() << QStringLiteral("[Printing] Đã gửi %1 trang tới máy in %2 (lệnh in %3)")
                             .arg(QString::number(document->pageCount()), name, QString::number(id));
    return true;
}

// The parameters are taken by value because they must live in the coroutine's frame while the
// dialog is open; a reference could dangle by then.
QCoro::Task<Json> layoutPdf(PrintingPlugin::PrintDialog dialog, Json args) {
    auto document = loadPdf(argPdf(args));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(engine::argStringOr(args, "name", QStringLiteral("Velico POS")));
    if (!co_await dialog(&printer)) co_return false;
    // A queue of the printing system must take the job; a file is written here.
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty())
        printPdfToQueue(*document, printer);
    else
        printPdf(*document, printer);
    co_return true;
}

// Makes a bare file name with a .pdf ending: "a/b:c" becomes "b:c", then "bc", then "bc.pdf". An
// empty name gives "tai_lieu.pdf". A leading dot gets the same prefix, so ".pdf" gives
// "tai_lieu.pdf" too and no hidden file is suggested.
QString pdfFileName(QString name) {
    name = QFileInfo(name).fileName();
    name.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\\\/:*?\"<>|]")));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) name = QStringLiteral("tai_lieu") + name;
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) name += QStringLiteral(".pdf");
    return name;
}

QCoro::Task<Json> sharePdf(FileDialogs dialogs, Json args) {
    const QByteArray bytes = argPdf(args);
    const QString suggested =
        velico::paths::documentsDir() + QLatin1Char('/') + pdfFileName(engine::argStringOr(args, "filename", {}));
    const QString title = QStringLiteral("Chia sẻ PDF");
    const QStringList filters{QStringLiteral("PDF (*.pdf)")};
    const QString target = co_await dialogs.save(title, suggested, filters);
    if (target.isEmpty()) co_return false;
    SharePlugin::writeFile(target, bytes);
    co_return true;
}

QCoro::Task<bool> showPrintDialog(QPrinter *printer) {
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer, dialogParent());
    const int result = co_await answerOf(dialog.data());
    // QPointer turns null if the dialog is destroyed while waiting, for instance together with its
    // parent, so it is checked before use.
    if (dialog) dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

} // namespace

PrintingPlugin::PrintDialog PrintingPlugin::systemPrintDialog() { return &showPrintDialog; }

PrintingPlugin::PrintingPlugin(FileDialogs dialogs, PrintDialog printDialog)
    : m_dialogs(std::move(dialogs)), m_printDialog(printDialog ? std::move(printDialog) : systemPrintDialog()) {}

void PrintingPlugin::registerWith(engine::PluginRegistrar &registrar) {
    const QString channel = QString::fromLatin1(velico::channels::kPrinting.channel);
    // Copies are captured, not `this`, and the lambdas pass them on by value, so a waiting
    // coroutine depends on neither the plugin nor the lambda.
    const FileDialogs d = m_dialogs;
    const PrintDialog p = m_printDialog;
    engine::MethodTable table;
    table.onSync(QStringLiteral("listPrinters"), [](const Json &) { return listPrinters(); })
        .onSync(QStringLiteral("directPrintPdf"), [](const Json &a) { return directPrint(a); })
        .on(QStringLiteral("layoutPdf"), [p](Json a) { return layoutPdf(p, std::move(a)); })
        .on(QStringLiteral("sharePdf"), [d](Json a) { return sharePdf(d, std::move(a)); });
    registrar.setMethodCallHandler(channel, table.handler(channel));
}

} // namespace hostplugins
