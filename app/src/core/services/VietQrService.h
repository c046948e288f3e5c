#pragma once
// Addresses of VietQR payment-code pictures and the banks the system knows.
#include "core/services/VietQrBank.h"

#include <QList>
#include <QString>
#include <optional>

namespace app {

struct VietQrRequest {
    QString bankBin;
    QString accountNo;
    QString accountName;           // may be empty
    std::optional<double> amount;  // left out unless above 0
    std::optional<QString> addInfo;
};

class VietQrService {
public:
    // <base>/image/<bin>-<account>-qr_only.png[?amount=…&addInfo=…&accountName=…]. Empty when the BIN or the
    // account number is not valid (see `accountError`): callers then show no picture.
    static QString generateUrl(const VietQrRequest &request);
    static QString generateUrl(const VietQrRequest &request, const QString &baseUrl);

    // Why a BIN / account number cannot make a code, in Vietnamese; empty when they can.
    static QString accountError(const QString &bankBin, const QString &accountNo);

    // The first bank whose BIN equals `bin` exactly.
    static std::optional<VietQrBank> findByBin(const QString &bin);

    // The built-in list, in the order offered to users.
    static const QList<VietQrBank> &banks();

    // Percent-encoding of a URI component: UTF-8, with A–Z a–z 0–9 - _ . ! ~ * ' ( ) kept.
    static QString encodeUriComponent(const QString &text);

    static constexpr int kBinLength = 6;
    static constexpr int kMaxAccountLength = 19;
};

} // namespace app
