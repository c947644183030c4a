#include "editor/x11/IGraphicsX11.h"

#include "core/IEffectBase.h"
#include "core/IParameter.h"
#include "editor/IControl.h"
#include "editor/IFontCache.h"
#include "editor/IResourceImages.h"
#include "editor/ITextEntryField.h"
#include "editor/raster/Text.h"
#include "editor/x11/DesktopServices.h"
#include "editor/x11/X11ChoiceMenu.h"
#include "editor/x11/X11Clipboard.h"
#include "editor/x11/X11DesktopScale.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace cindermill {

namespace {

// The selection of the text field.
constexpr std::uint32_t kSelection = 0xFF3A72D6;
constexpr std::uint32_t kSelectedText = 0xFFFFFFFF;
// Windows message-box answers and types.
constexpr int kIdYes = 6;
constexpr int kTypeYesNo = 4;
// The choice menu's text.
constexpr int kMenuTextSize = 14;

void FillRect(raster::Bitmap& bitmap, int left, int top, int right, int bottom, std::uint32_t colour) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, bitmap.Width());
    bottom = std::min(bottom, bitmap.Height());
    for (int y = top; y < bottom; ++y) {
        std::fill(bitmap.Row(y) + left, bitmap.Row(y) + std::max(left, right), colour);
    }
}

} // namespace

struct IGraphicsX11::TextEntry {
    TextEntry(IControl& c, const ITextStyle& s, const IRectangle& r, std::string_view text,
              const IParameter* p)
        : control(&c), parameter(p), style(s), rect(r), field(text, c.GetTextEntryLength(), [p](char ch) {
              return IGraphics::IsTextEntryCharAllowed(p, ch);
          }) {}

