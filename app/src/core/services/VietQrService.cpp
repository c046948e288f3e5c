/*
 * Holds the fixed bank list, validates a BIN and account number pair, and turns a payment request
 * into the address of a QR picture. Validation runs before anything is assembled, so a rejected
 * pair yields an empty string rather than a partial address. The one-argument generateUrl only
 * adds the configured base address and passes control to the two-argument form. The bank list is
 * the sole state, and it is constant.
 */
#include "core/services/VietQrService.h"

#include "core/utils/DecimalText.h"
#include "platform/config/BuildSettings.h"

#include <QByteArray>
#include <QStringList>
#include <cmath>

namespace app {
namespace {

// Accepts ASCII digits only, unlike QChar::isDigit, which also takes digits of other scripts.
// Empty text passes, so callers have to check the length themselves.
bool allDigits(const QString &text) {
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

} // namespace

const QList<VietQrBank> &VietQrService::banks() {
    // Built once on first use and kept until the program ends, so the returned reference stays
    // valid for callers that hold on to it.
    static const QList<VietQrBank> list{
        {QStringLiteral("970422"), QStringLiteral("MB Bank"), QStringLiteral("Ngân hàng Quân Đội")},
        {QStringLiteral("970436"), QStringLiteral("Vietcombank"), QStringLiteral("Ngân hàng Ngoại thương")},
        {QStringLiteral("970415"), QStringLiteral("VietinBank"), QStringLiteral("Ngân hàng Công thương")},
        {QStringLiteral("970418"), QStringLiteral("BIDV"), QStringLiteral("Ngân hàng Đầu tư và Phát triển")},
        {QStringLiteral("970405"), QStringLiteral("Agribank"), QStringLiteral("Ngân hàng Nông nghiệp")},
        {QStringLiteral("970432"), QStringLiteral("VPBank"), QStringLiteral("Ngân hàng Việt Nam Thịnh vượng")},
        {QStringLiteral("970423"), QStringLiteral("TPBank"), QStringLiteral("Ngân hàng Tiên Phong")},
        {QStringLiteral("970407"), QStringLiteral("Techcombank"), QStringLiteral("Ngân hàng Kỹ thương")},
        {QStringLiteral("970443"), QStringLiteral("SHB"), QStringLiteral("Ngân hàng Sài Gòn - Hà Nội")},
        {QStringLiteral("970448"), QStringLiteral("OCB"), QStringLiteral("Ngân hàng Phương Đông")},
        {QStringLiteral("970416"), QStringLiteral("ACB"), QStringLiteral("Ngân hàng Á Châu")},
        {QStringLiteral("970454"), QStringLiteral("Timo"), QStringLiteral("Timo by Ban Viet Bank")},
        {QStringLiteral("970426"), QStringLiteral("MSB"), QStringLiteral("Ngân hàng Hàng Hải")},
        {QStringLiteral("970400"), QStringLiteral("Sacombank"), QStringLiteral("Ngân hàng Sài Gòn Thương Tín")},
        {QStringLiteral("970441"), QStringLiteral("VIB"), QStringLiteral("Ngân hàng Quốc tế")},
        {QStringLiteral("970437"), QStringLiteral("HDBank"), QStringLiteral("Ngân hàng Phát triển TP.HCM")},
        {QStringLiteral("970462"), QStringLiteral("SeABank"), QStringLiteral("Ngân hàng Đông Nam Á")},
        {QStringLiteral("970403"), QStringLiteral("Eximbank"), QStringLiteral("Ngân hàng Xuất Nhập khẩu")},
        {QStringLiteral("970458"), QStringLiteral("Kienlongbank"), QStringLiteral("Ngân hàng Kiên Long")},
        {QStringLiteral("970427"), QStringLiteral("LPBank"), QStringLiteral("Ngân hàng Lộc Phát")},
        {QStringLiteral("970439"), QStringLiteral("PVcomBank"), QStringLiteral("Ngân hàng Đại Chúng")},
        {QStringLiteral("546034"), QStringLiteral("MoMo"), QStringLiteral("Ví MoMo")},
        {QStringLiteral("970472"), QStringLiteral("VietQR Pay"), QStringLiteral("VietQR Pay")},
    };
    return list;
}

std::optional<VietQrBank> VietQrService::findByBin(const QString &bin) {
    // A linear scan in list order; the match is copied into the optional, so the caller owns its
    // result.
    for (const VietQrBank &bank : banks())
        if (bank.bin == bin) return bank;
    return std::nullopt;
}

// The BIN is tested first, so when both values are wrong only the BIN message is returned.
// Membership in banks() is not required: any six digits pass. VietQrPayload::build relies on this
// check too, and the 19-digit limit helps keep its nested fields within two-digit lengths.
QString VietQrService::accountError(const QString &bankBin, const QString &accountNo) {
    if (bankBin.size() != kBinLength || !allDigits(bankBin))
        return QStringLiteral("Mã ngân hàng (BIN) không hợp lệ: cần đúng 6 chữ số.");
    if (accountNo.isEmpty() || accountNo.size() > kMaxAccountLength || !allDigits(accountNo))
        return QStringLiteral("Số tài khoản không hợp lệ: chỉ gồm chữ số, tối đa 19 số.");
    return {};
}

QString VietQrService::encodeUriComponent(const QString &text) {
    // Qt already leaves letters, digits and "-", ".", "_", "~" unencoded; the argument adds the
    // remaining characters to keep. "Bà Tư" becomes "B%C3%A0%20T%C6%B0", with a space as "%20" and
    // not "+".
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArrayLiteral("!~*'()")));
}

QString VietQrService::generateUrl(const VietQrRequest &request) {
    return generateUrl(request, platform::BuildSettings::vietQrBaseUrl());
}

QString VietQrService::generateUrl(const VietQrRequest &request, const QString &baseUrl) {
    if (!accountError(request.bankBin, request.accountNo).isEmpty()) return {};

    // Trailing slashes are removed in a loop, so a base ending in "/" or "//" still gives exactly
    // one slash before "image".
    QString base = baseUrl;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    QString url = base + QStringLiteral("/image/") + encodeUriComponent(request.bankBin) + QLatin1Char('-') +
                  encodeUriComponent(request.accountNo) + QStringLiteral("-qr_only.png");

    // Optional parts are collected first and joined afterwards, so "?" appears only when at least
    // one exists and "&" only between two. Free text is encoded before joining; otherwise an "&"
    // in a note would start a new parameter.
    QStringList params;
    if (request.amount && std::isfinite(*request.amount) && *request.amount > 0)
        params << QStringLiteral("amount=") + roundedDecimalText(*request.amount, 0);
    if (request.addInfo && !request.addInfo->isEmpty())
        params << QStringLiteral("addInfo=") + encodeUriComponent(*request.addInfo);
    if (!request.accountName.isEmpty())
        params << QStringLiteral("accountName=") + encodeUriComponent(request.accountName);
    if (!params.isEmpty()) url += QLatin1Char('?') + params.join(QLatin1Char('&'));
    return url;
}

} // namespace app
