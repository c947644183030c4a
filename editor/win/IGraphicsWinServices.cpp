// The editor's dialogs and services on Windows: the choice menu, the "EDIT" text field with its procedure
// and states, file and colour dialogs, web addresses, message boxes, folders and the clipboard.
#include "core/IParameter.h"
#include "editor/IControl.h"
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

std::string Text(std::string_view text) {
    return std::string(text);
}

// The folder of a path, cut after its last backslash; empty without one or when it ends in one.
std::string FolderOfPath(const char* path, DWORD length) {
    if (length == 0) {
        return {};
    }
    const std::string full(path, length);
    const std::size_t separator = full.find_last_of('\\');
    if (separator == std::string::npos || separator + 1 == full.size()) {
        return {};
    }
    return full.substr(0, separator + 1);
}

// Builds the native menu of menu and its sub-menus. Every item of a menu whose range starts at the
// counter gets counter + its position; the counter moves past the menu before its sub-menus are built.
HMENU BuildMenu(const IChoiceMenu& menu, UINT& counter) {
    HMENU native = CreatePopupMenu();
    if (native == nullptr) {
        return nullptr;
    }
    const UINT start = counter;
    counter += static_cast<UINT>(menu.items.size());
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const IChoiceMenuItem& item = menu.items[i];
        if ((item.flags & kItemSeparator) != 0) {
            AppendMenuA(native, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const std::string label = menu.ItemLabel(i);
        if (item.subMenu) {
            HMENU sub = BuildMenu(*item.subMenu, counter);
            if (sub != nullptr) {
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
    const UINT start = counter;
    counter += static_cast<UINT>(menu.items.size());
    if (id >= start && id < counter) {
        menu.chosenIndex = static_cast<int32_t>(id - start);
        return &menu;
    }
    for (IChoiceMenuItem& item : menu.items) {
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
    if (GetCapture() == mEditorWindow) {
        ReleaseCapture();
    }
    UINT counter = 0;
    HMENU native = BuildMenu(menu, counter);
    if (native == nullptr) {
        return nullptr;
    }
    IChoiceMenu* result = nullptr;
    POINT corner{rect.left, rect.bottom};
    ClientToScreen(mEditorWindow, &corner);
    if (TrackPopupMenu(native, TPM_LEFTALIGN, corner.x, corner.y, 0, mEditorWindow, nullptr)) {
        MSG message{};
        if (PeekMessageA(&message, mEditorWindow, WM_COMMAND, WM_COMMAND, PM_REMOVE) &&
            HIWORD(message.wParam) == 0) {
            UINT walk = 0;
            result = FindMenuOwning(menu, LOWORD(message.wParam), walk);
        }
    }
    DestroyMenu(native);
    const RECT all{0, 0, Width(), Height()};
    InvalidateRect(mEditorWindow, &all, FALSE);
    return result;
}

// Text field -----------------------------------------------------------------------------------------------

void IGraphicsWin::OpenTextEntry(IControl& control, const ITextStyle& style, const IRectangle& rect,
                                 std::string_view initialText, const IParameter* parameter) {
    if (mTextEntryWindow != nullptr || mEditorWindow == nullptr) {
        return;
    }
    DWORD align = ES_LEFT;
    if (style.align == kAlignCenter) {
        align = ES_CENTER;
    } else if (style.align == kAlignFar) {
        align = ES_RIGHT;
    }
    mTextEntryWindow = CreateWindowExA(
        0, "EDIT", Text(initialText).c_str(), WS_CHILD | WS_VISIBLE | ES_MULTILINE | align, rect.left,
        rect.top, rect.Width() + 1, rect.Height() + 1, mEditorWindow,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextEntryId)), mModuleInstance, nullptr);
    if (mTextEntryWindow == nullptr) {
        return;
    }
    mTextEntryStyle = style;
    mTextEntryFont =
        CreateFontA(style.size, 0, 0, 0, (style.style & kStyleBold) != 0 ? FW_BOLD : FW_DONTCARE,
                    (style.style & kStyleItalic) != 0 ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, style.face);
    SendMessageA(mTextEntryWindow, WM_SETFONT, reinterpret_cast<WPARAM>(mTextEntryFont), FALSE);
    SendMessageA(mTextEntryWindow, EM_SETSEL, 0, -1);
    SendMessageA(mTextEntryWindow, EM_LIMITTEXT, static_cast<WPARAM>(control.GetTextEntryLength()), 0);
    SetFocus(mTextEntryWindow);
    mTextEntryDefaultProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        mTextEntryWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&IGraphicsWin::TextEntryProcedure)));
    mTextEntryControl = &control;
    mTextEntryParameter = parameter;
    mTextEntryState = kEntryIdle;
}

