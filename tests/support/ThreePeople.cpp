/*
 * Seeds accounts, a store and its owner's membership straight into the test database with fresh
 * ids, then mints a token for each account. Later rows name ids from earlier ones, so the accounts
 * go in first and the membership last.
 */
#include "support/ThreePeople.h"

#include "support/TestBackend.h"
#include "support/TwoStores.h"

namespace testsupport {

ThreePeople ThreePeople::create(const QString &phonePrefix, const QString &storeCode) {
    auto &be = TestBackend::instance();
    ThreePeople p;
    p.lan = newUuid();
    p.minh = newUuid();
    p.hoa = newUuid();
    p.minhStore = newUuid();
    // SQL appends the last digit: prefix "+8490" gives Lan "+84901". Calling again with the same
    // prefix makes new ids but repeats the phones.
    be.query(QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES"
                            " ($1, $4 || '1', 'Lan'), ($2, $4 || '2', 'Minh'), ($3, $4 || '3', 'Hoa') RETURNING id"),
             {p.lan, p.minh, p.hoa, phonePrefix});
    be.query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                            " ($1, 'Quán Minh', $3, $2) RETURNING id"),
             {p.minhStore, p.minh, storeCode});
    be.query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                            " ($1, $2, 'owner', true) RETURNING id"),
             {p.minh, p.minhStore});
    p.lanToken = be.mintUserToken(p.lan);
    p.minhToken = be.mintUserToken(p.minh);
    p.hoaToken = be.mintUserToken(p.hoa);
    return p;
}

} // namespace testsupport
