#pragma once
// One `ban_session_void_logs` row as the kitchen shows it: a dish cancelled ("cancel") or its quantity changed.
#include <velico/Json.h>

#include <QString>

namespace app {

struct VoidNoticeModel {
    QString id;
    QString tableLabel;
    QString productName;
    QString action = QStringLiteral("cancel");
    double oldQty = 0;
    double newQty = 0;
    QString reason;
    QString staffName;

    static VoidNoticeModel fromMap(const Json &row);
    // "❌ Huỷ ×2 "Phở"" for a cancellation, "✏️ Sửa "Phở": 3 → 1" for any other action (quantities
    // rounded).
    QString shortLabel() const;
};

} // namespace app