LRESULT CALLBACK IGraphicsWin::TextEntryProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    IGraphicsWin* graphics =
        reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrA(GetParent(window), GWLP_USERDATA));
    if (graphics == nullptr || window != graphics->mTextEntryWindow) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return graphics->HandleTextEntryMessage(window, message, wParam, lParam);
}

LRESULT IGraphicsWin::HandleTextEntryMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS:
        mTextEntryState = kEntryFocused;
        break;
    case WM_KILLFOCUS:
        mTextEntryState = kEntryCancel;
        break;
    case WM_GETDLGCODE: {
        LRESULT answer = CallWindowProcA(mTextEntryDefaultProcedure, window, message, wParam, lParam);
        const auto* asked = reinterpret_cast<const MSG*>(lParam);
        if (mTextEntryParameter == nullptr && asked != nullptr && asked->message == WM_KEYDOWN &&
            asked->wParam == VK_RETURN) {
            answer |= DLGC_WANTMESSAGE;
        }
        return answer;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            mTextEntryState = kEntryApply;
            return 0;
        }
        break;
    case WM_CHAR:
        // Return applies the entry; the line break the keyboard also sends does not enter the text.
        if (wParam == '\r' || wParam == '\n') {
            return 0;
        }
        if (mTextEntryParameter != nullptr && wParam != '\b' &&
            !IsTextEntryCharAllowed(mTextEntryParameter, static_cast<char>(wParam))) {
            return 0;
        }
        break;
    default:
        break;
    }
    return CallWindowProcA(mTextEntryDefaultProcedure, window, message, wParam, lParam);
}

void IGraphicsWin::RunTextEntryStep() {
    switch (mTextEntryState) {
    case kEntryApply: {
        char text[32] = {};
        SendMessageA(mTextEntryWindow, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
        IControl* control = mTextEntryControl;
        const IParameter* parameter = mTextEntryParameter;
        TearDownTextEntry();
        ApplyTextEntry(*control, parameter, text);
        break;
    }
    case kEntryCancel:
        TearDownTextEntry();
        break;
    default:
        mTextEntryState = kEntryIdle;
        break;
    }
}

void IGraphicsWin::TearDownTextEntry() {
    if (mTextEntryWindow != nullptr) {
        SetWindowLongPtrA(mTextEntryWindow, GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(mTextEntryDefaultProcedure));
        DestroyWindow(mTextEntryWindow);
    }
    if (mTextEntryFont != nullptr) {
        DeleteObject(mTextEntryFont);
    }
    mTextEntryWindow = nullptr;
    mTextEntryFont = nullptr;
    mTextEntryControl = nullptr;
    mTextEntryParameter = nullptr;
    mTextEntryDefaultProcedure = nullptr;
    mTextEntryState = kEntryIdle;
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

void IGraphicsWin::GetDesktopFolder(std::string& out) {
    char path[MAX_PATH] = {};
    out = SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOP, FALSE) ? path : "";
}

void IGraphicsWin::GetAppDataFolder(std::string& out) {
    char path[MAX_PATH] = {};
    out = SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path)) ? path : "";
}

