#pragma once
// Former name of ClearLayout.h, kept until the counter screens include ClearLayout.h themselves.
#include "shared/widgets/ClearLayout.h"
