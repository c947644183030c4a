// The headless layer's answer to the platform graphics factory.
#include "editor/IPlatformGraphics.h"
#include "editor/headless/IGraphicsHeadless.h"

namespace cindermill {

std::unique_ptr<IGraphics> CreatePlatformGraphics(IEditorDelegate& plugin, int width, int height,
                                                  int frameRate) {
    return std::make_unique<IGraphicsHeadless>(plugin, width, height, frameRate);
}

} // namespace cindermill
