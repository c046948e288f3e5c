#pragma once
// The system's printers: the list, direct printing of a finished PDF, the print dialog, and sharing
// a PDF (a save-as dialog on this desktop).
//
// Channel velico/printing (PDF bytes travel as a JSON binary value):
//   listPrinters   {}                            → [{name, description, location, model, isDefault, isAvailable}]
//   directPrintPdf {printer, bytes, name?}        → true once the printing system took the job; ChannelError
//                                                   when the printer is unknown, the bytes are not a PDF or the
//                                                   printing system refused the job (its reason in the message)
//   layoutPdf      {bytes, name?}                 → true when printed, false when the dialog was cancelled;
//                                                   ChannelError when the chosen printer refused the job
//   sharePdf       {bytes, filename}              → true when saved, false when cancelled
#include <velico/Json.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace platform {

struct PrinterInfo {
    QString name;
    QString description;
    QString location;
    QString model;
    bool isDefault = false;
    bool isAvailable = true;

    static PrinterInfo fromJson(const Json &json);
};

class Printing {
public:
    static QCoro::Task<QList<PrinterInfo>> listPrinters();
    // Throws engine::ChannelError with the reason when nothing was printed.
    static QCoro::Task<bool> directPrintPdf(QString printerName, QByteArray pdf, QString jobName = {});
    static QCoro::Task<bool> layoutPdf(QByteArray pdf, QString jobName = {});
    static QCoro::Task<bool> sharePdf(QByteArray pdf, QString filename);
};

} // namespace platform
