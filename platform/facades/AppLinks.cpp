/*
 * Turns the link channel into two one-time questions and a stream. The stream is a long poll: it
 * first reads how many links have been received, then repeatedly waits for a count above that and
 * emits the link that comes back. Cancelling is noticed between calls, so a wait in flight runs to
 * its end first.
 */
#include "platform/facades/AppLinks.h"

#include "platform/facades/ChannelCall.h"

namespace platform {
namespace {

QCoro::Task<Json> linksCall(QString method, Json args = Json::object()) {
    co_return co_await facades::channelOf(velico::channels::kAppLinks).invoke(std::move(method), std::move(args));
}

qint64 countOf(const Json &r) {
    auto it = r.find("count");
    return it != r.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

QCoro::Task<> followLinks(StreamSink<QString> sink, int pollMs) {
    try {
        // Starting from the current count keeps links received before listening out of the stream.
        qint64 seen = countOf(co_await linksCall(QString::fromLatin1("getLatestLink")));
        while (!sink.isCancelled()) {
            Json args{{"after", seen}, {"timeoutMs", pollMs}};
            const Json r = co_await linksCall(QString::fromLatin1("waitForLink"), std::move(args));
            if (sink.isCancelled()) co_return;
            // A wait that timed out answers null; seen stays as it is and the next wait continues
            // from it.
            if (!r.is_object()) continue;
            seen = countOf(r);
            if (auto link = facades::optionalString(r.value("link", Json()))) sink.add(*link);
        }
    } catch (...) {
        sink.addError(std::current_exception());
        sink.close();
    }
}

} // namespace

QCoro::Task<std::optional<QString>> AppLinks::getInitialLink() {
    co_return facades::optionalString(co_await linksCall(QStringLiteral("getInitialLink")));
}

QCoro::Task<std::optional<QString>> AppLinks::getLatestLink() {
    const Json r = co_await linksCall(QStringLiteral("getLatestLink"));
    co_return r.is_object() ? facades::optionalString(r.value("link", Json())) : std::nullopt;
}

Stream<QString> AppLinks::linkStream(int pollMs) {
    // The task is not kept: a QCoro task starts at once and lives on until it finishes.
    return Stream<QString>([pollMs](StreamSink<QString> sink) { followLinks(sink, pollMs); });
}

} // namespace platform
