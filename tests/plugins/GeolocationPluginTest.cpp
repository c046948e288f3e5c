/*
 * Runs the geolocation plugin against a scripted Qt position source, so answers, silence and
 * errors come on demand without a receiver. Each test hands the plugin a factory for the source,
 * then asks for a position or permission through the Location facade or the raw channel. The
 * source replies later from the event loop, which runSync has to keep turning until the call ends.
 * The distance test is separate: it checks pure arithmetic against known geodesic lengths and
 * needs no plugin.
 */
#include "PluginTestSupport.h"

#include "plugins/GeolocationPlugin.h"

#include "platform/facades/Location.h"

#include <QGeoPositionInfoSource>
#include <QTimer>

using hostplugins::GeolocationPlugin;
using platform::Location;
using platform::LocationPermission;
using plugintest::errorCode;
using testsupport::runSync;
using velico::channels::kGeolocation;

namespace {

// A position source that answers a request as scripted.
class ScriptedSource : public QGeoPositionInfoSource {
public:
    // Answer emits a position and Fail emits the given error, while Silent emits nothing, so a
    // request to it can end only by the caller's own time limit.
    enum class Mode { Answer, Silent, Fail };
    ScriptedSource(Mode mode, Error failure = NoError) : QGeoPositionInfoSource(nullptr), m_mode(mode), m_failure(failure) {}

    // The requested timeout is ignored. The 5 ms delay makes the signal arrive after this method
    // has returned, and passing this as the context cancels the timer if the source is deleted
    // first.
    void requestUpdate(int) override {
        QTimer::singleShot(5, this, [this] {
            if (m_mode == Mode::Answer) {
                QGeoPositionInfo info(QGeoCoordinate(10.7769, 106.7009, 12.0), QDateTime::currentDateTimeUtc());
                info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, 8.0);
                emit positionUpdated(info);
            } else if (m_mode == Mode::Fail) {
                emit errorOccurred(m_failure);
            }
        });
    }
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    // A failing source reports its error from construction on, not just after a request.
    Error error() const override { return m_mode == Mode::Fail ? m_failure : NoError; }
    void startUpdates() override {}
    void stopUpdates() override {}

private:
    Mode m_mode;
    Error m_failure;
};

class GeolocationPluginTest : public plugintest::PluginTest {
protected:
    // Clearing first lets a test switch sources in the middle, as the failure loop does once per
    // case.
    void useSource(std::function<QGeoPositionInfoSource *()> factory) {
        engine::PluginRegistry::instance().clear();
        plugintest::install<GeolocationPlugin>(kGeolocation, std::move(factory));
    }
};

TEST_F(GeolocationPluginTest, CurrentPositionFromTheSource) {
    useSource([] { return new ScriptedSource(ScriptedSource::Mode::Answer); });
    EXPECT_TRUE(runSync(Location::isLocationServiceEnabled()));
    EXPECT_EQ(runSync(Location::checkPermission()), LocationPermission::WhileInUse);
    EXPECT_EQ(runSync(Location::requestPermission()), LocationPermission::WhileInUse);
    // The 5000 ms limit is far above the 5 ms reply, so a slow machine does not turn this into a
    // timeout.
    const platform::Position p = runSync(Location::getCurrentPosition(platform::LocationAccuracy::Medium, 5000));
    EXPECT_DOUBLE_EQ(p.latitude, 10.7769);
    EXPECT_DOUBLE_EQ(p.longitude, 106.7009);
    EXPECT_DOUBLE_EQ(p.altitude, 12.0);
    EXPECT_DOUBLE_EQ(p.accuracy, 8.0);
    // The fix is stamped when the source replies, so it is compared with the current time, with
    // five seconds of slack either way.
    EXPECT_LE(std::abs(p.timestamp.secsTo(QDateTime::currentDateTimeUtc())), 5);
}

TEST_F(GeolocationPluginTest, FailuresAreClearErrors) {
    // Each case pairs a source with the error code of the position call and the permission
    // reported afterwards. Only AccessError counts as a refusal: a closed or silent source leaves
    // the permission at WhileInUse, and without a source it cannot be determined.
    const struct {
        const char *name;
        std::function<QGeoPositionInfoSource *()> factory;
        const char *code;
        LocationPermission permission;
    } cases[] = {
        {"no source", [] { return nullptr; }, "no_source", LocationPermission::UnableToDetermine},
        {"silent source", [] { return new ScriptedSource(ScriptedSource::Mode::Silent); }, "timeout",
         LocationPermission::WhileInUse},
        {"refused", [] { return new ScriptedSource(ScriptedSource::Mode::Fail, QGeoPositionInfoSource::AccessError); },
         "permission_denied", LocationPermission::Denied},
        {"closed", [] { return new ScriptedSource(ScriptedSource::Mode::Fail, QGeoPositionInfoSource::ClosedError); },
         "service_disabled", LocationPermission::WhileInUse},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        useSource(c.factory);
        QString message;
        // The 50 ms limit is ten times the reply delay, so the failing sources report first and
        // just the silent one runs into the limit.
        EXPECT_EQ(errorCode(kGeolocation, "getCurrentPosition", {{"accuracy", "high"}, {"timeLimitMs", 50}}, &message),
                  c.code);
        EXPECT_FALSE(message.isEmpty());
        EXPECT_EQ(runSync(Location::checkPermission()), c.permission);
    }
    // The source left by the last case would give service_disabled; getting kBadArguments shows
    // that the limit is checked before that error can surface.
    EXPECT_EQ(errorCode(kGeolocation, "getCurrentPosition", {{"timeLimitMs", -1}}), engine::ChannelError::kBadArguments);
}

TEST(LocationDistance, GeodesicMetresOnTheEllipsoid) {
    // A sphere would give the same length for both one-degree lines. Here they differ by about 745
    // m (111319 against 110574), so a spherical formula fails these tolerances.
    const struct {
        double lat1, lon1, lat2, lon2, metres, tolerance;
    } cases[] = {
        {0, 0, 0, 0, 0, 1e-9},
        {0, 0, 0, 1, 111319.491, 0.01},             // one degree along the equator
        {0, 0, 1, 0, 110574.389, 0.01},             // one degree along a meridian
        {-37.951033417, 144.424867889, -37.652821139, 143.926495528, 54972.271, 0.01},  // Vincenty's test line
        {21.0285, 105.8542, 21.0286, 105.8542, 11.06, 0.05},  // a shop's geofence scale
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.metres);
        EXPECT_NEAR(Location::distanceBetween(c.lat1, c.lon1, c.lat2, c.lon2), c.metres, c.tolerance);
        // Swapping the end points must not change the distance.
        EXPECT_NEAR(Location::distanceBetween(c.lat2, c.lon2, c.lat1, c.lon1), c.metres, c.tolerance);
    }
    // Nearly antipodal points still give a sensible answer.
    EXPECT_NEAR(Location::distanceBetween(0, 0, 0.5, 179.7), 19970000, 60000);
}

} // namespace
