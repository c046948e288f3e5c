#pragma once
// The stored form of the app PIN ("app_pin"): "sha256$" + salt (32 hex digits, fresh for every write) + "$" +
// the SHA-256 of the salt's bytes followed by the PIN's digits (64 hex digits). A value of exactly four digits
// is a PIN kept before digests were used and is compared as it stands; a missing value matches nothing.
#include <QString>
#include <optional>

namespace app::PinDigest {

QString make(const QString &pin);
bool matches(const std::optional<QString> &stored, const QString &pin);
bool isLegacy(const QString &stored);

} // namespace app::PinDigest
