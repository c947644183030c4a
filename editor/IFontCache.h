#pragma once
// The process-wide cache of fonts, shared by every editor of the module.

#include "editor/IEditorTypes.h"

#include <memory>

namespace cindermill {

// The font for the style, made once per (size, orientation, style, face) and kept until the module is
// unloaded; quality and colours are not part of the key, so styles that differ only there share the first
// one's font. Stores the font in the style's cached-font slot. Null when no font can be made.
raster::Font* GetCachedFont(ITextStyle& style);

// A font of the style's face, style and quality at another pixel height, owned by the caller (an editor
// drawing at a scale keeps its own, for as long as it draws at that scale). Null when none can be made.
std::unique_ptr<raster::Font> MakeStyleFont(const ITextStyle& style, int32_t pixelHeight);

} // namespace cindermill
