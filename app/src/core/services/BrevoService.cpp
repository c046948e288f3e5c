/*
 * Hands each mail to the one sender installed for the whole process, or logs a notice and answers
 * false while none is set. Both mail operations pack their arguments into a list and go through
 * deliver; setSender changes what later mails use.
 */
#include "core/services/BrevoService.h"

#include <QDebug>

namespace app {

namespace {
BrevoService::Sender &sender() {
    static BrevoService::Sender s;
    return s;
}

QCoro::Task<bool> deliver(BrevoService::Mail mail, QStringList args) {
    // The copy in the coroutine frame keeps the callable alive through the await even if setSender
    // replaces it meanwhile.
    const BrevoService::Sender send = sender();
    if (!send) {
        qInfo().noquote() << (mail == BrevoService::Mail::otp
                                  ? "[Brevo] Chưa cấu hình dịch vụ email — mã xác nhận không được gửi"
                                  : "[Brevo] Chưa cấu hình dịch vụ email — email chào mừng không được gửi");
        co_return false;
    }
    co_return co_await send(mail, args);
}
} // namespace

bool BrevoService::isConfigured() { return bool(sender()); }

void BrevoService::setSender(Sender s) { sender() = std::move(s); }

QCoro::Task<bool> BrevoService::sendOtpEmail(QString code, QString email, QString name) {
    return deliver(Mail::otp, {code, email, name});
}

QCoro::Task<bool> BrevoService::sendWelcomeEmail(QString shopName, QString email, QString ownerName) {
    return deliver(Mail::welcome, {shopName, email, ownerName});
}

} // namespace app
