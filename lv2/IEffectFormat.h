#pragma once

// The format binding the effect derives from when it is built into the LV2 bundle.
#include "lv2/IEffectLV2.h"

namespace cindermill {

using IEffectFormat = IEffectLV2;

} // namespace cindermill
