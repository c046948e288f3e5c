/*
 * Keeps one unlocked global; references handed out earlier see a later set.
 */
#include "http/InputLimits.h"

namespace backend::http {

namespace {
InputLimits g_limits;
} // namespace

const InputLimits &inputLimits() { return g_limits; }
void setInputLimits(const InputLimits &limits) { g_limits = limits; }

} // namespace backend::http
