// Payslip PDFs from the record page: viewing writes nothing, sharing writes the named file first; the store
// block and footer; the preview's pages, printing and a failed share.
#include "ScreensLive.h"

#include "core/providers/AppProviders.h"
#include "core/repositories/AppSettingsRepository.h"
#include "modules/tinhluong/screens/ExportPdfSheet.h"
#include "platform/facades/Prefs.h"
#include "modules/tinhluong/screens/PdfPreviewScreen.h"
#include "modules/tinhluong/screens/RecordDetailScreen.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPushButton>
#include <velico/Paths.h>

using namespace payrollscreens;
using namespace app::tinhluong;

namespace {

// Exercises payslip export from a record page, with the fake platform recording print jobs and
// shares and the documents folder showing what was really written. The fixture gives the period
// and Bình's record fixed names, because the page titles, share text and file names checked by the
// tests are built from them, and then signs in as Lan. A test shows a record page, opens the sheet
// with openExport, and goes on to the preview or straight to sharing. The expected order is that a
// share is recorded only after its file exists.
class ExportLive : public ScreensLive {
protected:
    void SetUp() override {
        ScreensLive::SetUp();
        june = juneWithRecords();
        // The slash cannot stay in a file name: Tháng 06/2025 is shown as such on the pages but
        // becomes Tháng 06-2025 in the PDF's name.
        db().exec(
            QStringLiteral("UPDATE public.payroll_periods SET name = 'Tháng 06/2025' WHERE id = '%1'").arg(june.id));
        // The UPDATE changes only the database, so the copy handed to the record pages is given
        // the same name by hand.
        june.name = QStringLiteral("Tháng 06/2025");
        db().exec(QStringLiteral("UPDATE public.payroll_records SET staff_name = 'Nhân Viên A' WHERE user_id = '%1'")
                      .arg(p.binh));
        actAs(p.lan, store, true);
    }
    // Needs a record page on screen, since it taps that page's button. The result is null when the
    // sheet does not come up, so callers assert it.
    ExportPdfSheet *openExport() {
        tap(await<QPushButton>(QStringLiteral("recordExportPdf")));
        return await<ExportPdfSheet>(QStringLiteral("exportPdfSheet"));
    }
    // Counts plain files directly in the folder; a folder of the same name, as made in the failure
    // test, is not listed.
    QStringList documents() const { return QDir(velico::paths::documentsDir()).entryList(QDir::Files); }

    PayrollPeriodModel june;
};

} // namespace

TEST_F(ExportLive, ViewWritesNothingShareWritesTheNamedFileFirst) {
    auto &fake = env.fake();
    // A default printer makes printing available; the failure test lists none and expects canPrint
    // to be false.
    fake.printers = Json::array({Json{{"name", "Văn phòng"}, {"isDefault", true}}});
    const PayrollRecordModel record = recordModel(june.id, p.binh);
    show(new RecordDetailScreen(record, june));
    // An item added since the page opened is on the payslip: the record is read again.
    runSync(repo.addItem(record.id, QStringLiteral("allowance"), QStringLiteral("Phụ cấp"), 300000));

    ASSERT_TRUE(openExport());
    shots(QStringLiteral("payroll_export_sheet"));
    tap(visible<QPushButton>(QStringLiteral("pdfView_A4")));
    auto *preview = await<PdfPreviewScreen>(QStringLiteral("pdfPreviewScreen"));
    ASSERT_TRUE(preview);
    // Relies on the documents folder being empty when the test starts, so any file here would come
    // from viewing.
    EXPECT_TRUE(documents().isEmpty());
    EXPECT_EQ(textOf(QStringLiteral("previewBackTitle")), "Phiếu Lương Nhân Viên A");
    EXPECT_EQ(textOf(QStringLiteral("previewBackSubtitle")), "Tháng 06/2025");
    // Page count and text are read straight from the document, so rendering has to be finished
    // first.
    ASSERT_TRUE(waitUntil([&] { return preview->isRendered(); }));
    EXPECT_EQ(preview->document()->pageCount(), 1);
    EXPECT_TRUE(preview->document()->getAllText(0).text().contains(QStringLiteral("500.000đ")));
    ASSERT_TRUE(waitUntil([&] { return preview->canPrint(); }));
    testsupport::settle(300); // the pages draw in the background
    shots(QStringLiteral("payroll_pdf_preview"));
    tap(visible<QPushButton>(QStringLiteral("previewPrint")));
    ASSERT_TRUE(waitUntil([&] { return fake.printJobs.size() == 1; }));
    EXPECT_EQ(fake.printJobs[0].kind, "dialog");
    // Spaces in the staff name become underscores, while the period keeps its space and the paper
    // size closes the name.
    EXPECT_EQ(fake.printJobs[0].name, "PhieuLuong_Nhân_Viên_A_Tháng 06-2025_A4.pdf");
    window->nav->maybePop();
    ASSERT_TRUE(waitUntil([&] { return window->nav->depth() == 1; }));

    // Sharing: the file is in the documents folder when the share sheet opens.
    ASSERT_TRUE(openExport());
    tap(visible<QPushButton>(QStringLiteral("pdfShare_A4")));
    ASSERT_TRUE(waitUntil([&] { return fake.shares.size() == 1; }));
    const QString expected = QDir(velico::paths::documentsDir())
                                 .absoluteFilePath(QStringLiteral("PhieuLuong_Nhân_Viên_A_Tháng 06-2025_A4.pdf"));
    EXPECT_EQ(fake.shares[0].paths, QStringList{expected});
    EXPECT_EQ(fake.shares[0].text, "Phiếu lương: Nhân Viên A — Tháng 06/2025");
    EXPECT_EQ(fake.shares[0].mimeTypes, QStringList{QStringLiteral("application/pdf")});
    // QFileInfo reports size 0 for a missing file, so this also proves that the file exists.
    EXPECT_TRUE(QFileInfo(expected).size() > 1000);
    ASSERT_TRUE(waitUntil([&] { return !visible<ExportPdfSheet>(QStringLiteral("exportPdfSheet")); }));

    // A staff name holding "/" and ".." stays in the folder.
    db().exec(
        QStringLiteral("UPDATE public.payroll_records SET staff_name = '../Lan/Hoa' WHERE user_id = '%1'").arg(p.chi));
    // The page on screen still holds Bình's record, so a new window is shown with Chi's record
    // read after the rename.
    window.reset();
    show(new RecordDetailScreen(recordModel(june.id, p.chi), june));
    ASSERT_TRUE(openExport());
    tap(visible<QPushButton>(QStringLiteral("pdfShare_80mm")));
    ASSERT_TRUE(waitUntil([&] { return fake.shares.size() == 2; }));
    const QFileInfo written(fake.shares[1].paths.value(0));
    // One of the three underscores is the separator after PhieuLuong; the other two come from
    // "../", where the dots give one and the slash one. The later slash gives the one between Lan
    // and Hoa.
    EXPECT_EQ(written.fileName(), "PhieuLuong___Lan_Hoa_Tháng 06-2025_80mm.pdf");
    EXPECT_EQ(written.absolutePath(), QDir(velico::paths::documentsDir()).absolutePath());
    EXPECT_TRUE(written.exists());
}

