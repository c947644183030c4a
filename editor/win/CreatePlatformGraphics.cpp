// The Windows layer's answer to the platform graphics factory.
#include "editor/IPlatformGraphics.h"
#include "editor/win/IGraphicsWin.h"

namespace cindermill {

namespace {

// The module that holds this code: its resources hold the editor's images, and it registers the window
// class.
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

} // namespace

std::unique_ptr<IGraphics> CreatePlatformGraphics(IEditorDelegate& plugin, int width, int height,
                                                  int frameRate) {
    return std::make_unique<IGraphicsWin>(plugin, width, height, frameRate, ThisModule());
}

} // namespace cindermill
