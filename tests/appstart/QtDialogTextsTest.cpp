// The toolkit's own file and print dialogs speak Vietnamese, and their buttons fit their texts under the
// application's theme.
#include "core/theme/AppTheme.h"
#include "main/VietnameseQtTexts.h"
#include "support/Async.h"
#include "support/Screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// The dialogs see no print queue of the machine: a queue that another program adds meanwhile (the CUPS printing
// test adds one while the suite runs) would open the print dialog on it, with its name, location and type. Set
// before anything of this program asks the print system (libcups reads it once); the path never exists.
[[maybe_unused]] const bool kNoPrintServer = [] {
    // Done in the initializer of a namespace-scope constant, so it runs before any test body can
    // create a printer or a print dialog.
    qputenv("CUPS_SERVER", "/dev/null/cups.sock");
    return true;
}();

// The text a user reads on a widget (a button's or label's text, a group's title), without mnemonics.
QString shownText(const QWidget *w) {
    // Stays empty for any other kind of widget, and callers use that to pass over widgets without
    // a text of their own.
    QString text;
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    else if (auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    else if (auto *g = qobject_cast<const QGroupBox *>(w))
        text = g->title();
    return text.remove(QLatin1Char('&'));
}

// Searches the whole subtree by object name, with QWidget as the type when none is given. The
// result is null when nothing matches, and callers use it unchecked, so a name must exist in the
// dialog.
template <typename T = QWidget>
T *named(QWidget *dialog, const char *name) {
    return dialog->findChild<T *>(QString::fromLatin1(name));
}

QStringList buttonTexts(QWidget *dialog) {
    QStringList out;
    // Hidden buttons are left out, so a dialog has to be shown before this is called. The order is
    // that of the button box, and the tests compare it too.
    for (QAbstractButton *b : dialog->findChild<QDialogButtonBox *>()->buttons())
        if (b->isVisible()) out << b->text().remove(QLatin1Char('&'));
    return out;
}

QStringList itemTexts(const QComboBox *combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
}

// A button shows its whole text: its width holds what it asks for.
void expectFits(const QPushButton *b) {
    // Two measures: the size hint includes the padding of the theme, while the plain text width
    // does not rely on the hint being right.
    EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(shownText(b))) << b->text().toStdString();
}

// An object name and the text expected on that widget. The text is UTF-8 and has to be converted
// with fromUtf8 before comparing.
struct Named {
    const char *name;
    const char *text;
};

class QtDialogTexts : public ::testing::Test {
protected:
    // What the start-up does for them: the theme and the toolkit's texts.
    void SetUp() override {
        // The cast gives null unless the test program runs a QApplication, which widgets need in
        // any case.
        app::AppTheme::apply(qobject_cast<QApplication *>(QCoreApplication::instance()));
        app::VietnameseQtTexts::install();
    }
};

TEST_F(QtDialogTexts, TheFileDialogInEachMode) {
    QFileDialog dialog(nullptr, QStringLiteral("Chia sẻ PDF"), QDir::tempPath(), QStringLiteral("PDF (*.pdf)"));
    // The widgets looked up by name below belong to Qt's own dialog, not to one the desktop
    // provides.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    // Lets the pending layout and show events run, since the checks depend on visibility and
    // width.
    QApplication::processEvents();
    const Named labels[] = {
        {"lookInLabel", "Tìm trong:"}, {"fileNameLabel", "Tên tệp:"}, {"fileTypeLabel", "Loại tệp:"}};
    for (const Named &l : labels) EXPECT_EQ(shownText(named(&dialog, l.name)), QString::fromUtf8(l.text)) << l.name;
    const Named tips[] = {{"backButton", "Quay lại"},
                          {"forwardButton", "Tiến tới"},
                          {"toParentButton", "Thư mục cha"},
                          {"newFolderButton", "Tạo thư mục mới"},
                          {"listModeButton", "Xem dạng danh sách"},
                          {"detailModeButton", "Xem chi tiết"}};
    for (const Named &t : tips) EXPECT_EQ(named(&dialog, t.name)->toolTip(), QString::fromUtf8(t.text)) << t.name;
    QAbstractItemModel *files = named<QTreeView>(&dialog, "treeView")->model();
    QStringList columns;
    // The file model's four columns are name, size, type and modification date, in this order.
    for (int c = 0; c < 4; ++c) columns << files->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(columns, (QStringList{"Tên", "Kích thước", "Loại", "Ngày sửa"}));
    EXPECT_EQ(buttonTexts(&dialog), (QStringList{"Lưu", "Huỷ"}));
    testsupport::saveScreenshot(&dialog, QStringLiteral("qt_file_dialog_save"));

    // The same open dialog is switched on purpose: its buttons must change from "Lưu" to "Mở"
    // without being built anew.
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    EXPECT_EQ(buttonTexts(&dialog), (QStringList{"Mở", "Huỷ"}));
    // Choosing folders changes more than the accept button: the name label and the single entry of
    // the type list follow too.
    dialog.setFileMode(QFileDialog::Directory);
    QApplication::processEvents();
    EXPECT_EQ(shownText(named(&dialog, "fileNameLabel")), QStringLiteral("Thư mục:"));
    EXPECT_EQ(buttonTexts(&dialog), (QStringList{"Chọn", "Huỷ"}));
    EXPECT_EQ(itemTexts(named<QComboBox>(&dialog, "fileTypeCombo")), QStringList{"Thư mục"});
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->isVisible()) expectFits(b);
}

