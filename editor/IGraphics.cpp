#include "editor/IGraphics.h"

namespace cindermill {

IGraphics::~IGraphics() = default;

// The control list and the draw bitmap do not exist yet; these operations have nothing to act on.
void IGraphics::SetControlsFromParameter(int /*paramIndex*/, double /*value*/, bool /*isNormalized*/) {}

void IGraphics::CreateDrawBitmaps() {}

void IGraphics::MarkAllControlsDirty() {}

} // namespace cindermill
