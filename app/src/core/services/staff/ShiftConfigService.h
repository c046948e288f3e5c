#pragma once
// A store's named daily shifts (`store_shift_configs`) and the members' assignment to them.
//
//   QList<ShiftConfig> shifts = co_await ShiftConfigService::getShifts(storeId);   // seeds the defaults once
#include "core/models/ShiftConfig.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform::backend {
class BackendClient;
}

namespace app {

class ShiftConfigService {
public:
    // The active shifts, highest sort order first; a store without any gets "Ca sáng", "Ca chiều", "Ca tối"
    // first. A failed read is printed and thrown.
    static QCoro::Task<QList<ShiftConfig>> getShifts(QString storeId);
    // Fails with "DB chưa khởi tạo" without a client.
    static QCoro::Task<ShiftConfig> createShift(QString name, int startHour, int startMinute, int endHour,
                                                int endMinute, QString color, QString storeId);
    static QCoro::Task<> updateShift(QString id, QString name, int startHour, int startMinute, int endHour,
                                     int endMinute, QString color);
    // Hides the shift; members keep their assignment.
    static QCoro::Task<> deleteShift(QString id);
    // None removes the assignment.
    static QCoro::Task<> assignShiftToStaff(std::optional<QString> shiftConfigId, QString storeId, QString userId);
    // The three default shifts, written by the server only while the store has no active shift.
    static QCoro::Task<> _seed(platform::backend::BackendClient *client, QString storeId);
};

} // namespace app
