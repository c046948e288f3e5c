// The approval and reason dialogs on their own: who gets the PIN dialog, what each answer of the PIN check shows,
// and when the reason dialogs may be confirmed.
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"

#include "core/providers/SessionProvider.h"
#include "core/services/UserAuthService.h"
#include "modules/ban/screens/voids/ManagerApproval.h"
#include "modules/ban/screens/voids/ReasonDialog.h"
#include "platform/async/Delay.h"
#include "platform/ui/BottomSheet.h"
#include "screens/pin/PinWidgets.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace app::ban;
using testsupport::waitUntil;

namespace {

// Exercises the manager approval and the reason dialogs with no back end: the PIN check is a
// replaceable function that each PIN test supplies for itself. The approval is a coroutine that
// stays open while its dialog is up, so a test starts it, finds the visible dialog in the window,
// operates it and then waits for the result. Who is signed in decides whether a dialog appears at
// all, so signIn comes first. The checker and the check delay are shared by the whole process, and
// TearDown restores both.
class VoidDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // Shortens the pause around each PIN check from the 150 ms that TearDown puts back.
        ManagerPinDialog::verifyDelayMs() = 10;
        window.show();
        page = new QWidget;
        window.nav->push(page);
    }
    void TearDown() override {
        // Puts the real check back. The tests' checkers capture their locals by reference and must
        // not be called after the test body ends.
        ManagerPinDialog::checker() = [](QString s, QString p) {
            return app::UserAuthService::checkManagerQuickPin(std::move(s), std::move(p));
        };
        ManagerPinDialog::verifyDelayMs() = 150;
    }
    // Without a third argument the person belongs to "store-1"; std::nullopt gives someone who is
    // signed in but has no store.
    void signIn(const QString &role, bool owner, std::optional<QString> store = QStringLiteral("store-1")) {
        app::SessionData s;
        s.userId = QStringLiteral("u-1");
        s.userName = QStringLiteral("Lan");
        s.storeId = std::move(store);
        s.role = role;
        s.isOwner = owner;
        env.container().notifier(app::sessionProvider).setSession(s);
    }
    // Returns the first visible widget of the type, or null when there is none. Hidden ones are
    // passed over, so a closed dialog that has not been deleted yet does not count as shown.
    template <typename T>
    T *shown() const {
        for (T *w : window.findChildren<T *>())
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Feeds the digits one by one, as the keypad would. The digit that makes the PIN four long
    // starts the check.
    void type(ManagerPinDialog *d, const QString &digits) {
        for (const QChar c : digits) d->onDigit(QString(c));
    }

    // Members are destroyed in reverse order, so the window and its widgets go before the
    // environment they were built in.
    testsupport::AppEnvironment env{{.theme = true, .instantMotion = true}};
    testsupport::NavigatorWindow window{{420, 800}};
    QWidget *page = nullptr; // the context the dialogs open over
};

TEST_F(VoidDialogs, OwnersAndManagersApproveThemselvesOthersNeedAStore) {
    const struct {
        QString role;
        bool owner;
        bool self;
    } cases[] = {
        {"waiter", true, true},     // the owner flag decides
        {"QUẢN LÝ ca", false, true}, // canonical "manager"
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role.toStdString());
        signIn(c.role, c.owner);
        // runSync can only finish if no dialog waits for input, so coming back at all already
        // shows that the person approved themselves.
        const std::optional<TableApproval> a = testsupport::runSync(verifyManagerApproval(page));
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->id, "u-1");
        EXPECT_EQ(a->name, "Lan");
        // Someone who approves for themselves gets no one-use id; that comes with a checked PIN.
        EXPECT_FALSE(a->approvalId.has_value());
        EXPECT_EQ(shown<ManagerPinDialog>(), nullptr);
    }
    signIn("waiter", false, std::nullopt);
    EXPECT_FALSE(testsupport::runSync(verifyManagerApproval(page)).has_value()) << "no store: no dialog";
    // Signed out altogether, as opposed to signed in without a store: the answer is the same, no
    // approval and no dialog.
    env.container().notifier(app::sessionProvider).clear();
    EXPECT_FALSE(testsupport::runSync(verifyManagerApproval(page)).has_value());
    EXPECT_EQ(shown<ManagerPinDialog>(), nullptr);
}

