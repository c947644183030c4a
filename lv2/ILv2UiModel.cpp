/*
 * Holds the UI's own copy of the effect's parameters and passes changes between the host and the
 * editor. A host value arrives in PortEvent, is stored and queued, and reaches the controls when
 * UpdateEditorControls empties the queue. An edit goes the other way: it is stored first and then
 * written to the parameter's port. AttachHost has to come before this traffic, since it builds the
 * port plan that translates between ports and parameters. Meter levels skip the queue and go
 * straight to the level sink.
 */
#include "lv2/ILv2UiModel.h"

#include "core/IPresetTextReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2_util.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

namespace cindermill {

// The declared count is limited to the parameters present: 12 declared with 10 given becomes 10,
// and -1 becomes 0. It and the gesture counters are sized from mParams, which must therefore be
// initialized before them.
ILv2UiModel::ILv2UiModel(std::string effectName, std::vector<std::unique_ptr<IParameter>> params,
                         int declaredCount)
    : mEffectName(std::move(effectName)), mParams(std::move(params)),
      mDeclaredCount(std::clamp(declaredCount, 0, static_cast<int>(mParams.size()))),
      mGestures(mParams.size(), 0) {
    mControlUpdates.Resize(GetParameterCount());
}

ILv2UiModel::~ILv2UiModel() {
    // The editor's controls point at this object: let it go first.
    mEditor.reset();
}

// Takes ownership of the editor; null leaves the current one in place. The new editor gets its
// values and bitmaps before it is stored, so an exception on the way keeps the old one.
void ILv2UiModel::AttachEditor(std::unique_ptr<IEditorLink> editor) {
    if (!editor) {
        return;
    }
    for (int i = 0; i < GetParameterCount(); ++i) {
        editor->SetControlsFromParameter(i, mParams[static_cast<std::size_t>(i)]->GetNormalizedValue(), true);
    }
    editor->CreateDrawBitmaps();
    mEditor = std::move(editor);
}

// Connects the model to the host, or returns false with the write function unset when the port
// plan cannot be built. The channel count must be that of the plug-in being shown, or the port
// numbers will not match its Turtle. The touch and resize pointers belong to the host and are
// kept, so they must outlive this use.
bool ILv2UiModel::AttachHost(LV2UI_Write_Function write, LV2UI_Controller controller,
                             const LV2_Feature* const* features, int channels) {
    try {
        mPorts = ILv2PortPlan(*this, channels, channels);
    } catch (...) {
        return false;
    }
    mWrite = write;
    mController = controller;
    if (features != nullptr) {
        mTouch = static_cast<const LV2UI_Touch*>(lv2_features_data(features, LV2_UI__touch));
        mResize = static_cast<const LV2UI_Resize*>(lv2_features_data(features, LV2_UI__resize));
        const auto* map = static_cast<const LV2_URID_Map*>(lv2_features_data(features, LV2_URID__map));
        const auto* options =
            static_cast<const LV2_Options_Option*>(lv2_features_data(features, LV2_OPTIONS__options));
        // Option keys and types are numbers handed out by the host's map, so without it the
        // options cannot be read. The array ends at key 0.
        if (map != nullptr && map->map != nullptr) {
            const LV2_URID scaleKey = map->map(map->handle, LV2_UI__scaleFactor);
            const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
            for (const LV2_Options_Option* o = options; o != nullptr && o->key != 0; ++o) {
                float value = 0.0f;
                if (o->key == scaleKey && o->type == floatType && o->size == sizeof(float) &&
                    o->value != nullptr) {
                    std::memcpy(&value, o->value, sizeof(value));
                    // A scale that is zero, negative or not finite is stored as 0.
                    mHostScaleFactor = std::isfinite(value) && value > 0.0f ? value : 0.0;
                }
            }
        }
    }
    // Every control shows the model's value from the first tick on.
    for (int i = 0; i < GetParameterCount(); ++i) {
        mControlUpdates.Post(i, mParams[static_cast<std::size_t>(i)]->GetNormalizedValue());
    }
    return true;
}

const IParameter* ILv2UiModel::GetParam(int index) const {
    return index >= 0 && index < GetParameterCount() ? mParams[static_cast<std::size_t>(index)].get()
                                                     : nullptr;
}

// Expects an index in range and a value the parameter can take, as neither is checked here.
void ILv2UiModel::Store(int paramIndex, double applied, bool toControls) {
    IParameter& param = *mParams[static_cast<std::size_t>(paramIndex)];
    param.SetValue(applied);
    if (toControls) {
        mControlUpdates.Post(paramIndex, param.GetNormalizedValue());
    } else {
        // Drops a host value still waiting for this control; the next tick would otherwise set the
        // control back to it.
        mControlUpdates.Discard(paramIndex);
    }
    // A change may change how other controls look (a switch that greys the panel): every control is
    // drawn again, as the effect asks for in the plug-in.
    mControlUpdates.PostRedrawAll();
}

void ILv2UiModel::WritePort(int paramIndex) const {
    const uint32_t port = mPorts.PortOfParameter(paramIndex);
    const IParameter* param = GetParam(paramIndex);
    // Without a port or a host connection the change stays in the model and nothing is sent.
    if (port == ILv2PortPlan::kNoPort || param == nullptr || mWrite == nullptr) {
        return;
    }
    // Ports carry plain values: the value applied.
    const auto value = static_cast<float>(param->Value());
    // Format 0 is LV2's mark for a single float on a control port, and the size must then be that
    // of a float.
    mWrite(mController, port, sizeof(value), 0, &value);
}

// Takes a port value from the host. Being noexcept, it ends the program if storing or the level
// sink throws.
void ILv2UiModel::PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) noexcept {
    if (mPorts.IsLevelPort(port)) {
        TakeLevel(port, size, format, buffer);
        return;
    }
    const int paramIndex = mPorts.ParameterOfPort(port);
    // While the user holds a control, host values for it are dropped, so the control does not jump
    // under the mouse.
    if (format != 0 || size != sizeof(float) || buffer == nullptr || paramIndex < 0 ||
        paramIndex >= GetParameterCount() || mGestures[static_cast<std::size_t>(paramIndex)] > 0) {
        return;
    }
    float value = 0.0f;
    std::memcpy(&value, buffer, sizeof(value));
    const IParameter& param = *mParams[static_cast<std::size_t>(paramIndex)];
    // An infinite value is out of range like any other and is clamped; NaN names no value at all.
    if (std::isnan(value)) {
        return;
    }
    const double applied =
        param.AppliedValueOfNormalized(param.NormalizeValue(ILv2PortPlan::PlainOfPortValue(param, value)));
    // The comparison uses the value after the parameter's own rules: 0.3 for a toggle means on, so
    // a toggle already on is left alone. This spares a redraw of the whole editor when the host
    // repeats a value.
    if (applied != param.Value()) {
        Store(paramIndex, applied, true);
    }
}

