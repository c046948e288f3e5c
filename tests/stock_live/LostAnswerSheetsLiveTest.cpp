// The quick receipt sheet and the adjustment dialog when the answer to a write is lost on its way back: the write
// landed, the form says its outcome is unknown; an edited retry never shows the new values as written, the form
// says what was stored and the next confirmation writes anew; an unchanged retry succeeds, all written once.
#include "StockWorld.h"

#include "core/providers/AppProviders.h"
#include "core/repositories/KeptSave.h"
#include "core/widgets/SaveNotice.h"
#include "modules/kho/screens/AdjustStockDialog.h"
#include "modules/kho/screens/ReceiveStockSheet.h"
#include "platform/ui/Snack.h"
#include "support/MemberClient.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/TcpProxy.h"
#include "support/WidgetProbe.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace app;
using namespace stocklive;
using platform::backend::BackendClient;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Points the app's shared BackendClient at a proxy that can let a request through and drop its
// answer. The tests then compare what the form says with what the database holds, read through
// written() and `be`.
class LostAnswer : public StockLive {
protected:
    void SetUp() override {
        // Has to come first: the base class provides the people and the store used below.
        StockLive::SetUp();
        relayed = std::make_unique<BackendClient>(QUrl(proxy.url()),
                                                  QString::fromLatin1(testsupport::TestBackend::instance().anonKey()));
        // The relayed client is a new one, so it needs its own user and store before it becomes
        // the shared instance.
        testsupport::actAs(*relayed, people->aliceToken, store);
        BackendClient::setInstanceForTests(relayed.get());
        milk = product(store, {"Sữa", "kg", 5, 0, 0});
        window.show();
        page = new QWidget;
        window.nav->push(page);
    }
    void TearDown() override {
        // The shared instance is put back first, since `relayed` is destroyed with the fixture and
        // must not stay reachable through it.
        BackendClient::setInstanceForTests(env.client());
        StockLive::TearDown();
    }

    // Reads the product anew on each call, so a form opened later in a test starts from the
    // current stock, not from the 5 kg of SetUp. The product has to exist, as the result is
    // dereferenced.
    StockItem item() {
        const std::optional<ProductModel> p = runSync(env.container().read(productRepositoryProvider)->getById(milk));
        return StockItem::fromProduct(*p);
    }
    // Waits for a visible widget of type T and skips hidden ones. On a timeout it records a
    // failure and returns null. ADD_FAILURE is used because the ASSERT macros need a function
    // returning void.
    template <typename T> T *waitFor() {
        T *found = nullptr;
        if (!waitUntil([&] {
                for (T *w : window.findChildren<T *>())
                    if (w->isVisible()) found = w;
                return found != nullptr;
            }))
            ADD_FAILURE() << testsupport::noneShown<T>(&window);
        return found;
    }
    static QString notice(QWidget *form) {
        auto *label = form->findChild<QLabel *>(QLatin1String(widgets::kSaveNoticeName));
        // A hidden or missing label gives an empty text, so comparing the result with a message
        // also proves that the message is on screen.
        return label && label->isVisible() ? label->text() : QString();
    }
    QString snack() { return platform::ui::Snack::currentText(&window); }
    // "movements/expenses/stock" of the product.
    QString written() {
        // Puts the three counts into one text, so a single comparison shows whether any of them
        // moved. Movements and stock belong to the product and expenses to the store. trim_scale
        // drops trailing zeros, so 15.000 reads as "15".
        return be->scalar(QStringLiteral("SELECT (SELECT count(*) FROM public.stock_movements WHERE product_id = $1) || '/' ||"
                                         " (SELECT count(*) FROM public.finance_records WHERE store_id = $2) || '/' ||"
                                         " (SELECT trim_scale(stock_qty) FROM public.products WHERE id = $1)::text"),
                          {milk, store});
    }

