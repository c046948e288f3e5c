/*
 * Replaces secrets in a text with a fixed marker, running four patterns one after another over the
 * same copy.
 */
#include "core/utils/SecretRedaction.h"

#include <QRegularExpression>

namespace app {

QString redactSecrets(const QString &text) {
    static const QString hidden = QStringLiteral("[đã ẩn]");
    // A block cut off before its END line is hidden up to the end of the text.
    static const QRegularExpression pem(
        QStringLiteral(R"(-----BEGIN [A-Z0-9 ]{1,64}-----[\s\S]*?(-----END [A-Z0-9 ]{1,64}-----|$))"));
    static const QRegularExpression privateKey(
        QStringLiteral(R"(("?private_key"?\s*[:=]\s*)("(?:[^"\\]|\\.)*"|[^\s,}]+))"));
    static const QRegularExpression token(
        QStringLiteral(R"(eyJ[A-Za-z0-9_-]{2,}\.[A-Za-z0-9_-]{2,}\.[A-Za-z0-9_-]+)"));
    static const QRegularExpression digest(QStringLiteral(R"(sha256\$[0-9a-fA-F]{8,}\$[0-9a-fA-F]{16,})"));
    QString out = text;
    out.replace(pem, hidden);
    // Group 1 keeps the name and separator: private_key=abc becomes private_key=[đã ẩn].
    out.replace(privateKey, QStringLiteral("\\1") + hidden);
    out.replace(token, hidden);
    out.replace(digest, hidden);
    return out;
}

} // namespace app
