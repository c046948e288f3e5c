/*
 * Answers location calls by creating a fresh position source for each one and releasing it when
 * the call ends. The two state queries only look at the new source's error. A position request
 * connects the source's signals and an optional timer to one shared promise, starts a single
 * update and awaits the future. The first event to arrive decides the outcome, which becomes
 * either a JSON position or a channel error.
 */
#include "GeolocationPlugin.h"

#include "PluginArgs.h"

#include <velico/Channels.h>

#include <QFuture>
#include <QGeoPositionInfoSource>
#include <QPromise>
#include <QTimer>
#include <limits>
#include <memory>
#include <qcoro/qcorofuture.h>

namespace hostplugins {
namespace {

using engine::ChannelError;

// Holds one result of a request: a position when error is NoError, otherwise the reason, with info
// left invalid.
struct Outcome {
    QGeoPositionInfo info;
    QGeoPositionInfoSource::Error error = QGeoPositionInfoSource::NoError;
};

ChannelError positionError(QGeoPositionInfoSource::Error error) {
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        return ChannelError(QStringLiteral("permission_denied"),
                            QStringLiteral("Ứng dụng chưa được phép dùng vị trí của thiết bị"));
    case QGeoPositionInfoSource::ClosedError:
        return ChannelError(QStringLiteral("service_disabled"), QStringLiteral("Dịch vụ định vị đang tắt"));
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return ChannelError(QStringLiteral("timeout"), QStringLiteral("Hết thời gian chờ lấy vị trí"));
    default:
        return ChannelError(ChannelError::kFailed, QStringLiteral("Không lấy được vị trí hiện tại"));
    }
}

ChannelError noSource() {
    return ChannelError(QStringLiteral("no_source"), QStringLiteral("Thiết bị không có nguồn định vị"));
}

double attributeOr0(const QGeoPositionInfo &info, QGeoPositionInfo::Attribute a) {
    // A missing attribute is sent as 0.0, so the caller cannot tell it from a measured zero.
    return info.hasAttribute(a) ? info.attribute(a) : 0.0;
}

Json toJson(const QGeoPositionInfo &info) {
    const QGeoCoordinate c = info.coordinate();
    return Json{{"latitude", c.latitude()},
                {"longitude", c.longitude()},
                {"accuracy", attributeOr0(info, QGeoPositionInfo::HorizontalAccuracy)},
                {"altitude", c.type() == QGeoCoordinate::Coordinate3D ? c.altitude() : 0.0},
                {"speed", attributeOr0(info, QGeoPositionInfo::GroundSpeed)},
                {"heading", attributeOr0(info, QGeoPositionInfo::Direction)},
                {"timestamp", info.timestamp().toMSecsSinceEpoch()}};
}

Json permission(const GeolocationPlugin::SourceFactory &factory) {
    std::unique_ptr<QGeoPositionInfoSource> source(factory());
    if (!source) return "unableToDetermine";
    // Only an access error counts as denied; a source with another error, such as a closed
    // service, still answers "whileInUse".
    return source->error() == QGeoPositionInfoSource::AccessError ? "denied" : "whileInUse";
}

Json serviceEnabled(const GeolocationPlugin::SourceFactory &factory) {
    std::unique_ptr<QGeoPositionInfoSource> source(factory());
    return source && source->error() != QGeoPositionInfoSource::ClosedError;
}

// args: {accuracy: "high" | "medium" | "low", timeLimitMs: int (absent or 0: no limit of our own)}
QCoro::Task<Json> currentPosition(GeolocationPlugin::SourceFactory factory, Json args) {
    const QString accuracy = engine::argStringOr(args, "accuracy", QStringLiteral("high"));
    const qint64 limit = argOptInt(args, "timeLimitMs").value_or(0);
    // QTimer and requestUpdate take an int, so the limit may be at most 2147483647 ms, about 24
    // days.
    if (limit < 0 || limit > std::numeric_limits<int>::max()) badArgument("timeLimitMs");

    std::unique_ptr<QGeoPositionInfoSource> source(factory());
    if (!source) throw noSource();
    // Only "high" asks for satellite positioning; "medium", "low" and other texts allow every
    // method.
    source->setPreferredPositioningMethods(accuracy == QLatin1String("high")
                                               ? QGeoPositionInfoSource::SatellitePositioningMethods
                                               : QGeoPositionInfoSource::AllPositioningMethods);

    // Shared because each signal handler keeps its own copy of settle, and they all have to finish
    // the same promise.
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    auto settle = [promise](Outcome outcome) {
        // A position, an error and the timer can follow one another; after the first, the rest are
        // ignored.
        if (promise->future().isFinished()) return;
        promise->addResult(std::move(outcome));
        promise->finish();
    };
    // The handlers are connected before requestUpdate, so a source that answers at once is still
    // heard.
    QObject::connect(source.get(), &QGeoPositionInfoSource::positionUpdated, source.get(),
                     [settle](const QGeoPositionInfo &info) { settle(Outcome{info}); });
    QObject::connect(source.get(), &QGeoPositionInfoSource::errorOccurred, source.get(),
                     [settle](QGeoPositionInfoSource::Error e) { settle(Outcome{{}, e}); });
    QTimer limitTimer;
    // The timer bounds the wait even if the source does not report a timeout of its own. Both ways
    // end in the same "timeout" error.
    if (limit > 0) {
        limitTimer.setSingleShot(true);
        QObject::connect(&limitTimer, &QTimer::timeout, &limitTimer,
                         [settle] { settle(Outcome{{}, QGeoPositionInfoSource::UpdateTimeoutError}); });
        limitTimer.start(int(limit));
    }
    source->requestUpdate(int(limit));

    const Outcome outcome = co_await future;
    if (outcome.error != QGeoPositionInfoSource::NoError) throw positionError(outcome.error);
    // A source may report an update without a usable coordinate or time; that ends as the general
    // failure instead of being sent as a position.
    if (!outcome.info.isValid()) throw positionError(QGeoPositionInfoSource::UnknownSourceError);
    co_return toJson(outcome.info);
}

} // namespace

GeolocationPlugin::GeolocationPlugin(SourceFactory factory) : m_factory(std::move(factory)) {
    if (!m_factory) m_factory = [] { return QGeoPositionInfoSource::createDefaultSource(nullptr); };
}

void GeolocationPlugin::registerWith(engine::PluginRegistrar &registrar) {
    const QString channel = QString::fromLatin1(velico::channels::kGeolocation.channel);
    const SourceFactory f = m_factory;
    engine::MethodTable table;
    table.onSync(QStringLiteral("isLocationServiceEnabled"), [f](const Json &) { return serviceEnabled(f); })
        .onSync(QStringLiteral("checkPermission"), [f](const Json &) { return permission(f); })
        // A desktop asks nobody: the answer is the current state.
        .onSync(QStringLiteral("requestPermission"), [f](const Json &) { return permission(f); })
        .on(QStringLiteral("getCurrentPosition"), [f](Json a) { return currentPosition(f, std::move(a)); });
    registrar.setMethodCallHandler(channel, table.handler(channel));
}

} // namespace hostplugins
