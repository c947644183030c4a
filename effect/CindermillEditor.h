#pragma once

#include "core/IEditorDelegate.h"
#include "core/IEditorLink.h"
#include "effect/dsp/LevelMeter.h"

#include <memory>

namespace cindermill {

// Builds the Cindermill editor from its layout over delegate, in the window layer linked into the
// program; null when no graphics context could be made. It needs nothing of the effect but the face and
// the levels its meters read, so the VST 3 module hands it to the effect, and the LV2 UI builds it over
// its own parameter model and the levels the plug-in's ports report.
std::unique_ptr<IEditorLink> BuildCindermillEditor(IEditorDelegate& delegate, dsp::LevelPublication& levels);

} // namespace cindermill