// Reads the store details without opening a page. The defaults have to be checked first, before
// the lines below store values of their own.
TEST_F(ExportLive, StoreBlockAndFooter) {
    const std::shared_ptr<app::AppSettingsRepository> settings = env.container().read(app::settingsRepositoryProvider);
    PayslipStoreInfo info = runSync(ExportPdfSheet::_loadStoreInfo());
    EXPECT_EQ(info.storeName, "Velico");
    EXPECT_EQ(info.phone, "");
    EXPECT_EQ(info.footer, "Cảm ơn bạn vì sự cố gắng trong tháng qua!");

    // The store name comes from the device's preferences, while phone, address and footer come
    // from the settings repository, so they are set by two routes.
    env.fake().prefs["auth_store_name"] = "Quán Lan";
    platform::Prefs::resetForTests();
    runSync(settings->set(QStringLiteral("shop_phone"), QStringLiteral("0901 234 567")));
    runSync(settings->set(QStringLiteral("shop_address"), QStringLiteral("12 Lê Lợi")));
    // Each pair is the stored footer and the one expected on the payslip. The thanks addressed to
    // customers and an empty value both give the staff default; other text is kept as stored, with
    // its outer spaces.
    const QList<std::pair<QString, QString>> footers = {
        {QStringLiteral("Cảm ơn quý khách"), QStringLiteral("Cảm ơn bạn vì sự cố gắng trong tháng qua!")},
        {QString(), QStringLiteral("Cảm ơn bạn vì sự cố gắng trong tháng qua!")},
        {QStringLiteral("  Hẹn gặp lại  "), QStringLiteral("  Hẹn gặp lại  ")},
    };
    for (const auto &[stored, shown] : footers) {
        runSync(settings->set(QStringLiteral("bill_footer"), stored));
        info = runSync(ExportPdfSheet::_loadStoreInfo());
        EXPECT_EQ(info.footer, shown) << stored.toStdString();
    }
    // Here info is the result of the loop's last round, read after name, phone and address were
    // set.
    EXPECT_EQ(info.storeName, "Quán Lan");
    EXPECT_EQ(info.phone, "0901 234 567");
    EXPECT_EQ(info.address, "12 Lê Lợi");
}

// Checks both ways of sharing against a path that cannot be written. The sheet shows the failure
// in its own error text and stays open, so the test can go on from it to the preview, which
// reports in a snack.
TEST_F(ExportLive, FailedWritesAreShown) {
    auto &fake = env.fake();
    // A folder in the way of the file: neither the sheet nor the preview can write it.
    QDir(velico::paths::documentsDir()).mkpath(QStringLiteral("PhieuLuong_Nhân_Viên_A_Tháng 06-2025_A4.pdf"));
    show(new RecordDetailScreen(recordModel(june.id, p.binh), june));
    ExportPdfSheet *sheet = openExport();
    ASSERT_TRUE(sheet);
    tap(visible<QPushButton>(QStringLiteral("pdfShare_A4")));
    ASSERT_TRUE(waitUntil([&] { return !sheet->errorText().isEmpty(); }));
    EXPECT_TRUE(sheet->errorText().startsWith(QStringLiteral("Lỗi tạo PDF: Không ghi được tệp PhieuLuong_")));
    EXPECT_TRUE(visible<QPushButton>(QStringLiteral("pdfView_A4")));
    // Writing comes before sharing, so a failed write must leave no share recorded.
    EXPECT_TRUE(fake.shares.isEmpty());
    shots(QStringLiteral("payroll_export_failed"));

    tap(visible<QPushButton>(QStringLiteral("pdfView_A4")));
    auto *preview = await<PdfPreviewScreen>(QStringLiteral("pdfPreviewScreen"));
    ASSERT_TRUE(preview);
    EXPECT_FALSE(preview->canPrint()); // no printer listed
    tap(visible<QPushButton>(QStringLiteral("previewShare")));
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Lỗi: Không ghi được tệp")); }));
    EXPECT_TRUE(fake.shares.isEmpty());
}
