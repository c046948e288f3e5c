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

// Paints every page onto `printer` (an output file, with the job name); the printer keeps the last page's layout.
// Throws engine::ChannelError when the printer cannot be opened.
void printPdf(QPdfDocument &document, QPrinter &printer);

// Prints every page on the system queue `queue` (a printer of the native format: its name, the job name and what
// the print dialog chose): the pages go to a PDF file laid out as printPdf lays them, and the file to the printing
// system with the options the queue's print engine would give it. Returns the job's number; throws
// engine::ChannelError when the queue did not take the job, with the printing system's reason.
int printPdfToQueue(QPdfDocument &document, QPrinter &queue);

} // namespace hostplugins
