// The X11 layer's answer to the platform graphics factory.
#include "editor/IPlatformGraphics.h"
#include "editor/x11/IGraphicsX11.h"

namespace cindermill {

std::unique_ptr<IGraphics> CreatePlatformGraphics(IEditorDelegate& plugin, int width, int height,
                                                  int frameRate) {
    return std::make_unique<IGraphicsX11>(plugin, width, height, frameRate);
}

} // namespace cindermill
