#pragma once
// An invisible area of the editor that opens a web address when pressed.

#include "editor/IControl.h"

#include <cstddef>

namespace cindermill {

class IURLControl : public IControl {
public:
    static constexpr std::size_t kAddressSize = 256;
    static constexpr std::size_t kTitleSize = 1024;

    // address: the web address opened on a press (cut to 255 bytes).
    IURLControl(IEditorDelegate& plugin, const IRectangle& rect, std::string_view address);

    // Opens the address, or the backup address when that failed; nothing when both are empty.
    void OnMouseDown(int x, int y, const IMouseKeys& keys) override;
    // Draws nothing: the area shows the background beneath it.
    bool Draw(IGraphics& graphics) override;

    void SetBackupAddress(std::string_view address);
    [[nodiscard]] const char* Address() const { return mAddress; }

private:
    char mAddress[kAddressSize] = {};
    char mBackupAddress[kAddressSize] = {};
    char mTitle[kTitleSize] = {};
};

} // namespace cindermill