    // Declared before `relayed`, so it exists when SetUp asks for its address, and is destroyed
    // after the client that connects to it.
    testsupport::TcpProxy proxy{testsupport::TestBackend::instance().port()};
    std::unique_ptr<BackendClient> relayed;
    testsupport::NavigatorWindow window{{420, 860}};
    QWidget *page = nullptr;
    QString milk;
};

// Fills the sheet and confirms while the answers to receive_stock are lost: the receipt lands, the outcome shows
// as unknown.
void receiveLost(testsupport::TcpProxy &proxy, ReceiveStockSheet *sheet) {
    sheet->findChild<QLineEdit *>(QStringLiteral("quantityField"))->setText(QStringLiteral("10"));
    sheet->findChild<QLineEdit *>(QStringLiteral("unitCostField"))->setText(QStringLiteral("20000"));
    // Must be switched on before the click, or the answer could arrive before it takes effect.
    proxy.loseAnswersTo("/rpc/receive_stock");
    sheet->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click();
}

} // namespace

TEST_F(LostAnswer, AQuickReceiptRetriedAfterAnEditShowsWhatWasReceived) {
    ReceiveStockSheet::open(page, item());
    ReceiveStockSheet *sheet = waitFor<ReceiveStockSheet>();
    // The task returned by open() is not kept, so closing is noticed through this pointer, which
    // turns null when the sheet is deleted.
    QPointer<ReceiveStockSheet> guard(sheet);
    receiveLost(proxy, sheet);
    // The wait has a limit of its own because the notice appears only once the call has failed on
    // the client's side.
    ASSERT_TRUE(waitUntil([&] { return notice(sheet) == rows::outcomeUnknownNotice() && !sheet->isBusy(); }, 30000));
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Lỗi: "))) << snack().toStdString();
    // One movement, one expense, and 5 + 10 = 15 kg in stock, although the sheet has just reported
    // an error.
    EXPECT_EQ(written(), QStringLiteral("1/1/15")); // it landed
    testsupport::saveScreenshot(&window, QStringLiteral("stock_receive_outcome_unknown"));

    // 100 instead of 10: the id holds the 10 received; nothing more is written, the sheet says so.
    proxy.keepAnswers();
    sheet->findChild<QLineEdit *>(QStringLiteral("quantityField"))->setText(QStringLiteral("100"));
    sheet->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click();
    const QString stored = QStringLiteral("Lần nhập đã được lưu trước đó với số lượng 10 kg, đơn giá 20,000đ. Tồn kho"
                                          " đã cập nhật; bấm Nhập lần nữa sẽ ghi một lần nhập mới.");
    // The text names the stored 10 kg and 20,000đ, not the 100 now in the field, so the user can
    // see which values were really written.
    ASSERT_TRUE(waitUntil([&] { return notice(sheet) == stored && !sheet->isBusy(); }));
    EXPECT_FALSE(guard.isNull());
    EXPECT_FALSE(snack().startsWith(QStringLiteral("✅"))) << snack().toStdString();
    // The sheet was opened at 5 kg. Its stock line must follow the receipt that landed, or the
    // next entry would be judged against old stock.
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("stockInfo"))->text(), QStringLiteral("Tồn hiện tại: 15 kg"));
    EXPECT_EQ(written(), QStringLiteral("1/1/15"));
    // 10 × 20000 = 200000. Had the edited quantity reached the expense, it would be 2000000.
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT trim_scale(amount)::text FROM public.finance_records WHERE store_id = $1"),
                         {store}),
              QStringLiteral("200000"));
    testsupport::saveScreenshot(&window, QStringLiteral("stock_receive_stored_earlier"));

    // Confirming again is a new receipt.
    sheet->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click();
    // The stored message ended the old movement, so this confirmation takes a new id and writes
    // the 100 kg: 15 + 100 = 115, with a second movement and a second expense.
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(snack(), QStringLiteral("✅ Đã nhập 100 kg — Sữa"));
    EXPECT_EQ(written(), QStringLiteral("2/2/115"));
}

