// The system's dialogs shown for real (offscreen) and answered by the test as a person would: the awaited answer
// comes back for a chosen file and for a cancel, through every road that shows one.
#include "PluginTestSupport.h"

#include "plugins/DialogAwait.h"
#include "plugins/FileDialogs.h"
#include "plugins/FileSelectorPlugin.h"
#include "plugins/PrintingPlugin.h"
#include "plugins/SharePlugin.h"

#include "core/services/photos/PhotoCapture.h"
#include "modules/settings/backup/BackupScreen.h"
#include "support/FixedStoreSource.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>

using testsupport::waitUntil;

namespace {

// The visible dialog of type D, once it is shown (null once the dialog is deleted).
template <typename D>
QPointer<D> shownDialog() {
    // Searches the top-level widgets again on each try until one fits. A timeout is reported here
    // but ends nothing, so callers must check the pointer before using it.
    D *found = nullptr;
    if (!waitUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *d = qobject_cast<D *>(w);
                if (d && d->isVisible()) found = d;
            }
            return found != nullptr;
        }))
        ADD_FAILURE() << "no " << D::staticMetaObject.className() << " shows";
    return found;
}

// Pastes `text` into the file dialog's name field and presses its Open/Save button; or presses Escape.
void answer(QFileDialog *dialog, const std::optional<QString> &text) {
    if (!text) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        return;
    }
    // fileNameEdit and buttonBox are object names inside Qt's own widget file dialog, so a native
    // dialog would fail these lookups. A failed ASSERT leaves only this function; the test goes on
    // to its own wait for the answer.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(*text); // pasted
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(buttons);
    QPushButton *choose = nullptr;
    for (QAbstractButton *b : buttons->buttons())
        if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) choose = qobject_cast<QPushButton *>(b);
    // The button must be enabled by now, since a click on a disabled one does nothing and the test
    // would only see a timeout.
    ASSERT_TRUE(choose && choose->isEnabled()) << name->text().toStdString();
    QTest::mouseClick(choose, Qt::LeftButton);
}

// Runs `task` to its end in the background, keeping its value.
template <typename T>
QCoro::Task<> keepAnswer(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) {
    // Both parameters are taken by value and so live in the coroutine's frame across the wait.
    // Until the dialog is answered *out stays empty, which keeps "no answer yet" apart from an
    // answer such as false or an empty list.
    T value = co_await task;
    *out = std::move(value);
}

// Turns a single path into a list, and an empty path into an empty list, so that the save and
// folder dialogs can share one table with the open dialog.
QCoro::Task<QStringList> asList(QCoro::Task<QString> task) {
    const QString path = co_await task;
    co_return path.isEmpty() ? QStringList() : QStringList{path};
}

class SystemDialogs : public plugintest::PluginTest {
protected:
    // Creates the folder with a subfolder inside it, which the folder dialog later picks; calling
    // it again changes nothing, as mkpath succeeds on a path that exists.
    QString folder() {
        const QString f = dir() + QStringLiteral("/chon");
        QDir().mkpath(f + QStringLiteral("/ảnh"));
        return f;
    }
    QString picture(const QString &name) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = folder() + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
};

