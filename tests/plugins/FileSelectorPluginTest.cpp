/*
 * Drives the file selector plugin from the FilePicker facade or raw channel calls down to real
 * files, with stubbed dialogs in place of the user. The fixture installs the plugin with canned
 * answers and shares one log with the stubs, so a test can check both the returned value and what
 * the dialog was asked to show. Picked images are read back from disk to check their format, size
 * and content. Answers are fixed at installation, so a test that needs different ones clears the
 * registry and installs again. The last test calls the size calculation directly, without a
 * plugin.
 */
#include "DialogStubs.h"
#include "PluginTestSupport.h"

#include "plugins/FileSelectorPlugin.h"
#include "plugins/ImageScaler.h"

#include "platform/facades/FilePicker.h"

#include <velico/Paths.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>

using hostplugins::FileSelectorPlugin;
using plugintest::errorCode;
using testsupport::runSync;
using velico::channels::kFileSelector;

namespace {

class FileSelectorPluginTest : public plugintest::PluginTest {
protected:
    // A noisy 1600×800 photo with a transparent corner (so JPEG size depends on quality).
    QString makePhoto() {
        QImage img(1600, 800, QImage::Format_ARGB32);
        auto *rng = QRandomGenerator::global();
        for (int y = 0; y < img.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            // Only the top-left 50×50 block has alpha 0; the OR with 0xff000000 makes all other
            // pixels opaque. Scaled from 1600 to 400 wide, the block is still about 12 pixels
            // across, so pixel (0, 0) stays inside it in each case below.
            for (int x = 0; x < img.width(); ++x)
                line[x] = (x < 50 && y < 50) ? qRgba(0, 0, 0, 0) : (rng->generate() | 0xff000000u);
        }
        const QString path = dir() + "/photo.png";
        EXPECT_TRUE(img.save(path, "PNG", 100));  // uncompressed: quick to write and read
        return path;
    }
    // The arguments are the answers for the open, save and folder dialogs; an empty one stands for
    // a cancelled dialog.
    void installAnswering(QStringList open, QString save = {}, QString directory = {}) {
        plugintest::install<FileSelectorPlugin>(kFileSelector, plugintest::stubDialogs(log, open, save, directory));
    }
    // Shared with the stubs inside the plugin, so the test can still read it after a call has
    // finished.
    std::shared_ptr<plugintest::DialogLog> log = std::make_shared<plugintest::DialogLog>();
};

TEST_F(FileSelectorPluginTest, PickedPhotoIsScaledDownToTheLimitsAndSavedAsJpeg) {
    const QString photo = makePhoto();
    installAnswering({photo});
    // Both limits apply and the aspect ratio is kept. For 600 by 200, the width alone would give
    // 600×300, which is still too high, so the height decides: 800 to 200 is a quarter, and 1600
    // becomes 400.
    const struct {
        platform::ImagePickOptions options;
        QSize size;
    } cases[] = {
        {{1200, std::nullopt, 80}, {1200, 600}},
        {{600, 200, std::nullopt}, {400, 200}},          // the tighter limit wins
        {{std::nullopt, 480, 50}, {960, 480}},
        {{4000, 4000, 90}, {1600, 800}},  // never enlarged
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size.width());
        const auto path = runSync(platform::FilePicker::pickImage(platform::ImageSource::Gallery, c.options));
        ASSERT_TRUE(path.has_value());
        EXPECT_TRUE(path->startsWith(velico::paths::tempDir() + "/")) << path->toStdString();
        QImageReader reader(*path);
        EXPECT_EQ(reader.format(), "jpeg");
        const QImage out = reader.read();
        EXPECT_EQ(out.size(), c.size);
        // transparency became white (JPEG may ring a little next to the random pixels)
        EXPECT_GE(QColor(out.pixel(0, 0)).lightness(), 240);
    }
    // Quality is applied: a lower quality gives a smaller file for the same size.
    const auto low = runSync(platform::FilePicker::pickImage(platform::ImageSource::Gallery, {800, {}, 30}));
    // Both files are 800×400 from the same noisy photo, so quality is the one thing that differs
    // between them.
    const auto high = runSync(platform::FilePicker::pickImage(platform::ImageSource::Gallery, {800, {}, 95}));
    EXPECT_LT(QFileInfo(*low).size(), QFileInfo(*high).size());
    // Without limits the photo is copied unchanged, never handed out in place.
    const auto copy = runSync(platform::FilePicker::pickImage(platform::ImageSource::Gallery, {}));
    ASSERT_TRUE(copy.has_value());
    EXPECT_NE(*copy, photo);
    // Equal bytes prove that the photo was not decoded and encoded again, which would also have
    // lost its transparency.
    QFile a(photo), b(*copy);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

TEST_F(FileSelectorPluginTest, CancelCameraAndBadInputs) {
    QFile notImage(dir() + "/notes.png");
    ASSERT_TRUE(notImage.open(QIODevice::WriteOnly));
    notImage.write("plain text");
    notImage.close();

    installAnswering({});
    EXPECT_EQ(runSync(platform::FilePicker::pickImage(platform::ImageSource::Gallery, {1200, {}, 80})), std::nullopt);
    // Drops whatever the cancelled pick logged, so the check after the loop speaks for the refused
    // calls alone.
    log->titles.clear();

    // The qualities -1 and 101 sit one step outside 0 to 100, a zero width is refused rather than
    // read as no limit, and a number sent as text is not converted.
    const struct {
        Json args;
        const char *code;
    } cases[] = {
        {{{"source", "camera"}}, "camera_unavailable"},
        {{{"source", "scanner"}}, engine::ChannelError::kBadArguments},
        {{{"imageQuality", 101}}, engine::ChannelError::kBadArguments},
        {{{"imageQuality", -1}}, engine::ChannelError::kBadArguments},
        {{{"maxWidth", 0}}, engine::ChannelError::kBadArguments},
        {{{"maxHeight", "600"}}, engine::ChannelError::kBadArguments},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.dump());
        EXPECT_EQ(errorCode(kFileSelector, "pickImage", c.args), c.code);
    }
    EXPECT_TRUE(log->titles.isEmpty()) << "a refused pick must not open the dialog";

