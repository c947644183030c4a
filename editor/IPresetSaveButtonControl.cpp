#include "editor/IPresetSaveButtonControl.h"

#include "core/IEditorDelegate.h"
#include "editor/IGraphics.h"
#include "editor/ITextControl.h"

namespace cindermill {
namespace {

// Texts this short cannot hold a preset line; the clipboard is ignored then.
constexpr std::size_t kShortestPresetText = 42;

} // namespace

IPresetSaveButtonControl::IPresetSaveButtonControl(IEditorDelegate& plugin, const IRectangle& rect,
                                                   IArgb colour, ITextControl& messageLine,
                                                   const IRectangle& messageRect,
                                                   std::span<const std::string_view> enumNames,
                                                   std::string_view presetName, bool* loadingFlag)
    : IPanelControl(plugin, rect, colour), mSecondColour(colour), mMessageLine(messageLine),
      mMessageRect(messageRect), mEnumNames(enumNames), mPresetName(presetName), mLoadingFlag(loadingFlag) {}

void IPresetSaveButtonControl::OnMouseDown(int /*x*/, int /*y*/, const IMouseKeys& keys) {
    if (keys.left) {
        SavePreset();
    }
    if (keys.right) {
        LoadPresetFromClipboard();
    }
}

std::string IPresetSaveButtonControl::PresetFilePath() const {
    std::string path;
    if (IGraphics* graphics = GetGraphics()) {
        graphics->GetModuleFolder(path);
    }
    if (path.empty()) {
        // Without the module's folder the name alone would land in whatever folder the host runs in.
        return {};
    }
    path += GetPlugin().GetEffectName();
    path += "_Preset.txt";
    return path;
}

void IPresetSaveButtonControl::Report(std::string_view text) {
    mMessageLine.SetTextFromPlugin(text);
    // Every report stays the full time, whatever the counter stood at.
    mDrawCounter = 0;
}

void IPresetSaveButtonControl::SavePreset() {
    const std::string path = PresetFilePath();
    const bool ok = !path.empty() && GetPlugin().WritePresetText(path.c_str(), mEnumNames, mPresetName);
    Report(ok ? "Preset Saved" : "Error Saving");
}

void IPresetSaveButtonControl::LoadPresetFromClipboard() {
    IGraphics* graphics = GetGraphics();
    std::string text;
    if (graphics == nullptr || !graphics->GetClipboardText(text) || text.size() < kShortestPresetText) {
        return;
    }
    // The values are applied as user edits: the effect follows them and the host hears of each one.
    if (mLoadingFlag != nullptr) {
        *mLoadingFlag = true;
    }
    const bool loaded = GetPlugin().ApplyPresetTextFromEditor(text, mEnumNames);
    if (mLoadingFlag != nullptr) {
        *mLoadingFlag = false;
    }
    if (loaded) {
        Report("Preset Loaded");
    }
}

bool IPresetSaveButtonControl::Draw(IGraphics& /*graphics*/) {
    if (++mDrawCounter > kReportDraws) {
        mDrawCounter = 0;
        mMessageLine.SetTextFromPlugin("");
    }
    return true;
}

} // namespace cindermill
