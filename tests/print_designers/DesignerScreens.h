#pragma once
// What the designer screen tests share: a window holding one page, finding and clicking the widgets on screen,
// answering dialogs and reading the floating message.
#include "platform/ui/Dialogs.h"
#include "platform/ui/Snack.h"
#include "support/Async.h"
#include "support/NavigatorWindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace designertest {

struct Screen {
    std::unique_ptr<testsupport::NavigatorWindow> window;

    // A window of `size` with `page` as its first route.
    void open(QWidget *page, QSize size) {
        window = std::make_unique<testsupport::NavigatorWindow>(size);
        window->nav->addRoute("/", [page](const platform::ui::RouteSettings &) { return page; });
        window->nav->start("/");
        window->show();
    }
    void close() { window.reset(); }

    // The widget on screen with that name (redrawn parts leave their old widgets until they are deleted).
    template <typename T = QWidget>
    T *find(const QString &name) const {
        for (T *w : window->findChildren<T *>(name))
            if (w->isVisibleTo(window.get()) && !w->property("discarded").toBool()) return w;
        return nullptr;
    }
    template <typename T = QWidget>
    T *wait(const QString &name) const {
        T *found = nullptr;
        EXPECT_TRUE(testsupport::waitUntil([&] { return (found = find<T>(name)) != nullptr; })) << name.toStdString();
        return found;
    }
    bool gone(const QString &name) const {
        return testsupport::waitUntil([&] { return find(name) == nullptr; });
    }
    void click(const QString &name) const {
        QWidget *w = wait(name);
        ASSERT_TRUE(w) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    platform::ui::AlertDialog *dialog() const {
        platform::ui::AlertDialog *d = nullptr;
        EXPECT_TRUE(testsupport::waitUntil([&] {
            for (auto *x : window->findChildren<platform::ui::AlertDialog *>())
                if (x->isVisibleTo(window.get())) d = x;
            return d != nullptr;
        }));
        return d;
    }
    void answer(const QString &button) const {
        platform::ui::AlertDialog *d = dialog();
        ASSERT_TRUE(d);
        for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
            if (b->text() == button) QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            for (auto *x : window->findChildren<platform::ui::AlertDialog *>())
                if (x->isVisibleTo(window.get())) return false;
            return true;
        }));
    }
    QString snack() const { return platform::ui::Snack::currentText(window.get()); }
    // Going back: closes the sheet or dialog on top, else the page.
    void back() const { window->nav->maybePop(); }
};

} // namespace designertest
