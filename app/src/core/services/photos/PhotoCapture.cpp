/*
 * Asks for a picture from the camera and, only when the channel reports that no camera is
 * available, asks again from the gallery source. Both attempts go through pickFrom, which applies
 * the size, quality and time limits. Cancelling or running out of time gives an empty result and
 * does not open the second picker.
 */
#include "core/services/photos/PhotoCapture.h"

#include "platform/async/Timeout.h"
#include "platform/errors/AppError.h"
#include "platform/facades/FilePicker.h"

#include <engine/MethodChannel.h>

#include <QDebug>

namespace app {

namespace {

QCoro::Task<std::optional<QString>> pickFrom(platform::ImageSource source, PhotoCaptureOptions options) {
    platform::ImagePickOptions limits;
    limits.maxWidth = options.maxWidth;
    limits.imageQuality = options.quality;
    QCoro::Task<std::optional<QString>> pick = platform::FilePicker::pickImage(source, limits);
    if (options.waitMs <= 0) co_return co_await pick;
    // The outer optional is empty when time ran out; the inner one is empty when the picker
    // answered without a photo. Only the first case is printed.
    const std::optional<std::optional<QString>> answer =
        co_await platform::withTimeout(std::move(pick), options.waitMs);
    if (!answer) {
        qInfo().noquote() << options.tag + QStringLiteral(" photo: no answer in time");
        co_return std::nullopt;
    }
    co_return *answer;
}

} // namespace

QCoro::Task<std::optional<QString>> capturePhoto(PhotoCaptureOptions options) {
    try {
        co_return co_await pickFrom(platform::ImageSource::Camera, options);
    } catch (const engine::ChannelError &e) {
        // For this code the handler falls through to the second attempt below, since C++ does not
        // allow co_await inside a catch block.
        if (e.code() != QLatin1String("camera_unavailable")) {
            qInfo().noquote() << options.tag + QStringLiteral(" photo error: ") + platform::errorText(e);
            co_return std::nullopt;
        }
    } catch (const std::exception &e) {
        qInfo().noquote() << options.tag + QStringLiteral(" photo error: ") + platform::errorText(e);
        co_return std::nullopt;
    }
    // No camera on this computer: a photo file instead, with the same limits and wait.
    try {
        co_return co_await pickFrom(platform::ImageSource::Gallery, options);
    } catch (const std::exception &e) {
        qInfo().noquote() << options.tag + QStringLiteral(" photo error: ") + platform::errorText(e);
        co_return std::nullopt;
    }
}

} // namespace app
