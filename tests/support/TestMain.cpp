// gtest main with the application object every widget and timer needs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Asia/Ho_Chi_Minh");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velico_pos_tests"));
    QApplication::setOrganizationName(QStringLiteral("Velico"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