TEST_F(SystemDialogs, TheAnswerComesBackWhateverBecomesOfTheDialog) {
    struct Case {
        const char *name;
        bool deleteOnClose;
        std::function<void(QDialog *, QWidget *parent)> act;
        int expected;
    } cases[] = {
        {"accepted", false, [](QDialog *d, QWidget *) { d->accept(); }, QDialog::Accepted},
        {"cancelled", false, [](QDialog *d, QWidget *) { QTest::keyClick(d, Qt::Key_Escape); }, QDialog::Rejected},
        // The pattern of the system's dialog plugins: deleted on close, and still answered.
        {"deleted on close", true, [](QDialog *d, QWidget *) { d->accept(); }, QDialog::Accepted},
        {"its window closed under it", false, [](QDialog *, QWidget *parent) { delete parent; }, QDialog::Rejected},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *parent = new QWidget;
        parent->show();
        // The QPointer turns null when the dialog is deleted, by its own close or with its parent,
        // so the check below does not touch a dead object.
        QPointer<QDialog> dialog = new QDialog(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose, c.deleteOnClose);
        auto out = std::make_shared<std::optional<int>>();
        // A QCoro task starts at once and runs to its first wait. Nothing here calls show() on the
        // dialog, so answerOf() is what brings it up.
        QCoro::Task<> waiting = keepAnswer(hostplugins::answerOf(dialog.data()), out);
        ASSERT_TRUE(waitUntil([&] { return dialog && dialog->isVisible(); }));
        c.act(dialog.data(), parent);
        ASSERT_TRUE(waitUntil([&] { return out->has_value(); }));
        EXPECT_EQ(**out, c.expected);
        // In the last case act() has deleted the parent already, and a second delete would be
        // undefined behaviour.
        if (QString::fromLatin1(c.name) != QLatin1String("its window closed under it")) delete parent;
    }
}

TEST_F(SystemDialogs, OpenSaveAndFolderDialogsAnswerAChoiceAndACancel) {
    const QString photo = picture(QStringLiteral("phieu.png"));
    const hostplugins::FileDialogs dialogs = hostplugins::FileDialogs::system();
    // The typed paths fit what each dialog accepts: an existing picture to open, a new name to
    // save, an existing subfolder. The save dialog is offered bao_cao.csv but answered with
    // moi.csv, so a returned suggestion would show up as wrong.
    const QString f = folder();
    struct Case {
        const char *name;
        std::function<QCoro::Task<QStringList>()> show;
        QString typed;
    } cases[] = {
        {"open",
         [&] { return dialogs.open(QStringLiteral("Chọn ảnh"), f, {QStringLiteral("Ảnh (*.png *.jpg)")}, false); },
         photo},
        {"save", [&] { return asList(dialogs.save(QStringLiteral("Lưu"), f + QStringLiteral("/bao_cao.csv"), {})); },
         f + QStringLiteral("/moi.csv")},
        {"folder", [&] { return asList(dialogs.directory(QStringLiteral("Chọn thư mục"), f)); },
         f + QStringLiteral("/ảnh")},
    };
    for (const Case &c : cases) {
        for (const bool cancel : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (cancel ? " cancelled" : " chosen"));
            auto out = std::make_shared<std::optional<QStringList>>();
            QCoro::Task<> waiting = keepAnswer(c.show(), out);
            QPointer<QFileDialog> dialog = shownDialog<QFileDialog>();
            ASSERT_TRUE(dialog);
            answer(dialog, cancel ? std::nullopt : std::optional<QString>(c.typed));
            ASSERT_TRUE(waitUntil([&] { return out->has_value(); }));
            EXPECT_EQ(**out, cancel ? QStringList() : QStringList{c.typed});
            // The old dialog has to be gone or hidden before the next round, or shownDialog()
            // could find it instead of the new one.
            EXPECT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        }
    }
}

TEST_F(SystemDialogs, ThePrintDialogAnswersPrintAndCancel) {
    const hostplugins::PrintingPlugin::PrintDialog show = hostplugins::PrintingPlugin::systemPrintDialog();
    for (const bool print : {true, false}) {
        SCOPED_TRACE(print ? "print" : "cancel");
        // The dialog works on this printer through a pointer, so the printer is declared before
        // the task and outlives the wait.
        QPrinter printer(QPrinter::HighResolution);
        // PDF output to a file needs no printer on the machine.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir() + (print ? QStringLiteral("/in.pdf") : QStringLiteral("/huy.pdf")));
        auto out = std::make_shared<std::optional<bool>>();
        QCoro::Task<> waiting = keepAnswer(show(&printer), out);
        QPointer<QPrintDialog> dialog = shownDialog<QPrintDialog>();
        ASSERT_TRUE(dialog);
        // accept() stands for the Print button, Escape for a cancel; the task then gives true or
        // false.
        if (print)
            dialog->accept();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return out->has_value(); }));
        EXPECT_EQ(**out, print);
    }
}

