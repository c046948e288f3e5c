/*
 * Sends one PDF file to the default CUPS server and turns the outcome into a job number or an
 * exception.
 */
#include "PrintQueue.h"

#include <engine/MethodChannel.h>

#include <cups/cups.h>

#include <QFile>

namespace hostplugins {

int submitPdfFile(const QString &printer, const QString &path, const QString &title, const QueueOptions &options) {
    // Of "Quay/a4" only "Quay" is passed on.
    const QByteArray queue = printer.section(QLatin1Char('/'), 0, 0).toUtf8();
    // The entries borrow their pointers from `options`, which therefore has to stay unchanged
    // until the call returns.
    QList<cups_option_t> list;
    list.reserve(options.size());
    for (const auto &[name, value] : options)
        list.append(cups_option_t{const_cast<char *>(name.constData()), const_cast<char *>(value.constData())});
    const int job =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), QFile::encodeName(path).constData(),
                       title.toUtf8().constData(), int(list.size()), list.isEmpty() ? nullptr : list.data());
    // CUPS returns 0 when the job was not created.
    if (job > 0) return job;
    // The scheduler's own message ("Destination … is not accepting jobs."), then its status name when that says more.
    const ipp_status_t status = cupsLastError();
    const QString message = QString::fromUtf8(cupsLastErrorString()).trimmed();
    const QString name = QString::fromUtf8(ippErrorString(status));
    // A message M with status name N reads "M (N)"; equal texts appear once, and an empty message
    // leaves N alone.
    QString reason = message.isEmpty() ? name : message;
    if (!message.isEmpty() && message != name) reason += QStringLiteral(" (") + name + QLatin1Char(')');
    throw engine::ChannelError(engine::ChannelError::kFailed,
                               QStringLiteral("Máy in \"%1\" không nhận lệnh in: %2").arg(printer, reason));
}

} // namespace hostplugins