void ILv2UiModel::TakeLevel(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (format != 0 || size != sizeof(float) || buffer == nullptr) {
        return;
    }
    float value = 0.0f;
    std::memcpy(&value, buffer, sizeof(value));
    // A value of -0.5 becomes 0 and 40 becomes 16, while NaN or infinity counts as silence.
    value = std::isfinite(value) ? std::clamp(value, 0.0f, 16.0f) : 0.0f;
    // In stereo, counting from the first level port, side 0 has its peaks at 0 and 1, RMS at 2 and
    // 3 and clip at 4; side 1 starts at 5.
    for (int side = 0; side < ILv2Levels::kSides; ++side) {
        for (int c = 0; c < mPorts.MeterChannels(); ++c) {
            if (port == mPorts.PeakPort(side, c)) {
                mLevels.peak[side][c] = value;
            } else if (port == mPorts.RmsPort(side, c)) {
                mLevels.rms[side][c] = value;
            }
        }
        if (port == mPorts.ClipPort(side)) {
            mLevels.clipped[side] = value > 0.5f;
        }
    }
    mLevels.channels = mPorts.MeterChannels();
    // The sink gets the full set after each accepted level, with the latest known values in the
    // other fields.
    if (mLevelSink) {
        mLevelSink(mLevels);
    }
}

