/*
 * Builds small in-memory logs and templates, so a test names just the fields its rule looks at and
 * leaves the others at the model's defaults. A log refers to its template by id, so the two match
 * when a test gives both builders the same one.
 */
#pragma once
// Sample records for the screens' rule tables (shared by the files of this program).
#include "modules/ops/models/OpsDailyLogModel.h"
#include "modules/ops/models/OpsTaskTemplateModel.h"

#include <QString>
#include <optional>

namespace opssamples {

inline app::ops::OpsDailyLogModel sampleLog(const QString &templateId,
                                            const QString &status = QStringLiteral("pending"),
                                            std::optional<QString> staffId = std::nullopt,
                                            std::optional<QString> staffName = std::nullopt) {
    // The counter lives as long as the program and is shared by all callers, so log ids are unique
    // but depend on what ran before. Compare logs by template id, not by a fixed "log-1".
    static int n = 0;
    app::ops::OpsDailyLogModel l;
    l.id = QStringLiteral("log-%1").arg(++n);
    l.templateId = templateId;
    l.status = status;
    l.staffId = std::move(staffId);
    l.staffName = std::move(staffName);
    return l;
}

inline app::ops::OpsTaskTemplateModel sampleTemplate(const QString &id,
                                                     std::optional<QString> targetTime = std::nullopt,
                                                     std::optional<QString> roleId = std::nullopt,
                                                     std::optional<QString> roleName = std::nullopt) {
    app::ops::OpsTaskTemplateModel t;
    t.id = id;
    t.title = QStringLiteral("Việc ") + id;
    t.targetTime = std::move(targetTime);
    t.storeRoleId = std::move(roleId);
    t.roleName = std::move(roleName);
    return t;
}

} // namespace opssamples
