// The editor's dialogs and services on Windows: the choice menu, file and colour dialogs, web addresses,
// message boxes, folders and the clipboard.
#include "editor/win/IGraphicsWin.h"

#include <algorithm>
#include <commdlg.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <shellapi.h>
#include <shlobj.h>
#include <wininet.h>

namespace cindermill {

namespace {

// The ANSI calls below need a terminating zero, which a string_view does not promise. A temporary
// made in an argument list lives until the whole call has returned, so its c_str() can be passed
// straight in.
std::string Text(std::string_view text) {
    return std::string(text);
}

// The folder of a path, cut after its last backslash; empty without one or when it ends in one.
std::string FolderOfPath(const char* path, DWORD length) {
    // Zero is how GetModuleFileNameA reports failure, and what GetModuleFolder passes when there
    // is no module.
    if (length == 0) {
        return {};
    }
    const std::string full(path, length);
    const std::size_t separator = full.find_last_of('\\');
    if (separator == std::string::npos || separator + 1 == full.size()) {
        return {};
    }
    // The backslash stays, so a file name can be appended directly: "C:\Audio\host.exe" gives
    // "C:\Audio\".
    return full.substr(0, separator + 1);
}

// Builds the native menu of menu and its sub-menus. Every item of a menu whose range starts at the
// counter gets counter + its position; the counter moves past the menu before its sub-menus are built.
HMENU BuildMenu(const IChoiceMenu& menu, UINT& counter) {
    HMENU native = CreatePopupMenu();
    if (native == nullptr) {
        return nullptr;
    }
    // A menu reserves one identifier for each of its items before any sub-menu is numbered. A root
    // with three items takes 0 to 2, and a two-item sub-menu under it takes 3 and 4.
    // FindMenuOwning repeats this count to turn an identifier back into a menu and a position, so
    // the two must change together.
    const UINT start = counter;
    counter += static_cast<UINT>(menu.items.size());
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const IChoiceMenuItem& item = menu.items[i];
        // A separator gets no identifier but still uses up its position, so identifiers keep
        // matching indexes into items. A sub-menu set on a separator is not built.
        if ((item.flags & kItemSeparator) != 0) {
            AppendMenuA(native, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const std::string label = menu.ItemLabel(i);
        if (item.subMenu) {
            HMENU sub = BuildMenu(*item.subMenu, counter);
            if (sub != nullptr) {
                // Once attached, the sub-menu belongs to its parent and is destroyed with it, so
                // ShowChoiceMenu destroys only the root.
                AppendMenuA(native, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), label.c_str());
            }
            continue;
        }
        UINT flags = MF_STRING;
        if ((item.flags & kItemDisabled) != 0) {
            flags |= MF_GRAYED;
        }
        if ((item.flags & kItemTitle) != 0) {
            flags |= MF_DISABLED;
        }
        if ((item.flags & kItemChecked) != 0) {
            flags |= MF_CHECKED;
        }
        AppendMenuA(native, flags, start + static_cast<UINT>(i), label.c_str());
    }
    return native;
}

// The menu that owns identifier id, walking the tree in building order; null when none does.
IChoiceMenu* FindMenuOwning(IChoiceMenu& menu, UINT id, UINT& counter) {
    // With a root of three items and a sub-menu of two, identifier 4 misses the root's range 0 to
    // 2, then falls in the sub-menu's range 3 to 4 and yields index 1 there.
    const UINT start = counter;
    counter += static_cast<UINT>(menu.items.size());
    if (id >= start && id < counter) {
        // The choice is recorded in the owning menu as a position in its own items, not as the
        // identifier. Menus that do not own it are left as they were.
        menu.chosenIndex = static_cast<int32_t>(id - start);
        return &menu;
    }
    for (IChoiceMenuItem& item : menu.items) {
        // The separator test mirrors BuildMenu, which passes over such sub-menus. Counting one
        // here would shift the identifiers of all menus after it.
        if (item.subMenu && (item.flags & kItemSeparator) == 0) {
            if (IChoiceMenu* owner = FindMenuOwning(*item.subMenu, id, counter)) {
                return owner;
            }
        }
    }
    return nullptr;
}

// The colour chooser's title is the prompt.
UINT_PTR CALLBACK ColourHook(HWND dialog, UINT message, WPARAM /*wParam*/, LPARAM lParam) {
    // For WM_INITDIALOG the common dialog passes the CHOOSECOLORA structure in lParam, and
    // lCustData in it points to the title that AskForColour set. Returning 0 leaves each message
    // to the dialog's own handling.
    if (message == WM_INITDIALOG) {
        const auto* choose = reinterpret_cast<const CHOOSECOLORA*>(lParam);
        if (choose != nullptr && choose->lCustData != 0) {
            SetWindowTextA(dialog, reinterpret_cast<const char*>(choose->lCustData));
        }
    }
    return 0;
}

} // namespace

// Message boxes and the host's main window ---------------------------------------------------------------

HWND IGraphicsWin::HostMainWindow() {
    // The climb through the parents runs once, and its result and class name are kept for later
    // calls. Without a parent window the result is null, which gives a message box no owner.
    if (mHostMainWindow == nullptr && mParentWindow != nullptr) {
        HWND window = mParentWindow;
        while (HWND parent = GetParent(window)) {
            window = parent;
        }
        mHostMainWindow = window;
        char className[256] = {};
        GetClassNameA(window, className, sizeof(className));
        mHostMainWindowClass = className;
    }
    return mHostMainWindow;
}

int IGraphicsWin::ShowMessageBox(std::string_view text, std::string_view caption, int type) {
    return MessageBoxA(HostMainWindow(), Text(text).c_str(), Text(caption).c_str(), static_cast<UINT>(type));
}

// Choice menu --------------------------------------------------------------------------------------------

IChoiceMenu* IGraphicsWin::ShowChoiceMenu(IChoiceMenu& menu, const IRectangle& rect) {
    ReleasePointerCapture();
    // A mouse press captures the mouse for the editor, while the menu does its own mouse tracking.
    // Capture is therefore given up before the menu opens, but only when this window is the one
    // holding it.
    if (GetCapture() == EditorHwnd()) {
        ReleaseCapture();
    }
    UINT counter = 0;
    HMENU native = BuildMenu(menu, counter);
    if (native == nullptr) {
        return nullptr;
    }
    IChoiceMenu* result = nullptr;
    // The menu opens at the lower left corner of rect, which is in window coordinates, while
    // TrackPopupMenu wants screen coordinates.
    POINT corner{rect.left, rect.bottom};
    ClientToScreen(EditorHwnd(), &corner);
    // Without TPM_RETURNCMD the return value tells only whether the call worked. The choice itself
    // is posted to the editor window as WM_COMMAND.
    if (TrackPopupMenu(native, TPM_LEFTALIGN, corner.x, corner.y, 0, EditorHwnd(), nullptr)) {
        MSG message{};
        // The posted command is taken from the queue here, so it does not reach the window
        // procedure later. A menu dismissed without a choice posts none, and the result stays
        // null. A high word of zero marks a command that came from a menu.
        if (PeekMessageA(&message, EditorHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE) &&
            HIWORD(message.wParam) == 0) {
            UINT walk = 0;
            result = FindMenuOwning(menu, LOWORD(message.wParam), walk);
        }
    }
    DestroyMenu(native);
    // The whole window is marked for repainting, whatever part the menu covered. FALSE leaves out
    // erasing the background, as painting covers it.
    const RECT all{0, 0, WindowWidth(), WindowHeight()};
    InvalidateRect(EditorHwnd(), &all, FALSE);
    return result;
}

// Folders --------------------------------------------------------------------------------------------------

void IGraphicsWin::GetHostFolder(std::string& out) {
    char path[MAX_PATH] = {};
    out = FolderOfPath(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
}

void IGraphicsWin::GetModuleFolder(std::string& out) {
    char path[MAX_PATH] = {};
    out = FolderOfPath(path,
                       mModuleInstance != nullptr ? GetModuleFileNameA(mModuleInstance, path, MAX_PATH) : 0);
}

// This folder and the application data folder normally come without the trailing backslash that
// FolderOfPath keeps, so a caller has to add one before a file name. Both are empty when the shell
// call fails.
void IGraphicsWin::GetDesktopFolder(std::string& out) {
    char path[MAX_PATH] = {};
    out = SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOP, FALSE) ? path : "";
}

void IGraphicsWin::GetAppDataFolder(std::string& out) {
    char path[MAX_PATH] = {};
    out = SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path)) ? path : "";
}