// A system dialog opens over the application's window, modal to it, raised and active: also when the press that
// asked for it is handled before the window is told it is active, and while a tool tip is the active window; a press
// on the window under it (the second of a double click) does nothing.
TEST_F(SystemDialogs, TheDialogsOpenOverTheApplicationsWindow) {
    QMainWindow main;
    int pressed = 0;
    auto *clockIn = new QPushButton(QStringLiteral("VÀO CA"), &main);
    QObject::connect(clockIn, &QPushButton::clicked, [&pressed] { ++pressed; });
    main.setCentralWidget(clockIn);
    main.resize(800, 600);
    main.show();
    QWidget other; // another, smaller window of the application
    other.resize(320, 240);
    other.show();
    QLabel tip(QStringLiteral("Vào ca"), nullptr, Qt::ToolTip);
    ASSERT_TRUE(waitUntil([&] { return main.windowHandle()->isExposed() && other.windowHandle()->isExposed(); }));

    const hostplugins::FileDialogs dialogs = hostplugins::FileDialogs::system();
    const hostplugins::PrintingPlugin::PrintDialog print = hostplugins::PrintingPlugin::systemPrintDialog();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir() + QStringLiteral("/huy.pdf"));
    // before() sets which window is active, and over is the window the dialog must then belong to.
    // With nothing active, or just the tool tip, that is main and not other, although both are
    // open.
    struct Case {
        const char *name;
        std::function<void()> before;
        QWidget *over;
    } cases[] = {
        {"no window is active yet", [] { QApplication::setActiveWindow(nullptr); }, &main},
        {"a tool tip is active",
         [&] {
             tip.show();
             QApplication::setActiveWindow(&tip);
         },
         &main},
        {"another window is active", [&] { QApplication::setActiveWindow(&other); }, &other},
    };
    for (const Case &c : cases) {
        for (const bool file : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (file ? ", the photo picker" : ", the print dialog"));
            c.before();
            // One holder for each type of answer; a round fills just one of them, so the wait at
            // its end looks at both.
            auto picked = std::make_shared<std::optional<QStringList>>();
            auto printed = std::make_shared<std::optional<bool>>();
            QCoro::Task<> waiting =
                file ? keepAnswer(dialogs.open(QStringLiteral("Chọn ảnh"), folder(), {}, false), picked)
                     : keepAnswer(print(&printer), printed);
            QPointer<QDialog> dialog;
            if (file)
                dialog = shownDialog<QFileDialog>().data();
            else
                dialog = shownDialog<QPrintDialog>().data();
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->parentWidget(), c.over);
            // The link between the native windows is checked too, since it is what keeps the
            // dialog above its window on the desktop.
            EXPECT_EQ(dialog->windowHandle()->transientParent(), c.over->windowHandle());
            EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
            EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == dialog; }));
            // The button sits in main, and a window-modal dialog blocks just the windows it
            // belongs to, so the press is tried when the dialog is over main.
            if (c.over == &main) {
                const QPoint at = clockIn->mapTo(&main, clockIn->rect().center());
                // Sent to the window and not to the button, so the click takes the route on which
                // Qt holds back input for a window under a modal dialog.
                QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, at);
                EXPECT_EQ(pressed, 0);
            }
            QTest::keyClick(dialog, Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return picked->has_value() || printed->has_value(); }));
            tip.hide();
        }
    }
    // Without the dialog the press acts.
    QApplication::setActiveWindow(&main);
    // The same click at the same spot now counts, which shows that the zeros above came from the
    // dialog and not from a miss.
    QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, clockIn->mapTo(&main, clockIn->rect().center()));
    EXPECT_EQ(pressed, 1);
}