// The detail view's columns hold their headers ("Kích thước" whole) and what the rows show in them: sizes from bytes
// to the largest KiB, the kind, the modification time.
TEST_F(QtDialogTexts, TheFileListsColumnsHoldTheirHeadersAndTexts) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 1048000 bytes is just below 1 MiB (1048576), so it shows as about 1023.44 KiB, one of the
    // longest size texts. 999 stays in bytes, and 14848 is exactly 14.5 KiB.
    const QList<QPair<QString, qint64>> files = {
        {"hoa-don.pdf", 14848}, {"so-quy.csv", 1048000}, {"ghi-chu.txt", 999}, {"bao-cao-thang.pdf", 52428}};
    for (const auto &[name, size] : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Sets the length without writing any content; the size column needs no more.
        f.resize(size);
    }
    // A folder row beside the four files, which makes the five rows waited for below.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Ảnh")));
    QFileDialog dialog(nullptr, QStringLiteral("Mở tệp"), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    // A fixed size keeps the space for the columns independent of the dialog's default.
    dialog.resize(760, 480);
    dialog.show();
    auto *view = named<QTreeView>(&dialog, "treeView");
    QHeaderView *header = view->header();
    // What each of the size, kind and date columns needs, and whether it has it.
    const auto shortfalls = [&] {
        QStringList out;
        // Column 0, the name, is not measured.
        for (int column = 1; column <= 3; ++column) {
            const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
            // The need starts at what the header asks for and grows to the widest cell. A header
            // wider than all its cells therefore still counts.
            int needed = header->sectionSizeHint(column);
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                needed = std::max(needed,
                                  view->sizeHintForIndex(view->model()->index(row, column, view->rootIndex())).width());
            // An empty list means that all three columns fit; otherwise each entry reads "title:
            // actual < needed", ready for the failure message.
            if (header->sectionSize(column) < needed)
                out << QStringLiteral("%1: %2 < %3").arg(title).arg(header->sectionSize(column)).arg(needed);
        }
        return out;
    };
    // The folder is read in the background: the rows come, then the columns follow them.
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->model()->rowCount(view->rootIndex()) == 5; }));
    // The widths may settle after the rows have arrived, so this polls. On a time-out the
    // shortfalls are measured once more for the message.
    EXPECT_TRUE(testsupport::waitUntil([&] { return shortfalls().isEmpty(); }))
        << shortfalls().join(" | ").toStdString();
    QStringList sizes;
    for (int row = 0; row < 5; ++row) sizes << view->model()->index(row, 1, view->rootIndex()).data().toString();
    // The expected text is built with the system locale, so the test does not depend on the
    // machine's decimal sign.
    EXPECT_TRUE(sizes.contains(QLocale::system().formattedDataSize(14848))) << sizes.join('|').toStdString();
    testsupport::saveScreenshot(&dialog, QStringLiteral("qt_file_dialog_columns"));
}

