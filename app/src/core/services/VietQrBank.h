#pragma once
#include <QString>

namespace app {

// One bank or wallet that VietQR codes can be made for.
struct VietQrBank {
    QString bin;        // six-digit bank identification number
    QString shortName;  // shown to users, e.g. under a QR code
    QString fullName;

    // "MB Bank (Ngân hàng Quân Đội)"
    QString toString() const { return shortName + QStringLiteral(" (") + fullName + QStringLiteral(")"); }
    bool operator==(const VietQrBank &) const = default;
};

} // namespace app
