#pragma once
// One redaction for texts that leave the device as diagnostics (copied logs, feedback reports): signed tokens
// (three base64url parts, the first starting "eyJ"), PEM blocks ("-----BEGIN … -----END …-----"), the value of a
// "private_key" member and stored PIN digests ("sha256$<salt>$<hash>") become "[đã ẩn]".
#include <QString>

namespace app {

QString redactSecrets(const QString &text);

} // namespace app