TEST_F(VoidDialogs, ThePinDialogShowsEachAnswerOfTheCheck) {
    signIn("waiter", false);
    QStringList tried;
    // Left empty, with no approver, refusal or failure, this answer means a wrong PIN. The checker
    // reads it when it answers, so a test can change it between attempts.
    app::ManagerApprovalCheck next;
    bool hold = false;
    ManagerPinDialog::checker() = [&](QString store, QString pin) -> QCoro::Task<app::ManagerApprovalCheck> {
        tried << store + ":" + pin;
        while (hold) co_await platform::delay(5);
        co_return next;
    };
    // Starts the approval without waiting for it. The state is shared with the running coroutine
    // and receives the result when the dialog closes.
    auto st = std::make_shared<testsupport::detail::RunState<std::optional<TableApproval>>>();
    testsupport::detail::drive<std::optional<TableApproval>>(verifyManagerApproval(page), st);
    ASSERT_TRUE(waitUntil([&] { return shown<ManagerPinDialog>() != nullptr; }));
    ManagerPinDialog *d = shown<ManagerPinDialog>();
    testsupport::saveScreenshot(&window, "checkout_pin_empty");

    // A wrong PIN: the PIN is cleared with the message; the next digit clears the message.
    type(d, "1234");
    ASSERT_TRUE(waitUntil([&] { return !d->errorText().isEmpty(); }));
    EXPECT_EQ(d->errorText(), "Mã PIN Quản lý không đúng");
    EXPECT_EQ(d->pin(), "");
    // One call, with the store of the signed-in person and the typed PIN.
    EXPECT_EQ(tried, QStringList{"store-1:1234"});
    testsupport::saveScreenshot(&window, "checkout_pin_wrong");
    d->onDelete();
    EXPECT_EQ(d->errorText(), "Mã PIN Quản lý không đúng") << "backspace on an empty PIN does nothing";
    // This digit clears the message and also counts as the first of the next PIN, so the three
    // typed below complete 5555.
    d->onDigit("5");
    EXPECT_EQ(d->errorText(), "");

    // The attempt limit in the back end's words; a failed call keeps the PIN and names the connection.
    next.refusal = QStringLiteral("Thử sai quá nhiều lần. Vui lòng thử lại sau 7 phút.");
    type(d, "555");
    ASSERT_TRUE(waitUntil([&] { return !d->errorText().isEmpty(); }));
    EXPECT_EQ(d->errorText(), "Thử sai quá nhiều lần. Vui lòng thử lại sau 7 phút.");
    // Cleared first so that the earlier refusal does not come along with the failure.
    next = {};
    next.failure = QStringLiteral("Không kết nối được máy chủ");
    type(d, "9876");
    ASSERT_TRUE(waitUntil([&] { return !d->errorText().isEmpty(); }));
    EXPECT_EQ(d->errorText(), "Lỗi kết nối: Không kết nối được máy chủ");
    // Unlike a wrong PIN, a failed connection leaves the digits in place, so they need not be
    // typed again.
    EXPECT_EQ(d->pin(), "9876");
    testsupport::saveScreenshot(&window, "checkout_pin_connection");
    d->onDigit("1");
    EXPECT_EQ(d->pin(), "9876") << "four digits: further digits are ignored";

    // Digits are ignored while a check runs; an approval closes the dialog with its one-use id.
    d->onDelete();
    next = {};
    next.approver = app::ManagerApproval{QStringLiteral("m-1"), QStringLiteral("Minh")};
    next.approvalId = QStringLiteral("ap-1");
    hold = true;
    d->onDigit("0");
    ASSERT_TRUE(waitUntil([&] { return d->isChecking(); }));
    d->onDigit("1");
    d->onDelete();
    EXPECT_EQ(d->pin(), "9870");
    // Cancel is disabled during a check, so the dialog cannot be left while an answer is on its
    // way.
    EXPECT_FALSE(d->cancelButton()->isEnabled());
    hold = false;
    ASSERT_TRUE(waitUntil([&] { return st->done; }));
    // Two layers: the outer one says that the coroutine delivered a result, the inner one whether
    // that result is an approval.
    ASSERT_TRUE(st->out && st->out->has_value());
    EXPECT_EQ((*st->out)->id, "m-1");
    EXPECT_EQ((*st->out)->name, "Minh");
    EXPECT_EQ((*st->out)->approvalId, std::optional<QString>("ap-1"));
}

