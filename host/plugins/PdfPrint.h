#pragma once
// Prints an existing PDF document: each page is rendered (at most 300 dpi) and painted onto the
// printer, page by page, with the page's own size and orientation.
#include <QByteArray>
#include <QString>
#include <memory>

class QPdfDocument;
class QPrinter;

namespace hostplugins {

// Loads PDF bytes; throws engine::ChannelError when they are not a readable PDF.
std::unique_ptr<QPdfDocument> loadPdf(const QByteArray &bytes);

// Paints every page onto `printer` (which carries the printer name or output file and the job name).
// Throws engine::ChannelError when the printer cannot be opened.
void printPdf(QPdfDocument &document, QPrinter &printer);

} // namespace hostplugins
