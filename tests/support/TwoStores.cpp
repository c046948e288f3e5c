/*
 * Fills the test database with small worlds of accounts, stores and memberships, and hands back
 * their ids with a token per account. Each seeding makes its ids first, inserts accounts, then the
 * stores that name them as owners, then memberships joining both, and mints tokens last. A world
 * can also be kept for the life of the process, so tests asking for the same code prefix share its
 * rows.
 */
#include "support/TwoStores.h"

#include <map>

#include <QUuid>
#include "support/TestBackend.h"

namespace testsupport {

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

TwoStores TwoStores::seed(const QString &codePrefix, char phoneDigit) {
    auto &be = TestBackend::instance();
    TwoStores w;
    w.alice = newUuid();
    w.bob = newUuid();
    w.carol = newUuid();
    w.s1 = newUuid();
    w.s2 = newUuid();
    // With phoneDigit '1' this is "+8491000000", and SQL adds the last digit: Alice gets
    // "+84910000001".
    const QString phone = QStringLiteral("+849") + QLatin1Char(phoneDigit) + QStringLiteral("000000");
    be.query(QStringLiteral("INSERT INTO public.user_accounts (id, phone, password_hash, display_name) VALUES"
                            " ($1, $4 || '1', 'hash-a', 'Alice'), ($2, $4 || '2', 'hash-b', 'Bob'),"
                            " ($3, $4 || '3', 'hash-c', 'Carol') RETURNING id"),
             {w.alice, w.bob, w.carol, phone});
    be.query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                            " ($1, 'Quán Một', $5 || '-ONE1', $3), ($2, 'Quán Hai', $5 || '-TWO2', $4) RETURNING id"),
             {w.s1, w.s2, w.alice, w.bob, codePrefix});
    // Carol is a waiter in both stores, while Alice and Bob each belong only to the store they
    // own.
    be.query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                            " ($1, $4, 'owner', true), ($2, $5, 'owner', true),"
                            " ($3, $4, 'waiter', false), ($3, $5, 'waiter', false) RETURNING id"),
             {w.alice, w.bob, w.carol, w.s1, w.s2});
    w.aliceToken = be.mintUserToken(w.alice);
    w.bobToken = be.mintUserToken(w.bob);
    w.carolToken = be.mintUserToken(w.carol);
    return w;
}

void letCarolPrint(const TwoStores &w) {
    // Where a store already has a role named "waiter", the insert leaves it as it is, modules
    // included, so calling this twice is harmless.
    TestBackend::instance().query(
        QStringLiteral("INSERT INTO public.store_roles (store_id, name, modules) VALUES"
                       " ($1, 'waiter', '[\"ban\",\"kitchen\",\"bill_printer\"]'),"
                       " ($2, 'waiter', '[\"ban\",\"kitchen\",\"bill_printer\"]')"
                       " ON CONFLICT ON CONSTRAINT store_roles_store_name_key DO NOTHING RETURNING id"),
        {w.s1, w.s2});
}

TwoOwners TwoOwners::seed(const QString &codeA, const QString &codeB, const QString &phonePrefix) {
    auto &be = TestBackend::instance();
    // Filled by position: the four ids, then both tokens, empty until minted below.
    TwoOwners p{newUuid(), newUuid(), newUuid(), newUuid(), {}, {}};
    be.query(QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES"
                            " ($1, $3 || '1', 'Lan'), ($2, $3 || '2', 'Minh') RETURNING id"),
             {p.lan, p.minh, phonePrefix});
    be.query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                            " ($1, 'Quán A', $5, $3), ($2, 'Quán B', $6, $4) RETURNING id"),
             {p.storeA, p.storeB, p.lan, p.minh, codeA, codeB});
    be.query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                            " ($1, $3, 'owner', true), ($2, $4, 'owner', true) RETURNING id"),
             {p.lan, p.minh, p.storeA, p.storeB});
    p.lanToken = be.mintUserToken(p.lan);
    p.minhToken = be.mintUserToken(p.minh);
    return p;
}

const TwoStores &TwoStores::seeded(const QString &codePrefix, char phoneDigit) {
    // Keyed by codePrefix alone: a later call with the same prefix gets the first world, whatever
    // its phoneDigit. Different prefixes need different digits, or their accounts would repeat
    // phones. Entries are never erased and map nodes don't move, so returned references stay
    // valid.
    static std::map<QString, TwoStores> worlds;
    auto it = worlds.find(codePrefix);
    if (it == worlds.end()) it = worlds.emplace(codePrefix, seed(codePrefix, phoneDigit)).first;
    return it->second;
}

} // namespace testsupport
