#pragma once
// Rules of the security section: who sees the quick-PIN tile, what a quick PIN is, what a recovery address is.
#include "core/models/SessionData.h"

#include <QString>
#include <optional>

namespace app::security {

// The session exists and has the owner flag, or its role maps to "manager" (app::isOwnerOrManager).
bool isOwnerOrManager(const std::optional<SessionData> &session);
// Exactly four ASCII digits 0–9 (no sign, no other script's digits).
bool isQuickPinText(const QString &pin);

// The quick-PIN sheet's check of its two fields (already trimmed): the error text, or none when they can be saved.
std::optional<QString> quickPinError(const QString &pin, const QString &confirmation);

// The recovery address as typed: trimmed; none when it cannot be saved (a non-empty text without "@").
std::optional<QString> recoveryEmailToSave(const QString &typed);

} // namespace app::security
