#pragma once
// One store on the throw-away back end and the people whose rights differ in it: the owner, a newcomer who
// joined by the store's code (the default role), a cashier, a manager, a member whose store role opens only the
// cash book, one whose role opens only the printing module and one whose role opens only the reports. Each has
// a token of their own; rows are written back to known values before every test (superuser SQL).
#include "platform/backend/BackendClient.h"
#include "platform/backend/QueryBuilder.h"
#include "support/TestBackend.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>
#include <velico/Json.h>

namespace storerules {

struct Person {
    QString id;
    QString name;
    QString memberId; // store_members id
    QByteArray token;
};

struct World {
    QString store;
    Person owner, newcomer, cashier, manager, cashBook, printing, reports;
    static const World &get();
};

testsupport::TestBackend &db();

// Known rows of the store: printing templates and printers, loyalty rates, the photo folder, the module list,
// one cash-book category and the owner's name on orders. Answers the category's id.
QString resetStoreRows();
// The store's settings, categories and names on orders, as one text to compare before and after a request.
QString storeRowsSnapshot();

// A client signed in as `p` whose requests name the store.
std::unique_ptr<platform::backend::BackendClient> clientOf(const Person &p);

// Sends a built request (kept alive until its answer).
QCoro::Task<Json> send(platform::backend::QueryBuilder query);

struct Refusal {
    int status = 0; // 0: the request was not refused
    QString code;
    QString message;
};
Refusal refusalOf(QCoro::Task<Json> task);

} // namespace storerules
