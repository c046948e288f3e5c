#pragma once
// Two stores and three signed-in users on the test back end: alice owns S1, bob owns S2, carol is a waiter in
// both. Tests that need tables of their own create them before seeding.
//
//   struct World : testsupport::TwoStores { ... };
//   static_cast<testsupport::TwoStores &>(w) = testsupport::TwoStores::seed("VL");
#include <QByteArray>
#include <QString>

namespace testsupport {

struct TwoStores {
    QString s1, s2;            // stores
    QString alice, bob, carol; // alice owns S1, bob owns S2, carol works in both
    QByteArray aliceToken, bobToken, carolToken;

    // Store codes are "<prefix>-ONE1" and "<prefix>-TWO2"; phones "+849<digit>000000<1..3>", where <digit>
    // keeps worlds of one back end apart; each account's password_hash is "hash-a", "hash-b", "hash-c".
    static TwoStores seed(const QString &codePrefix, char phoneDigit = '0');
    // The same, seeded once per test program and prefix.
    static const TwoStores &seeded(const QString &codePrefix, char phoneDigit = '0');
};

// Carol's role "waiter" opens the printing module too, in both stores (a store role of that name with the
// waiter's modules and "bill_printer"): for tests where she designs templates or sets the printers.
void letCarolPrint(const TwoStores &w);

// Two owners each with a store of their own: Lan owns store A, Minh store B. Phones "<phonePrefix>1" and
// "<phonePrefix>2".
struct TwoOwners {
    QString storeA, storeB, lan, minh;
    QByteArray lanToken, minhToken;

    static TwoOwners seed(const QString &codeA, const QString &codeB, const QString &phonePrefix);
};

QString newUuid();

} // namespace testsupport
