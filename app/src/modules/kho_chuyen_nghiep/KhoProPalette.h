#pragma once
// The colours of the recipes and production screens (tokens of AppColors::khoPro): navy #1C2151 bars and
// headers, the purple #7C3AED accent, green #059669 in stock / healthy / profit, amber #F59E0B warning, red
// #DC2626 shortage / poor margin / destructive, grey #9E98B0 no price, and the tints derived from them.
#include "core/theme/AppColors.h"

namespace app::khopro {
namespace palette = app::AppColors::khoPro;
} // namespace app::khopro
