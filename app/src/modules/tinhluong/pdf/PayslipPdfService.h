#pragma once
// Payslip PDFs of one record: the official A4 payslip with signature lines, and a compact one for an 80 mm roll.
// Both answer the document's bytes (no file, no back end); fonts are Noto Sans regular and bold from
// PdfFontService, asked for on every call.
//
//   QByteArray a4 = co_await PayslipPdfService::generateA4(items, period, record, store);
//   QByteArray roll = co_await PayslipPdfService::generate80mm(items, period, record, store);
//
// The A4 payslip flows onto further pages when its table is longer than the page (the table's header is
// repeated); the footer stands at the bottom of the last page. The 80 mm payslip is one page exactly as tall as
// its content. A font that cannot be had, or a document that cannot be made, fails with AppError.
#include "modules/tinhluong/models/PayrollItemModel.h"
#include "modules/tinhluong/models/PayrollPeriodModel.h"
#include "modules/tinhluong/models/PayrollRecordModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace app::tinhluong {

struct PayslipStoreInfo {
    QString storeName;
    QString phone;   // "SĐT: " + phone, only when not empty
    QString address; // only when not empty
    QString footer;
};

// The Noto Sans families the documents are set in.
struct PayslipFonts {
    QString regular;
    QString bold;
};

class PayslipPdfService {
public:
    static QCoro::Task<QByteArray> generateA4(QList<PayrollItemModel> items, PayrollPeriodModel period,
                                              PayrollRecordModel record, PayslipStoreInfo store);
    static QCoro::Task<QByteArray> generate80mm(QList<PayrollItemModel> items, PayrollPeriodModel period,
                                                PayrollRecordModel record, PayslipStoreInfo store);

    // The documents with fonts at hand and a given print time (tests).
    static QByteArray renderA4(const QList<PayrollItemModel> &items, const PayrollPeriodModel &period,
                               const PayrollRecordModel &record, const PayslipStoreInfo &store,
                               const PayslipFonts &fonts, const QDateTime &printedAt);
    static QByteArray render80mm(const QList<PayrollItemModel> &items, const PayrollPeriodModel &period,
                                 const PayrollRecordModel &record, const PayslipStoreInfo &store,
                                 const PayslipFonts &fonts, const QDateTime &printedAt);

    // Noto Sans regular and bold; AppError when one cannot be had.
    static QCoro::Task<PayslipFonts> _fonts();

    // "2025-06-01" → "01/06/2025"; a text that is not a date is written as it is.
    static QString _date(const QString &ymd);
    // "paid" → "ĐÃ THANH TOÁN", "hold" → "TẠM GIỮ", anything else → "CHỜ THANH TOÁN".
    static QString _payStatusLabel(const QString &status);
    // Hours with one decimal and "h": 9.5 → "9.5h".
    static QString _hours(double hours);
};

} // namespace app::tinhluong
