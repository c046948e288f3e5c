#pragma once
// The application's name and the version and build number of this build.
//
// Channel velico/package_info:
//   getAll {} → {appName, packageName, version: "1.0.0", buildNumber: "1"}
#include <velico/Json.h>

#include <QString>
#include <qcoro/qcorotask.h>

namespace platform {

struct PackageInfo {
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber;

    static QCoro::Task<PackageInfo> fromPlatform();
    static PackageInfo fromJson(const Json &json);
};

} // namespace platform
