#include "editor/x11/IGraphicsX11.h"

#include "core/IEffectBase.h"
#include "core/IParameter.h"
#include "editor/IControl.h"
#include "editor/IFontCache.h"
#include "editor/IResourceImages.h"
#include "editor/ITextEntry.h"
#include "editor/raster/Text.h"
#include "editor/x11/DesktopServices.h"
#include "editor/x11/X11ChoiceMenu.h"
#include "editor/x11/X11Clipboard.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace cindermill {

namespace {

// Windows message-box answers and types.
constexpr int kIdYes = 6;
constexpr int kTypeYesNo = 4;
// The choice menu's text.
constexpr int kMenuTextSize = 14;

} // namespace

struct IGraphicsX11::OpenMenu {
    std::unique_ptr<IChoiceMenu> menu;
    ChoiceMenuDone done;
    std::unique_ptr<x11::X11ChoiceMenu> popup;
};

IGraphicsX11::IGraphicsX11(IEffectBase& plugin, int width, int height, int frameRate)
    : IGraphics(plugin, width, height, frameRate) {}

IGraphicsX11::~IGraphicsX11() {
    // The plug-in is going too (it owns this context): no gesture is reported to it any more.
    mPressDelivered = false;
    CloseEditorWindow();
}

// Window ---------------------------------------------------------------------------------------------------

void* IGraphicsX11::OpenEditorWindow(void* parent) {
    if (mRunLoop == nullptr || parent == nullptr) {
        return nullptr;
    }
    int x = 0, y = 0, width = Width(), height = Height();
    if (mWindow) {
        // A second open keeps the first window's size and place in its parent.
        mWindow->GetPosition(x, y);
        width = mWindow->Width();
        height = mWindow->Height();
        CloseEditorWindow();
    }
    mWindow = x11::X11EditorWindow::Open(reinterpret_cast<std::uintptr_t>(parent), x, y, width, height,
                                         GetTimerPeriodMs(), *mRunLoop, *this);
    if (!mWindow) {
        return nullptr;
    }
    MarkAllControlsDirty();
    return GetEditorWindow();
}

void IGraphicsX11::CloseEditorWindow() {
    if (mMenu) {
        mMenu->popup->Close(); // dismissed: its caller hears null
        FinishChoiceMenu();
    }
    if (mEntry) {
        CloseTextEntry();
    }
    // A gesture cut short by the window going ends as if the button had come up.
    if (mPressDelivered) {
        mPressDelivered = false;
        AbandonPress();
    }
    mWindow.reset();
    mPendingArea = {};
}

void* IGraphicsX11::GetEditorWindow() {
    return mWindow ? reinterpret_cast<void*>(static_cast<std::uintptr_t>(mWindow->WindowId())) : nullptr;
}

bool IGraphicsX11::PaintToWindow(const IRectangle& area) {
    if (!mWindow) {
        return false;
    }
    if (mEntry && area.Intersects(mEntry->Rect())) {
        mEntry->Draw(GetDrawBitmap()); // the field lies over the controls
    }
    const raster::Bitmap& bitmap = GetDrawBitmap();
    if (bitmap.Empty()) {
        return false;
    }
    mWindow->Paint(bitmap.Row(0), static_cast<int>(bitmap.Stride()), area.left, area.top, area.right,
                   area.bottom);
    return true;
}

void IGraphicsX11::SetEditorSize(int width, int height) {
    if (width == Width() && height == Height()) {
        return;
    }
    if (mEntry) {
        CloseTextEntry();
    }
    IGraphics::SetEditorSize(width, height);
    if (mWindow) {
        mWindow->Resize(width, height);
        mPendingArea = {0, 0, width, height};
    }
}

std::unique_ptr<raster::Bitmap> IGraphicsX11::LoadPlatformBitmap(int resourceId, const char* name) {
    return LoadResourceImage(resourceId, name);
}

void IGraphicsX11::HidePointer() {
    if (mWindow) {
        mWindow->HidePointer();
    }
}

void IGraphicsX11::ShowPointer() {
    if (mWindow) {
        mWindow->ShowPointer();
    }
}

void IGraphicsX11::Redraw(const IRectangle& extra) {
    IRectangle area = extra.Union(mPendingArea);
    mPendingArea = {};
    CollectDirtyArea(area);
    if (!area.Empty()) {
        DrawArea(area);
    }
}

// Window events
// ----------------------------------------------------------------------------------------------

