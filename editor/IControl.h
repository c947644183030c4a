#pragma once
// The base of every control: a rectangle of the editor bound to at most one parameter.

#include "editor/IEditorTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace cindermill {

class IEditorDelegate;
class IGraphics;
class IParameter;

// A control bound to a parameter shows the plug-in core's value: the core's normalised value (0..1) is the
// truth, and the control's value is its copy of it, which it draws. A user's change leaves through
// SendUserValue, which sends the value to the core (and so to the host) and takes back, as the copy, the
// value the core applied (stepped and clamped); values from the plug-in side replace the copy through
// SetValueFromParameter and are never sent back from there. What a drag or a
// wheel turn moves is the gesture's own unstepped value (GestureValue), so that moves finer than the
// parameter's step still add up. A control without a parameter keeps the value it is given. All of it runs
// on the editor's UI thread.
class IControl {
public:
    // One extra parameter a control may follow besides its own; none in this editor.
    struct AuxParam {
        double value = 0.0;
        int paramIndex = -1;
    };

    IControl(IEditorDelegate& plugin, const IRectangle& rect, int paramIndex = -1, IBlendMode blend = {});
    IControl(const IControl&) = delete;
    IControl& operator=(const IControl&) = delete;
    virtual ~IControl();

    // Right button: PromptForValue().
    virtual void OnMouseDown(int x, int y, const IMouseKeys& keys);
    virtual void OnMouseUp(int x, int y, const IMouseKeys& keys);
    virtual void OnMouseDrag(int x, int y, int dx, int dy, const IMouseKeys& keys);
    // Back to the default value once it is known.
    virtual void OnMouseDoubleClick(int x, int y, const IMouseKeys& keys);
    // Moves the value by 0.01 per step (0.001 with control or shift).
    virtual void OnMouseWheel(int x, int y, const IMouseKeys& keys, int steps);
    // Returns whether the key was taken; the base takes none.
    virtual bool OnKeyDown(int x, int y, int keyCode);
    virtual void OnMouseHover(int x, int y, const IMouseKeys& keys);
    virtual void OnMouseLeave();
    // Draws into the graphics context's draw bitmap; returns success.
    virtual bool Draw(IGraphics& graphics) = 0;
    // A value from the plug-in side. The first one also becomes the default.
    virtual void SetValueFromParameter(double value);
    [[nodiscard]] virtual const std::string& GetLastText() const { return mLastText; }
    // Text typed into a field opened for a control without a parameter.
    virtual void OnTextEntered(std::string_view text);
    virtual void SetHidden(bool hidden);
    // Greyed controls draw at a quarter opacity and are not hit.
    virtual void SetGreyed(bool greyed);
    [[nodiscard]] virtual bool HitTest(int x, int y) const { return mTargetRect.Contains(x, y); }
    // Clamps the value, marks the control dirty and, with pushToPlugin, sends the value to the plug-in core
    // and takes the value the core applied as the control's value (the clamped value sent stays the
    // gesture's value). Controls say which they mean: MarkDirty(false) only redraws, SendUserValue sends.
    virtual void MarkDirty(bool pushToPlugin);
    // A user's action changed the value: clamps it, marks the control for redraw and sends it to the
    // plug-in core, which reports it to the host. The only way a control sends a value.
    void SendUserValue() { MarkDirty(true); }
    virtual void MarkClean();
    [[nodiscard]] virtual bool IsDirty() const { return mDirty; }
    virtual void OnIdleTick();
    virtual void SetAuxValueFromParameter(int auxIndex, double value);

    // A value chosen by the user in a prompt: stored and sent when it differs.
    void SetValueFromUser(double value);
    // Opens a prompt for the parameter: over the control when the parameter has display texts, else over
    // a 30 x 16 box centred on it. Nothing without a parameter or while prompting is disabled.
    void PromptForValue();
    void PromptForValue(const IRectangle& rect);

    // Fields ----------------------------------------------------------------------------------------------
    [[nodiscard]] IEditorDelegate& GetPlugin() const { return *mPlugin; }
    [[nodiscard]] int ParamIndex() const { return mParamIndex; }
    [[nodiscard]] double Value() const { return mValue; }
    void SetValue(double value) { mValue = value; }
    [[nodiscard]] double DefaultValue() const { return mDefaultValue; }
    [[nodiscard]] const IRectangle& Rect() const { return mRect; }
    [[nodiscard]] const IRectangle& TargetRect() const { return mTargetRect; }
    void SetTargetRect(const IRectangle& rect) { mTargetRect = rect; }
    [[nodiscard]] const ITextStyle& TextStyle() const { return mTextStyle; }
    [[nodiscard]] ITextStyle& TextStyle() { return mTextStyle; }
    [[nodiscard]] int GetTextEntryLength() const { return mTextEntryLength; }
    [[nodiscard]] bool IsHidden() const { return mHidden; }
    [[nodiscard]] bool IsGreyed() const { return mGreyed; }
    [[nodiscard]] bool DoubleClickAsSingle() const { return mDoubleClickAsSingle; }
    void SetDoubleClickAsSingle(bool on) { mDoubleClickAsSingle = on; }
    [[nodiscard]] bool IsPromptDisabled() const { return mPromptDisabled; }
    void SetPromptDisabled(bool disabled) { mPromptDisabled = disabled; }
    [[nodiscard]] const IBlendMode& Blend() const { return mBlend; }
    [[nodiscard]] std::vector<AuxParam>& AuxParams() { return mAuxParams; }
    // The graphics context the control was added to, or null before AddControl.
    [[nodiscard]] IGraphics* GetGraphics() const { return mGraphics; }

protected:
    void RequestRedraw() { mRedrawRequest = true; }
    // Where a drag or a wheel turn moves from: the unstepped value the last push sent, while the control
    // still holds what that push applied; else (a value came from the plug-in side since, or a press
    // started a new gesture) the control's value.
    [[nodiscard]] double GestureValue() const { return mValue == mSentApplied ? mSentValue : mValue; }
    // A press starts a gesture: its moves start from the control's value.
    void RestartGesture() { mSentApplied = -1.0; }
    void SetLastText(std::string_view text) { mLastText = text; }

private:
    friend class IGraphics;

    int mTextEntryLength = 9;
    ITextStyle mTextStyle;
    IEditorDelegate* mPlugin;
    IRectangle mRect;
    IRectangle mTargetRect;
    int mParamIndex;
    std::vector<AuxParam> mAuxParams;
    // The copy of the core's normalised value that the control draws (a control without a parameter: its
    // own value).
    double mValue = 0.0;
    // The unstepped value the last push sent and the value the core applied for it (-1: none).
    double mSentValue = 0.0;
    double mSentApplied = -1.0;
    double mDefaultValue = -1.0;
    double mClampLow = 0.0;
    double mClampHigh = 1.0;
    bool mDirty = true;
    bool mHidden = false;
    bool mGreyed = false;
    bool mRedrawRequest = false;
    bool mPromptDisabled = true;
    bool mDoubleClickAsSingle = false;
    IBlendMode mBlend;
    std::string mLastText;
    IGraphics* mGraphics = nullptr;
};

} // namespace cindermill