// Returns the normalized value the parameter really took, which may differ from the request. An
// unknown index or a non-finite number comes back unchanged and changes nothing.
double ILv2UiModel::SetParameterFromEditor(int paramIndex, double normalized) {
    const IParameter* param = GetParam(paramIndex);
    if (param == nullptr || !std::isfinite(normalized)) {
        return normalized;
    }
    // The control that made the change already shows it: nothing goes back to it.
    Store(paramIndex, param->AppliedValueOfNormalized(normalized), false);
    // Has to follow Store, because the port is sent the parameter's current value.
    WritePort(paramIndex);
    return param->GetNormalizedValue();
}

void ILv2UiModel::BeginParameterGesture(int paramIndex) {
    const uint32_t port = mPorts.PortOfParameter(paramIndex);
    if (port == ILv2PortPlan::kNoPort || paramIndex >= GetParameterCount()) {
        return;
    }
    // Gestures may nest: two begins count to 2 but tell the host once. The count runs even without
    // a touch feature, since PortEvent relies on it.
    if (mGestures[static_cast<std::size_t>(paramIndex)]++ == 0 && mTouch != nullptr &&
        mTouch->touch != nullptr) {
        mTouch->touch(mTouch->handle, port, true);
    }
}

void ILv2UiModel::EndParameterGesture(int paramIndex) {
    const uint32_t port = mPorts.PortOfParameter(paramIndex);
    // An end without a begin is ignored, which keeps the count from falling below zero.
    if (port == ILv2PortPlan::kNoPort || paramIndex >= GetParameterCount() ||
        mGestures[static_cast<std::size_t>(paramIndex)] == 0) {
        return;
    }
    if (--mGestures[static_cast<std::size_t>(paramIndex)] == 0 && mTouch != nullptr &&
        mTouch->touch != nullptr) {
        mTouch->touch(mTouch->handle, port, false);
    }
}

void ILv2UiModel::ResizeEditor(int width, int height) {
    if (mResize != nullptr && mResize->ui_resize != nullptr) {
        mResize->ui_resize(mResize->handle, width, height);
    }
}

void ILv2UiModel::UpdateEditorControls() {
    // Without an editor nothing is taken, so the updates wait in the queue.
    if (IEditorLink* editor = mEditor.get()) {
        mControlUpdates.Take(
            [editor](int paramIndex, double normalized) {
                editor->SetControlsFromParameter(paramIndex, normalized, true);
            },
            [editor] { editor->MarkAllControlsDirty(); });
    }
}

bool ILv2UiModel::WritePresetText(const char* path, std::span<const std::string_view> enumNames,
                                  std::string_view presetName) const {
    return WritePresetTextFile(path, *this, mDeclaredCount, enumNames, presetName);
}

bool ILv2UiModel::ApplyPresetTextFromEditor(std::string_view text,
                                            std::span<const std::string_view> enumNames) {
    IPresetTextReader reader(*this, mDeclaredCount, enumNames);
    reader.ParsePresetText(text);
    // A text that names no parameter is refused before anything changes.
    if (reader.NamedCount() == 0) {
        return false;
    }
    for (int i = 0; i < static_cast<int>(reader.Values().size()); ++i) {
        const IParameter& param = *mParams[static_cast<std::size_t>(i)];
        double plain = 0.0;
        if (!reader.ValueToApply(i, plain)) {
            continue;
        }
        const double applied = param.AppliedValue(plain);
        if (applied == param.Value()) {
            continue;
        }
        Store(i, applied, true);
        // Each write is wrapped in its own gesture, so the host sees a finished edit. Unchanged
        // parameters were skipped above and cause no host traffic.
        BeginParameterGesture(i);
        WritePort(i);
        EndParameterGesture(i);
    }
    return true;
}

} // namespace cindermill
