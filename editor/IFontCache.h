#pragma once
// The process-wide cache of fonts, shared by every editor of the module.

#include "editor/IEditorTypes.h"

namespace cindermill {

// The font for the style, made once per (size, orientation, style, face) and kept until the module is
// unloaded; quality and colours are not part of the key, so styles that differ only there share the first
// one's font. Stores the font in the style's cached-font slot. Null when no font can be made.
raster::Font* GetCachedFont(ITextStyle& style);

} // namespace cindermill
