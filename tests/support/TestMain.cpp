// gtest main with the application object every widget and timer needs.
#include <gtest/gtest.h>
#include "core/modules/ModuleRegistry.h"
#include "core/theme/AppEmoji.h"
#include "shared/widgets/PressGuard.h"
#include "support/Threads.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Asia/Ho_Chi_Minh");
    // Each test program gets its own device data folder, so programs running side by side never share files.
    QTemporaryDir dataDir;
    if (qEnvironmentVariableIsEmpty("VELICO_DATA_DIR")) qputenv("VELICO_DATA_DIR", dataDir.path().toUtf8());
    // And its own settings of the toolkit (the file dialog keeps its columns and folders there): nothing carries
    // over from another program or an earlier run.
    qputenv("XDG_CONFIG_HOME", dataDir.filePath(QStringLiteral("config")).toUtf8());
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("velico_pos_tests"));
        QApplication::setOrganizationName(QStringLiteral("Velico"));
        // Emoji drawn whole in every text, as the program sets it up at its start (the theme sets it up again
        // once it registered the bundled fonts).
        app::AppEmoji::installFallback();
        app::registerAllModules();
        // Tests press far sooner after a list changed than a person can: presses on rows that just moved are held
        // only in the tests of that rule, which set the clock it runs on.
        app::PressGuard::setActive(false);
        // As the program does at its start: presses a finger wide around small controls.
        app::PressGuard::install();
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    // An HTTP stack nobody deleted keeps its thread running after the application object is gone; it races the
    // program's exit and now and then crashes it there.
    if (const int left = testsupport::threadsNamedLeft(testsupport::kHttpThreadName)) {
        std::fprintf(stderr, "%d HTTP thread(s) still running after the application ended\n", left);
        return 1;
    }
    return result;
}
