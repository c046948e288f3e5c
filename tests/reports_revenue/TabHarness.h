#pragma once
// Shared by the tab tests: a window holding one tab, the clock, and what the tab shows.
#include "core/repositories/DashboardRepository.h"
#include "modules/reports/tabs/ReportTab.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace reports_tabs {

// Wednesday 12 March 2025, 14:30 local.
inline QDateTime fixedNow() { return QDateTime(QDate(2025, 3, 12), QTime(14, 30)); }

// Whether `w` belongs to the current drawing of `root` (no ancestor was discarded by a redraw).
inline bool isLive(const QWidget *w, const QWidget *root) {
    for (const QWidget *p = w; p && p != root; p = p->parentWidget())
        if (p->property("discarded").toBool()) return false;
    return true;
}

// Texts of the labels `root` shows (skipping those of a discarded redraw).
inline QStringList shownTexts(QWidget *root, const QString &objectName = {}) {
    QCoreApplication::processEvents(); // widgets added to a shown layout appear on the next turn
    QStringList out;
    for (QLabel *l : root->findChildren<QLabel *>(objectName))
        if (isLive(l, root) && l->isVisibleTo(root)) out << l->text();
    return out;
}

template <class Tab>
struct TabWindow {
    explicit TabWindow(QSize size) {
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto *col = new QVBoxLayout(window.get());
        col->setContentsMargins(0, 0, 0, 0);
        tab = new Tab(window.get());
        col->addWidget(tab);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        tab->reload();
    }
    // Waits for the answer, then lets the new drawing be laid out.
    [[nodiscard]] bool waitContent() {
        const bool shown = testsupport::waitUntil([&] { return tab->state() == app::ReportTab::State::content; });
        QCoreApplication::processEvents();
        return shown;
    }
    std::unique_ptr<QWidget> window;
    Tab *tab = nullptr;
};

} // namespace reports_tabs