    // The first plugin answers with a cancel, so it has to go before one that picks the text file
    // is installed.
    engine::PluginRegistry::instance().clear();
    installAnswering({notImage.fileName()});
    QString message;
    // The arguments are valid here and the name ends in .png, so the failure comes from the
    // content and is kFailed, not kBadArguments.
    EXPECT_EQ(errorCode(kFileSelector, "pickImage", {{"maxWidth", 100}}, &message), engine::ChannelError::kFailed);
    EXPECT_EQ(message, "Tệp đã chọn không phải là ảnh");
}

TEST_F(FileSelectorPluginTest, OpenSaveAndFolderDialogsGetTheirFiltersAndAnswer) {
    installAnswering({"/data/a.csv", "/data/b.csv"}, dir() + "/out.pdf", dir());
    const QList<platform::FileTypeGroup> groups = {{"PDF", {"pdf"}, {}}, {"Ảnh", {".png"}, {"image/jpeg"}}};

    EXPECT_EQ(runSync(platform::FilePicker::openFile(groups)), QString("/data/a.csv"));
    EXPECT_EQ(runSync(platform::FilePicker::openFiles()), QStringList({"/data/a.csv", "/data/b.csv"}));
    EXPECT_EQ(runSync(platform::FilePicker::getSaveLocation("phieu_luong.pdf", groups)), dir() + "/out.pdf");
    EXPECT_EQ(runSync(platform::FilePicker::getDirectoryPath()), dir());

    // The log holds one entry per dialog in call order: openFile 0, openFiles 1, getSaveLocation
    // 2, getDirectoryPath 3. This is an ASSERT because the indexes below rely on it.
    ASSERT_EQ(log->filters.size(), 4);
    EXPECT_EQ(log->filters[0].value(0), "PDF (*.pdf)");
    // The leading dot of ".png" is not doubled, and the MIME type image/jpeg is turned into name
    // patterns such as *.jpg.
    EXPECT_TRUE(log->filters[0].value(1).startsWith("Ảnh (*.png *.jpg")) << log->filters[0].value(1).toStdString();
    EXPECT_TRUE(log->filters[1].isEmpty());
    EXPECT_EQ(log->starts[2], velico::paths::documentsDir() + "/phieu_luong.pdf");

    // Put into a filter string, this extension would close the bracket early and add a pattern of
    // its own, so it is refused.
    EXPECT_EQ(errorCode(kFileSelector, "openFile", {{"acceptedTypeGroups", {{{"extensions", {"pdf) (*"}}}}}}),
              engine::ChannelError::kBadArguments);
}

TEST(ImageScaler, FittedSizeKeepsTheAspectAndNeverGrows) {
    using hostplugins::fittedSize;
    using hostplugins::ImageLimits;
    // The factor is 1200 / 3000 = 0.4, and 2000 × 0.4 = 800.
    EXPECT_EQ(fittedSize({3000, 2000}, {1200, {}, {}}), QSize(1200, 800));
    EXPECT_EQ(fittedSize({2000, 3000}, {1200, {}, {}}), QSize(1200, 1800));
    EXPECT_EQ(fittedSize({2000, 3000}, {{}, 1200, {}}), QSize(800, 1200));
    // The height would be 1 × 0.01, which rounds to 0, so it is held at 1.
    EXPECT_EQ(fittedSize({1000, 1}, {10, {}, {}}), QSize(10, 1));  // never a zero side
    EXPECT_EQ(fittedSize({640, 480}, {1200, 1200, 50}), QSize(640, 480));
}

} // namespace