// The clock-in photo on a computer without a camera: the picked file, or nothing at once when cancelled (the
// road used to sit out its 60-second limit).
TEST_F(SystemDialogs, TheClockInPhotoIsThePickedFile) {
    QDir().mkpath(dir() + "/tam");
    plugintest::install<hostplugins::FileSelectorPlugin>(velico::channels::kFileSelector,
                                                         hostplugins::FileDialogs::system(), dir() + "/tam");
    const QString photo = picture(QStringLiteral("vao_ca.png"));
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "chosen");
        app::PhotoCaptureOptions options;
        // Half the picture's 64 pixels, so a width of 32 at the end proves the picked file was
        // scaled and written as a readable image.
        options.maxWidth = 32;
        options.waitMs = 60000;
        // The outer optional says whether the task has ended, the inner one whether it gave a
        // photo; a cancel is a full outer with an empty inner.
        auto out = std::make_shared<std::optional<std::optional<QString>>>();
        QCoro::Task<> waiting = keepAnswer(app::capturePhoto(options), out);
        QPointer<QFileDialog> dialog = shownDialog<QFileDialog>();
        ASSERT_TRUE(dialog);
        answer(dialog, cancel ? std::nullopt : std::optional<QString>(photo));
        ASSERT_TRUE(waitUntil([&] { return out->has_value(); }));
        if (cancel) {
            EXPECT_FALSE(out->value().has_value());
        } else {
            ASSERT_TRUE(out->value().has_value());
            EXPECT_EQ(QImage(*out->value()).width(), 32);
        }
    }
}

// "Sao lưu" export: the save dialog's choice gets the file and the spinner stops; a cancel stops it too and
// claims no export.
TEST_F(SystemDialogs, ABackupExportIsSavedWhereChosenAndACancelEndsTheSpinner) {
    plugintest::install<hostplugins::SharePlugin>(velico::channels::kShare, hostplugins::FileDialogs::system());
    testsupport::FixedStoreSource::install(QStringLiteral("11111111-1111-4111-8111-111111111111"));
    // Undoes the store source even when an ASSERT returns early. It is declared before the screen,
    // so the screen is destroyed first and the source is still set while it lives.
    struct Restore {
        ~Restore() { platform::backend::setStoreIdSource(nullptr); }
    } restore;
    app::settings::BackupScreen screen;
    screen.resize(420, 800);
    screen.show();
    app::backup::BackupTarget target{
        QStringLiteral("thu"), QStringLiteral("Thử"), QString(), QStringLiteral("download"),
        [](QString) -> QCoro::Task<QString> { co_return QStringLiteral("\"A\"\n\"1\"\n"); }};
    const QString chosen = folder() + QStringLiteral("/sao_luu.csv");
    // The cancel comes first: its round expects no file and no label, and the other round leaves
    // both behind.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "chosen");
        auto out = std::make_shared<std::optional<bool>>();
        QCoro::Task<> waiting = keepAnswer(app::settings::BackupScreen::_export(&screen, target), out);
        QPointer<QFileDialog> dialog = shownDialog<QFileDialog>();
        ASSERT_TRUE(dialog);
        // The export counts as running while the dialog is still open; the flag is read again
        // after the answer, for a cancel as well.
        EXPECT_TRUE(screen.isExporting(QStringLiteral("thu")));
        answer(dialog, cancel ? std::nullopt : std::optional<QString>(chosen));
        ASSERT_TRUE(waitUntil([&] { return out->has_value(); }));
        EXPECT_EQ(**out, !cancel);
        EXPECT_FALSE(screen.isExporting(QStringLiteral("thu")));
        EXPECT_TRUE(screen.exportAllButton()->isEnabled());
        // isVisible() is true only while the window is shown as well, hence the screen.show()
        // above.
        EXPECT_EQ(screen.lastExportLabel()->isVisible(), !cancel);
        QFile file(chosen);
        EXPECT_EQ(file.exists(), !cancel);
    }
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\"A\"\n\"1\"\n"));
    EXPECT_TRUE(screen.lastExportLabel()->text().startsWith(QStringLiteral("Đã xuất: Thử (")));
    testsupport::saveScreenshot(&screen, QStringLiteral("backup_export_saved"));
}

} // namespace
