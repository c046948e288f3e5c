/*
 * Checks that the layout class of a widget comes from the width of its window, with 600 as the
 * first tablet width.
 */
#include "core/utils/Responsive.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QWidget>

using namespace app;

TEST(Responsive, BreakpointAt600ByTheWindowWidth) {
    const struct {
        int width;
        bool tablet;
        int columns;
    } cases[] = {{320, false, 2}, {599, false, 2}, {600, true, 3}, {601, true, 3}, {1280, true, 3}};
    for (const auto &c : cases) {
        QWidget window;
        window.resize(c.width, 400);
        // A narrow child of a wide window still follows the window.
        auto *inner = new QWidget(&window);
        // At 100 wide, this child would count as mobile in each case if its own width were used.
        inner->resize(100, 100);
        EXPECT_EQ(Responsive::isTablet(inner), c.tablet) << c.width;
        EXPECT_EQ(Responsive::isMobile(inner), !c.tablet) << c.width;
        EXPECT_EQ(Responsive::gridColumns(inner), c.columns) << c.width;
    }
    // Null is accepted and falls back to the narrow layout.
    EXPECT_TRUE(Responsive::isMobile(nullptr));
    EXPECT_EQ(Responsive::gridColumns(nullptr), 2);
}
