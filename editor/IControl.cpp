/*
 * Keeps a control's copy of a normalised parameter value in step with the user, the plug-in core
 * and the screen. User actions change the copy and call MarkDirty(true), which clamps it, sends it
 * and takes back what the core applied. Values arriving from the core use MarkDirty(false), so
 * they are not sent back. Drawing state is two flags: dirty, and a redraw request that MarkClean
 * turns into one more dirty pass.
 */
#include "editor/IControl.h"

#include "core/IEditorDelegate.h"
#include "editor/IGraphics.h"

namespace cindermill {

IControl::IControl(IEditorDelegate& plugin, const IRectangle& rect, int paramIndex, IBlendMode blend)
    : mPlugin(&plugin), mRect(rect), mTargetRect(rect), mParamIndex(paramIndex), mBlend(blend) {}

IControl::~IControl() = default;

void IControl::OnMouseDown(int /*x*/, int /*y*/, const IMouseKeys& keys) {
    if (keys.right) {
        PromptForValue();
    }
}

void IControl::OnMouseUp(int /*x*/, int /*y*/, const IMouseKeys& /*keys*/) {}

void IControl::OnMouseDrag(int /*x*/, int /*y*/, int /*dx*/, int /*dy*/, const IMouseKeys& /*keys*/) {}

void IControl::OnMouseDoubleClick(int /*x*/, int /*y*/, const IMouseKeys& /*keys*/) {
    // The default stays negative until the first value arrives from the plug-in side, so before
    // that a double-click does nothing.
    if (mDefaultValue >= 0.0) {
        mValue = mDefaultValue;
        SendUserValue();
    }
}

void IControl::OnMouseWheel(int /*x*/, int /*y*/, const IMouseKeys& keys, int steps) {
    // Starting from GestureValue lets small turns add up on a stepped parameter: if 0.51 is sent
    // and the core applies 0.5, the next step sends 0.52, not 0.51 again.
    mValue = GestureValue() + steps * ((keys.control || keys.shift) ? 0.001 : 0.01);
    SendUserValue();
}

bool IControl::OnKeyDown(int /*x*/, int /*y*/, int /*keyCode*/) {
    return false;
}

void IControl::OnMouseHover(int /*x*/, int /*y*/, const IMouseKeys& /*keys*/) {}

void IControl::OnMouseLeave() {}

void IControl::SetValueFromParameter(double value) {
    // The first value fills both fields, so the comparison below finds no change; the control
    // still gets drawn because it starts out dirty.
    if (mDefaultValue < 0.0) {
        mDefaultValue = mValue = value;
    }
    if (value != mValue) {
        mValue = value;
        MarkDirty(false);
        mRedrawRequest = true;
    }
}

void IControl::OnTextEntered(std::string_view /*text*/) {}

void IControl::SetHidden(bool hidden) {
    mHidden = hidden;
    mRedrawRequest = true;
    MarkDirty(false);
}

void IControl::SetGreyed(bool greyed) {
    mGreyed = greyed;
    mBlend.weight = greyed ? 0.25f : 1.0f;
    MarkDirty(false);
}

void IControl::MarkDirty(bool pushToPlugin) {
    // Clamping comes before the push so that the remembered gesture value stays in range too, and
    // a wheel turned past the end responds at once when reversed.
    if (mClampLow > mValue) {
        mValue = mClampLow;
    } else if (mValue > mClampHigh) {
        mValue = mClampHigh;
    }
    mDirty = true;
    if (pushToPlugin && mParamIndex >= 0) {
        mSentValue = mValue;
        const double applied = mPlugin->SetParameterFromEditor(mParamIndex, mValue);
        // An unknown parameter leaves nothing to take back.
        if (applied >= 0.0 && applied <= 1.0) {
            mValue = applied;
        }
        // While mValue still equals this, GestureValue continues from mSentValue; a different
        // value from the plug-in side breaks the match and the next move starts there.
        mSentApplied = mValue;
    }
}

void IControl::MarkClean() {
    // A pending request keeps the control dirty through one further pass; the next call finds it
    // cleared and the control becomes clean.
    mDirty = mRedrawRequest;
    mRedrawRequest = false;
}

void IControl::OnIdleTick() {}

void IControl::SetAuxValueFromParameter(int auxIndex, double value) {
    if (auxIndex < 0 || static_cast<std::size_t>(auxIndex) >= mAuxParams.size()) {
        return;
    }
    AuxParam& aux = mAuxParams[static_cast<std::size_t>(auxIndex)];
    if (aux.value != value) {
        aux.value = value;
        MarkDirty(false);
        mRedrawRequest = true;
    }
}

void IControl::SetValueFromUser(double value) {
    if (value != mValue) {
        mValue = value;
        SendUserValue();
        mRedrawRequest = true;
    }
}

void IControl::PromptForValue() {
    if (mParamIndex < 0 || mPromptDisabled) {
        return;
    }
    const IParameter* param = mPlugin->GetParam(mParamIndex);
    if (param != nullptr && !param->DisplayTexts().empty()) {
        PromptForValue(mRect);
        return;
    }
    const auto cx = static_cast<int>(static_cast<float>(mRect.left + mRect.right) * 0.5f);
    const auto cy = static_cast<int>(static_cast<float>(mRect.top + mRect.bottom) * 0.5f);
    PromptForValue(IRectangle{cx - 15, cy - 8, cx + 15, cy + 8});
}

void IControl::PromptForValue(const IRectangle& rect) {
    if (mParamIndex < 0 || mPromptDisabled) {
        return;
    }
    if (mGraphics != nullptr) {
        mGraphics->PromptForParameterValue(this, mPlugin->GetParam(mParamIndex), rect);
    }
    // This does not make the control dirty by itself; the request takes effect at the next
    // MarkClean.
    mRedrawRequest = true;
}

} // namespace cindermill