// Dialogs ---------------------------------------------------------------------------------------------------

std::optional<IGraphicsWindowed::IChosenFile> IGraphicsWin::ShowFileDialog(bool saving,
                                                                           const std::string& startFolder,
                                                                           const std::string& fileName,
                                                                           std::string_view extensions) {
    char file[256] = {};
    char folder[256] = {};
    std::snprintf(file, sizeof(file), "%s", fileName.c_str());
    std::snprintf(folder, sizeof(folder), "%s", startFolder.c_str());

    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = EditorHwnd();
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof(file) - 1;
    dialog.lpstrInitialDir = folder;
    dialog.Flags = OFN_PATHMUSTEXIST;

    // "txt fxp" gives the filter "*.txt;*.fxp" as description and pattern, and "txt" as default.
    char filter[256] = {};
    char defaultExtension[16] = {};
    std::string patterns;
    std::size_t at = 0;
    while (at < extensions.size()) {
        const std::size_t end = std::min(extensions.find(' ', at), extensions.size());
        if (end > at) {
            if (!patterns.empty()) {
                patterns += ';';
            }
            patterns += "*." + std::string(extensions.substr(at, end - at));
            if (defaultExtension[0] == '\0') {
                std::snprintf(defaultExtension, sizeof(defaultExtension), "%s",
                              std::string(extensions.substr(at, end - at)).c_str());
            }
        }
        at = end + 1;
    }
    if (!patterns.empty() && patterns.size() * 2 + 3 <= sizeof(filter)) {
        // Description, zero, pattern, zero, zero.
        std::memcpy(filter, patterns.data(), patterns.size());
        std::memcpy(filter + patterns.size() + 1, patterns.data(), patterns.size());
        dialog.lpstrFilter = filter;
        dialog.lpstrDefExt = defaultExtension;
    }

    BOOL confirmed = FALSE;
    if (saving) {
        dialog.Flags |= OFN_OVERWRITEPROMPT;
        confirmed = GetSaveFileNameA(&dialog);
    } else {
        dialog.Flags |= OFN_FILEMUSTEXIST;
        confirmed = GetOpenFileNameA(&dialog);
    }
    if (!confirmed) {
        return std::nullopt;
    }
    IChosenFile chosen{file, {}};
    char drive[_MAX_DRIVE] = {};
    char dir[_MAX_DIR] = {};
    if (_splitpath_s(file, drive, sizeof(drive), dir, sizeof(dir), nullptr, 0, nullptr, 0) == 0) {
        chosen.folder = std::string(drive) + dir;
    }
    return chosen;
}