    IControl* control;
    const IParameter* parameter;
    ITextStyle style;
    IRectangle rect;
    ITextEntryField field;
    EntryStep step = EntryStep::kNone;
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
    // The window opens at the editor's scale (the desktop's, unless the host or the user said otherwise).
    DetectDesktopScale();
    int x = 0, y = 0;
    const int width = WindowWidth();
    const int height = WindowHeight();
    if (mWindow) {
        // A second open keeps the first window's place in its parent.
        mWindow->GetPosition(x, y);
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
    if (mMenu != nullptr) {
        mMenu->Dismiss();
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
    if (mEntry && area.Intersects(TextEntryRect())) {
        DrawTextEntry(); // the field lies over the controls
    }
    const raster::Bitmap& bitmap = GetDrawBitmap();
    if (bitmap.Empty()) {
        return false;
    }
    // The window may still be larger than the bitmap while a scale change waits for the host's resize.
    mWindow->Paint(bitmap.Row(0), static_cast<int>(bitmap.Stride()), area.left, area.top,
                   std::min<int>(area.right, bitmap.Width()), std::min<int>(area.bottom, bitmap.Height()));
    return true;
}

void IGraphicsX11::FitWindowToScale() {
    if (!mWindow) {
        return;
    }
    if (mWindow->Width() != WindowWidth() || mWindow->Height() != WindowHeight()) {
        // The field sits over a control whose place has moved.
        if (mEntry) {
            CloseTextEntry();
        }
        mWindow->Resize(WindowWidth(), WindowHeight());
    }
    // The whole window at once from a fresh draw pass: the window has no background of its own, so no
    // other pixels ever show.
    mPendingArea = {};
    MarkAllControlsDirty();
    DrawArea({0, 0, WindowWidth(), WindowHeight()});
}

double IGraphicsX11::QueryDesktopScale() {
    return x11::QueryDesktopScale(mWindow ? mWindow->GetDisplay() : nullptr);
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
    if (mEntry && mEntry->step != EntryStep::kNone) {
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
        mEntry->step = EntryStep::kCancel;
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
        mEntry->step = EntryStep::kCancel;
    }
}

// Text entry -----------------------------------------------------------------------------------------------

void IGraphicsX11::OpenTextEntry(IControl& control, const ITextStyle& style, const IRectangle& rect,
                                 std::string_view initialText, const IParameter* parameter) {
    if (mEntry || !mWindow) {
        return;
    }
    mEntry = std::make_unique<TextEntry>(control, style, rect, initialText, parameter);
    mWindow->TakeFocus();
    PaintTextEntry();
}

void IGraphicsX11::CancelTextEntry() {
    if (mEntry) {
        mEntry->step = EntryStep::kCancel;
    }
}

IRectangle IGraphicsX11::TextEntryRect() const {
    const IRectangle& rect = mEntry->rect;
    return {rect.left, rect.top, rect.right + 1, rect.bottom + 1};
}

int IGraphicsX11::TextEntryOrigin(int textWidth) const {
    const TextEntry& entry = *mEntry;
    switch (entry.style.align) {
    case kAlignCenter:
        return entry.rect.left + (entry.rect.Width() - textWidth) / 2;
    case kAlignFar:
        return entry.rect.right - 2 - textWidth;
    default:
        return entry.rect.left + 2;
    }
}

void IGraphicsX11::DrawTextEntry() {
    raster::Bitmap& bitmap = GetDrawBitmap();
    const IRectangle box = TextEntryRect();
    TextEntry& entry = *mEntry;
    const std::uint32_t background = entry.style.entryBackground.Packed() | 0xFF000000u;
    const std::uint32_t foreground = entry.style.entryForeground.Packed() | 0xFF000000u;
    FillRect(bitmap, box.left, box.top, box.right, box.bottom, background);
    raster::Font* font = GetCachedFont(entry.style);
    if (font == nullptr) {
        return;
    }
    const ITextEntryField& field = entry.field;
    const std::string& text = field.Text();
    auto widthOf = [&](std::size_t count) {
        return raster::MeasureTextWidth(*font, std::string_view(text).substr(0, count));
    };
    const int textWidth = widthOf(text.size());
    const int origin = TextEntryOrigin(textWidth);
    const int top = entry.rect.top;
    const int bottom = std::min(box.bottom, top + std::max(entry.style.size, 1));
    raster::TextLayout layout;
    layout.top = top;
    layout.bottom = bottom;
    layout.align = raster::TextAlign::kNear;
    layout.left = origin;
    layout.right = origin + textWidth;
    raster::DrawText(bitmap, *font, text, layout, foreground);
    if (field.HasSelection()) {
        const int from = origin + widthOf(field.SelectionStart());
        const int to = origin + widthOf(field.SelectionEnd());
        FillRect(bitmap, from, top, to, bottom, kSelection);
        layout.left = from;
        layout.right = to;
        raster::DrawText(bitmap, *font,
                         std::string_view(text).substr(field.SelectionStart(),
                                                       field.SelectionEnd() - field.SelectionStart()),
                         layout, kSelectedText);
    } else {
        const int caret = origin + widthOf(field.Caret());
        FillRect(bitmap, caret, top, caret + 1, bottom, foreground);
    }
}

void IGraphicsX11::PaintTextEntry() {
    if (!mEntry || !mWindow) {
        return;
    }
    DrawTextEntry();
    const IRectangle box = TextEntryRect();
    const raster::Bitmap& bitmap = GetDrawBitmap();
    mWindow->Paint(bitmap.Row(0), static_cast<int>(bitmap.Stride()), box.left, box.top, box.right,
                   box.bottom);
}

void IGraphicsX11::PressWithTextEntry(int x, int y) {
    mPressDelivered = false;
    TextEntry& entry = *mEntry;
    if (!TextEntryRect().Contains(x, y)) {
        entry.step = EntryStep::kApply; // a press elsewhere in the editor takes the typed value
        return;
    }
    raster::Font* font = GetCachedFont(entry.style);
    if (font == nullptr) {
        return;
    }
    // The caret goes to the character boundary nearest to the press.
    const std::string& text = entry.field.Text();
    const int origin = TextEntryOrigin(raster::MeasureTextWidth(*font, text));
    std::size_t best = 0;
    int bestDistance = 1 << 30;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const int distance =
            std::abs(origin + raster::MeasureTextWidth(*font, std::string_view(text).substr(0, i)) - x);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    entry.field.PlaceCaret(best);
    PaintTextEntry();
}

bool IGraphicsX11::TextEntryKey(const IKeyInput& key) {
    TextEntry& entry = *mEntry;
    ITextEntryField& field = entry.field;
    switch (key.edit) {
    case IEditKey::kReturn:
        entry.step = EntryStep::kApply;
        return true;
    case IEditKey::kEscape:
        entry.step = EntryStep::kCancel;
        return true;
    case IEditKey::kBackSpace:
        field.Backspace();
        break;
    case IEditKey::kDelete:
        field.Delete();
        break;
    case IEditKey::kLeft:
        field.MoveLeft(key.shift);
        break;
    case IEditKey::kRight:
        field.MoveRight(key.shift);
        break;
    case IEditKey::kHome:
        field.MoveHome(key.shift);
        break;
    case IEditKey::kEnd:
        field.MoveEnd(key.shift);
        break;
    case IEditKey::kUp:
    case IEditKey::kDown:
        return true;
    case IEditKey::kNone:
        if (key.control) {
            if (EditorKeyCode(key) == kKeyLetterA) {
                field.SelectAll();
            }
        } else {
            field.Type(key.text);
        }
        break;
    }
    PaintTextEntry();
    return true; // the field keeps every key while it has the focus
}

void IGraphicsX11::RunTextEntryStep() {
    std::unique_ptr<TextEntry> entry = std::move(mEntry);
    if (mWindow) {
        mWindow->ReturnFocus();
    }
    const IRectangle box = {entry->rect.left, entry->rect.top, entry->rect.right + 1, entry->rect.bottom + 1};
    if (entry->step == EntryStep::kApply) {
        ApplyTextEntry(*entry->control, entry->parameter, entry->field.Text());
    }
    Redraw(box);
}

void IGraphicsX11::CloseTextEntry() {
    mPendingArea = mPendingArea.Union(TextEntryRect());
    mEntry.reset();
    if (mWindow) {
        mWindow->ReturnFocus();
    }
}

// Menu
// -------------------------------------------------------------------------------------------------------

IChoiceMenu* IGraphicsX11::ShowChoiceMenu(IChoiceMenu& menu, const IRectangle& rect) {
    ReleasePointerCapture();
    if (!mWindow || mMenu != nullptr) {
        return nullptr;
    }
    const int textSize = std::max(static_cast<int>(kMenuTextSize * GetScale() + 0.5), 1);
    ITextStyle style("Ubuntu", textSize, IArgb{255, 255, 255, 255});
    style.quality = kQualityClearType;
    raster::Font* font = GetCachedFont(style);
    int originX = 0, originY = 0;
    mWindow->GetScreenOrigin(originX, originY);
    IChoiceMenu* chosen = nullptr;
    {
        x11::X11ChoiceMenu popup(mWindow->GetDisplay(), font, textSize);
        mMenu = &popup;
        chosen = popup.Run(menu, originX + rect.left, originY + rect.bottom, originY + rect.top);
        mMenu = nullptr;
    }
    if (mWindow) {
        mPendingArea = {0, 0, WindowWidth(), WindowHeight()};
    }
    return chosen;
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
