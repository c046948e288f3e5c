/*
 * Makes each stack a child of one shared owner object, whose deletion in a post routine takes the
 * remaining stacks with it.
 */
#include "platform/services/HttpStack.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace platform {
namespace {

QPointer<QObject> &stacks() {
    static QPointer<QObject> owner;
    return owner;
}

} // namespace

QNetworkAccessManager *newHttpStack() {
    if (!stacks()) {
        stacks() = new QObject;
        qAddPostRoutine([] { delete stacks().data(); });
    }
    return new QNetworkAccessManager(stacks());
}

} // namespace platform
