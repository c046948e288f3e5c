/*
 * Fetches all four fields with one getAll call on the package info channel and builds a
 * PackageInfo from the answer; nothing is cached, so every fromPlatform() asks again.
 */
#include "platform/facades/PackageInfo.h"

#include "platform/facades/ChannelCall.h"

namespace platform {

PackageInfo PackageInfo::fromJson(const Json &json) {
    return PackageInfo{velico::jsonString(json, "appName"), velico::jsonString(json, "packageName"),
                       velico::jsonString(json, "version"), velico::jsonString(json, "buildNumber")};
}

QCoro::Task<PackageInfo> PackageInfo::fromPlatform() {
    const Json r = co_await facades::channelOf(velico::channels::kPackageInfo).invoke(QStringLiteral("getAll"));
    co_return fromJson(r);
}

} // namespace platform
