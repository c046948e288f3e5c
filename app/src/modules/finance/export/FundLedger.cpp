/*
 * Turns a period's records into the CSV ledger as one block of bytes. buildFundLedger sorts a copy
 * of the records by time, writes the heading lines and then walks the records once with a running
 * balance, using the small helpers to format dates, amounts, voucher numbers and descriptions.
 * Nothing is written to disk here; the caller gets the bytes, and the file name separately.
 */
#include "modules/finance/export/FundLedger.h"

#include "core/utils/CsvText.h"
#include "core/utils/DecimalText.h"

#include <algorithm>

namespace app {

namespace {
QString dateTime(const QDateTime &t) { return t.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")); }
QString whole(double amount) { return roundedDecimalText(amount, 0); }
// Takes the first 8 characters of the id in capitals: "PT-" with 3f2a9c1b-77d0 gives PT-3F2A9C1B.
// A shorter id is used whole.
QString voucher(const QString &prefix, const QString &id) { return prefix + id.left(8).toUpper(); }
} // namespace

QString fundTitle(const QString &fund) {
    if (fund == QStringLiteral("cash")) return QStringLiteral("TIỀN MẶT");
    if (fund == QStringLiteral("bank")) return QStringLiteral("TIỀN GỬI NGÂN HÀNG");
    return QStringLiteral("TẤT CẢ QUỸ");
}

QString fundLedgerFileName(const QString &fund, const QDateTime &exportedAt) {
    return QStringLiteral("So_Chi_Tiet_Quy_") + fund + QLatin1Char('_') +
           exportedAt.toLocalTime().toString(QStringLiteral("yyyyMMdd_HHmm")) + QStringLiteral(".csv");
}

QString ledgerText(const QString &description) {
    QString text = description;
    for (const QChar c : {QChar(','), QChar('\n')}) text.replace(c, QLatin1Char(' '));
    // A description that a spreadsheet would run as a formula is kept as text.
    return csvField(spreadsheetSafe(text));
}

QByteArray buildFundLedger(const FundLedgerInput &input) {
    QList<FinanceRecordModel> records = input.records;
    // The balance needs the oldest record first, whatever order the input has; records with equal
    // times keep their input order.
    std::stable_sort(records.begin(), records.end(), [](const FinanceRecordModel &a, const FinanceRecordModel &b) {
        return a.recordedAt < b.recordedAt;
    });
    QString out;
    const auto line = [&out](const QString &text) { out += text + QLatin1Char('\n'); };
    line(QStringLiteral("SỔ CHI TIẾT QUỸ ") + fundTitle(input.fund));
    line(QStringLiteral("Kỳ báo cáo: ") + input.periodLabel);
    line(QStringLiteral("Thời gian xuất: ") + dateTime(input.exportedAt));
    line(QString());
    line(QStringLiteral("Ngày chứng từ,Số phiếu thu,Số phiếu chi,Diễn giải,Số tiền thu,Số tiền chi,Số tiền còn lại"));
    // Seven columns as in the heading: three empty, the label, two empty, the balance.
    line(QStringLiteral(",,,Số tồn đầu kỳ,,,") + whole(input.openingBalance));

    double balance = input.openingBalance;
    for (const FinanceRecordModel &r : records) {
        const bool income = r.isIncome();
        // Counted before the filter. From 100000, income of 50000 and expense of 20000 with an
        // expense filter give one line, with balance 130000.
        balance += income ? r.amount : -r.amount;
        if (input.typeFilter && r.type != *input.typeFilter) continue;
        const QStringList fields = {
            dateTime(r.recordedAt),
            income ? voucher(QStringLiteral("PT-"), r.id) : QString(),
            income ? QString() : voucher(QStringLiteral("PC-"), r.id),
            ledgerText(r.description.value_or(QString())),
            income ? whole(r.amount) : QStringLiteral("0"),
            income ? QStringLiteral("0") : whole(r.amount),
            whole(balance),
        };
        line(fields.join(QLatin1Char(',')));
    }
    // The byte-order mark lets spreadsheet programs recognise UTF-8, which the Vietnamese text
    // needs.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

} // namespace app
