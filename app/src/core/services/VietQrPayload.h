#pragma once
// The bank-transfer code of VietQR as printed on receipts: the EMVCo merchant-presented payload built on the
// device (no image service), which a banking app scans to fill in the transfer.
//
//   00 "01" · 01 "12" (with an amount) or "11" · 38 {00 "A000000727", 01 {00 BIN, 01 account}, 02 "QRIBFTTA"}
//   · 53 "704" · 54 amount · 58 "VN" · 62 {08 note} · 63 CRC-16/CCITT-FALSE of everything before, "6304" included
#include <QString>
#include <optional>

namespace app {

struct VietQrPayloadRequest {
    QString bankBin;
    QString accountNo;
    std::optional<double> amount; // rounded to whole đồng; left out unless that is above 0
    std::optional<QString> note;  // de-accented, printable ASCII only, at most 25 characters; left out when empty
};

class VietQrPayload {
public:
    // Empty when the BIN or the account number cannot make a code (VietQrService::accountError).
    static QString build(const VietQrPayloadRequest &request);
    // CRC-16/CCITT-FALSE (polynomial 0x1021, start 0xFFFF, no reflection): "123456789" → 0x29B1.
    static quint16 crc16(const QByteArray &data);
    // The note as the code carries it.
    static QString noteText(const QString &note);

    static constexpr int kMaxNoteLength = 25;
};

} // namespace app