TEST_F(LostAnswer, AQuickReceiptRetriedUnchangedSucceedsOnce) {
    ReceiveStockSheet::open(page, item());
    ReceiveStockSheet *sheet = waitFor<ReceiveStockSheet>();
    QPointer<ReceiveStockSheet> guard(sheet);
    receiveLost(proxy, sheet);
    ASSERT_TRUE(waitUntil([&] { return notice(sheet) == rows::outcomeUnknownNotice() && !sheet->isBusy(); }, 30000));
    proxy.keepAnswers();
    // Same values and same id: the back end already holds this receipt, so the sheet closes with
    // the usual success message and the counts stay at 1/1/15.
    sheet->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(snack(), QStringLiteral("✅ Đã nhập 10 kg — Sữa"));
    EXPECT_EQ(written(), QStringLiteral("1/1/15"));
}

TEST_F(LostAnswer, AnAdjustmentKeepsItsIdThroughEditsAndSaysWhatWasStored) {
    struct Case {
        const char *name;
        bool edit;
    };
    // The order matters, because both passes adjust the same product and the counts add up. The
    // edited pass takes stock from 5 to 2 and then to −3, and the unchanged pass starts from
    // there.
    for (const Case c : {Case{"edited", true}, Case{"unchanged", false}}) {
        SCOPED_TRACE(c.name);
        AdjustStockDialog::open(page, item());
        AdjustStockDialog *dialog = waitFor<AdjustStockDialog>();
        QPointer<AdjustStockDialog> guard(dialog);
        // The reason decides the sign: with "waste" the 3 typed below is stored as −3.
        dialog->setReason(QStringLiteral("waste"));
        dialog->quantityField()->setText(QStringLiteral("3"));
        proxy.loseAnswersTo("/rpc/apply_stock_change");
        dialog->confirm();
        ASSERT_TRUE(waitUntil([&] { return notice(dialog) == rows::outcomeUnknownNotice() && !dialog->isBusy(); }, 30000));
        EXPECT_TRUE(dialog->errorText().startsWith(QStringLiteral("Lỗi: ")));
        // Read before the retry, while the dialog still holds the id it sent. Finding the row
        // under this id proves that the write landed as that very movement.
        const QString id = dialog->movementId();
        EXPECT_EQ(be->scalar(QStringLiteral("SELECT trim_scale(delta)::text FROM public.stock_movements WHERE id = $1"), {id}),
                  QStringLiteral("-3"));
        proxy.keepAnswers();
        if (!c.edit) {
            dialog->confirm();
            ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
            // The unchanged pass has no edit to report. Its effect on the counts is checked after
            // the loop.
            continue;
        }
        // 5 taken out and another reason: the same id goes out and learns that −3 was stored.
        dialog->quantityField()->setText(QStringLiteral("5"));
        dialog->setReason(QStringLiteral("damaged"));
        dialog->confirm();
        // The message keeps the first values, −3 and the label of "waste", although the fields now
        // say 5 and "damaged". It is written with a true minus sign, while the database text uses
        // a plain hyphen.
        const QString stored = QStringLiteral("Điều chỉnh đã được lưu trước đó với số lượng −3 kg (Hao hụt). Tồn kho đã"
                                              " cập nhật; xác nhận lần nữa sẽ ghi một điều chỉnh mới.");
        ASSERT_TRUE(waitUntil([&] { return notice(dialog) == stored && !dialog->isBusy(); }));
        EXPECT_FALSE(guard.isNull());
        // Still one movement and 5 − 3 = 2 kg. The middle count stays 0 because an adjustment
        // records no expense.
        EXPECT_EQ(written(), QStringLiteral("1/0/2"));
        testsupport::saveScreenshot(&window, QStringLiteral("stock_adjust_stored_earlier"));
        dialog->confirm();
        ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
        // The new movement takes out 5 more: 2 − 5 = −3. Stock may go below zero and is not held
        // at 0.
        EXPECT_EQ(written(), QStringLiteral("2/0/-3"));
    }
    // The unchanged pass added exactly one movement of −3 despite being confirmed twice: −3 − 3 =
    // −6.
    EXPECT_EQ(written(), QStringLiteral("3/0/-6"));
}
