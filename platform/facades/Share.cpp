/*
 * Sends files or text to the share channel and reduces the status in the answer to Success or
 * Dismissed. Empty optional fields are left out of the arguments, while the paths, and the text in
 * shareText, are sent even when empty.
 */
#include "platform/facades/Share.h"

#include "platform/facades/ChannelCall.h"

namespace platform {
namespace {
// Only the exact status "success" counts; any other reads as Dismissed.
ShareResult resultOf(const Json &r) {
    return velico::jsonString(r, "status") == QLatin1String("success") ? ShareResult::Success : ShareResult::Dismissed;
}
} // namespace

QCoro::Task<ShareResult> Share::shareFiles(QStringList paths, QString text, QString subject, QStringList mimeTypes) {
    Json args{{"paths", facades::stringList(paths)}};
    if (!mimeTypes.isEmpty()) args["mimeTypes"] = facades::stringList(mimeTypes);
    if (!text.isEmpty()) args["text"] = text.toStdString();
    if (!subject.isEmpty()) args["subject"] = subject.toStdString();
    co_return resultOf(
        co_await facades::channelOf(velico::channels::kShare).invoke(QStringLiteral("shareFiles"), std::move(args)));
}

QCoro::Task<ShareResult> Share::shareText(QString text, QString subject) {
    Json args{{"text", text.toStdString()}};
    if (!subject.isEmpty()) args["subject"] = subject.toStdString();
    co_return resultOf(
        co_await facades::channelOf(velico::channels::kShare).invoke(QStringLiteral("shareText"), std::move(args)));
}

} // namespace platform
