#include "editor/IGraphicsWindowed.h"

#include "core/IEditorDelegate.h"

namespace cindermill {

void* IGraphicsWindowed::OpenEditorWindow(void* parent) {
    if (parent == nullptr) {
        return nullptr;
    }
    PrepareOpening(parent);
    DetectDesktopScale();
    IWindowPlace place{0, 0, WindowWidth(), WindowHeight()};
    if (HasWindow()) {
        const IWindowPlace old = GetWindowPlace();
        place.x = old.x;
        place.y = old.y;
        CloseEditorWindow();
    }
    if (!CreateWindowIn(parent, place)) {
        return nullptr;
    }
    MarkAllControlsDirty();
    return GetEditorWindow();
}

bool IGraphicsWindowed::PaintToWindow(const IRectangle& area) {
    if (!HasWindow() || GetDrawBitmap().Empty()) {
        return false;
    }
    if (mEntry && area.Intersects(mEntry->Rect())) {
        mEntry->Draw(GetDrawBitmap()); // the field lies over the controls
    }
    PresentArea(area);
    return true;
}

void IGraphicsWindowed::Redraw(const IRectangle& extra) {
    IRectangle area = extra.Union(mPendingArea);
    mPendingArea = {};
    CollectDirtyArea(area);
    if (!area.Empty()) {
        DrawArea(area);
    }
}

void IGraphicsWindowed::EndWindowInput() {
    if (mEntry) {
        CloseTextEntry();
    }
    // A gesture cut short by the window going ends as if the button had come up.
    if (mPressDelivered) {
        mPressDelivered = false;
        AbandonPress();
    }
}

// Window events
// ----------------------------------------------------------------------------------------------

void IGraphicsWindowed::OnWindowTick() {
    if (OnLayerTick()) {
        return;
    }
    if (mEntry && mEntry->PendingStep() != ITextEntry::Step::kNone) {
        RunTextEntryStep();
        return;
    }
    const IRectangle area = OnTimerTick().Union(mPendingArea);
    mPendingArea = {};
    if (!area.Empty()) {
        DrawArea(area);
    }
}

void IGraphicsWindowed::OnWindowExpose(int left, int top, int right, int bottom) {
    Redraw({left, top, right, bottom});
}

void IGraphicsWindowed::OnWindowMouseDown(int x, int y, const IMouseKeys& keys) {
    if (mEntry) {
        PressWithTextEntry(x, y);
        return;
    }
    mPressDelivered = true;
    OnMouseDown(x, y, keys);
    if (GetMouseCapture() >= 0) {
        return;
    }
    // Nothing holds the pointer: the press went to the host's menu, hit nothing, or opened a choice menu
    // that took the release. Its release is not the editor's, and a gesture begun for a choice menu ends.
    mPressDelivered = false;
    AbandonPress();
}

void IGraphicsWindowed::OnWindowMouseUp(int x, int y, const IMouseKeys& keys) {
    // A release whose press went to the text field (or never reached the editor) is not the editor's.
    if (!mPressDelivered) {
        return;
    }
    mPressDelivered = keys.left || keys.right;
    OnMouseUp(x, y, keys);
}

void IGraphicsWindowed::OnWindowMouseMove(int x, int y, const IMouseKeys& keys) {
    if (keys.left || keys.right) {
        if (!mEntry && mPressDelivered && GetMouseCapture() >= 0) {
            OnMouseDrag(x, y, keys);
        }
        return;
    }
    OnMouseHover(x, y, keys);
}

void IGraphicsWindowed::OnWindowDoubleClick(int x, int y, const IMouseKeys& keys) {
    if (mEntry) {
        PressWithTextEntry(x, y);
        return;
    }
    // The release comes to the editor: a control that took the double-click as a press holds the pointer
    // until then.
    mPressDelivered = true;
    OnMouseDoubleClick(x, y, keys);
}

void IGraphicsWindowed::OnWindowWheel(int x, int y, const IMouseKeys& keys, int steps) {
    if (mEntry) {
        mEntry->Cancel();
        return;
    }
    OnMouseWheel(x, y, keys, steps);
}

bool IGraphicsWindowed::OnWindowKeyDown(int x, int y, const IKeyInput& key) {
    if (mEntry) {
        if (mEntry->OnKey(key)) {
            PaintTextEntry();
        }
        return true; // the field keeps every key while it has the focus
    }
    const int code = EditorKeyCode(key);
    return code >= 0 && OnKeyDown(x, y, code);
}

void IGraphicsWindowed::OnWindowFocusLost() {
    if (mEntry) {
        mEntry->Cancel();
    }
}

void IGraphicsWindowed::OnWindowLost() {
    CloseEditorWindow();
}

void IGraphicsWindowed::OnWindowScaleChanged(double desktopScale) {
    if (SetDesktopScale(desktopScale)) {
        GetPlugin().ResizeEditor(WindowWidth(), WindowHeight());
        FitWindowToScale();
    }
}

void IGraphicsWindowed::FitWindowToScale() {
    if (!HasWindow()) {
        return;
    }
    // A field sits over a control whose place moved with the scale.
    if (ResizeWindow(WindowWidth(), WindowHeight())) {
        CloseTextEntry();
    }
    // The whole window at once: the window has no background of its own, so no other pixels ever show.
    mPendingArea = {};
    MarkAllControlsDirty();
    DrawArea({0, 0, WindowWidth(), WindowHeight()});
}

void IGraphicsWindowed::SetEditorSize(int width, int height) {
    if (!IsNewEditorSize(width, height)) {
        return;
    }
    EndWindowInput();
    IGraphics::SetEditorSize(width, height);
    if (HasWindow()) {
        ResizeWindow(WindowWidth(), WindowHeight());
        AddPendingArea({0, 0, WindowWidth(), WindowHeight()});
    }
}

// Dialogs and the browser
// ---------------------------------------------------------------------------------------------------

namespace {

// ShowMessageBox's button bits and answers (as on Windows).
constexpr int kMessageYesNo = 4;
constexpr int kAnswerYes = 6;

} // namespace

void IGraphicsWindowed::AskForFile(std::string& fileName, int action, std::string& directory,
                                   std::string_view extensions) {
    if (!HasWindow()) {
        fileName.clear();
        return;
    }
    std::string start = directory;
    if (start.empty()) {
        GetDesktopFolder(start);
    }
    const std::optional<IChosenFile> chosen = ShowFileDialog(action == 1, start, fileName, extensions);
    if (!chosen) {
        fileName.clear();
        return;
    }
    if (!chosen->folder.empty()) {
        directory = chosen->folder;
    }
    fileName = chosen->path;
}

bool IGraphicsWindowed::OpenWebAddress(std::string_view url, std::string_view title,
                                       std::string_view confirmText, std::string_view failureText) {
    if (!confirmText.empty() && ShowMessageBox(confirmText, title, kMessageYesNo) != kAnswerYes) {
        return false;
    }
    if (LaunchWebAddress(std::string(url))) {
        return true;
    }
    if (!failureText.empty()) {
        ShowMessageBox(failureText, title, 0);
    }
    return false;
}

// Text entry
// ---------------------------------------------------------------------------------------------------

void IGraphicsWindowed::OpenTextEntry(IControl& control, const ITextStyle& style, const IRectangle& rect,
                                      std::string_view initialText, const IParameter* parameter) {
    if (mEntry || !HasWindow()) {
        return;
    }
    mEntry = std::make_unique<ITextEntry>(control, style, rect, initialText, parameter);
    TakeKeyboardFocus();
    PaintTextEntry();
}

void IGraphicsWindowed::CancelTextEntry() {
    if (mEntry) {
        mEntry->Cancel();
    }
}

void IGraphicsWindowed::PaintTextEntry() {
    if (!mEntry || !HasWindow()) {
        return;
    }
    mEntry->Draw(GetDrawBitmap());
    PresentArea(mEntry->Rect());
}

void IGraphicsWindowed::PressWithTextEntry(int x, int y) {
    mPressDelivered = false;
    if (mEntry->OnPress(x, y)) {
        PaintTextEntry();
    }
}

void IGraphicsWindowed::RunTextEntryStep() {
    std::unique_ptr<ITextEntry> entry = std::move(mEntry);
    if (HasWindow()) {
        ReturnKeyboardFocus();
    }
    const IRectangle box = entry->Rect();
    entry->RunStep();
    Redraw(box);
}

void IGraphicsWindowed::CloseTextEntry() {
    if (!mEntry) {
        return;
    }
    mPendingArea = mPendingArea.Union(mEntry->Rect());
    mEntry.reset();
    if (HasWindow()) {
        ReturnKeyboardFocus();
    }
}

} // namespace cindermill
