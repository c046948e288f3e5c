#pragma once
// The inventory widget tests' world: a recording server as the back end (answers by path), the stock cells fed
// from lists the test sets, a window with a navigator, and small finders.
#include "modules/kho/providers/KhoProviders.h"
#include "platform/ui/Snack.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/HttpRecorder.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/WidgetProbe.h"

#include <QHash>
#include <QTest>
#include <gtest/gtest.h>

namespace inventorytest {

inline const QString kStore = QStringLiteral("5a0e0e0e-0000-4000-8000-0000000000a1");

// A product id from a small number.
inline QString pid(int n) { return QStringLiteral("0b0b0b0b-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

inline app::StockItem stockItem(int n, const QString &name, double stock, double min,
                                const QString &type = QStringLiteral("finished")) {
    app::StockItem i;
    i.id = pid(n);
    i.name = name;
    i.unit = QStringLiteral("phần");
    i.stockQty = stock;
    i.minStock = min;
    i.productType = type;
    i.costPrice = 10000;
    i.category = QString::fromUtf8("Đồ ăn");
    return i;
}

// What the fed cells hold.
struct Feed {
    QList<app::StockItem> items;
    QList<app::PurchaseOrderModel> notes;
    QList<app::StockMovementModel> movements;
    app::KhoStats stats;
};
Feed &feed();

class InventoryWorld : public ::testing::Test {
protected:
    InventoryWorld();
    ~InventoryWorld() override;

    // Answers a request whose path ends with `suffix` (the first match wins; else "[]").
    void answer(const QString &suffix, std::function<testsupport::Reply(const testsupport::Recorded &)> reply);
    QList<testsupport::Recorded> requestsTo(const QString &suffix, const QByteArray &method = {}) const;
    // Re-reads the fed cells.
    void refreshFeed();
    template <typename T>
    T *find(const char *name) const {
        return window.findChild<T *>(QString::fromLatin1(name));
    }
    template <typename T>
    T *waitFor(const char *name = nullptr) {
        T *found = nullptr;
        const QString named = name ? QString::fromLatin1(name) : QString();
        if (!testsupport::waitUntil([&] {
                for (T *w : window.findChildren<T *>(named))
                    if (w->isVisible() && !w->property("discarded").toBool()) found = w;
                return found != nullptr;
            }))
            ADD_FAILURE() << testsupport::noneShown<T>(&window, named);
        return found;
    }
    QString snack() { return platform::ui::Snack::currentText(&window); }
    QWidget *page(); // a plain page to open sheets from

    testsupport::HttpRecorder server;
    testsupport::AppEnvironment env;
    testsupport::NavigatorWindow window{{420, 860}};

private:
    QList<std::pair<QString, std::function<testsupport::Reply(const testsupport::Recorded &)>>> m_routes;
    QWidget *m_page = nullptr;
};

} // namespace inventorytest
