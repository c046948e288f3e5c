#pragma once
// A shown root view with a navigator filling it, animations off; and a way to keep an awaited result.
#include "platform/ui/Navigator.h"
#include "support/AppEnvironment.h"
#include "platform/ui/NoticeBand.h"
#include "support/NavigatorWindow.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace uitest {

// Holds the outcome of a task once it finishes.
template <typename T>
struct Outcome {
    std::optional<T> value;
    bool done = false;
};

template <typename T>
QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
    out->value = co_await task;
    out->done = true;
}

template <typename T>
std::shared_ptr<Outcome<T>> track(QCoro::Task<T> task) {
    auto out = std::make_shared<Outcome<T>>();
    keep<T>(std::move(task), out);
    return out;
}

inline QWidget *page(const QString &text) {
    auto *w = new QLabel(text);
    w->setObjectName(text);
    w->setAlignment(Qt::AlignCenter);
    w->setStyleSheet(QStringLiteral("background: #FAF7F2; font-size: 22px;"));
    return w;
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Its routes 800 × 600, below the band for notices where it keeps one.
        root = std::make_unique<testsupport::NavigatorWindow>(
            QSize(800, 600 + (noticeBand() ? platform::ui::NoticeBand::kHeight : 0)), noticeBand());
        nav = root->nav;
        for (const char *name : {"/", "/auth", "/store_picker", "/home", "/detail"}) {
            const QString n = QString::fromLatin1(name);
            nav->addRoute(n, [n](const platform::ui::RouteSettings &) { return page(n); });
        }
        root->show();
        QApplication::processEvents();
    }

    // Whether the window keeps the band for notices, as the application's does.
    virtual bool noticeBand() const { return true; }

    testsupport::AppEnvironment env{{.instantMotion = true}};
    std::unique_ptr<testsupport::NavigatorWindow> root;
    platform::ui::Navigator *nav = nullptr;
};

} // namespace uitest
