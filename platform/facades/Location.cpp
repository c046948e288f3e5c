/*
 * Reads the device's position and permission state through the geolocation channel and measures
 * distances between coordinates. Answers are read leniently: unknown permission words and missing
 * numbers become neutral values instead of errors. positionWithin is the complete path, which
 * checks permission, asks for it if needed and reads the position, all under one time limit.
 * distanceBetween is pure arithmetic and uses no channel.
 */
#include "platform/facades/Location.h"

#include "platform/async/Timeout.h"
#include "platform/errors/AppError.h"
#include "platform/facades/ChannelCall.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {
namespace {

QCoro::Task<Json> locationCall(QString method, Json args = Json::object()) {
    co_return co_await facades::channelOf(velico::channels::kGeolocation).invoke(std::move(method), std::move(args));
}

// An answer that is not a string, or a word not listed here, ends as UnableToDetermine.
LocationPermission permissionOf(const Json &r) {
    const QString s = r.is_string() ? QString::fromStdString(r.get<std::string>()) : QString();
    if (s == QLatin1String("denied")) return LocationPermission::Denied;
    if (s == QLatin1String("deniedForever")) return LocationPermission::DeniedForever;
    if (s == QLatin1String("whileInUse")) return LocationPermission::WhileInUse;
    if (s == QLatin1String("always")) return LocationPermission::Always;
    return LocationPermission::UnableToDetermine;
}

// A missing or non-numeric field reads as 0.0, so a caller cannot tell it from a real zero, such
// as a latitude on the equator.
double number(const Json &json, const char *key) {
    auto it = json.find(key);
    return it != json.end() && it->is_number() ? it->get<double>() : 0.0;
}

// Great-circle distance on a sphere of the ellipsoid's equatorial radius (used only where Vincenty's
// iteration does not converge: nearly antipodal points).
double haversine(double phi1, double lambda1, double phi2, double lambda2) {
    const double a = 6378137.0;
    const double h = std::pow(std::sin((phi2 - phi1) / 2), 2) +
                     std::cos(phi1) * std::cos(phi2) * std::pow(std::sin((lambda2 - lambda1) / 2), 2);
    // Rounding can lift the root slightly above 1 for opposite points, where asin would return
    // NaN; min prevents that.
    return 2 * a * std::asin(std::min(1.0, std::sqrt(h)));
}

QCoro::Task<Position> askedPosition(LocationAccuracy accuracy, int ms) {
    const LocationPermission permission = co_await Location::checkPermission();
    // Only Denied leads to a request; DeniedForever goes straight to the read. The answer to the
    // request is not looked at, so a refusal shows up as whatever the position call then reports.
    if (permission == LocationPermission::Denied) co_await Location::requestPermission();
    co_return co_await Location::getCurrentPosition(accuracy, ms);
}

} // namespace

Position Position::fromJson(const Json &json) {
    Position p;
    p.latitude = number(json, "latitude");
    p.longitude = number(json, "longitude");
    p.accuracy = number(json, "accuracy");
    p.altitude = number(json, "altitude");
    p.speed = number(json, "speed");
    p.heading = number(json, "heading");
    auto it = json.find("timestamp");
    // Milliseconds since 1970 in UTC. Without an integer here the timestamp keeps its default.
    if (it != json.end() && it->is_number_integer())
        p.timestamp = QDateTime::fromMSecsSinceEpoch(it->get<qint64>(), Qt::UTC);
    return p;
}

QCoro::Task<bool> Location::isLocationServiceEnabled() {
    const Json r = co_await locationCall(QStringLiteral("isLocationServiceEnabled"));
    co_return r.is_boolean() && r.get<bool>();
}

QCoro::Task<LocationPermission> Location::checkPermission() {
    co_return permissionOf(co_await locationCall(QStringLiteral("checkPermission")));
}

QCoro::Task<LocationPermission> Location::requestPermission() {
    co_return permissionOf(co_await locationCall(QStringLiteral("requestPermission")));
}

