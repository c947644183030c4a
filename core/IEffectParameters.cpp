// The one parameter route of IEffectBase and the editor hand-over.
#include "core/IEffectBase.h"
#include "core/IPresetTextReader.h"

#include <cmath>
#include <mutex>

namespace cindermill {

namespace {

// How the route treats a change from one origin. This table is the only place where origins differ.
struct IOriginRules {
    bool normalized;    // the value is normalised (else plain)
    bool onlyIfChanged; // a value equal to the stored one is dropped: no hook, no editor, no host
    bool postToEditor;  // the editor's controls are posted the new value
    bool runHook;       // OnParameterChanged runs (kState: its caller runs every hook after all values)
    bool reportAsGiven; // the host hears the value as given (inside the editor's own gesture)
    bool reportGesture; // the host hears a whole gesture with the applied value
};

constexpr IOriginRules RulesOf(IChangeOrigin origin) {
    switch (origin) {
    case IChangeOrigin::kHostAutomation: // hosts repeat values; the host knows them already
        return {true, true, true, true, false, false};
    case IChangeOrigin::kHostEdit: // also the host's echo of our own reports: no echo to the controls
        return {true, true, true, true, false, false};
    case IChangeOrigin::kEditor: // the control that moved already shows its value
        return {true, false, false, true, true, false};
    case IChangeOrigin::kState: // restored by the host, or a preset the host chose
        return {false, false, true, false, false, false};
    case IChangeOrigin::kPresetText: // a user action, like a gesture on every changed parameter
        return {false, true, true, true, false, true};
    }
    return {};
}

} // namespace

bool IEffectBase::ChangeParameter(int paramIndex, double value, IChangeOrigin origin) {
    const IOriginRules rules = RulesOf(origin);
    // A non-finite normalised value is no value at all; a non-finite plain one (a damaged state) gives
    // the default, as AppliedValue makes it.
    if (rules.normalized && !std::isfinite(value)) {
        return false;
    }
    std::lock_guard lock(mMutex);
    IParameter* param = GetParam(paramIndex);
    if (param == nullptr) {
        return false;
    }
    const double applied =
        rules.normalized ? param->AppliedValueOfNormalized(value) : param->AppliedValue(value);
    const bool changed = applied != param->Value();
    if (!changed && rules.onlyIfChanged) {
        return false;
    }
    param->SetValue(applied);
    if (rules.postToEditor) {
        mControlUpdates.Post(paramIndex, param->GetNormalizedValue());
    }
    if (rules.runHook) {
        OnParameterChanged(paramIndex);
    }
    if (rules.reportAsGiven) {
        ReportParameterToHost(paramIndex, value);
    }
    if (rules.reportGesture) {
        BeginParameterGesture(paramIndex);
        ReportParameterToHost(paramIndex, param->GetNormalizedValue());
        EndParameterGesture(paramIndex);
    }
    return changed;
}

void IEffectBase::SetParameterFromEditor(int paramIndex, double normalized) {
    ChangeParameter(paramIndex, normalized, IChangeOrigin::kEditor);
}

void IEffectBase::RefreshParameterControls() {
    for (int i = 0; i < GetParameterCount(); ++i) {
        mControlUpdates.Post(i, mParameters[static_cast<std::size_t>(i)]->GetNormalizedValue());
    }
}

void IEffectBase::UpdateEditorControls() {
    IEditorLink* editor = mEditor.get();
    if (editor == nullptr) {
        return;
    }
    mControlUpdates.Take(
        [editor](int paramIndex, double normalized) {
            editor->SetControlsFromParameter(paramIndex, normalized, true);
        },
        [editor] { editor->MarkAllControlsDirty(); });
}

bool IEffectBase::ApplyPresetTextFromEditor(std::string_view text,
                                            std::span<const std::string_view> enumNames) {
    IPresetTextReader reader(*this, enumNames);
    reader.ParsePresetText(text);
    if (reader.NamedCount() == 0) {
        return false;
    }
    std::lock_guard lock(mMutex);
    for (int i = 0; i < static_cast<int>(reader.Values().size()); ++i) {
        if (reader.IsNamed(i)) {
            ChangeParameter(i, reader.Values()[static_cast<std::size_t>(i)], IChangeOrigin::kPresetText);
        }
    }
    OnPresetRestored();
    return true;
}

} // namespace cindermill
