#pragma once
// Route arguments of "/store_picker" (only `stores` is read).
#include "core/models/StoreMembership.h"

#include <QList>
#include <QString>

namespace app {

struct StorePickerArgs {
    QList<StoreMembership> stores;
    QString userId;
    QString name;
};

} // namespace app
