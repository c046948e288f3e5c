// What the device's print server could not print shows over the shell in a window of its own, in the window's band
// for notices: above an open table sheet (over none of it), an in-app dialog and a modal window, following its window;
// the sheet's own message takes its turn, and the failed print comes back after it.
#include "ShellFixture.h"

#include "modules/ban/screens/session/TableSessionSheet.h"
#include "modules/bill_printer/providers/PrinterSettingsProvider.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/NoticeBand.h"
#include "platform/ui/Snack.h"
#include "support/Screenshot.h"

#include <QDialog>
#include <QPainter>

using namespace app;
using testsupport::waitUntil;

namespace {

class PrintFailureNotice : public shelltest::ShellFixture {
protected:
    void fail(const QString &text) {
        container().update(bill_printer::printServerFailureProvider, [&](const bill_printer::PrintServerFailure &f) {
            return bill_printer::PrintServerFailure{f.count + 1, text};
        });
    }
    QRect onScreen(const QWidget *w) const { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }
    // The window as the screen shows it: the window, and the notice's own window over it.
    void saveComposite(QWidget *notice, const QString &name) {
        QPixmap shot = root->grab();
        QPainter painter(&shot);
        painter.drawPixmap(notice->geometry().topLeft() - root->mapToGlobal(QPoint(0, 0)), notice->grab());
        painter.end();
        testsupport::saveImage(shot.toImage(), name);
    }
};

} // namespace

TEST_F(PrintFailureNotice, ShowsOverAnOpenSheetItsMessagesAndDialogs) {
    signIn(shelltest::member(QStringLiteral("waiter")));
    MainShell *shell = openShell();
    ASSERT_TRUE(waitUntil([&] { return container().notifier(bill_printer::printerSettingsProvider).isLoaded(); }));

    // A table's sheet open over the shell, as on the floor page.
    ban::BanTableModel table;
    table.id = QStringLiteral("t-7");
    table.name = QStringLiteral("Bàn 7");
    ban::BanSessionModel session;
    session.id = QStringLiteral("s-7");
    ban::TableSessionSheet::open(shell, table, session, ban::BanZoneModel{}, false);
    ban::TableSessionSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        sheet = root->findChild<ban::TableSessionSheet *>();
        return sheet && sheet->isVisible();
    }));

    const QString text = QStringLiteral("Lỗi in phiếu bếp Bep-2 (Bàn 7): Bếp Nóng: Không kết nối được");
    fail(text);
    QWidget *notice = platform::ui::Snack::current(shell);
    ASSERT_TRUE(notice);
    EXPECT_EQ(platform::ui::Snack::currentText(shell), text);
    // A window of its own, kept above the others, in the band above the sheet's backdrop.
    const auto band = [&] { return onScreen(shell->noticeBand()); };
    EXPECT_TRUE(notice->isWindow());
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->windowType(), Qt::ToolTip);
    EXPECT_TRUE(notice->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(notice->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(band().contains(notice->geometry()));
    EXPECT_FALSE(onScreen(sheet).intersects(notice->geometry())) << "over none of the sheet";
    saveComposite(notice, QStringLiteral("print_failure_over_sheet"));

    // The sheet's own message takes its turn; the failed print comes back once it has gone.
    QPointer<QWidget> own = platform::ui::Snack::show(
        sheet, QStringLiteral("Lỗi: Không tải được danh sách món"), {.kind = platform::ui::SnackKind::Error, .durationMs = 50});
    EXPECT_EQ(platform::ui::Snack::current(shell), own.data());
    EXPECT_FALSE(notice->isVisible());
    ASSERT_TRUE(waitUntil([&] { return own.isNull() && notice->isVisible(); }));
    EXPECT_EQ(platform::ui::Snack::current(shell), notice);

    // An in-app dialog over the sheet, then a modal window over all of it.
    auto *alert = new platform::ui::AlertDialog(QStringLiteral("Huỷ bàn?"), QStringLiteral("Tất cả món sẽ bị xoá."));
    platform::ui::showDialog(sheet, alert);
    ASSERT_TRUE(waitUntil([&] { return alert->isVisible(); }));
    QDialog modal(root);
    modal.setModal(true);
    modal.setGeometry(onScreen(root).adjusted(20, 0, -20, 0));
    modal.show();
    ASSERT_TRUE(waitUntil([&] { return modal.isVisible(); }));
    EXPECT_TRUE(onScreen(&modal).intersects(notice->geometry()));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(platform::ui::Snack::currentText(shell), text);
    modal.close();

    // It follows its window, and leaves with it.
    root->move(root->pos() + QPoint(40, 30));
    ASSERT_TRUE(waitUntil([&] { return band().contains(notice->geometry()); }));
    root->hide();
    EXPECT_FALSE(notice->isVisible());
    fail(QStringLiteral("Lỗi in hoá đơn Quầy: Không kết nối được"));
    ASSERT_TRUE(platform::ui::Snack::current(shell));
    EXPECT_FALSE(platform::ui::Snack::current(shell)->isVisible()) << "nothing floats over a hidden window";
}

TEST_F(PrintFailureNotice, GoesWhenTheSessionOrTheStoreChanges) {
    const app::SessionData lan = shelltest::member(QStringLiteral("waiter"));
    signIn(lan);
    MainShell *shell = openShell();
    ASSERT_TRUE(waitUntil([&] { return container().notifier(bill_printer::printerSettingsProvider).isLoaded(); }));
    auto &session = container().notifier(app::sessionProvider);
    const QString text = QStringLiteral("Lỗi in phiếu bếp Bep-1 (Bàn 2): Bếp Nóng: Không kết nối được");
    const auto shown = [&] { return platform::ui::Snack::currentText(shell) == text; };

    // Another role in the same store (a role change): it stays.
    fail(text);
    ASSERT_TRUE(shown());
    app::SessionData manager = lan;
    manager.role = QStringLiteral("manager");
    signIn(manager);
    EXPECT_TRUE(shown());

    // Another store: it goes.
    app::StoreMembership other;
    other.storeId = QStringLiteral("33333333-3333-3333-3333-333333333333");
    other.name = QStringLiteral("Quán Thứ Hai");
    other.role = QStringLiteral("manager");
    testsupport::runSync(session.updateStore(other));
    EXPECT_EQ(platform::ui::Snack::current(shell), nullptr);

    // Signing out ("Đăng xuất"): it goes at once, not after its 8 s.
    fail(text);
    ASSERT_TRUE(shown());
    session.clear();
    EXPECT_EQ(platform::ui::Snack::current(shell), nullptr);
    // A message of the window that is not about the store is left alone.
    platform::ui::Snack::error(shell, QStringLiteral("Lỗi: Không tải được danh sách món"));
    session.setSession(lan);
    EXPECT_EQ(platform::ui::Snack::currentText(shell), "Lỗi: Không tải được danh sách món");
}
