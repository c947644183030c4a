// The one parameter route of IEffectBase and the editor hand-over.
#include "core/IEffectBase.h"
#include "core/IPresetTextReader.h"

#include <cmath>
#include <mutex>

namespace cindermill {

namespace {

// How the route treats a change from one origin. This table is the only place where origins differ.
struct IOriginRules {
    bool normalized = false;    // the value is normalised (else plain)
    bool onlyIfChanged = false; // a value equal to the stored one is dropped: no hook, no editor, no host
    bool postToEditor = false;  // the editor's controls are posted the new value
    bool dropPending = false;   // a value posted to the controls earlier is older: it is not handed over
    bool runHook = false;       // OnParameterChanged runs (kState: the loader runs every hook at the end)
    bool reportAsGiven = false; // the host hears the value as given (inside the editor's own gesture)
    bool reportGesture = false; // the host hears a whole gesture with the applied value
};

constexpr IOriginRules RulesOf(IChangeOrigin origin) {
    switch (origin) {
    case IChangeOrigin::kHostAutomation: // hosts repeat values; the host knows them already
        return {.normalized = true, .onlyIfChanged = true, .postToEditor = true, .runHook = true};
    case IChangeOrigin::kHostEdit: // also the host's echo of our own reports: no echo to the controls
        return {.normalized = true, .onlyIfChanged = true, .postToEditor = true, .runHook = true};
    case IChangeOrigin::kEditor: // the control that moved already shows its value
        return {.normalized = true, .dropPending = true, .runHook = true, .reportAsGiven = true};
    case IChangeOrigin::kState: // restored by the host, or a preset the host chose
        return {.postToEditor = true};
    case IChangeOrigin::kPresetText: // a user action: a whole gesture on every changed parameter
        return {.onlyIfChanged = true, .postToEditor = true, .runHook = true, .reportGesture = true};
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
    if (rules.dropPending) {
        mControlUpdates.Discard(paramIndex);
    }
    if (rules.runHook) {
        OnParameterChanged(paramIndex);
    }
    // The host hears of it once the mutex is released (FlushHostReports).
    if (rules.reportAsGiven) {
        QueueHostReport(IHostReport::IKind::kValue, paramIndex, value);
    }
    if (rules.reportGesture) {
        QueueHostReport(IHostReport::IKind::kBegin, paramIndex, 0.0);
        QueueHostReport(IHostReport::IKind::kValue, paramIndex, param->GetNormalizedValue());
        QueueHostReport(IHostReport::IKind::kEnd, paramIndex, 0.0);
    }
    return changed;
}

double IEffectBase::SetParameterFromEditor(int paramIndex, double normalized) {
    double applied = normalized;
    {
        // One hold of the (recursive) mutex around the change and the read-back, so that the value
        // returned is the one this change applied, not one the audio thread set just after.
        std::lock_guard lock(mMutex);
        ChangeParameter(paramIndex, normalized, IChangeOrigin::kEditor);
        if (const IParameter* param = GetParam(paramIndex)) {
            applied = param->GetNormalizedValue();
        }
    }
    FlushHostReports();
    return applied;
}

void IEffectBase::BeginParameterGesture(int paramIndex) {
    QueueHostReport(IHostReport::IKind::kBegin, paramIndex, 0.0);
    FlushHostReports();
}

void IEffectBase::EndParameterGesture(int paramIndex) {
    QueueHostReport(IHostReport::IKind::kEnd, paramIndex, 0.0);
    FlushHostReports();
}

void IEffectBase::QueueHostReport(IHostReport::IKind kind, int paramIndex, double normalized) {
    std::lock_guard lock(mMutex);
    try {
        mHostReports.push_back({kind, paramIndex, normalized});
    } catch (...) {
        // Without memory the report is lost; the host reads the value back when it next asks.
    }
}

void IEffectBase::FlushHostReports() {
    // A host may call back into the plug-in from a report; the outer loop sends what that queues.
    if (mFlushingReports) {
        return;
    }
    mFlushingReports = true;
    for (;;) {
        {
            std::lock_guard lock(mMutex);
            if (mHostReports.empty()) {
                break;
            }
            mSendingReports.swap(mHostReports);
        }
        // No lock of ours is held here: the host may wait for its audio thread.
        for (const IHostReport& report : mSendingReports) {
            switch (report.kind) {
            case IHostReport::IKind::kBegin:
                mHost.BeginGesture(report.paramIndex);
                break;
            case IHostReport::IKind::kValue:
                mHost.ReportValue(report.paramIndex, report.normalized);
                break;
            case IHostReport::IKind::kEnd:
                mHost.EndGesture(report.paramIndex);
                break;
            }
        }
        mSendingReports.clear();
    }
    mFlushingReports = false;
    // A latency the change made is reported after the values, which the host may read with it.
    FlushLatencyReport();
}

void IEffectBase::RefreshParameterControls() {
    for (int i = 0; i < GetParameterCount(); ++i) {
        mControlUpdates.Post(i, mParameters[static_cast<std::size_t>(i)]->GetNormalizedValue());
    }
}

void IEffectBase::UpdateEditorControls() {
    if (IEditorLink* editor = mEditor.get()) {
        mControlUpdates.Take(
            [editor](int paramIndex, double normalized) {
                editor->SetControlsFromParameter(paramIndex, normalized, true);
            },
            [editor] { editor->MarkAllControlsDirty(); });
    }
    // A latency that automation changed while processing is told to the host from here, its UI thread.
    FlushLatencyReport();
}

bool IEffectBase::WritePresetText(const char* path, std::span<const std::string_view> enumNames,
                                  std::string_view presetName) const {
    return WritePresetTextFile(path, *this, mDeclaredParameterCount, enumNames, presetName);
}

std::string IEffectBase::FormatPresetText(std::span<const std::string_view> enumNames,
                                          std::string_view presetName) const {
    return cindermill::FormatPresetText(*this, mDeclaredParameterCount, enumNames, presetName);
}

bool IEffectBase::ApplyPresetTextFromEditor(std::string_view text,
                                            std::span<const std::string_view> enumNames) {
    IPresetTextReader reader(*this, mDeclaredParameterCount, enumNames);
    reader.ParsePresetText(text);
    if (reader.NamedCount() == 0) {
        return false;
    }
    {
        std::lock_guard lock(mMutex);
        for (int i = 0; i < static_cast<int>(reader.Values().size()); ++i) {
            double plain = 0.0;
            if (reader.ValueToApply(i, plain)) {
                ChangeParameter(i, plain, IChangeOrigin::kPresetText);
            }
        }
        OnPresetRestored();
    }
    FlushHostReports();
    return true;
}

} // namespace cindermill
