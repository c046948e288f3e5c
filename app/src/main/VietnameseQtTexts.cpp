/*
 * Gives the toolkit's own dialogs, buttons and edit menus Vietnamese texts from tables compiled
 * into the program. Qt passes translate() each text with the name of the class that asked. That
 * name picks the file table, the print table or just the common one, and the text without its "&"
 * is the key. What a class's own table lacks is looked up in the common table, and a miss there
 * answers a null string, so Qt falls back to other translators and then the source text. The
 * tables are built on first use and do not change afterwards.
 */
#include "main/VietnameseQtTexts.h"

#include <QCoreApplication>
#include <QHash>

namespace app {

namespace {

using Texts = QHash<QString, QString>;

// Source texts with their mnemonic "&" removed.
const Texts &commonTexts() {
    // Words shared by the listed contexts, and the second place to look for the file and print
    // dialogs. A key has to equal the toolkit's source text exactly, capitals and punctuation
    // included, but without "&": translate() strips that sign before the lookup, so a key written
    // with it would never be found. A word belongs here only if one translation suits every
    // context that can reach this table; a word that needs another sense in one dialog goes into
    // that dialog's own table, which is asked first.
    static const Texts map = {
        {QStringLiteral("OK"), QStringLiteral("OK")},
        {QStringLiteral("Save"), QStringLiteral("Lưu")},
        {QStringLiteral("Save All"), QStringLiteral("Lưu tất cả")},
        {QStringLiteral("Open"), QStringLiteral("Mở")},
        {QStringLiteral("Yes"), QStringLiteral("Có")},
        {QStringLiteral("Yes to All"), QStringLiteral("Có với tất cả")},
        {QStringLiteral("No"), QStringLiteral("Không")},
        {QStringLiteral("No to All"), QStringLiteral("Không với tất cả")},
        {QStringLiteral("Abort"), QStringLiteral("Huỷ bỏ")},
        {QStringLiteral("Retry"), QStringLiteral("Thử lại")},
        {QStringLiteral("Ignore"), QStringLiteral("Bỏ qua")},
        {QStringLiteral("Close"), QStringLiteral("Đóng")},
        {QStringLiteral("Close without Saving"), QStringLiteral("Đóng không lưu")},
        {QStringLiteral("Cancel"), QStringLiteral("Huỷ")},
        {QStringLiteral("Discard"), QStringLiteral("Bỏ")},
        {QStringLiteral("Don't Save"), QStringLiteral("Không lưu")},
        {QStringLiteral("Help"), QStringLiteral("Trợ giúp")},
        {QStringLiteral("Apply"), QStringLiteral("Áp dụng")},
        {QStringLiteral("Reset"), QStringLiteral("Đặt lại")},
        {QStringLiteral("Restore Defaults"), QStringLiteral("Khôi phục mặc định")},
        {QStringLiteral("Undo"), QStringLiteral("Hoàn tác")},
        {QStringLiteral("Redo"), QStringLiteral("Làm lại")},
        {QStringLiteral("Cut"), QStringLiteral("Cắt")},
        {QStringLiteral("Copy"), QStringLiteral("Sao chép")},
        {QStringLiteral("Paste"), QStringLiteral("Dán")},
        {QStringLiteral("Delete"), QStringLiteral("Xoá")},
        {QStringLiteral("Select All"), QStringLiteral("Chọn tất cả")},
    };
    // The map is a function static: it is built at the first call, once even if several threads
    // ask together, and the reference stays valid afterwards.
    return map;
}

// The toolkit's own file dialog (open, save, choose a folder), its file list and context menus.
const Texts &fileDialogTexts() {
    // Shared by the three file contexts in ownTexts. Keys differ by case and spacing, so "All
    // Files (*)" and "All files (*)" both need an entry, and "Show " keeps its trailing space in
    // the key and in the translation. A "%1" has to stay in the translated text, because the
    // toolkit puts the file name in after the lookup: "%1 already exists.\nDo you want to replace
    // it?" is found with the "%1" still in it. Words missing here, such as "Open", "Cancel" or
    // "Delete", come from the common table.
    static const Texts map = {
        {QStringLiteral("Look in:"), QStringLiteral("Tìm trong:")},
        {QStringLiteral("Back"), QStringLiteral("Quay lại")},
        {QStringLiteral("Go back"), QStringLiteral("Về thư mục trước")},
        {QStringLiteral("Forward"), QStringLiteral("Tiến tới")},
        {QStringLiteral("Go forward"), QStringLiteral("Tới thư mục sau")},
        {QStringLiteral("Parent Directory"), QStringLiteral("Thư mục cha")},
        {QStringLiteral("Go to the parent directory"), QStringLiteral("Lên thư mục cha")},
        {QStringLiteral("Create New Folder"), QStringLiteral("Tạo thư mục mới")},
        {QStringLiteral("Create a New Folder"), QStringLiteral("Tạo một thư mục mới")},
        {QStringLiteral("List View"), QStringLiteral("Xem dạng danh sách")},
        {QStringLiteral("Change to list view mode"), QStringLiteral("Chuyển sang xem dạng danh sách")},
        {QStringLiteral("Detail View"), QStringLiteral("Xem chi tiết")},
        {QStringLiteral("Change to detail view mode"), QStringLiteral("Chuyển sang xem chi tiết")},
        {QStringLiteral("Sidebar"), QStringLiteral("Thanh bên")},
        {QStringLiteral("List of places and bookmarks"), QStringLiteral("Danh sách vị trí và dấu trang")},
        {QStringLiteral("Files"), QStringLiteral("Tệp")},
        {QStringLiteral("Files of type:"), QStringLiteral("Loại tệp:")},
        {QStringLiteral("File name:"), QStringLiteral("Tên tệp:")},
        {QStringLiteral("Directory:"), QStringLiteral("Thư mục:")},
        {QStringLiteral("Directories"), QStringLiteral("Thư mục")},
        {QStringLiteral("Choose"), QStringLiteral("Chọn")},
        {QStringLiteral("All Files (*)"), QStringLiteral("Tất cả tệp (*)")},
        {QStringLiteral("All files (*)"), QStringLiteral("Tất cả tệp (*)")},
        {QStringLiteral("Show "), QStringLiteral("Hiện ")},
        {QStringLiteral("Rename"), QStringLiteral("Đổi tên")},
        {QStringLiteral("Remove"), QStringLiteral("Bỏ khỏi danh sách")},
        {QStringLiteral("Show hidden files"), QStringLiteral("Hiện tệp ẩn")},
        {QStringLiteral("New Folder"), QStringLiteral("Thư mục mới")},
        {QStringLiteral("Find Directory"), QStringLiteral("Chọn thư mục")},
        {QStringLiteral("Save As"), QStringLiteral("Lưu thành")},
        {QStringLiteral("Recent Places"), QStringLiteral("Vị trí gần đây")},
        {QStringLiteral("%1 already exists.\nDo you want to replace it?"),
         QStringLiteral("%1 đã có.\nBạn có muốn thay thế không?")},
        {QStringLiteral("%1\nFile not found.\nPlease verify the correct file name was given."),
         QStringLiteral("%1\nKhông tìm thấy tệp.\nVui lòng kiểm tra lại tên tệp.")},
        {QStringLiteral("%1\nDirectory not found.\nPlease verify the correct directory name was given."),
         QStringLiteral("%1\nKhông tìm thấy thư mục.\nVui lòng kiểm tra lại tên thư mục.")},
        {QStringLiteral("'%1' is write protected.\nDo you want to delete it anyway?"),
         QStringLiteral("'%1' đang được chống ghi.\nBạn vẫn muốn xoá?")},
        {QStringLiteral("Are you sure you want to delete '%1'?"), QStringLiteral("Bạn có chắc muốn xoá '%1'?")},
        {QStringLiteral("Could not delete directory."), QStringLiteral("Không xoá được thư mục.")},
        // the file list's columns and kinds
        {QStringLiteral("Name"), QStringLiteral("Tên")},
        {QStringLiteral("Size"), QStringLiteral("Kích thước")},
        {QStringLiteral("Type"), QStringLiteral("Loại")},
        {QStringLiteral("Kind"), QStringLiteral("Loại")},
        {QStringLiteral("Date Modified"), QStringLiteral("Ngày sửa")},
        {QStringLiteral("Computer"), QStringLiteral("Máy tính")},
        {QStringLiteral("My Computer"), QStringLiteral("Máy tính")},
        {QStringLiteral("Drive"), QStringLiteral("Ổ đĩa")},
        {QStringLiteral("Folder"), QStringLiteral("Thư mục")},
        {QStringLiteral("Unknown"), QStringLiteral("Không rõ")},
    };
    // ownTexts passes on the address of this map, which works because the map is static and not a
    // local copy.
    return map;
}

// The toolkit's print dialog with its options, the printer properties and page setup, and their warnings.
const Texts &printDialogTexts() {
    // Shared by all the print contexts in ownTexts. Only whole texts match, so "Copies" and
    // "Copies:" are separate entries, and "Top Secret" is not put together from "Secret". Long
    // messages are written as adjacent literals that the compiler joins into one key; a lost space
    // or "\n" at a seam would make the key miss, and the message would appear in the source
    // language. Short words such as "to", "Off" and "None" stand here and not in the common table,
    // so they are translated for print contexts alone.
    static const Texts map = {
        {QStringLiteral("Print"), QStringLiteral("In")},
        {QStringLiteral("Options >>"), QStringLiteral("Tuỳ chọn >>")},
        {QStringLiteral("Options <<"), QStringLiteral("Tuỳ chọn <<")},
        {QStringLiteral("Print to File (PDF)"), QStringLiteral("In ra tệp (PDF)")},
        {QStringLiteral("Print To File ..."), QStringLiteral("In ra tệp...")},
        {QStringLiteral("Local file"), QStringLiteral("Tệp trên máy")},
        {QStringLiteral("Write PDF file"), QStringLiteral("Ghi tệp PDF")},
        {QStringLiteral("All Pages"), QStringLiteral("Tất cả các trang")},
        {QStringLiteral("Odd Pages"), QStringLiteral("Trang lẻ")},
        {QStringLiteral("Even Pages"), QStringLiteral("Trang chẵn")},
        {QStringLiteral("Automatic"), QStringLiteral("Tự động")},
        {QStringLiteral("Invalid Pages Definition"), QStringLiteral("Khoảng trang không hợp lệ")},
        {QStringLiteral("%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' to "
                        "define ranges and make sure ranges do not intersect with each other."),
         QStringLiteral("%1 không đúng cách ghi. Hãy dùng ',' để ngăn cách các trang và khoảng trang, '-' để ghi một "
                        "khoảng, và các khoảng không được chồng lên nhau.")},
        {QStringLiteral("Duplex Settings Conflicts"), QStringLiteral("Thiết lập in hai mặt xung đột")},
        {QStringLiteral("There are conflicts in duplex settings. Do you want to fix them?"),
         QStringLiteral("Thiết lập in hai mặt đang xung đột. Bạn có muốn sửa không?")},
        {QStringLiteral("%1 is a directory.\nPlease choose a different file name."),
         QStringLiteral("%1 là một thư mục.\nVui lòng chọn tên tệp khác.")},
        {QStringLiteral("%1 already exists.\nDo you want to overwrite it?"),
         QStringLiteral("%1 đã có.\nBạn có muốn ghi đè không?")},
        {QStringLiteral("File %1 is not writable.\nPlease choose a different file name."),
         QStringLiteral("Không ghi được tệp %1.\nVui lòng chọn tên tệp khác.")},
        {QStringLiteral("Options 'Pages Per Sheet' and 'Page Set' cannot be used together.\nPlease turn one of those "
                        "options off."),
         QStringLiteral("Không dùng cùng lúc được 'Số trang mỗi tờ' và 'Nhóm trang'.\nVui lòng tắt một trong hai.")},
        {QStringLiteral("Left to Right, Top to Bottom"), QStringLiteral("Trái sang phải, trên xuống dưới")},
        {QStringLiteral("Left to Right, Bottom to Top"), QStringLiteral("Trái sang phải, dưới lên trên")},
        {QStringLiteral("Right to Left, Bottom to Top"), QStringLiteral("Phải sang trái, dưới lên trên")},
        {QStringLiteral("Right to Left, Top to Bottom"), QStringLiteral("Phải sang trái, trên xuống dưới")},
        {QStringLiteral("Bottom to Top, Left to Right"), QStringLiteral("Dưới lên trên, trái sang phải")},
        {QStringLiteral("Bottom to Top, Right to Left"), QStringLiteral("Dưới lên trên, phải sang trái")},
        {QStringLiteral("Top to Bottom, Left to Right"), QStringLiteral("Trên xuống dưới, trái sang phải")},
        {QStringLiteral("Top to Bottom, Right to Left"), QStringLiteral("Trên xuống dưới, phải sang trái")},
        // the printer box
        {QStringLiteral("Printer"), QStringLiteral("Máy in")},
        {QStringLiteral("Name:"), QStringLiteral("Tên:")},
        {QStringLiteral("Properties"), QStringLiteral("Thuộc tính")},
        {QStringLiteral("Location:"), QStringLiteral("Vị trí:")},
        {QStringLiteral("Preview"), QStringLiteral("Xem trước")},
        {QStringLiteral("Type:"), QStringLiteral("Loại:")},
        {QStringLiteral("Output file:"), QStringLiteral("Tệp xuất ra:")},
        // copies and options
        {QStringLiteral("Copies"), QStringLiteral("Số bản")},
        {QStringLiteral("Options"), QStringLiteral("Tuỳ chọn")},
        {QStringLiteral("Print range"), QStringLiteral("Phạm vi in")},
        {QStringLiteral("Print all"), QStringLiteral("In tất cả")},
        {QStringLiteral("Pages from"), QStringLiteral("Từ trang")},
        {QStringLiteral("to"), QStringLiteral("đến")},
        {QStringLiteral("Pages"), QStringLiteral("Các trang")},
        {QStringLiteral("Specify pages or ranges separated by commas. Ranges are specified by two numbers separated "
                        "by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9."),
         QStringLiteral("Ghi các trang hoặc khoảng trang, ngăn cách bằng dấu phẩy. Một khoảng là hai số nối bằng "
                        "dấu gạch ngang. Ví dụ: 3,5-7,9 in các trang 3, 5, 6, 7 và 9.")},
        {QStringLiteral("Current Page"), QStringLiteral("Trang hiện tại")},
        {QStringLiteral("Selection"), QStringLiteral("Phần đã chọn")},
        {QStringLiteral("Page Set:"), QStringLiteral("Nhóm trang:")},
        {QStringLiteral("Output Settings"), QStringLiteral("Thiết lập bản in")},
        {QStringLiteral("Copies:"), QStringLiteral("Số bản:")},
        {QStringLiteral("Collate"), QStringLiteral("In theo bộ")},
        {QStringLiteral("Reverse"), QStringLiteral("In ngược thứ tự")},
        {QStringLiteral("Color Mode"), QStringLiteral("Chế độ màu")},
        {QStringLiteral("Color"), QStringLiteral("Màu")},
        {QStringLiteral("Grayscale"), QStringLiteral("Thang xám")},
        {QStringLiteral("Double Sided Printing"), QStringLiteral("In hai mặt")},
        {QStringLiteral("Off"), QStringLiteral("Tắt")},
        {QStringLiteral("Long side binding"), QStringLiteral("Lật theo cạnh dài")},
        {QStringLiteral("Short side binding"), QStringLiteral("Lật theo cạnh ngắn")},
        // printer properties: page setup, job and advanced options
        {QStringLiteral("Printer Properties"), QStringLiteral("Thuộc tính máy in")},
        {QStringLiteral("Job Options"), QStringLiteral("Tuỳ chọn lệnh in")},
        {QStringLiteral("Page"), QStringLiteral("Trang")},
        {QStringLiteral("Advanced"), QStringLiteral("Nâng cao")},
        {QStringLiteral("There are conflicts in some options. Please fix them."),
         QStringLiteral("Một số tuỳ chọn đang xung đột. Vui lòng sửa lại.")},
        {QStringLiteral("Page Setup Conflicts"), QStringLiteral("Thiết lập trang xung đột")},
        {QStringLiteral("There are conflicts in page setup options. Do you want to fix them?"),
         QStringLiteral("Thiết lập trang đang xung đột. Bạn có muốn sửa không?")},
        {QStringLiteral("Advanced Option Conflicts"), QStringLiteral("Tuỳ chọn nâng cao xung đột")},
        {QStringLiteral("There are conflicts in some advanced options. Do you want to fix them?"),
         QStringLiteral("Một số tuỳ chọn nâng cao đang xung đột. Bạn có muốn sửa không?")},
        {QStringLiteral("Paper"), QStringLiteral("Giấy")},
        {QStringLiteral("Page size:"), QStringLiteral("Khổ giấy:")},
        {QStringLiteral("Width:"), QStringLiteral("Rộng:")},
        {QStringLiteral("Height:"), QStringLiteral("Cao:")},
        {QStringLiteral("Paper source:"), QStringLiteral("Khay giấy:")},
        {QStringLiteral("Orientation"), QStringLiteral("Hướng giấy")},
        {QStringLiteral("Portrait"), QStringLiteral("Dọc")},
        {QStringLiteral("Landscape"), QStringLiteral("Ngang")},
        {QStringLiteral("Reverse landscape"), QStringLiteral("Ngang, lật ngược")},
        {QStringLiteral("Reverse portrait"), QStringLiteral("Dọc, lật ngược")},
        {QStringLiteral("Margins"), QStringLiteral("Lề")},
        {QStringLiteral("top margin"), QStringLiteral("lề trên")},
        {QStringLiteral("left margin"), QStringLiteral("lề trái")},
        {QStringLiteral("right margin"), QStringLiteral("lề phải")},
        {QStringLiteral("bottom margin"), QStringLiteral("lề dưới")},
        {QStringLiteral("Page Layout"), QStringLiteral("Bố cục trang")},
        {QStringLiteral("Page order:"), QStringLiteral("Thứ tự trang:")},
        {QStringLiteral("Pages per sheet:"), QStringLiteral("Số trang mỗi tờ:")},
        {QStringLiteral("Millimeters (mm)"), QStringLiteral("Mi-li-mét (mm)")},
        {QStringLiteral("Inches (in)"), QStringLiteral("Inch (in)")},
        {QStringLiteral("Points (pt)"), QStringLiteral("Point (pt)")},
        {QStringLiteral("Custom"), QStringLiteral("Tuỳ chỉnh")},
        {QStringLiteral("Job"), QStringLiteral("Lệnh in")},
        {QStringLiteral("Job Control"), QStringLiteral("Điều khiển lệnh in")},
        {QStringLiteral("Scheduled printing:"), QStringLiteral("Hẹn giờ in:")},
        {QStringLiteral("Billing information:"), QStringLiteral("Thông tin tính phí:")},
        {QStringLiteral("Job priority:"), QStringLiteral("Độ ưu tiên:")},
        {QStringLiteral("Banner Pages"), QStringLiteral("Trang bìa")},
        {QStringLiteral("Start:"), QStringLiteral("Đầu:")},
        {QStringLiteral("End:"), QStringLiteral("Cuối:")},
        {QStringLiteral("Print Immediately"), QStringLiteral("In ngay")},
        {QStringLiteral("Hold Indefinitely"), QStringLiteral("Giữ lại, chưa in")},
        {QStringLiteral("Day (06:00 to 17:59)"), QStringLiteral("Ban ngày (06:00 đến 17:59)")},
        {QStringLiteral("Night (18:00 to 05:59)"), QStringLiteral("Ban đêm (18:00 đến 05:59)")},
        {QStringLiteral("Second Shift (16:00 to 23:59)"), QStringLiteral("Ca hai (16:00 đến 23:59)")},
        {QStringLiteral("Third Shift (00:00 to 07:59)"), QStringLiteral("Ca ba (00:00 đến 07:59)")},
        {QStringLiteral("Weekend (Saturday to Sunday)"), QStringLiteral("Cuối tuần (thứ Bảy đến Chủ nhật)")},
        {QStringLiteral("Specific Time"), QStringLiteral("Giờ cụ thể")},
        {QStringLiteral("None"), QStringLiteral("Không có")},
        {QStringLiteral("Standard"), QStringLiteral("Tiêu chuẩn")},
        {QStringLiteral("Unclassified"), QStringLiteral("Không phân loại")},
        {QStringLiteral("Confidential"), QStringLiteral("Bảo mật")},
        {QStringLiteral("Classified"), QStringLiteral("Mật")},
        {QStringLiteral("Secret"), QStringLiteral("Tối mật")},
        {QStringLiteral("Top Secret"), QStringLiteral("Tuyệt mật")},
    };
    // Static like the other two, so the pointer from ownTexts stays valid while translate()
    // searches the map.
    return map;
}

// The map of a context's own texts (none for the contexts that only use the common ones).
const Texts *ownTexts(const QByteArray &context) {
    // Class names as Qt passes them for its tr() calls; they are compared by content, and case
    // counts. All three share one map, so the file list's column titles and the dialog's labels
    // stand side by side in it.
    static const QList<QByteArray> file = {"QFileDialog", "QFileSystemModel", "QAbstractFileIconProvider"};
    // These contexts also share one map, so a source text has the same translation in each of
    // them. A class that needs another word for the same text would need a map of its own.
    static const QList<QByteArray> print = {"QPrintDialog",          "QUnixPrintWidget",       "QPrintWidget",
                                            "QPrintSettingsOutput",  "QPrintPropertiesDialog", "QPrintPropertiesWidget",
                                            "QPageSetupWidget",      "QCupsJobWidget",         "QPrintDevice"};
    // No name is in both lists, so the order of these two tests does not matter.
    if (file.contains(context)) return &fileDialogTexts();
    if (print.contains(context)) return &printDialogTexts();
    // Null does not mean "no translation" yet: translate() then asks commonContext whether the
    // shared words may be used.
    return nullptr;
}

// Tells whether a context without a table of its own may use the common words. The file and print
// contexts are not listed, because translate() asks this only when ownTexts has found nothing;
// they reach the common table anyway.
bool commonContext(const QByteArray &context) {
    // A new toolkit class goes into this list if the common words are enough for it, or into
    // ownTexts if it needs its own. In neither, its texts stay in the source language.
    static const QList<QByteArray> contexts = {"QPlatformTheme", "QGnomeTheme", "QDialogButtonBox", "QMessageBox",
                                               "QLineEdit", "QWidgetTextControl"};
    // A linear search is enough for so short a list, and a context with its own table does not get
    // this far.
    return contexts.contains(context);
}

} // namespace

// Answers one lookup in the order own table, then common table. For "QPrintDialog" and "&Print"
// the key becomes "Print", and the print table gives "In". For "QFileDialog" and "&Open" the file
// table has no entry, so the common one gives "Mở". For a class in none of the lists the answer is
// null, even if the word itself is in a table. The two unnamed parameters, the disambiguation and
// the plural number, are not used: a text has one translation per context.
QString VietnameseQtTexts::translate(const char *context, const char *sourceText, const char *, int) const {
    // The default QString is null, and null is what tells Qt to go on looking; an empty but
    // non-null string would be taken as the translation and blank the text.
    if (!context || !sourceText) return {};
    // The lists hold byte arrays, so the name is wrapped once here and compared by its characters,
    // not by its pointer.
    const QByteArray ctx(context);
    const Texts *own = ownTexts(ctx);
    // Leaves other classes alone, the app's own included: an "Open" or "Close" that one of them
    // passes to tr() is not swapped for the toolkit's wording.
    if (!own && !commonContext(ctx)) return {};
    // Source texts reach a translator as UTF-8 bytes.
    QString source = QString::fromUtf8(sourceText);
    // Removes every "&", wherever it stands, so "&Yes to All" and "Yes to &All" both become "Yes
    // to All". The translations carry no "&" either, so the translated buttons and menu entries
    // have no mnemonic letter.
    source.remove(QLatin1Char('&'));
    // The own table goes first so that a dialog can give a shared word another sense; a miss is
    // not final and falls through to the common table.
    if (own)
        if (const auto it = own->constFind(source); it != own->constEnd()) return *it;
    // value() gives a default QString for an unknown key, which is null, so an unlisted text is
    // handled like an unlisted context and stays as the toolkit wrote it.
    return commonTexts().value(source);
}

// Makes the tables take effect for the whole application. Texts are looked up when a dialog or
// menu asks for them, so what was fetched before this call is not changed by it; startApplication
// therefore calls it before it builds the root view.
void VietnameseQtTexts::install() {
    // Once set, it marks the work as done: Qt would otherwise hold a second translator that
    // repeats the same lookups for each missing text.
    static VietnameseQtTexts *installed = nullptr;
    // Without an application object there is nothing to own the translator or to install it on.
    // The call then does nothing and leaves the pointer null, so a later call can still succeed.
    if (installed || !QCoreApplication::instance()) return;
    // The application is the parent and deletes the translator at its end. Qt keeps only a pointer
    // to an installed translator, so a local object here would be gone while still in use.
    installed = new VietnameseQtTexts(QCoreApplication::instance());
    // Qt asks the translator installed last first, so these texts win over those of any translator
    // installed earlier, and what they lack is still passed on to it.
    QCoreApplication::installTranslator(installed);
}

} // namespace app
