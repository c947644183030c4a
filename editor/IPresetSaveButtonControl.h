#pragma once
// The preset button: a left click writes the settings as preset text beside the module, a right click
// loads preset text from the clipboard; each reports in a text line for about 4.8 seconds.

#include "editor/IKnobControl.h"

#include <span>
#include <string>
#include <string_view>

namespace cindermill {

class ITextControl;

class IPresetSaveButtonControl : public IPanelControl {
public:
    // Draws after which a report is cleared: 145 draws, about 4.8 s at 30 draws per second.
    static constexpr int kReportDraws = 144;

    // enumNames: the parameters' enumerator names by index (kept by reference: a table with static
    // lifetime). loadingFlag is raised while a clipboard text is applied (may be null).
    IPresetSaveButtonControl(IEditorDelegate& plugin, const IRectangle& rect, IArgb colour,
                             ITextControl& messageLine, const IRectangle& messageRect,
                             std::span<const std::string_view> enumNames, std::string_view presetName,
                             bool* loadingFlag);

    void OnMouseDown(int x, int y, const IMouseKeys& keys) override;
    // Counts draws and clears a report after kReportDraws + 1 of them; paints nothing.
    bool Draw(IGraphics& graphics) override;
    // Always dirty, so it is drawn at every timer tick while the window is open.
    [[nodiscard]] bool IsDirty() const override { return true; }

    // The file the left click writes: the module folder, the effect name and "_Preset.txt"; empty when the
    // module's folder is unknown (the click then reports "Error Saving").
    [[nodiscard]] std::string PresetFilePath() const;
    [[nodiscard]] int DrawCounter() const { return mDrawCounter; }

private:
    void Report(std::string_view text);
    void SavePreset();
    void LoadPresetFromClipboard();

    IArgb mSecondColour;
    ITextControl& mMessageLine;
    IRectangle mMessageRect;
    std::span<const std::string_view> mEnumNames;
    std::string mPresetName;
    bool* mLoadingFlag;
    int mDrawCounter = 0;
};

} // namespace cindermill
