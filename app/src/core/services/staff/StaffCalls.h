#pragma once
// Helpers the staff services share.
#include "core/services/SupabaseService.h"
#include "core/services/staff/StaffService.h"
#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"

#include <velico/Json.h>

#include <QString>
#include <string>

namespace app::staffcalls {

inline std::string s(const QString &text) { return text.toStdString(); }

// A string member as text; empty when absent or not a string.
inline QString jsonText(const Json &obj, const char *key) { return velico::jsonString(obj, key); }

// The shared client again after a wait: the one read before it may be gone (the run's client is replaced in tests).
inline platform::backend::BackendClient &liveDb() {
    platform::backend::BackendClient *db = StaffService::_db();
    if (!db) throw platform::AppError(SupabaseService::kNoServerMessage);
    return *db;
}

} // namespace app::staffcalls
