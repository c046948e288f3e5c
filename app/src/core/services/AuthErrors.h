#pragma once
// Shared pieces of the account operations: the back end's attempt limit and membership rows.
#include "core/models/StoreMembership.h"
#include "platform/backend/BackendError.h"

#include <QList>
#include <velico/Json.h>

namespace app {

inline const QString kTooManyAttempts = QStringLiteral("Thử sai quá nhiều lần. Vui lòng thử lại sau ít phút.");

// The back end refused the try: too many wrong answers in a row (HTTP 429, code PT429).
inline bool isTooManyAttempts(const platform::backend::BackendError &e) {
    return e.status() == 429 || e.code() == QLatin1String("PT429");
}

// What to show for such a refusal: the back end's own text, which says how long to wait ("… sau 7 phút"), or
// the general one when it sent another.
inline QString tooManyAttemptsText(const platform::backend::BackendError &e) {
    return e.message().startsWith(QStringLiteral("Thử sai quá nhiều lần")) ? e.message() : kTooManyAttempts;
}

// Rows {store_id, name, store_code, role, is_owner}; a row that lacks one of them throws.
QList<StoreMembership> membershipsFromJson(const Json &rows);
StoreMembership membershipFromJson(const Json &row);

} // namespace app