// A person taps the keys where they see them: after a wrong PIN the message takes a place kept for it, so the
// keypad stays under the finger as the message comes and goes, and four taps are four digits. The dialog needs no
// scroll bar and shows "Huỷ bỏ" whole.
TEST_F(VoidDialogs, AWrongPinMovesNoKeyAndEveryTapCounts) {
    signIn("waiter", false);
    QStringList tried;
    ManagerPinDialog::checker() = [&](QString, QString pin) -> QCoro::Task<app::ManagerApprovalCheck> {
        tried << pin;
        co_return app::ManagerApprovalCheck{};
    };
    for (const QSize size : {QSize(1024, 768), QSize(1280, 800), QSize(500, 720)}) {
        SCOPED_TRACE(QStringLiteral("%1×%2").arg(size.width()).arg(size.height()).toStdString());
        // The list of PINs is shared by the three window sizes, so it starts empty for each and
        // the counts below hold per size.
        tried.clear();
        window.resize(size);
        auto st = std::make_shared<testsupport::detail::RunState<std::optional<TableApproval>>>();
        testsupport::detail::drive<std::optional<TableApproval>>(verifyManagerApproval(page), st);
        ASSERT_TRUE(waitUntil([&] { return shown<ManagerPinDialog>() != nullptr; }));
        ManagerPinDialog *d = shown<ManagerPinDialog>();
        // Lets pending layout work finish, so that positions are measured where the keys really
        // end up.
        QApplication::processEvents();
        // Where each key is in the window, as the person sees it.
        const auto keyCentres = [&] {
            QMap<QString, QPoint> at;
            for (const char *k : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}) {
                app::PinKey *key = d->keypad()->key(QString::fromLatin1(k));
                at.insert(QString::fromLatin1(k), key->mapTo(&window, key->rect().center()));
            }
            return at;
        };
        // Written out as text so that a failed comparison shows which key moved and by how much.
        // QMap iterates in key order, so equal positions give equal text.
        const auto text = [](const QMap<QString, QPoint> &at) {
            QStringList out;
            for (auto it = at.begin(); it != at.end(); ++it)
                out << QStringLiteral("%1 (%2, %3)").arg(it.key()).arg(it.value().x()).arg(it.value().y());
            return out.join(QStringLiteral(", ")).toStdString();
        };
        // Clicks whatever widget lies at that point of the window, not a particular key. If the
        // keypad had moved, the tap would land elsewhere, just as a finger would. An ASSERT in
        // here leaves only the lambda, not the test.
        const auto tap = [&](const QPoint &at) {
            QWidget *target = window.childAt(at);
            ASSERT_TRUE(target);
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, at));
        };
        const auto whole = [&] {
            QApplication::processEvents();
            // A scroll area's content has the viewport as its parent and the scroll area as its
            // grandparent, so the area is two steps up from the dialog.
            auto *scroll = d->parentWidget() ? qobject_cast<QScrollArea *>(d->parentWidget()->parentWidget()) : nullptr;
            ASSERT_TRUE(scroll);
            EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << "a scroll bar";
            const QList<testsupport::FitProblem> problems = testsupport::textFitProblems(&window);
            EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
            // Measured in viewport coordinates: the button counts as whole only if its full
            // rectangle lies inside the visible part.
            const QRect cancel(d->cancelButton()->mapTo(scroll->viewport(), QPoint(0, 0)), d->cancelButton()->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(cancel)) << "\"Huỷ bỏ\" cut";
        };
        whole();
        // Taken before any message is shown. The taps below use these positions throughout, even
        // after the message has appeared.
        const QMap<QString, QPoint> before = keyCentres();

        for (const char *k : {"9", "9", "9", "9"}) tap(before.value(QString::fromLatin1(k)));
        ASSERT_TRUE(waitUntil([&] { return !d->errorText().isEmpty(); }));
        EXPECT_EQ(tried, QStringList{"9999"});
        whole();
        if (size == QSize(1024, 768)) testsupport::saveScreenshot(&window, "void_pin_wrong_1024");
        EXPECT_EQ(text(keyCentres()), text(before)) << "the message moved the keypad";

        // The tap that clears the message must also enter its digit: with 2, 3 and 4 after it the
        // PIN is 1234, checked as the second attempt. Were it lost, only three digits would be in
        // and the wait below would time out.
        tap(before.value("1"));
        EXPECT_TRUE(d->errorText().isEmpty()) << "the tap on \"1\" was lost: " << d->errorText().toStdString();
        EXPECT_EQ(text(keyCentres()), text(before)) << "the message went and moved the keypad";
        for (const char *k : {"2", "3", "4"}) tap(before.value(QString::fromLatin1(k)));
        ASSERT_TRUE(waitUntil([&] { return tried.size() == 2; })) << d->pin().toStdString();
        EXPECT_EQ(tried.last(), "1234");
        ASSERT_TRUE(waitUntil([&] { return !d->errorText().isEmpty(); }));
        whole();

        d->cancelButton()->click();
        ASSERT_TRUE(waitUntil([&] { return st->done; }));
        // The old dialog must be gone before the next size, or shown() could find it instead of
        // the new one.
        ASSERT_TRUE(waitUntil([&] { return shown<ManagerPinDialog>() == nullptr; }));
    }
}

