#pragma once
// Three cafés on the throw-away back end and the members who belong to two of them: the owner of cafés A and B,
// and a waiter of A who owns café C. Every store-owned table of the catalogue (found there, not listed here) holds
// seeded rows per café, made by superuser SQL in foreign-key order.
#include "support/HttpClient.h"
#include "support/TestBackend.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>
#include <velico/Json.h>

namespace storerows {

struct Person {
    QString id;
    QByteArray token;
    QByteArray apiKey; // the anon key when empty
};

// The administrator: the service key as key and token.
Person admin();

struct World {
    QString a, b, c;
    Person owner;  // owns A and B
    Person waiter; // waiter in A, owns C
    Person staff;  // the member the seeded rows name (a waiter in all three)
    Person keeper; // a member of A whose role ("Thủ kho") opens the stock only
    static const World &get();
};

testsupport::TestBackend &db();

// A store-owned table of the catalogue: its store column (empty for a child reached through its parent), its
// primary key, and the references it holds beside its store (foreign keys to store-owned tables).
struct Reference {
    QString parent;
    QStringList columns, parentColumns;
};
struct StoreTable {
    QString name; // without "public."
    QString storeColumn;
    QStringList key;
    std::vector<Reference> references;
};
std::vector<StoreTable> storeTables();

// A seeded row of `table` in `store` as it was written: the one other rows hang under, or a loose one that nothing
// refers to (the other where the table's keys allow only one).
enum class Seeded { Parent, Loose };
Json seededRow(const QString &table, const QString &store, Seeded which);

// A REST request of `who` whose device names `store` ("x-store-id"; none when empty: a hand-made request reaches
// every store of its caller); Prefer return=representation unless given.
testsupport::HttpResult rest(const QByteArray &method, const QString &pathAndQuery, const Person &who,
                             const QString &store, const Json &body = nullptr,
                             const QByteArray &prefer = "return=representation");

// "?a=eq.1&b=eq.x" for the key columns of `row`.
QString keyFilter(const StoreTable &t, const Json &row);

// The row with the key of `row` as the database holds it now, and how many rows the table has: "" when gone.
QString snapshot(const StoreTable &t, const Json &row);

// The refusal's message (the body when it is no JSON).
std::string messageOf(const testsupport::HttpResult &r);

// Refused, or nothing the caller could reach: a 4xx, or a 2xx that names no row.
bool refusedOrUntouched(const testsupport::HttpResult &r);

} // namespace storerows
