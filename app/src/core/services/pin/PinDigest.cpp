/*
 * Turns a PIN into a salted SHA-256 text for storage and checks an entered PIN against such a
 * text. make and matches must agree on the layout and on hashing the salt as raw bytes, or stored
 * PINs would stop matching. matches also accepts the older four-digit form, which isLegacy
 * recognises, and gives false for a value in neither form.
 */
#include "core/services/pin/PinDigest.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace app::PinDigest {

namespace {

const QString kPrefix = QStringLiteral("sha256$");

QByteArray digest(const QByteArray &salt, const QString &pin) {
    return QCryptographicHash::hash(salt + pin.toUtf8(), QCryptographicHash::Sha256);
}

bool sameBytes(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool isHex(const QString &text, qsizetype length) {
    if (text.size() != length) return false;
    for (const QChar c : text)
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f'))) return false;
    return true;
}

} // namespace

// "1234" qualifies, "12345" and "12a4" do not. A digest text is far longer than four characters,
// so the two forms cannot be confused.
bool isLegacy(const QString &stored) {
    if (stored.size() != 4) return false;
    for (const QChar c : stored)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString make(const QString &pin) {
    QByteArray salt(16, Qt::Uninitialized);
    // The generator fills whole 32-bit words, four of them for 16 bytes; the salt size must stay a
    // multiple of 4.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(salt.data()),
                                         reinterpret_cast<quint32 *>(salt.data() + salt.size()));
    return kPrefix + QString::fromLatin1(salt.toHex()) + QLatin1Char('$') +
           QString::fromLatin1(digest(salt, pin).toHex());
}

bool matches(const std::optional<QString> &stored, const QString &pin) {
    if (!stored) return false;
    if (isLegacy(*stored)) return sameBytes(stored->toLatin1(), pin.toLatin1());
    if (!stored->startsWith(kPrefix)) return false;
    const QStringList parts = stored->mid(kPrefix.size()).split(QLatin1Char('$'));
    // The lengths follow from two hex digits per byte: 16 salt bytes give 32 and a 32-byte SHA-256
    // gives 64.
    if (parts.size() != 2 || !isHex(parts[0], 32) || !isHex(parts[1], 64)) return false;
    const QByteArray salt = QByteArray::fromHex(parts[0].toLatin1());
    return sameBytes(digest(salt, pin), QByteArray::fromHex(parts[1].toLatin1()));
}

} // namespace app::PinDigest
