#pragma once

#include "core/IControlUpdates.h"
#include "core/IEditorDelegate.h"
#include "core/IEditorLink.h"
#include "core/IParameter.h"
#include "lv2/ILv2PortPlan.h"

#include <cstdint>
#include <functional>
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cindermill {

// What the LV2 UI library holds: the effect's parameter model and its editor, and nothing that runs
// audio. The UI is a process of its own for all the plug-in knows and shares nothing with it but the
// ports: the host's port events move the parameters and the controls, and the editor's changes go to
// the host as port writes (plain values), framed by touch gestures. It is the editor's face
// (IEditorDelegate) over that model. Everything runs on the host's UI thread, so it takes no lock; the
// host's write function and touch feature are called with nothing of ours held.
class ILv2UiModel final : public IEditorDelegate {
public:
    // params: the effect's parameters, defined (blank ones get no port); the first declaredCount take
    // part in preset text.
    ILv2UiModel(std::string effectName, std::vector<std::unique_ptr<IParameter>> params, int declaredCount);
    ~ILv2UiModel() override;
    ILv2UiModel(const ILv2UiModel&) = delete;
    ILv2UiModel& operator=(const ILv2UiModel&) = delete;

    // Takes ownership of the editor, hands it every parameter's value and lets it make its bitmaps. A null
    // editor changes nothing.
    void AttachEditor(std::unique_ptr<IEditorLink> editor);
    [[nodiscard]] IEditorLink* GetEditor() const { return mEditor.get(); }

    // Plans the ports for channels audio channels and keeps the host's write function, its touch and
    // resize features (optional) and the scale factor among its options (ui:scaleFactor, an atom:Float;
    // 0 when the host gives none). False without memory.
    bool AttachHost(LV2UI_Write_Function write, LV2UI_Controller controller,
                    const LV2_Feature* const* features, int channels);
    [[nodiscard]] double HostScaleFactor() const { return mHostScaleFactor; }
    [[nodiscard]] const ILv2PortPlan& Ports() const { return mPorts; }
    // A control port's value from the host (float protocol only): the parameter takes it (clamped and
    // stepped) and the controls follow on the next UpdateEditorControls. Values for a parameter the user is
    // dragging are the host's echo of our own writes and are not applied. A level output's value (the
    // plug-in's meters) goes to the level sink with the other levels the host sent last.
    void PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) noexcept;
    // Where the levels the plug-in reports go (the editor's meters read them on their timer).
    using LevelSink = std::function<void(const ILv2Levels& levels)>;
    void SetLevelSink(LevelSink sink) { mLevelSink = std::move(sink); }

    // IEditorDelegate -----------------------------------------------------------------------------------
    [[nodiscard]] const char* GetEffectName() const override { return mEffectName.c_str(); }
    [[nodiscard]] const IParameter* GetParam(int index) const override;
    [[nodiscard]] int GetParameterCount() const override { return static_cast<int>(mParams.size()); }
    // Applies the value and writes the parameter's plain value to its port.
    double SetParameterFromEditor(int paramIndex, double normalized) override;
    // touch(port, true) and touch(port, false), once per parameter however deep gestures nest.
    void BeginParameterGesture(int paramIndex) override;
    void EndParameterGesture(int paramIndex) override;
    // The format has no parameter menu of the host.
    [[nodiscard]] bool HasHostParameterMenu() const override { return false; }
    void ShowHostParameterMenu(int /*paramIndex*/, int /*x*/, int /*y*/) override {}
    // Asks the host through its resize feature.
    void ResizeEditor(int width, int height) override;
    // Hands the values the host sent to the controls, and redraws every control after any change.
    void UpdateEditorControls() override;
    bool WritePresetText(const char* path, std::span<const std::string_view> enumNames,
                         std::string_view presetName) const override;
    // Every value the text gives that differs from the current one (what it names, and in a text of an
    // older release the defaults of what that release did not have, as the plug-in's own editor does) is
    // applied and written inside a touch of its own; the controls follow.
    bool ApplyPresetTextFromEditor(std::string_view text,
                                   std::span<const std::string_view> enumNames) override;

private:
    // Stores applied (a plain value the parameter accepts) and notes the controls' and redraw's work.
    void Store(int paramIndex, double applied, bool toControls);
    void WritePort(int paramIndex) const;
    void TakeLevel(uint32_t port, uint32_t size, uint32_t format, const void* buffer);

    std::string mEffectName;
    std::vector<std::unique_ptr<IParameter>> mParams;
    int mDeclaredCount = 0;
    std::unique_ptr<IEditorLink> mEditor;
    IControlUpdates mControlUpdates;
    ILv2PortPlan mPorts;
    LV2UI_Write_Function mWrite = nullptr;
    LV2UI_Controller mController = nullptr;
    const LV2UI_Touch* mTouch = nullptr;
    const LV2UI_Resize* mResize = nullptr;
    std::vector<int> mGestures; // open gestures per parameter
    double mHostScaleFactor = 0.0;
    ILv2Levels mLevels;
    LevelSink mLevelSink;
};

} // namespace cindermill
