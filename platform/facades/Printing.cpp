/*
 * Wraps the printing channel: each call packs its arguments into JSON, awaits the answer and
 * reduces it to a bool or a list of PrinterInfo. The three PDF calls share callBool and pass the
 * bytes on unchecked. Errors thrown by the channel reach the caller.
 */
#include "platform/facades/Printing.h"

#include "platform/facades/ChannelCall.h"

#include <velico/JsonBytes.h>

namespace platform {
namespace {

// Anything but a boolean true reads as false, so an odd answer is not taken for a finished print.
QCoro::Task<bool> callBool(QString method, Json args) {
    const Json r =
        co_await facades::channelOf(velico::channels::kPrinting).invoke(std::move(method), std::move(args));
    co_return r.is_boolean() && r.get<bool>();
}

bool flag(const Json &json, const char *key, bool fallback) {
    auto it = json.find(key);
    return it != json.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

} // namespace

PrinterInfo PrinterInfo::fromJson(const Json &json) {
    // A printer whose entry lacks these flags is listed as available and not default.
    return PrinterInfo{velico::jsonString(json, "name"),     velico::jsonString(json, "description"),
                       velico::jsonString(json, "location"), velico::jsonString(json, "model"),
                       flag(json, "isDefault", false),       flag(json, "isAvailable", true)};
}

QCoro::Task<QList<PrinterInfo>> Printing::listPrinters() {
    const Json r = co_await facades::channelOf(velico::channels::kPrinting).invoke(QStringLiteral("listPrinters"));
    QList<PrinterInfo> out;
    // An answer that is not an array gives an empty list; entries that are not objects are
    // skipped.
    if (r.is_array())
        for (const auto &p : r)
            if (p.is_object()) out << PrinterInfo::fromJson(p);
    co_return out;
}

QCoro::Task<bool> Printing::directPrintPdf(QString printerName, QByteArray pdf, QString jobName) {
    Json args{{"printer", printerName.toStdString()}, {"bytes", velico::bytesToJson(pdf)}};
    // An empty job name is left out of the arguments instead of being sent as an empty text.
    if (!jobName.isEmpty()) args["name"] = jobName.toStdString();
    co_return co_await callBool(QStringLiteral("directPrintPdf"), std::move(args));
}

QCoro::Task<bool> Printing::layoutPdf(QByteArray pdf, QString jobName) {
    Json args{{"bytes", velico::bytesToJson(pdf)}};
    if (!jobName.isEmpty()) args["name"] = jobName.toStdString();
    co_return co_await callBool(QStringLiteral("layoutPdf"), std::move(args));
}

QCoro::Task<bool> Printing::sharePdf(QByteArray pdf, QString filename) {
    Json args{{"bytes", velico::bytesToJson(pdf)}, {"filename", filename.toStdString()}};
    co_return co_await callBool(QStringLiteral("sharePdf"), std::move(args));
}

} // namespace platform
