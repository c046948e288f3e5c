/*
 * Reads one row of `app_versions` for a platform and turns it into a PublishedVersion. `latest`
 * runs the query and hands the row to `fromRow`, which checks each field: missing or null keeps
 * the default, another type throws an AppError naming the column.
 */
#include "modules/settings/AppVersionRepository.h"

#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"

#include <cmath>

namespace app {

namespace {

// Missing and null both give an empty string, so callers cannot tell them apart.
QString textField(const Json &row, const char *key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null()) return {};
    if (!it->is_string()) throw platform::AppError(QStringLiteral("Giá trị không hợp lệ: ") + QLatin1String(key));
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

PublishedVersion PublishedVersion::fromRow(const Json &row) {
    PublishedVersion v;
    const auto build = row.find("build_number");
    if (build != row.end() && !build->is_null()) {
        if (!build->is_number()) throw platform::AppError(QStringLiteral("Giá trị không hợp lệ: build_number"));
        const double d = build->get<double>();
        // Checked before the cast, since converting a NaN or infinity to an integer is undefined.
        if (!std::isfinite(d)) throw platform::AppError(QStringLiteral("Giá trị không hợp lệ: build_number"));
        // Cuts towards zero: 12.9 becomes 12.
        v.buildNumber = qint64(std::trunc(d));
    }
    v.versionName = textField(row, "version_name");
    v.downloadUrl = textField(row, "download_url");
    v.changelog = textField(row, "changelog");
    const auto force = row.find("is_force_update");
    if (force != row.end() && !force->is_null()) {
        // Strict: a 1 or "true" throws too.
        if (!force->is_boolean()) throw platform::AppError(QStringLiteral("Giá trị không hợp lệ: is_force_update"));
        v.isForceUpdate = force->get<bool>();
    }
    return v;
}

QCoro::Task<std::optional<PublishedVersion>> AppVersionRepository::latest(QString platformWord) {
    auto query = platform::backend::sb().from(QStringLiteral("app_versions"));
    query.select()
        .eq(QStringLiteral("platform"), Json(platformWord.toStdString()))
        .order(QStringLiteral("build_number"))
        .limit(1)
        .maybeSingle();
    const Json row = co_await query.execute();
    // Anything but an object, such as null, counts as no published build.
    if (!row.is_object()) co_return std::nullopt;
    co_return PublishedVersion::fromRow(row);
}

} // namespace app
