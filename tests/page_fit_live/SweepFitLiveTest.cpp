// The pages where a cut word hides what a person needs — the home's module tiles, the counter, the floor and the
// kitchen (both layouts) — read whole at every window width from 500 px up, every 40 px and at the layouts' edges:
// the names that tell a table, a product or a member apart are never cut while their card has room to give. The
// counter also with four long lines in its cart and a search that finds nothing (its cart panel beside an empty
// grid), and the floor's occupied cards paint their table's name and amount.
#include "PageFitLive.h"

#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/providers/PosProviders.h"
#include "modules/pos/screens/PosScreen.h"

#include <QLabel>
#include <QLineEdit>

using namespace app;
using pagefit::PageFitLive;
using testsupport::waitUntil;

namespace {

const QString kNoMatch = QStringLiteral("khong co mon nay");

QList<int> sweptWidths() {
    QList<int> widths{599, 600, 640, 700, 960, 1024, 1100};
    for (int w = 500; w <= 1920; w += 40) widths << w;
    std::sort(widths.begin(), widths.end());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    return widths;
}

class SweepFit : public PageFitLive {
protected:
    void sweep(const QString &name, QWidget *page) {
        QList<pagefit::WindowSize> sizes;
        for (const int width : sweptWidths()) sizes.append({width, 760});
        for (const pagefit::WindowSize size : pagefit::chosenSizes(sizes)) {
            const int width = size.width;
            if (!resizeTo(size)) {
                failures << QStringLiteral("%1: the window cannot take %2 px").arg(name).arg(width);
                continue;
            }
            visit(page, name, size);
        }
    }

    // The counter's cart holds four lines (long names, a figure over a thousand million) and its search found
    // nothing: the state the counter is in while a cashier looks for a dish it does not sell.
    QStringList counterMissing(pos::PosScreen *counter) {
        QStringList out;
        if (const int lines = int(env.container().read(cartProvider).lines.size()); lines != 4)
            out << QStringLiteral("the cart holds %1 lines, not 4").arg(lines);
        bool said = false;
        for (QLabel *l : counter->findChildren<QLabel *>())
            if (l->isVisible() && l->text().contains(QStringLiteral("Không tìm thấy \"") + kNoMatch)) said = true;
        if (!said) out << QStringLiteral("the search for \"%1\" does not say it found nothing").arg(kNoMatch);
        return out;
    }
};

} // namespace

TEST_F(SweepFit, TheWorkingPagesReadWholeAtEveryWidth) {
    everyChoice = true;
    MainShell *shell = openShell();
    ASSERT_TRUE(shell);
    ASSERT_TRUE(waitUntil([&] { return !shell->allowedTabs().isEmpty(); }));
    for (const int tab : {NavTabs::kDashboard, NavTabs::kPos, NavTabs::kTables, NavTabs::kKitchen}) {
        const QString name = NavTabs::tab(tab).label;
        if (!chosen(name)) continue;
        env.container().set(navTabProvider, tab);
        ASSERT_TRUE(waitUntil([&] { return !shell->gateShown() && shell->page(tab) && shell->page(tab)->isVisible(); }))
            << "tab " << tab;
        shellPage = shell->page(tab);
        mustShow =
            tab == NavTabs::kTables ? std::function<QStringList()>([this] { return occupiedCardsMissing(); }) : nullptr;
        sweep(name, shellPage);
        if (auto *counter = qobject_cast<pos::PosScreen *>(shellPage)) {
            auto &cart = env.container().notifier(cartProvider);
            for (const QString &key :
                 {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P4"), QStringLiteral("P5")})
                cart.addProduct(ProductModel::fromMap(
                    testsupport::TestBackend::instance()
                        .query(QStringLiteral("SELECT * FROM public.products WHERE id = $1"), {cafe.id(key)})
                        .at(0)));
            counter->searchField()->setText(kNoMatch);
            mustShow = [this, counter] { return counterMissing(counter); };
            sweep(name + QStringLiteral(" › 4 món, tìm không thấy"), counter);
            counter->searchField()->clear();
            cart.clearCart();
        }
        mustShow = nullptr;
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " problems:\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}
