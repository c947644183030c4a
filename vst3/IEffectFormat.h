#pragma once

// The format binding the effect derives from when it is built into the VST 3 module.
#include "vst3/IEffectVST3.h"

namespace cindermill {

using IEffectFormat = IEffectVST3;

} // namespace cindermill
