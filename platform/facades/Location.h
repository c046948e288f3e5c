#pragma once
// The device's position (through the host) and the geodesic distance between two coordinates
// (computed here, on the WGS-84 ellipsoid).
//
// Channel velico/geolocation:
//   isLocationServiceEnabled {}  → bool
//   checkPermission          {}  → "denied" | "deniedForever" | "whileInUse" | "always" | "unableToDetermine"
//   requestPermission        {}  → the same answers
//   getCurrentPosition {accuracy: "high" | "medium" | "low", timeLimitMs?: int}
//       → {latitude, longitude, accuracy, altitude, speed, heading, timestamp: ms since the epoch}
//       ChannelError "no_source" (no position source), "timeout", "permission_denied",
//       "service_disabled" or "failed".
#include <velico/Json.h>

#include <QDateTime>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform {

enum class LocationPermission { Denied, DeniedForever, WhileInUse, Always, UnableToDetermine };
enum class LocationAccuracy { Low, Medium, High };

struct Position {
    double latitude = 0;
    double longitude = 0;
    double accuracy = 0;  // metres
    double altitude = 0;
    double speed = 0;
    double heading = 0;
    QDateTime timestamp;

    static Position fromJson(const Json &json);
};

class Location {
public:
    static QCoro::Task<bool> isLocationServiceEnabled();
    static QCoro::Task<LocationPermission> checkPermission();
    static QCoro::Task<LocationPermission> requestPermission();
    // No time limit: the position source's own.
    static QCoro::Task<Position> getCurrentPosition(LocationAccuracy accuracy = LocationAccuracy::High,
                                                    std::optional<int> timeLimitMs = std::nullopt);
    // The permission check (one request when it is denied) and the current position, all within `ms`: throws
    // AppError(kPositionTimeout) when no answer came in time, and the channel's errors as they come.
    static QCoro::Task<Position> positionWithin(LocationAccuracy accuracy, int ms);
    static inline const char *kPositionTimeout = "Hết thời gian chờ lấy vị trí";

    // Metres along the WGS-84 ellipsoid (Vincenty), from degrees.
    static double distanceBetween(double startLatitude, double startLongitude, double endLatitude,
                                  double endLongitude);
};

} // namespace platform