QCoro::Task<Position> Location::getCurrentPosition(LocationAccuracy accuracy, std::optional<int> timeLimitMs) {
    const char *level = accuracy == LocationAccuracy::High     ? "high"
                        : accuracy == LocationAccuracy::Medium ? "medium"
                                                               : "low";
    Json args{{"accuracy", level}};
    // Without a limit the key is left out and the plugin decides how long to wait.
    if (timeLimitMs) args["timeLimitMs"] = *timeLimitMs;
    co_return Position::fromJson(co_await locationCall(QStringLiteral("getCurrentPosition"), std::move(args)));
}

QCoro::Task<Position> Location::positionWithin(LocationAccuracy accuracy, int ms) {
    // The same ms limits both the position read and the whole sequence, so time the user spends on
    // the permission question counts against it.
    QCoro::Task<Position> read = askedPosition(accuracy, ms);
    const std::optional<Position> position = co_await withTimeout(std::move(read), ms);
    if (!position) throw AppError(QString::fromUtf8(kPositionTimeout));
    co_return *position;
}

double Location::distanceBetween(double startLatitude, double startLongitude, double endLatitude,
                                 double endLongitude) {
    // Vincenty's inverse formula on the WGS 84 ellipsoid: a is the equatorial radius in metres, f
    // the flattening, and b the polar radius, about 6356752.3 m.
    constexpr double a = 6378137.0;
    constexpr double f = 1 / 298.257223563;
    constexpr double b = a * (1 - f);
    constexpr double rad = std::numbers::pi / 180.0;
    const double phi1 = startLatitude * rad, phi2 = endLatitude * rad;
    // Not wrapped at the 180° meridian: from 179 to -179 it is -358 degrees, which sine and cosine
    // treat as 2 degrees.
    const double L = (endLongitude - startLongitude) * rad;
    // Reduced latitudes, which carry the points onto a sphere where the angles below can be
    // solved.
    const double U1 = std::atan((1 - f) * std::tan(phi1));
    const double U2 = std::atan((1 - f) * std::tan(phi2));
    const double sinU1 = std::sin(U1), cosU1 = std::cos(U1), sinU2 = std::sin(U2), cosU2 = std::cos(U2);

    double lambda = L;
    // Each pass corrects lambda, the longitude difference on that sphere, from the previous guess.
    // The cap ends the loop for nearly opposite points, where the guesses may never settle.
    for (int i = 0; i < 200; ++i) {
        const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        const double sinSigma = std::sqrt(std::pow(cosU2 * sinLambda, 2) +
                                          std::pow(cosU1 * sinU2 - sinU1 * cosU2 * cosLambda, 2));
        // Returning here also avoids dividing by zero in sinAlpha.
        if (sinSigma == 0) return 0.0;  // the same point
        const double cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        const double sigma = std::atan2(sinSigma, cosSigma);
        const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        const double cos2Alpha = 1 - sinAlpha * sinAlpha;
        // Along the equator cos2Alpha is 0 and the quotient would be 0/0; the C and B factors are
        // 0 there as well, so the substitute has no effect on the result.
        const double cos2SigmaM = cos2Alpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cos2Alpha : 0.0;  // equator
        const double C = f / 16 * cos2Alpha * (4 + f * (4 - 3 * cos2Alpha));
        const double previous = lambda;
        lambda = L + (1 - C) * f * sinAlpha *
                         (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
        // 1e-12 radians is under a hundredth of a millimetre on the ground.
        if (std::abs(lambda - previous) < 1e-12) {
            const double u2 = cos2Alpha * (a * a - b * b) / (b * b);
            const double A = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
            const double B = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));
            const double deltaSigma =
                B * sinSigma *
                (cos2SigmaM + B / 4 *
                                  (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM) -
                                   B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) *
                                       (-3 + 4 * cos2SigmaM * cos2SigmaM)));
            // The arc sigma, corrected for the flattening, times the scaled polar radius gives
            // metres. One degree along the equator: A is 1, deltaSigma is 0 and sigma is L / (1 -
            // f), so the result is a * L, about 111319.49 m.
            return b * A * (sigma - deltaSigma);
        }
    }
    // Takes the plain latitudes, not the reduced ones, because it works on a sphere.
    return haversine(phi1, startLongitude * rad, phi2, endLongitude * rad);
}

} // namespace platform
