/*
 * Passes the link unchanged to the URL launcher channel and reads an answer that is not a boolean
 * as false; launch does not ask canLaunch first, so the channel alone decides.
 */
#include "platform/facades/UrlLauncher.h"

#include "platform/facades/ChannelCall.h"

namespace platform {

QCoro::Task<bool> UrlLauncher::canLaunch(QString url) {
    Json args{{"url", url.toStdString()}};
    const Json r =
        co_await facades::channelOf(velico::channels::kUrlLauncher).invoke(QStringLiteral("canLaunch"), std::move(args));
    co_return r.is_boolean() && r.get<bool>();
}

QCoro::Task<bool> UrlLauncher::launch(QString url) {
    Json args{{"url", url.toStdString()}};
    const Json r =
        co_await facades::channelOf(velico::channels::kUrlLauncher).invoke(QStringLiteral("launch"), std::move(args));
    co_return r.is_boolean() && r.get<bool>();
}

} // namespace platform
