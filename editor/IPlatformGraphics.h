#pragma once
// The one place where the effect asks for a graphics context without knowing the window system.

#include "editor/IGraphics.h"

#include <memory>

namespace cindermill {

class IEditorDelegate;

// Makes the graphics context of the window layer linked into the program: editor/x11 on Linux,
// editor/win on Windows, editor/headless for tests and tools. Each layer's library defines this function
// once (link exactly one of them: the CMake target cindermill::platform_graphics names the module's
// choice). The context is made closed (no window) and draws nothing until the core attaches it and a
// window opens; making it must need no display, so it may also run where no window system exists.
std::unique_ptr<IGraphics> CreatePlatformGraphics(IEditorDelegate& plugin, int width, int height,
                                                  int frameRate = IGraphics::kDefaultFrameRate);

} // namespace cindermill
