/*
 * Settles which id this device goes by, then hands out the settings key. A stored id wins; without
 * one a new UUID is made and saved, and in both cases the logger has the id before getSettingsKey
 * answers.
 */
#include "modules/bill_printer/PrinterSettingsKey.h"

#include "core/services/StoreAuthService.h"
#include "core/utils/AppLogger.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Prefs.h"

#include <QDebug>
#include <QUuid>

namespace app::bill_printer {

QCoro::Task<QString> settleDeviceId() {
    QString id;
    // A failed read leaves the id empty, so it leads to a new UUID just as a missing id does.
    try {
        const StoreInfo info = co_await StoreAuthService::getStoreInfo();
        if (info.deviceId && !info.deviceId->isEmpty()) id = *info.deviceId;
    } catch (...) {
    }
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        try {
            platform::Prefs *prefs = co_await platform::Prefs::instance();
            co_await prefs->setString(QStringLiteral("device_id"), id);
        } catch (...) {
            qInfo().noquote() << "[PrinterSettings] Could not save device_id: " +
                                     platform::errorText(std::current_exception());
        }
    }
    AppLogger::deviceId = id;
    co_return id;
}

QCoro::Task<QString> getSettingsKey() {
    // The returned id is not part of the key; the call is made for its effects.
    co_await settleDeviceId();
    co_return printerSettingsKey();
}

} // namespace app::bill_printer
