#pragma once
// Finding and pressing widgets of a screen under test, as a person would see them.
//
//   auto *save = testsupport::newestVisible<QPushButton>(window, "formSave");
//   testsupport::clickWidget(testsupport::buttonWithText(window, "Lưu"));
#include <QApplication>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <string>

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

std::string noneShownText(const QWidget *root, const char *type, const QString &name, int hidden);
// For a wait that saw no shown `T` named `name` (any name when empty) below `root`: what there was instead, as
// "no shown app::PoEditSheet below NavigatorWindow (1 hidden)".
template <typename T = QWidget>
std::string noneShown(const QWidget *root, const QString &name = QString()) {
    return noneShownText(root, T::staticMetaObject.className(), name,
                         root ? int((name.isEmpty() ? root->findChildren<T *>() : root->findChildren<T *>(name)).size())
                              : 0);
}

// The visible button showing exactly `text`.
QPushButton *buttonWithText(QWidget *root, const QString &text);

// Scrolls `w` into view inside its scroll areas, then clicks its centre (without running the event loop between).
void clickWidget(QWidget *w);

} // namespace testsupport
