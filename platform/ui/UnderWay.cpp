/*
 * Keeps one list, shared by the whole process, of owners and the widgets they act on; `Tap` adds
 * itself while a delayed tap waits.
 */
#include "platform/ui/UnderWay.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace platform::ui {

namespace {

struct Entry {
    QPointer<const QObject> owner;
    QPointer<QWidget> widget;
};

QList<Entry> &entries() {
    static QList<Entry> list;
    // Entries with a destroyed side go at each access, so `inWindow` can use `widget` unchecked.
    list.removeIf([](const Entry &e) { return e.owner.isNull() || e.widget.isNull(); });
    return list;
}

} // namespace

void UnderWay::begin(const QObject *owner, QWidget *widget) {
    if (!owner || !widget) return;
    // One entry per owner: a second `begin` replaces the first.
    end(owner);
    entries().append(Entry{owner, widget});
}

void UnderWay::end(const QObject *owner) {
    entries().removeIf([owner](const Entry &e) { return e.owner == owner; });
}

bool UnderWay::inWindow(const QWidget *window) {
    if (!window) return false;
    for (const Entry &e : entries())
        if (e.widget->window() == window) return true;
    return false;
}

} // namespace platform::ui
