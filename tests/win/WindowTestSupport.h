#pragma once
// What the Windows editor tests do as a host and as a user: a parent window, the message loop, input
// posted as the system delivers it, and the window's pixels read back and compared with the headless
// layer's pictures.

#include "tests/support/EditorPlaces.h"

#include <cstdint>
#include <string>
#include <vector>
#include <windows.h>

namespace cindermill::test {

inline constexpr int kEditorWidth = places::kWidth;
inline constexpr int kEditorHeight = places::kHeight;
// Places of the editor's controls (editor pixels) and its size at 1.5 times.
inline constexpr places::Point kSaturationImage{places::KnobImage(layout::kSaturationParam).x,
                                                places::KnobImage(layout::kSaturationParam).y - 12};
inline constexpr places::Point kInGainText = places::KnobText(layout::kInGainParam);
inline constexpr places::Point kSaturationText = places::KnobText(layout::kSaturationParam);
inline constexpr places::Point kOutGainText = places::KnobText(layout::kOutGainParam);
inline constexpr int k15Width = kEditorWidth * 3 / 2;
inline constexpr int k15Height = kEditorHeight * 3 / 2;

// Runs the message loop for the given time, so that timer ticks and posted messages are handled.
void Pump(int milliseconds);
// Whether the editor's window class is registered for instance.
bool ClassRegistered(HINSTANCE instance);

// A press and release of the left button at (x, y) of window, then the loop for a moment.
void Click(HWND window, int x, int y, bool right = false);
// A left-button drag from (x, y) up by the given number of pixels, in steps, with the key flags of
// modifiers (MK_CONTROL, MK_SHIFT) held.
void DragUp(HWND window, int x, int y, int pixels, WPARAM modifiers = 0);
// A press on the value text at (x, y) opens a field; text is typed into it and Return pressed. False
// when no field opened or it stayed open.
bool TypeValue(HWND window, int x, int y, const std::string& text);
// Whether the text field is shown over the value text at (x, y) (the window's pixels).
bool FieldShownAt(HWND window, int x, int y);

// The window's pixels as the screen shows them (0x00RRGGBB, rows top to bottom).
std::vector<uint32_t> ReadWindow(HWND window, int width = kEditorWidth, int height = kEditorHeight);
// How many pixels differ from the named snapshot of the headless layer, a picture of width x height (-1,
// with a failure, when it cannot be read or has another size).
int DifferenceFromSnapshot(const std::vector<uint32_t>& shown, const char* name, int width = kEditorWidth,
                           int height = kEditorHeight);
// Writes the pixels as name into the folder given by CINDERMILL_SNAPSHOT_DIR, if set.
void SavePicture(const std::vector<uint32_t>& pixels, const char* name, int width = kEditorWidth,
                 int height = kEditorHeight);

// A top-level window standing in for the host's editor frame.
class ParentWindow {
public:
    ParentWindow();
    ~ParentWindow();
    ParentWindow(const ParentWindow&) = delete;
    ParentWindow& operator=(const ParentWindow&) = delete;
    [[nodiscard]] HWND Handle() const { return mWindow; }
    // Gives the window a client area of at least width x height, as a host makes room for an editor.
    void FitClientArea(int width, int height);

private:
    HWND mWindow = nullptr;
};

} // namespace cindermill::test
