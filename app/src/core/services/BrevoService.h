#pragma once
// The mail sender. No mail service is configured in this system, so both operations answer false (nothing
// was sent); callers treat that as "e-mail not configured", never as a device failure. A deployment (or a
// test) installs a sender with setSender.
#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

namespace app {

class BrevoService {
public:
    enum class Mail { otp, welcome };
    // Sends one mail; true when it was sent. Arguments: OTP (code, e-mail, name), welcome (shop name,
    // e-mail, owner name).
    using Sender = std::function<QCoro::Task<bool>(Mail, QStringList)>;

    // The PIN recovery code mail; true when it was sent.
    static QCoro::Task<bool> sendOtpEmail(QString code, QString email, QString name);
    // The onboarding's welcome mail; true when it was sent.
    static QCoro::Task<bool> sendWelcomeEmail(QString shopName, QString email, QString ownerName);

    static bool isConfigured();
    // nullptr: none (both operations answer false).
    static void setSender(Sender sender);
};

} // namespace app