bool IGraphicsWin::AskForColour(IArgb& colour, std::string_view prompt) {
    if (EditorHwnd() == nullptr) {
        return false;
    }
    // The colour dialog reads and writes an array of exactly 16 custom colours. It is made zeroed
    // on first use and kept in the object, so colours the user mixes are there again the next
    // time.
    if (!mCustomColours) {
        mCustomColours = std::make_unique<COLORREF[]>(16);
    }
    // lCustData carries a bare pointer into this string, so it has to outlive the ChooseColorA
    // call.
    const std::string title(prompt);
    CHOOSECOLORA choose{};
    choose.lStructSize = sizeof(choose);
    choose.hwndOwner = EditorHwnd();
    choose.rgbResult = colour.PackedColorRef();
    choose.lpCustColors = mCustomColours.get();
    choose.Flags = CC_FULLOPEN | CC_ANYCOLOR | CC_SOLIDCOLOR | CC_RGBINIT | CC_ENABLEHOOK;
    choose.lpfnHook = &ColourHook;
    choose.lCustData = title.empty() ? 0 : reinterpret_cast<LPARAM>(title.c_str());
    if (!ChooseColorA(&choose)) {
        return false;
    }
    // Only red, green and blue are written back; a cancelled dialog changes nothing.
    colour.red = GetRValue(choose.rgbResult);
    colour.green = GetGValue(choose.rgbResult);
    colour.blue = GetBValue(choose.rgbResult);
    return true;
}

// Web addresses and the clipboard --------------------------------------------------------------------------

bool IGraphicsWin::LaunchWebAddress(const std::string& url) {
    DWORD connection = 0;
    if (!InternetGetConnectedState(&connection, 0)) {
        return false;
    }
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(EditorHwnd(), "open", Text(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

bool IGraphicsWin::GetClipboardText(std::string& out) {
    if (!OpenClipboard(nullptr)) {
        return false;
    }
    bool found = false;
    // The handle stays the clipboard's property, so it is locked and copied but not freed. Empty
    // text still counts as found, and out is untouched whenever the result is false.
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const auto* text = static_cast<const char*>(GlobalLock(data))) {
            // Never past the clipboard's block, even without a terminating zero.
            const std::size_t size = GlobalSize(data);
            out.assign(text, strnlen(text, size));
            found = true;
            GlobalUnlock(data);
        }
    }
    // Once opened, the clipboard has to be closed whether or not text was found, or other programs
    // could not open it.
    CloseClipboard();
    return found;
}

} // namespace cindermill