TEST_F(VoidDialogs, CancellingThePinDialogGivesNoApproval) {
    // Role texts that map to "owner" make nobody the owner: only the flag does.
    for (const char *role : {"waiter", "owner", "Chủ bếp"}) {
        SCOPED_TRACE(role);
        // The owner flag is false for all three roles, so each of them has to get the PIN dialog.
        signIn(QString::fromUtf8(role), false);
        auto st = std::make_shared<testsupport::detail::RunState<std::optional<TableApproval>>>();
        testsupport::detail::drive<std::optional<TableApproval>>(verifyManagerApproval(page), st);
        ASSERT_TRUE(waitUntil([&] { return shown<ManagerPinDialog>() != nullptr; }));
        shown<ManagerPinDialog>()->cancelButton()->click();
        ASSERT_TRUE(waitUntil([&] { return st->done; }));
        // The coroutine does finish after a cancel, with an empty approval, so the caller is not
        // left waiting.
        EXPECT_FALSE(st->out->has_value());
        ASSERT_TRUE(waitUntil([&] { return shown<ManagerPinDialog>() == nullptr; }));
    }
}

TEST_F(VoidDialogs, AReasonMustBeChosenAndARequiredBoxTicked) {
    ReasonDialogSetup setup;
    setup.title = QStringLiteral("Cam kết trách nhiệm");
    setup.choices = {QStringLiteral("A"), QStringLiteral("B")};
    setup.checkText = QStringLiteral("Tôi xác nhận");
    setup.checkRequired = true;
    setup.confirmLabel = QStringLiteral("Đồng ý huỷ bàn");
    // The dialog is never opened here; its buttons and box are read and set directly.
    ReasonDialog commitment(setup);
    EXPECT_FALSE(commitment.confirmButton()->isEnabled());
    commitment.choose("A");
    EXPECT_FALSE(commitment.confirmButton()->isEnabled()) << "the box is not ticked yet";
    commitment.checkBox()->setChecked(true);
    EXPECT_TRUE(commitment.confirmButton()->isEnabled());
    // A text that is not among the choices is ignored and the earlier choice stays.
    commitment.choose("not offered");
    EXPECT_EQ(commitment.chosen(), "A");

    setup.checkRequired = false;
    setup.checkStartsTicked = true;
    ReasonDialog loss(setup);
    EXPECT_TRUE(loss.checkBox()->isChecked());
    // Choosing a reason is enough when the box is not required, even after it has been unticked.
    loss.choose("B");
    loss.checkBox()->setChecked(false);
    EXPECT_TRUE(loss.confirmButton()->isEnabled()) << "the loss box is optional";
    // Without a text there is no box at all, so checkBox() returns null and callers have to expect
    // that.
    setup.checkText.clear();
    ReasonDialog plain(setup);
    EXPECT_EQ(plain.checkBox(), nullptr);
    EXPECT_EQ(plain.cancelButton(), nullptr) << "no cancel label: no way out but a reason";
}

} // namespace
