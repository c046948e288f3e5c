/*
 * Builds the text of a VietQR transfer code as nested length-prefixed fields. build first applies
 * the account check shared with VietQrService, then settles amount and note, because their
 * presence decides which fields appear. The checksum comes last, as it covers all the text before
 * it.
 */
#include "core/services/VietQrPayload.h"

#include "core/services/VietQrService.h"
#include "core/utils/DecimalText.h"
#include "core/utils/Diacritics.h"

#include <cmath>

namespace app {

namespace {

// One EMVCo field: id, two-digit length, value.
QString field(const char *id, const QString &value) {
    // Lengths are zero-padded to two digits: id "00" with "970422" gives "0006970422". A value
    // must stay below 100 characters; the longest account field comes to 63.
    return QString::fromLatin1(id) + QStringLiteral("%1").arg(value.size(), 2, 10, QLatin1Char('0')) + value;
}

} // namespace

quint16 VietQrPayload::crc16(const QByteArray &data) {
    quint16 crc = 0xFFFF;
    for (const char ch : data) {
        crc ^= quint16(quint8(ch)) << 8;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

QString VietQrPayload::noteText(const QString &note) {
    QString out;
    for (const QChar c : latinize(note)) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) out.append(c);
        // The cut comes before the trim, so a space left at the cut also goes.
        if (out.size() == kMaxNoteLength) break;
    }
    return out.trimmed();
}

QString VietQrPayload::build(const VietQrPayloadRequest &r) {
    if (!VietQrService::accountError(r.bankBin, r.accountNo).isEmpty()) return {};
    std::optional<QString> amount;
    // An amount of 0.4 rounds to 0 and is left out, which also turns field 01 into "11".
    if (r.amount && std::isfinite(*r.amount) && roundHalfAway(*r.amount) > 0) amount = roundedDecimalText(*r.amount, 0);
    const QString note = r.note ? noteText(*r.note) : QString();

    const QString beneficiary = field("00", r.bankBin) + field("01", r.accountNo);
    const QString account =
        field("00", QStringLiteral("A000000727")) + field("01", beneficiary) + field("02", QStringLiteral("QRIBFTTA"));
    QString payload = field("00", QStringLiteral("01")) +
                      field("01", amount ? QStringLiteral("12") : QStringLiteral("11")) + field("38", account) +
                      field("53", QStringLiteral("704"));
    if (amount) payload += field("54", *amount);
    payload += field("58", QStringLiteral("VN"));
    if (!note.isEmpty()) payload += field("62", field("08", note));
    payload += QStringLiteral("6304");
    // Zero padding keeps the checksum at four digits, so 0xA3F is written "0A3F".
    return payload + QStringLiteral("%1").arg(crc16(payload.toLatin1()), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace app
