#pragma once
// A graphics context without a window system: it draws into its bitmap and records what the controls ask
// of the platform, for tests and the snapshot tool.

#include "editor/IGraphics.h"

#include <string>
#include <vector>

namespace cindermill {

class IGraphicsHeadless : public IGraphics {
public:
    // A text field that OpenTextEntry opened and nothing has closed yet.
    struct TextEntry {
        IControl* control = nullptr;
        const IParameter* parameter = nullptr;
        IRectangle rect;
        std::string initialText;
        ITextStyle style;
    };
    // One menu OpenChoiceMenu was asked to show: the shown item texts and which were checked.
    struct MenuRecord {
        IRectangle rect;
        std::vector<std::string> labels;
        std::vector<bool> checked;
    };

    using IGraphics::IGraphics;

    bool PaintToWindow(const IRectangle& area) override;
    void CancelTextEntry() override;
    const char* GetDrawingApiName() override { return "Headless"; }
    int ShowMessageBox(std::string_view text, std::string_view caption, int type) override;
    void OpenTextEntry(IControl& control, const ITextStyle& style, const IRectangle& rect,
                       std::string_view initialText, const IParameter* parameter) override;
    void GetHostFolder(std::string& out) override { out = mModuleFolder; }
    void GetModuleFolder(std::string& out) override { out = mModuleFolder; }
    void GetDesktopFolder(std::string& out) override { out.clear(); }
    void GetAppDataFolder(std::string& out) override { out.clear(); }
    void AskForFile(std::string& fileName, int action, std::string& directory,
                    std::string_view extensions) override;
    bool AskForColour(IArgb& colour, std::string_view prompt) override;
    bool OpenWebAddress(std::string_view url, std::string_view title, std::string_view confirmText,
                        std::string_view failureText) override;
    // Opens a pretend window (the handle is this object) and marks every control dirty.
    void* OpenEditorWindow(void* parent) override;
    void CloseEditorWindow() override { mWindowOpen = false; }
    void* GetEditorWindow() override { return mWindowOpen ? this : nullptr; }
    std::unique_ptr<raster::Bitmap> LoadPlatformBitmap(int resourceId, const char* name) override;
    bool GetClipboardText(std::string& out) override;

    // One timer tick of an open window: the tick, then the draw pass over its area. Returns the area.
    IRectangle RunTimerTick();
    // Types text into the open field and presses Return (nothing without a field).
    void TypeIntoTextEntry(std::string_view text);

    // Scripting and records -------------------------------------------------------------------------------
    void SetModuleFolder(std::string folder) { mModuleFolder = std::move(folder); }
    // The clipboard's text; nullopt-like "no text" with HasClipboardText false.
    void SetClipboardText(std::string text) {
        mClipboard = std::move(text);
        mHasClipboard = true;
    }
    void ClearClipboard() { mHasClipboard = false; }
    // The item (0-based, in the top menu) the next menu chooses; -1 dismisses it.
    void SetMenuAnswer(int index) { mMenuAnswer = index; }

    [[nodiscard]] const std::vector<MenuRecord>& Menus() const { return mMenus; }
    [[nodiscard]] const std::vector<TextEntry>& TextEntries() const { return mTextEntries; }
    [[nodiscard]] bool HasOpenTextEntry() const { return mEntryOpen; }
    [[nodiscard]] const std::vector<std::string>& WebAddresses() const { return mWebAddresses; }
    [[nodiscard]] const std::vector<IRectangle>& PaintedAreas() const { return mPainted; }
    void ClearPaintedAreas() { mPainted.clear(); }

protected:
    // Records the menu and answers with the item set by SetMenuAnswer (then forgets the answer).
    IChoiceMenu* ShowChoiceMenu(IChoiceMenu& menu, const IRectangle& rect) override;

private:
    std::string mModuleFolder;
    std::string mClipboard;
    bool mHasClipboard = false;
    bool mWindowOpen = false;
    bool mEntryOpen = false;
    int mMenuAnswer = -1;
    std::vector<MenuRecord> mMenus;
    std::vector<TextEntry> mTextEntries;
    std::vector<std::string> mWebAddresses;
    std::vector<IRectangle> mPainted;
};

} // namespace cindermill
