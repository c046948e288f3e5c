/*
 * Asks the platform picker for a reduced image and swaps the missing-camera code for a message fit
 * to show.
 */
#include "modules/kho/services/InvoicePhotoPicker.h"

#include "platform/errors/AppError.h"

#include <engine/MethodChannel.h>

namespace app::kho {

QCoro::Task<std::optional<QString>> pickInvoicePhoto(platform::ImageSource source) {
    platform::ImagePickOptions options;
    options.imageQuality = 80;
    options.maxWidth = 1200;
    try {
        // Awaited inside the try block, since the picker's errors surface at the await.
        co_return co_await platform::FilePicker::pickImage(source, options);
    } catch (const engine::ChannelError &e) {
        if (e.code() == QLatin1String("camera_unavailable")) throw platform::AppError(kNoCamera);
        throw;
    }
}

} // namespace app::kho
