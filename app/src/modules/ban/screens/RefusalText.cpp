/*
 * Rethrows the stored exception to learn its type; a back-end error with an empty message, a 5xx
 * and a null pointer fall through to platform::errorText.
 */
#include "modules/ban/screens/RefusalText.h"

#include "platform/backend/BackendError.h"
#include "platform/errors/AppError.h"

namespace app::ban {

QString refusalText(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const platform::backend::BackendError &e) {
        if (e.status() >= 400 && e.status() < 500 && !e.message().isEmpty()) return e.message();
    } catch (...) {
    }
    return platform::errorText(error);
}

} // namespace app::ban