TEST_F(QtDialogTexts, ThePrintDialogItsOptionsAndThePrinterProperties) {
    // With no print server to ask, printing to a PDF file is the one entry the printer list is
    // expected to hold.
    QPrinter printer;
    QPrintDialog dialog(&printer);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("In"));
    const Named shown[] = {{"printerGroup", "Máy in"},   {"label", "Tên:"},      {"properties", "Thuộc tính"},
                           {"label_2", "Vị trí:"},       {"label_3", "Loại:"},   {"lOutput", "Tệp xuất ra:"},
                           {"location", "Tệp trên máy"}, {"type", "Ghi tệp PDF"}};
    for (const Named &n : shown) {
        QWidget *w = nullptr;
        // An object name such as "label" need not be unique in the dialog, so all matches are
        // searched and a visible one is taken.
        for (QWidget *c : dialog.findChildren<QWidget *>(QString::fromLatin1(n.name)))
            if (c->isVisible()) w = c;
        ASSERT_TRUE(w) << n.name;
        EXPECT_EQ(shownText(w), QString::fromUtf8(n.text)) << n.name;
    }
    EXPECT_EQ(itemTexts(named<QComboBox>(&dialog, "printers")), QStringList{"In ra tệp (PDF)"});
    EXPECT_EQ(buttonTexts(&dialog), (QStringList{"In", "Huỷ", "Tuỳ chọn >>"}));
    auto *properties = named<QPushButton>(&dialog, "properties");
    expectFits(properties);
    testsupport::saveScreenshot(&dialog, QStringLiteral("qt_print_dialog"));

    // "Tuỳ chọn >>" opens the copies and options tabs and turns into "Tuỳ chọn <<".
    QPushButton *toggle = nullptr;
    // Found by its ">>" because it has to be clicked; the pointer is kept, as the text changes
    // with the click.
    for (QAbstractButton *b : dialog.findChild<QDialogButtonBox *>()->buttons())
        if (b->text().contains(QStringLiteral(">>"))) toggle = qobject_cast<QPushButton *>(b);
    ASSERT_TRUE(toggle);
    toggle->click();
    // The tabs become visible and get their layout here, before they are read and measured.
    QApplication::processEvents();
    EXPECT_EQ(toggle->text(), QStringLiteral("Tuỳ chọn <<"));
    auto *tabs = named<QTabWidget>(&dialog, "tabs");
    ASSERT_TRUE(tabs->isVisible());
    EXPECT_EQ(tabs->tabText(0).remove(QLatin1Char('&')), QStringLiteral("Số bản"));
    EXPECT_EQ(tabs->tabText(1).remove(QLatin1Char('&')), QStringLiteral("Tuỳ chọn"));
    const Named copies[] = {{"gbPrintRange", "Phạm vi in"},
                            {"printAll", "In tất cả"},
                            {"printRange", "Từ trang"},
                            {"pagesRadioButton", "Các trang"},
                            {"pageSetLabel", "Nhóm trang:"},
                            {"groupBox", "Thiết lập bản in"},
                            {"collate", "In theo bộ"},
                            {"reverse", "In ngược thứ tự"},
                            {"colorMode", "Chế độ màu"},
                            {"color", "Màu"},
                            {"grayscale", "Thang xám"},
                            {"duplex", "In hai mặt"},
                            {"noDuplex", "Tắt"},
                            {"duplexLong", "Lật theo cạnh dài"},
                            {"duplexShort", "Lật theo cạnh ngắn"}};
    // Searched below the tab widget, not the whole dialog, so a widget of the same name outside
    // the tabs cannot be picked.
    for (const Named &n : copies) EXPECT_EQ(shownText(named(tabs, n.name)), QString::fromUtf8(n.text)) << n.name;
    QStringList rangeLabels;
    // The label between the two page fields is looked for by its text among all labels of the
    // group.
    for (QLabel *l : named(tabs, "gbPrintRange")->findChildren<QLabel *>()) rangeLabels << shownText(l);
    EXPECT_TRUE(rangeLabels.contains(QStringLiteral("đến"))) << rangeLabels.join(',').toStdString();
    EXPECT_EQ(itemTexts(named<QComboBox>(tabs, "pageSetCombo")),
              (QStringList{"Tất cả các trang", "Trang lẻ", "Trang chẵn"}));
    // Compares the start of the tip only, leaving its longer explanation free.
    EXPECT_TRUE(named(tabs, "pagesLineEdit")->toolTip().startsWith(QStringLiteral("Ghi các trang")));
    QStringList copyLabels;
    for (QLabel *l : named(tabs, "groupBox")->findChildren<QLabel *>()) copyLabels << shownText(l);
    EXPECT_TRUE(copyLabels.contains(QStringLiteral("Số bản:"))) << copyLabels.join(',').toStdString();
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->isVisible()) expectFits(b);
    testsupport::saveScreenshot(&dialog, QStringLiteral("qt_print_dialog_options"));

    // The printer's properties (a dialog of its own, shown modally): read it as it opens, then close it.
    QStringList seen;
    // Queued before the click, because the click does not return while the modal dialog is open.
    // The timer then fires inside that dialog's own event loop.
    QTimer::singleShot(0, &dialog, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *props = qobject_cast<QDialog *>(top);
            // Passes over other top-level widgets, the print dialog itself and dialogs that are
            // not on screen.
            if (!props || props == &dialog || !props->isVisible()) continue;
            seen << props->windowTitle();
            for (QWidget *w : props->findChildren<QWidget *>())
                if (w->isVisible() && !shownText(w).isEmpty()) seen << shownText(w);
            // Tab titles are painted by the tab bar and are no widgets, so the loop above cannot
            // collect them.
            if (auto *t = props->findChild<QTabWidget *>()) seen << t->tabText(0).remove(QLatin1Char('&'));
            for (QPushButton *b : props->findChildren<QPushButton *>())
                if (b->isVisible()) expectFits(b);
            testsupport::saveScreenshot(props, QStringLiteral("qt_print_properties"));
            // Ends the modal loop; without it the click below would never return.
            props->reject();
        }
    });
    // By the time this returns, the timer has filled the list and closed the dialog, so the texts
    // can be checked.
    properties->click();
    // Each text must equal a whole collected entry. If the dialog never opened, the list is empty
    // and every one of these checks fails.
    for (const char *text : {"Thuộc tính máy in", "Trang", "Giấy", "Khổ giấy:", "Hướng giấy", "Dọc", "Ngang", "Lề",
                             "Bố cục trang", "Số trang mỗi tờ:", "Thứ tự trang:", "OK", "Huỷ"})
        EXPECT_TRUE(seen.contains(QString::fromUtf8(text))) << text << " in " << seen.join(" | ").toStdString();
}

} // namespace
