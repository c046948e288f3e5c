// The side panel's serving times on a page left open: they follow the device clock with no change of the floor's
// data, turn to the warning past three hours, and stop ticking while the panel is hidden; the rows stay the same
// widgets.
#include "FloorScreenWorld.h"

#include "core/theme/AppColors.h"
#include "modules/ban/screens/floor/BanRightPanel.h"

#include <QLabel>

using namespace floorlive;
using testsupport::waitUntil;

namespace {

constexpr qint64 kMinute = 60000;

class FloorTimes : public FloorPage {
protected:
    void SetUp() override {
        FloorPage::SetUp();
        saved = app::ban::floorClock();
        app::ban::floorClock() = [this] { return now; };
    }
    void TearDown() override {
        FloorPage::TearDown();
        app::ban::floorClock() = saved;
    }
    // The session's opening as the back end stamped it.
    qint64 openedAtMs(const QString &session) {
        return scalar(QStringLiteral("SELECT (extract(epoch FROM opened_at) * 1000)::bigint FROM public.ban_sessions"
                                     " WHERE id = $1"),
                      {session})
            .toLongLong();
    }
    static QString timeColour(const app::ban::ActiveTableRow *row) {
        for (const QLabel *l : row->findChildren<QLabel *>())
            if (l->text() == row->texts()[1]) return l->styleSheet();
        return {};
    }

    qint64 now = 0;
    std::function<qint64()> saved;
};

TEST_F(FloorTimes, ServingTimesFollowTheClockInPlace) {
    const QString zone = seedZone(store, QString::fromUtf8("Trong nhà"), 1);
    const QString session = openSession(seedTable(store, zone, "A1"), 2);
    const qint64 opened = openedAtMs(session);
    // Just before a minute ends: the panel's next tick is due at once, and again as long as the clock stands.
    now = opened + 13 * kMinute + 59990;
    open({1100, 800});
    app::ban::BanRightPanel *panel = screen->rightPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 1; }));
    app::ban::ActiveTableRow *row = panel->rows().first();
    const QList<QWidget *> parts = row->findChildren<QWidget *>();
    EXPECT_EQ(row->texts()[1], "13p");
    EXPECT_FALSE(row->warns());

    now += 4 * kMinute;
    ASSERT_TRUE(waitUntil([&] { return row->texts()[1] == "17p"; })) << row->texts()[1].toStdString();

    now = opened + 180 * kMinute + 59990;
    ASSERT_TRUE(waitUntil([&] { return row->texts()[1] == "3h00p"; })) << row->texts()[1].toStdString();
    EXPECT_FALSE(row->warns()) << "180 minutes do not warn yet";
    EXPECT_TRUE(timeColour(row).contains(app::AppColors::css(app::AppColors::mutedGrey)))
        << timeColour(row).toStdString();
    now += 10;
    ASSERT_TRUE(waitUntil([&] { return row->texts()[1] == "3h01p"; })) << row->texts()[1].toStdString();
    EXPECT_TRUE(row->warns());
    EXPECT_TRUE(timeColour(row).contains(app::AppColors::css(app::AppColors::red))) << timeColour(row).toStdString();

    EXPECT_EQ(panel->rows(), QList<app::ban::ActiveTableRow *>{row}) << "the tick builds no row";
    EXPECT_EQ(row->findChildren<QWidget *>(), parts) << "nor any part of one";

    // Hidden, the panel does not tick; shown again, it reads the clock at once.
    window.hide();
    EXPECT_FALSE(panel->ticking());
    now += 10 * kMinute;
    EXPECT_EQ(row->texts()[1], "3h01p");
    window.show();
    EXPECT_EQ(row->texts()[1], "3h11p");
    EXPECT_TRUE(panel->ticking());
    EXPECT_EQ(panel->rows(), QList<app::ban::ActiveTableRow *>{row});
}

} // namespace