void IGraphicsX11::OnWindowTick() {
    x11::ReapChildren();
    if (mMenu) {
        mMenu->popup->OnTick();
        // The editor's window going (the host destroyed its parent) dismisses the menu.
        if (mMenu->popup->IsDone() || !mWindow->Exists()) {
            FinishChoiceMenu();
            return;
        }
    }
    if (mEntry && mEntry->PendingStep() != ITextEntry::Step::kNone) {
        RunTextEntryStep();
        return;
    }
    IRectangle area = OnTimerTick().Union(mPendingArea);
    mPendingArea = {};
    if (!area.Empty()) {
        DrawArea(area);
    }
}

void IGraphicsX11::OnWindowExpose(int left, int top, int right, int bottom) {
    Redraw({left, top, right, bottom});
}

void IGraphicsX11::OnWindowMouseDown(int x, int y, const IMouseKeys& keys) {
    if (mEntry) {
        PressWithTextEntry(x, y);
        return;
    }
    // The keyboard focus stays where the host has it: a press takes it only for a text field it opens.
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

void IGraphicsX11::OnWindowMouseUp(int x, int y, const IMouseKeys& keys) {
    // A release whose press went to the text field (or never reached the editor) is not the editor's.
    if (!mPressDelivered) {
        return;
    }
    mPressDelivered = keys.left || keys.right;
    OnMouseUp(x, y, keys);
}

void IGraphicsX11::OnWindowMouseMove(int x, int y, const IMouseKeys& keys) {
    if (keys.left || keys.right) {
        if (!mEntry && mPressDelivered && GetMouseCapture() >= 0) {
            OnMouseDrag(x, y, keys);
        }
        return;
    }
    OnMouseHover(x, y, keys);
}

void IGraphicsX11::OnWindowDoubleClick(int x, int y, const IMouseKeys& keys) {
    if (mEntry) {
        PressWithTextEntry(x, y);
        return;
    }
    mPressDelivered = true;
    // A control that takes the double-click as a press holds the pointer through the button's grab.
    OnMouseDoubleClick(x, y, keys);
}

void IGraphicsX11::OnWindowWheel(int x, int y, const IMouseKeys& keys, int steps) {
    if (mEntry) {
        mEntry->Cancel();
        return;
    }
    OnMouseWheel(x, y, keys, steps);
}

bool IGraphicsX11::OnWindowKeyDown(int x, int y, const IKeyInput& key) {
    if (mEntry) {
        return TextEntryKey(key);
    }
    const int code = EditorKeyCode(key);
    return code >= 0 && OnKeyDown(x, y, code);
}

void IGraphicsX11::OnWindowConnectionLost() {
    CloseEditorWindow();
}

void IGraphicsX11::OnWindowFocusLost() {
    if (mEntry) {
        mEntry->Cancel();
    }
}

// Text entry -----------------------------------------------------------------------------------------------

void IGraphicsX11::OpenTextEntry(IControl& control, const ITextStyle& style, const IRectangle& rect,
                                 std::string_view initialText, const IParameter* parameter) {
    if (mEntry || !mWindow) {
        return;
    }
    mEntry = std::make_unique<ITextEntry>(control, style, rect, initialText, parameter);
    mWindow->TakeFocus();
    PaintTextEntry();
}

void IGraphicsX11::CancelTextEntry() {
    if (mEntry) {
        mEntry->Cancel();
    }
}

void IGraphicsX11::PaintTextEntry() {
    if (!mEntry || !mWindow) {
        return;
    }
    raster::Bitmap& bitmap = GetDrawBitmap();
    mEntry->Draw(bitmap);
    const IRectangle box = mEntry->Rect();
    mWindow->Paint(bitmap.Row(0), static_cast<int>(bitmap.Stride()), box.left, box.top, box.right,
                   box.bottom);
}

void IGraphicsX11::PressWithTextEntry(int x, int y) {
    mPressDelivered = false;
    if (mEntry->OnPress(x, y)) {
        PaintTextEntry();
    }
}

bool IGraphicsX11::TextEntryKey(const IKeyInput& key) {
    if (mEntry->OnKey(key)) {
        PaintTextEntry();
    }
    return true; // the field keeps every key while it has the focus
}

void IGraphicsX11::RunTextEntryStep() {
    std::unique_ptr<ITextEntry> entry = std::move(mEntry);
    if (mWindow) {
        mWindow->ReturnFocus();
    }
    const IRectangle box = entry->Rect();
    entry->RunStep();
    Redraw(box);
}

void IGraphicsX11::CloseTextEntry() {
    mPendingArea = mPendingArea.Union(mEntry->Rect());
    mEntry.reset();
    if (mWindow) {
        mWindow->ReturnFocus();
    }
}

// Menu
// -------------------------------------------------------------------------------------------------------

IChoiceMenu* IGraphicsX11::ShowChoiceMenu(IChoiceMenu& /*menu*/, const IRectangle& /*rect*/) {
    return nullptr;
}

void IGraphicsX11::OpenChoiceMenu(std::unique_ptr<IChoiceMenu> menu, const IRectangle& rect,
                                  ChoiceMenuDone done) {
    ReleasePointerCapture();
    if (!mWindow || mMenu || !menu) {
        if (done) {
            done(nullptr);
        }
        return;
    }
    ITextStyle style("Ubuntu", kMenuTextSize, IArgb{255, 255, 255, 255});
    style.quality = kQualityClearType;
    raster::Font* font = GetCachedFont(style);
    int originX = 0, originY = 0;
    mWindow->GetScreenOrigin(originX, originY);
    mMenu = std::make_unique<OpenMenu>();
    mMenu->menu = std::move(menu);
    mMenu->done = std::move(done);
    mMenu->popup = std::make_unique<x11::X11ChoiceMenu>(mWindow->GetDisplay(), font, kMenuTextSize);
    mWindow->SetEventSink(this);
    if (!mMenu->popup->Start(*mMenu->menu, originX + rect.left, originY + rect.bottom, originY + rect.top)) {
        FinishChoiceMenu();
    }
}

void IGraphicsX11::OnX11Event(const _XEvent& event) {
    if (mMenu && mMenu->popup->HandleEvent(event) && mMenu->popup->IsDone()) {
        FinishChoiceMenu();
    }
}

void IGraphicsX11::FinishChoiceMenu() {
    if (!mMenu) {
        return;
    }
    std::unique_ptr<OpenMenu> open = std::move(mMenu);
    open->popup->Close();
    if (mWindow) {
        mWindow->SetEventSink(nullptr);
        mPendingArea = {0, 0, WindowWidth(), WindowHeight()};
    }
    // The caller may do anything now, even close the editor: nothing of ours is used after it.
    if (open->done) {
        open->done(open->popup->Chosen());
    }
}

// Services
// ---------------------------------------------------------------------------------------------------

int IGraphicsX11::ShowMessageBox(std::string_view text, std::string_view caption, int type) {
    return x11::ShowMessage(std::string(text), std::string(caption), type);
}

void IGraphicsX11::GetHostFolder(std::string& out) {
    out = x11::HostFolder();
}

void IGraphicsX11::GetModuleFolder(std::string& out) {
    out = x11::ModuleFolder();
}

void IGraphicsX11::GetDesktopFolder(std::string& out) {
    out = x11::DesktopFolder();
}

void IGraphicsX11::GetAppDataFolder(std::string& out) {
    out = x11::AppDataFolder();
}

void IGraphicsX11::AskForFile(std::string& fileName, int action, std::string& directory,
                              std::string_view extensions) {
    if (!mWindow) {
        fileName.clear();
        return;
    }
    const std::string start = directory.empty() ? x11::DesktopFolder() : directory;
    const std::optional<std::string> path =
        x11::AskForFilePath(action == 1, start, fileName, std::string(extensions));
    if (!path) {
        fileName.clear();
        return;
    }
    const std::string folder = x11::FolderOfFile(*path);
    if (!folder.empty()) {
        directory = folder;
    }
    fileName = *path;
}

bool IGraphicsX11::AskForColour(IArgb& colour, std::string_view prompt) {
    if (!mWindow) {
        return false;
    }
    const std::optional<x11::Rgb> chosen =
        x11::AskForRgb({colour.red, colour.green, colour.blue}, std::string(prompt));
    if (!chosen) {
        return false;
    }
    colour.red = chosen->red;
    colour.green = chosen->green;
    colour.blue = chosen->blue;
    return true;
}

bool IGraphicsX11::OpenWebAddress(std::string_view url, std::string_view title, std::string_view confirmText,
                                  std::string_view failureText) {
    if (!confirmText.empty() &&
        x11::ShowMessage(std::string(confirmText), std::string(title), kTypeYesNo) != kIdYes) {
        return false;
    }
    if (x11::OpenWebAddress(std::string(url))) {
        return true;
    }
    if (!failureText.empty()) {
        x11::ShowMessage(std::string(failureText), std::string(title), 0);
    }
    return false;
}

bool IGraphicsX11::GetClipboardText(std::string& out) {
    if (!mWindow) {
        return false;
    }
    const std::optional<std::string> text =
        x11::ReadClipboardText(mWindow->GetDisplay(), mWindow->WindowId());
    if (!text || text->empty()) {
        return false;
    }
    out = *text;
    return true;
}

} // namespace cindermill
