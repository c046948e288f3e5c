#pragma once
// The revenue report on an 80-mm roll: one page as tall as its content, Roboto, the figures the tab holds.
//
//   QByteArray pdf = co_await RevenueReportPdf::build(content);
//   co_await RevenueReportPdf::print(content, QPointer<QWidget>(this));   // station printer or print dialog
#include "modules/reports/models/ReportPeriod.h"
#include "modules/reports/revenue/RevenueFigures.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace app::reports {

struct RevenueReportContent {
    ReportPeriod period = ReportPeriod::today;
    QDate firstDay;
    QDate lastDay;
    QDateTime printedAt;
    RevenueFigures figures;
};

class RevenueReportPdf {
public:
    // "BÁO CÁO DOANH THU CA" / "… TUẦN" / "… THÁNG".
    static QString title(ReportPeriod period);
    // "Kỳ báo cáo: Tuần này (03/03/2025 – 09/03/2025)"; one date for a single day.
    static QString periodLine(const RevenueReportContent &content);
    // "Bao_cao_doanh_thu_Tuần này".
    static QString jobName(ReportPeriod period);

    // The document with the given font families. Throws AppError when it cannot be written.
    static QByteArray render(const RevenueReportContent &content, const QString &regularFamily,
                             const QString &boldFamily);
    // The same report as a grey picture for a thermal printer (see pdf::paintRoll).
    static QImage renderImage(const RevenueReportContent &content, const QString &regularFamily,
                              const QString &boldFamily, qreal dotsPerMm, int maxWidthDots);
    // The document in Roboto (loaded through PdfFontService; AppError when a font cannot be had).
    static QCoro::Task<QByteArray> build(RevenueReportContent content);
    // The picture in Roboto at the network printers' dots (80 mm narrowed to 576 dots).
    static QCoro::Task<QImage> buildImage(RevenueReportContent content);
    // Builds and prints: the cashier station when it is enabled and names a printer (a network printer gets the
    // picture), else the print dialog.
    // A failure is logged ("[PrintReport] Error generating PDF: …") and shown on `context` for 4 s.
    static QCoro::Task<> print(RevenueReportContent content, QPointer<QWidget> context);
};

} // namespace app::reports
