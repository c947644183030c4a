#pragma once

#include "core/IParameter.h"

#include <span>
#include <string_view>

namespace cindermill {

// What the editor needs of the plug-in it shows, and nothing more: the parameters' values and texts, a
// user's change with its gesture, preset text in and out, the host's parameter menu, a resize and the
// hand-over of changes made elsewhere. The in-process core implements it over its own parameters; the
// LV2 UI, which runs in a process of its own, implements it over its copy of the parameter model. The
// editor calls it on the UI thread only.
class IEditorDelegate {
public:
    virtual ~IEditorDelegate() = default;

    // The effect's name, as preset files are named after it.
    [[nodiscard]] virtual const char* GetEffectName() const = 0;
    // The parameter at index (its value, range and texts), or null outside the list.
    [[nodiscard]] virtual const IParameter* GetParam(int index) const = 0;
    [[nodiscard]] virtual int GetParameterCount() const = 0;

    // A control changed a parameter, inside the gesture that BeginParameterGesture and
    // EndParameterGesture frame: the value is applied and the host hears it as given. Returns the
    // normalised value the parameter holds afterwards (stepped and clamped), which the control takes as
    // its own; for an unknown index or a non-finite value, normalized itself.
    virtual double SetParameterFromEditor(int paramIndex, double normalized) = 0;
    // The user starts and stops changing a parameter.
    virtual void BeginParameterGesture(int paramIndex) = 0;
    virtual void EndParameterGesture(int paramIndex) = 0;

    // Whether the host offers a context menu for parameters, and shows it at a position in the editor.
    [[nodiscard]] virtual bool HasHostParameterMenu() const = 0;
    virtual void ShowHostParameterMenu(int paramIndex, int x, int y) = 0;
    // Asks the host to give the editor's window this size in pixels.
    virtual void ResizeEditor(int width, int height) = 0;
    // Hands the changes made on other threads (or by the host) to the editor's controls, and tells the
    // host of a latency change that waits for its UI thread; the editor's timer calls it first on every
    // tick, with no lock held.
    virtual void UpdateEditorControls() = 0;

    // Writes the declared parameters as one line of preset text to the file at path (enumNames by
    // parameter index); false when the file cannot be written or a name is missing.
    virtual bool WritePresetText(const char* path, std::span<const std::string_view> enumNames,
                                 std::string_view presetName) const = 0;
    // Applies a line of preset text as the user's edit of every parameter it names and changes (each a
    // whole gesture toward the host); false, and nothing changes, when it names no parameter.
    virtual bool ApplyPresetTextFromEditor(std::string_view text,
                                           std::span<const std::string_view> enumNames) = 0;
};

} // namespace cindermill
