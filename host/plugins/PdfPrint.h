#pragma once
// Prints an existing PDF document: each page is rendered (at most 300 dpi) and painted onto the
// printer, page by page, with the page's own size in the orientation it was designed in: a ticket or label wider
// than tall stays a portrait page of that size; only a standard sheet on its side (A5 landscape) prints landscape.
#include <QByteArray>
#include <QString>
#include <memory>

class QPdfDocument;
class QPrinter;

namespace hostplugins {

// Loads PDF bytes; throws engine::ChannelError when they are not a readable PDF.
std::unique_ptr<QPdfDocument> loadPdf(const QByteArray &bytes);

// Paints every page onto `printer` (which carries the printer name or output file and the job name); the printer
// keeps the last page's layout.
// Throws engine::ChannelError when the printer cannot be opened.
void printPdf(QPdfDocument &document, QPrinter &printer);

} // namespace hostplugins
