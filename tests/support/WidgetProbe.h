#pragma once
// Finding and pressing widgets of a screen under test, as a person would see them.
//
//   auto *save = testsupport::newestVisible<QPushButton>(window, "formSave");
//   testsupport::clickWidget(testsupport::buttonWithText(window, "Lưu"));
#include <QApplication>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace testsupport {

// Drops the widgets already marked for deletion, so that redrawn rows do not count twice.
void dropDeleted();

// The newest visible widget of type T with this object name (any name when empty) below `root`.
template <typename T = QWidget>
T *newestVisible(QWidget *root, const QString &name = QString()) {
    dropDeleted();
    if (!root) return nullptr;
    const QList<T *> all = name.isEmpty() ? root->findChildren<T *>() : root->findChildren<T *>(name);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->isVisible()) return *it;
    return nullptr;
}

// The first child of type T with this name that is not hidden (it may lie outside the view).
template <typename T = QWidget>
T *shownChild(QWidget *parent, const QString &name) {
    dropDeleted();
    if (!parent) return nullptr;
    for (T *w : parent->findChildren<T *>(name))
        if (!w->isHidden()) return w;
    return nullptr;
}

// The visible button showing exactly `text`.
QPushButton *buttonWithText(QWidget *root, const QString &text);

// Scrolls `w` into view inside its scroll areas, then clicks its centre (without running the event loop between).
void clickWidget(QWidget *w);

} // namespace testsupport
