#include "editor/x11/IGraphicsX11.h"

#include "editor/IFontCache.h"
#include "editor/IResourceImages.h"
#include "editor/raster/Text.h"
#include "editor/x11/DesktopServices.h"
#include "editor/x11/X11ChoiceMenu.h"
#include "editor/x11/X11Clipboard.h"
#include "editor/x11/X11DesktopScale.h"

#include <algorithm>
#include <string>

namespace cindermill {

namespace {

// The choice menu's text.
constexpr int kMenuTextSize = 14;

} // namespace

// Everything a menu needs while it is on screen. The popup is started on the menu held here, so
// the menu is declared first: members are destroyed in reverse order, and the popup goes before
// the menu it shows.
struct IGraphicsX11::OpenMenu {
    std::unique_ptr<IChoiceMenu> menu;
    ChoiceMenuDone done;
    std::unique_ptr<x11::X11ChoiceMenu> popup;
};

IGraphicsX11::IGraphicsX11(IEditorDelegate& plugin, int width, int height, int frameRate)
    : IGraphicsWindowed(plugin, width, height, frameRate) {}

IGraphicsX11::~IGraphicsX11() {
    // The plug-in is going too (it owns this context): no gesture is reported to it any more.
    ForgetPress();
    CloseEditorWindow();
}

// Window ---------------------------------------------------------------------------------------------------

bool IGraphicsX11::CreateWindowIn(void* parent, const IWindowPlace& place) {
    if (mRunLoop == nullptr) {
        return false; // no thread of ours: without the host's loop the window could not run
    }
    mWindow = x11::X11EditorWindow::Open(reinterpret_cast<std::uintptr_t>(parent), place.x, place.y,
                                         place.width, place.height, GetTimerPeriodMs(), *mRunLoop, *this);
    return mWindow != nullptr;
}

IGraphicsWindowed::IWindowPlace IGraphicsX11::GetWindowPlace() const {
    IWindowPlace place{0, 0, mWindow->Width(), mWindow->Height()};
    mWindow->GetPosition(place.x, place.y);
    return place;
}

// The order matters: the menu is finished while mWindow still exists, because its popup uses the
// window's display and its event sink must be removed. The pending area is cleared last, since
// finishing the menu adds the whole window to it. Without a window or a menu the call is harmless,
// which the destructor relies on.
void IGraphicsX11::CloseEditorWindow() {
    if (mMenu) {
        mMenu->popup->Close(); // dismissed: its caller hears null
        FinishChoiceMenu();
    }
    EndWindowInput();
    mWindow.reset();
    ClearPendingArea();
}

void* IGraphicsX11::GetEditorWindow() {
    return mWindow ? reinterpret_cast<void*>(static_cast<std::uintptr_t>(mWindow->WindowId())) : nullptr;
}

// The result says whether a resize was requested: false without a window or when the window
// already has that size.
bool IGraphicsX11::ResizeWindow(int width, int height) {
    if (!mWindow || (mWindow->Width() == width && mWindow->Height() == height)) {
        return false;
    }
    mWindow->Resize(width, height);
    return true;
}

double IGraphicsX11::QueryDesktopScale() {
    return x11::QueryDesktopScale(mWindow ? mWindow->GetDisplay() : nullptr);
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

// Window events
// ----------------------------------------------------------------------------------------------

bool IGraphicsX11::OnLayerTick() {
    // Runs on each tick, menu or not, so that programs started without waiting, such as xdg-open,
    // do not linger as ended processes.
    x11::ReapChildren();
    if (mMenu) {
        // mWindow needs no null check below: a menu opens only when there is a window, and
        // CloseEditorWindow finishes the menu before it lets the window go.
        mMenu->popup->OnTick();
        // The editor's window going (the host destroyed its parent) dismisses the menu.
        if (mMenu->popup->IsDone() || !mWindow->Exists()) {
            FinishChoiceMenu();
            // Leaves at once, because the menu's callback may have closed the editor. True is
            // returned only for a tick that finished a menu.
            return true;
        }
    }
    return false;
}

void IGraphicsX11::PresentArea(const IRectangle& area) {
    const raster::Bitmap& bitmap = GetDrawBitmap();
    // The window may still be larger than the bitmap while a scale change waits for the host's resize.
    mWindow->Paint(bitmap.Row(0), static_cast<int>(bitmap.Stride()), area.left, area.top,
                   std::min<int>(area.right, bitmap.Width()), std::min<int>(area.bottom, bitmap.Height()));
}

void IGraphicsX11::TakeKeyboardFocus() {
    mWindow->TakeFocus();
}

void IGraphicsX11::ReturnKeyboardFocus() {
    mWindow->ReturnFocus();
}

// Menu
// -------------------------------------------------------------------------------------------------------

void IGraphicsX11::OpenChoiceMenu(std::unique_ptr<IChoiceMenu> menu, const IRectangle& rect,
                                  ChoiceMenuDone done) {
    // Comes before the checks, so a refused menu also leaves no pointer capture behind.
    ReleasePointerCapture();
    // One menu at a time: without a window, with a menu already open or with a null menu, the
    // request is refused. The caller still hears null, so it can rely on an answer.
    if (!mWindow || mMenu || !menu) {
        if (done) {
            done(nullptr);
        }
        return;
    }
    // Rounds to the nearest pixel and keeps at least 1: at scale 1.25, 14 becomes 17.5 and then
    // 18.
    const int textSize = std::max(static_cast<int>(kMenuTextSize * GetScale() + 0.5), 1);
    ITextStyle style("Ubuntu", textSize, IArgb{255, 255, 255, 255});
    style.quality = kQualityClearType;
    raster::Font* font = GetCachedFont(style);
    int originX = 0, originY = 0;
    // rect is relative to the window, while the popup is placed on the screen. With the origin at
    // (100, 50), a rect with left 10, top 20 and bottom 40 gives 110, 90 for its lower edge and 70
    // for its upper one.
    mWindow->GetScreenOrigin(originX, originY);
    mMenu = std::make_unique<OpenMenu>();
    mMenu->menu = std::move(menu);
    mMenu->done = std::move(done);
    mMenu->popup = std::make_unique<x11::X11ChoiceMenu>(mWindow->GetDisplay(), font, textSize);
    // Must be set before the popup starts, since the popup gets its events through OnX11Event.
    mWindow->SetEventSink(this);
    // A popup that cannot start ends the same way as a closed one, so the sink is removed and the
    // caller is answered.
    if (!mMenu->popup->Start(*mMenu->menu, originX + rect.left, originY + rect.bottom, originY + rect.top)) {
        FinishChoiceMenu();
    }
}

void IGraphicsX11::OnX11Event(const _XEvent& event) {
    // An event the popup does not handle changes nothing here; a menu that ends in some other way
    // is noticed by the next tick.
    if (mMenu && mMenu->popup->HandleEvent(event) && mMenu->popup->IsDone()) {
        FinishChoiceMenu();
    }
}

void IGraphicsX11::FinishChoiceMenu() {
    if (!mMenu) {
        return;
    }
    // Emptying mMenu before the callback lets the callback open another menu, and makes a nested
    // call of this method return at once. The local pointer keeps the menu and the popup alive
    // until the callback has returned.
    std::unique_ptr<OpenMenu> open = std::move(mMenu);
    open->popup->Close();
    if (mWindow) {
        mWindow->SetEventSink(nullptr);
        // Shows the whole editor again once the popups are gone.
        AddPendingArea({0, 0, WindowWidth(), WindowHeight()});
    }
    // The caller may do anything now, even close the editor: nothing of ours is used after it.
    if (open->done) {
        open->done(open->popup->Chosen());
    }
}

// Services
// ---------------------------------------------------------------------------------------------------

int IGraphicsX11::ShowMessageBox(std::string_view text, std::string_view caption, int type) {
    // Blocks until the box is answered. The type bits and the returned number follow the Windows
    // convention on both sides, so neither is translated.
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

std::optional<IGraphicsWindowed::IChosenFile> IGraphicsX11::ShowFileDialog(bool saving,
                                                                           const std::string& startFolder,
                                                                           const std::string& fileName,
                                                                           std::string_view extensions) {
    std::optional<std::string> path =
        x11::AskForFilePath(saving, startFolder, fileName, std::string(extensions));
    if (!path) {
        return std::nullopt;
    }
    std::string folder = x11::FolderOfFile(*path);
    return IChosenFile{std::move(*path), std::move(folder)};
}

bool IGraphicsX11::AskForColour(IArgb& colour, std::string_view prompt) {
    if (!mWindow) {
        return false;
    }
    const std::optional<x11::Rgb> chosen =
        x11::AskForRgb({colour.red, colour.green, colour.blue}, std::string(prompt));
    // On a cancel the caller's colour stays untouched. On success only red, green and blue are
    // replaced, so the alpha value is kept.
    if (!chosen) {
        return false;
    }
    colour.red = chosen->red;
    colour.green = chosen->green;
    colour.blue = chosen->blue;
    return true;
}

bool IGraphicsX11::LaunchWebAddress(const std::string& url) {
    return x11::OpenWebAddress(url);
}

bool IGraphicsX11::GetClipboardText(std::string& out) {
    if (!mWindow) {
        return false;
    }
    const std::optional<std::string> text =
        x11::ReadClipboardText(mWindow->GetDisplay(), mWindow->WindowId());
    // Empty clipboard text counts as none, and out is written only on success.
    if (!text || text->empty()) {
        return false;
    }
    out = *text;
    return true;
}

} // namespace cindermill
