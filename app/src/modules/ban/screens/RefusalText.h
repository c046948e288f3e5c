#pragma once
// The text of a failure as the table screens show it after their prefix: a back-end refusal (4xx with a
// message) in its own words, anything else as platform::errorText gives it.
#include <QString>
#include <exception>

namespace app::ban {

QString refusalText(std::exception_ptr error);

} // namespace app::ban
