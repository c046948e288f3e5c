#pragma once
// Payroll widgets offscreen against the real back end: the theme, instant animations and a window whose
// navigator shows the page under test.
#include "PayrollWorld.h"

#include "platform/ui/Snack.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace payrolllive {

class PayrollScreenLive : public PayrollLive {
protected:
    PayrollScreenLive() : PayrollLive({.theme = true, .instantMotion = true}) {}
    void TearDown() override {
        window.reset();
        QApplication::processEvents();
        PayrollLive::TearDown();
    }
    // Pushes `page` into a fresh window of `size`.
    template <typename W>
    W *show(W *page, QSize size = {420, 860}) {
        window = std::make_unique<testsupport::NavigatorWindow>(size);
        window->show();
        window->nav->push(page);
        QApplication::processEvents();
        return page;
    }
    template <typename W>
    W *find(const QString &name) const {
        return window->findChild<W *>(name);
    }
    // A widget on screen (closed layers may linger until deleted).
    template <typename W>
    W *visible(const QString &name) const {
        for (W *w : window->findChildren<W *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    void click(QPushButton *button) const {
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    QString snack() const { return platform::ui::Snack::currentText(window.get()); }
    void shot(const QString &name) const {
        QApplication::processEvents();
        testsupport::saveScreenshot(window.get(), name);
    }

    std::unique_ptr<testsupport::NavigatorWindow> window;
};

} // namespace payrolllive
