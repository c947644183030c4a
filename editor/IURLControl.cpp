#include "editor/IURLControl.h"

#include "core/IText.h"
#include "editor/IGraphics.h"

namespace cindermill {

IURLControl::IURLControl(IEditorDelegate& plugin, const IRectangle& rect, std::string_view address)
    : IControl(plugin, rect) {
    CopyFixedText(mAddress, address);
}

void IURLControl::OnMouseDown(int /*x*/, int /*y*/, const IMouseKeys& /*keys*/) {
    IGraphics* graphics = GetGraphics();
    if (graphics == nullptr || mAddress[0] == '\0') {
        return;
    }
    const bool opened = graphics->OpenWebAddress(mAddress, mTitle, {}, {});
    // The backup is tried only when the first call reports failure, and its own result is not
    // looked at.
    if (!opened && mBackupAddress[0] != '\0') {
        graphics->OpenWebAddress(mBackupAddress, mTitle, {}, {});
    }
}

bool IURLControl::Draw(IGraphics& /*graphics*/) {
    return true;
}

void IURLControl::SetBackupAddress(std::string_view address) {
    CopyFixedText(mBackupAddress, address);
}

} // namespace cindermill
