/*
 * Drives the editor's window through Win32 calls, as a host and a user would, and compares what it
 * shows with stored pictures. Input is posted to the window's queue and takes effect once Pump
 * dispatches it on the calling thread, so each input helper ends by pumping. ReadWindow and
 * ReadPng both return pixels with the top byte cleared, which lets DifferenceFromSnapshot and
 * FieldShownAt compare whole values.
 */
#include "tests/win/WindowTestSupport.h"

#include "editor/win/IGraphicsWin.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <png.h>

namespace cindermill::test {

namespace {

constexpr const char* kParentClass = "CindermillTestParent";

// A PNG file's pixels (0x00RRGGBB); empty when it cannot be read.
std::vector<uint32_t> ReadPng(const std::string& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return {};
    }
    // Set between the two read calls: the first fills in the file's own format, and replacing it
    // makes the second convert to four bytes a pixel. Blue, green, red, alpha in memory is
    // 0xAARRGGBB as a little-endian integer.
    image.format = PNG_FORMAT_BGRA;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), width * 4, nullptr)) {
        // The size is already stored here, so only the empty result tells a caller of the failure.
        return {};
    }
    for (uint32_t& pixel : pixels) {
        pixel &= 0x00FFFFFFu;
    }
    return pixels;
}

} // namespace

void Pump(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        MSG message{};
        // The null window takes messages for every window of this thread, the editor's children
        // included. The queue is drained before the time is checked again, so a slow handler can
        // make the call last longer than asked.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(2);
    }
}

bool ClassRegistered(HINSTANCE instance) {
    WNDCLASSA info{};
    return GetClassInfoA(instance, IGraphicsWin::kWindowClassName, &info) != FALSE;
}

void Click(HWND window, int x, int y, bool right) {
    // The flags name the buttons held after the event, so the press carries its own button and the
    // release carries none.
    PostMessageA(window, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON,
                 MAKELPARAM(x, y));
    PostMessageA(window, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Pump(60);
}

// Moves go out every 4 pixels, and the release carries the full distance. With pixels = 10 the
// moves reach 4 and 8 and only the release is at 10; a multiple of 4 also gets a move at the end
// point.
void DragUp(HWND window, int x, int y, int pixels, WPARAM modifiers) {
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON | modifiers, MAKELPARAM(x, y));
    for (int moved = 4; moved <= pixels; moved += 4) {
        PostMessageA(window, WM_MOUSEMOVE, MK_LBUTTON | modifiers, MAKELPARAM(x, y - moved));
    }
    PostMessageA(window, WM_LBUTTONUP, modifiers, MAKELPARAM(x, y - pixels));
    Pump(120);
}

// Samples one pixel, 25 left of and 6 below the given point. The row length is kEditorWidth, so
// this holds only for a window at its normal size, and x must be at least 25.
bool FieldShownAt(HWND window, int x, int y) {
    // The field's white background covers the value text's strip.
    return ReadWindow(
               window)[static_cast<std::size_t>(y + 6) * kEditorWidth + static_cast<std::size_t>(x - 25)] ==
           0xFFFFFFu;
}

// True means that the field opened and had closed after Return; whether the value was accepted is
// for the caller to check.
bool TypeValue(HWND window, int x, int y, const std::string& text) {
    // Apart from the last, presses at one place must not make a double-click of the editor's rule.
    Pump(450);
    Click(window, x, y);
    Pump(40);
    if (!FieldShownAt(window, x, y)) {
        return false;
    }
    // The characters as the keyboard's keys make them, then Return.
    for (const char c : text) {
        // Without the step through unsigned char, a character above 127 would be sign-extended
        // where char is signed: 0xE9 would arrive as a huge value. The last argument is a repeat
        // count of one.
        PostMessageA(window, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1);
    }
    PostMessageA(window, WM_KEYDOWN, VK_RETURN, 1);
    Pump(120);
    return !FieldShownAt(window, x, y);
}

std::vector<uint32_t> ReadWindow(HWND window, int width, int height) {
    std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    HDC windowDc = GetDC(window);
    HDC memory = CreateCompatibleDC(windowDc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height stores the rows top to bottom, so index 0 is the top left pixel. At 32
    // bits a pixel the rows have no padding, and the section can be read as one run of width x
    // height values.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, section);
    BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
    // GDI may batch its calls, so the copy must be finished before the bits are read directly.
    GdiFlush();
    const auto* source = static_cast<const uint32_t*>(bits);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = source[i] & 0x00FFFFFFu;
    }
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, old);
    DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
    return pixels;
}

int DifferenceFromSnapshot(const std::vector<uint32_t>& shown, const char* name, int shownWidth,
                           int shownHeight) {
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> expected =
        ReadPng(std::string(CINDERMILL_SNAPSHOTS) + "/" + name, width, height);
    // Equal sizes also keep the loop below inside both arrays. The answer -1 stays distinct from
    // 0, which means an exact match.
    if (expected.empty() || width != shownWidth || height != shownHeight || shown.size() != expected.size()) {
        ADD_FAILURE() << "cannot compare with the snapshot " << name;
        return -1;
    }
    int differing = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        differing += expected[i] != shown[i] ? 1 : 0;
    }
    return differing;
}

void SavePicture(const std::vector<uint32_t>& pixels, const char* name, int width, int height) {
    const char* folder = std::getenv("CINDERMILL_SNAPSHOT_DIR");
    if (folder == nullptr) {
        return;
    }
    std::vector<uint32_t> opaque(pixels);
    // The pixels come with a zero top byte, which the file would store as fully transparent:
    // 0x00102030 becomes 0xFF102030.
    for (uint32_t& pixel : opaque) {
        pixel |= 0xFF000000u;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;
    png_image_write_to_file(&image, (std::string(folder) + "/" + name).c_str(), 0, opaque.data(), width * 4,
                            nullptr);
}

ParentWindow::ParentWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kParentClass;
    RegisterClassA(&windowClass);
    // The size given is the outer one, so the frame and title bar come out of the extra 100 and
    // 116 pixels.
    mWindow = CreateWindowExA(0, kParentClass, "Cindermill test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                              40, kEditorWidth + 100, kEditorHeight + 116, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
}

// Only grows the window. The frame keeps its thickness, so widening the outer size by what the
// client area lacks is enough: a client 700 wide asked for 1000 adds 300.
void ParentWindow::FitClientArea(int width, int height) {
    RECT client{};
    GetClientRect(mWindow, &client);
    RECT frame{};
    GetWindowRect(mWindow, &frame);
    const int extraWidth = std::max(0, width - static_cast<int>(client.right));
    const int extraHeight = std::max(0, height - static_cast<int>(client.bottom));
    SetWindowPos(mWindow, nullptr, 0, 0, frame.right - frame.left + extraWidth,
                 frame.bottom - frame.top + extraHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

ParentWindow::~ParentWindow() {
    // The window goes first, since a class cannot be unregistered while a window of it exists.
    DestroyWindow(mWindow);
    UnregisterClassA(kParentClass, GetModuleHandleA(nullptr));
}

} // namespace cindermill::test
