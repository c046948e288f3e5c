#pragma once
// One store of the signed-in account: as login lists it, as the membership check answers it, as the create and
// join sheets build it ("owner", respectively "waiter").
#include <QString>

namespace app {

struct StoreMembership {
    QString storeId;    // stores.id
    QString name;       // stores.name
    QString storeCode;  // stores.store_code
    QString role;       // store_members.role, the raw role word
    bool isOwner = false;

    bool operator==(const StoreMembership &) const = default;
};

} // namespace app