// Dialogs ---------------------------------------------------------------------------------------------------

void IGraphicsWin::AskForFile(std::string& fileName, int action, std::string& directory,
                              std::string_view extensions) {
    if (mEditorWindow == nullptr) {
        fileName.clear();
        return;
    }
    char file[256] = {};
    char folder[256] = {};
    std::snprintf(file, sizeof(file), "%s", fileName.c_str());
    std::snprintf(folder, sizeof(folder), "%s", directory.c_str());
    if (folder[0] == '\0') {
        std::string desktop;
        GetDesktopFolder(desktop);
        std::snprintf(folder, sizeof(folder), "%s", desktop.c_str());
    }

    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = mEditorWindow;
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
    if (action == 1) {
        dialog.Flags |= OFN_OVERWRITEPROMPT;
        confirmed = GetSaveFileNameA(&dialog);
    } else {
        dialog.Flags |= OFN_FILEMUSTEXIST;
        confirmed = GetOpenFileNameA(&dialog);
    }
    if (!confirmed) {
        fileName.clear();
        return;
    }
    char drive[_MAX_DRIVE] = {};
    char dir[_MAX_DIR] = {};
    if (_splitpath_s(file, drive, sizeof(drive), dir, sizeof(dir), nullptr, 0, nullptr, 0) == 0) {
        char joined[256] = {};
        std::snprintf(joined, sizeof(joined), "%s%s", drive, dir);
        directory = joined;
    }
    fileName = file;
}

bool IGraphicsWin::AskForColour(IArgb& colour, std::string_view prompt) {
    if (mEditorWindow == nullptr) {
        return false;
    }
    if (!mCustomColours) {
        mCustomColours = std::make_unique<COLORREF[]>(16);
    }
    const std::string title(prompt);
    CHOOSECOLORA choose{};
    choose.lStructSize = sizeof(choose);
    choose.hwndOwner = mEditorWindow;
    choose.rgbResult = colour.PackedColorRef();
    choose.lpCustColors = mCustomColours.get();
    choose.Flags = CC_FULLOPEN | CC_ANYCOLOR | CC_SOLIDCOLOR | CC_RGBINIT | CC_ENABLEHOOK;
    choose.lpfnHook = &ColourHook;
    choose.lCustData = title.empty() ? 0 : reinterpret_cast<LPARAM>(title.c_str());
    if (!ChooseColorA(&choose)) {
        return false;
    }
    colour.red = GetRValue(choose.rgbResult);
    colour.green = GetGValue(choose.rgbResult);
    colour.blue = GetBValue(choose.rgbResult);
    return true;
}

// Web addresses and the clipboard --------------------------------------------------------------------------

bool IGraphicsWin::OpenWebAddress(std::string_view url, std::string_view title, std::string_view confirmText,
                                  std::string_view failureText) {
    const std::string caption(title);
    if (!confirmText.empty() &&
        MessageBoxA(mEditorWindow, Text(confirmText).c_str(), caption.c_str(), MB_YESNO) != IDYES) {
        return false;
    }
    DWORD connection = 0;
    if (InternetGetConnectedState(&connection, 0)) {
        const auto result = reinterpret_cast<INT_PTR>(
            ShellExecuteA(mEditorWindow, "open", Text(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        if (result > 32) {
            return true;
        }
    }
    if (!failureText.empty()) {
        MessageBoxA(mEditorWindow, Text(failureText).c_str(), caption.c_str(), MB_OK);
    }
    return false;
}

bool IGraphicsWin::GetClipboardText(std::string& out) {
    if (!OpenClipboard(nullptr)) {
        return false;
    }
    bool found = false;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const auto* text = static_cast<const char*>(GlobalLock(data))) {
            // Never past the clipboard's block, even without a terminating zero.
            const std::size_t size = GlobalSize(data);
            out.assign(text, strnlen(text, size));
            found = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return found;
}

} // namespace cindermill
