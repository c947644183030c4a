/*
 * Acts as the host application's side of the X11 tests: it creates the windows an editor is
 * embedded in, injects keyboard and pointer input, and reads back windows, properties and pixels.
 * Each object works through a display connection of its own, which must have opened before the
 * window and input calls are used. Requests that change something end with XSync, so the server
 * has handled them before the caller, or a test thread on another connection, looks at the result.
 * Input goes through XTest as if typed or clicked, except for SendKey, which posts a synthetic
 * event; ProcessEvents counts the two kinds separately. The picture functions share one pixel
 * layout, 0xRRGGBB in 32 bits, so captures and PNG files can be compared directly.
 */
#include "tests/x11/HostDisplay.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <png.h>
#include <thread>

namespace cindermill::test {

namespace {

// Tests drive the server from more than one thread (a clipboard owner, input sent while a menu runs),
// each on a connection of its own; Xlib's shared state needs its locks for that.
const bool kXlibThreads = XInitThreads() != 0;

// Windows of the editor come and go while the test looks at them: a request about one that has just
// gone is counted, not fatal.
std::atomic<int> gIgnoredErrors{0};
// Xlib's default handler ends the process on a protocol error. Returning from here lets the failed
// call report its failure through its own result instead, which the query functions below check.
int IgnoreError(Display*, XErrorEvent*) {
    ++gIgnoredErrors;
    return 0;
}
// The handler applies to the whole process, so errors on the editor's own Xlib connections land
// here too. Initialisation runs from top to bottom, which keeps XInitThreads ahead of this call.
const XErrorHandler kPreviousHandler = XSetErrorHandler(IgnoreError);

// Lets unique_ptr close the file on each return path of WritePng; unique_ptr does not call it for
// a null pointer, so a failed fopen is fine.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

// Compares blue, green and red separately and returns the worst gap: 0x102030 against 0x10252F
// gives 1, 5 and 0, so 5. Only pixels at indexes present in both pictures count, and dimensions
// are not compared, so check those first; an empty picture yields 0.
int LargestChannelDifference(const Picture& a, const Picture& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            largest = std::max(largest, std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) -
                                                 static_cast<int>((b.pixels[i] >> shift) & 0xFF)));
        }
    }
    return largest;
}

bool WritePng(const std::string& path, const Picture& picture) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file || picture.width <= 0 || picture.height <= 0) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // A null info covers both failures, since png_destroy_write_struct accepts a null write
    // struct.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 3);
    // libpng reports errors by jumping back here. The row buffer and the file are created before
    // this point, so the jump skips no destructor and both are still released on return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t pixel = picture.At(x, y);
            // RGB order, one byte each: 0x112233 is written as 11, 22, 33. The casts drop the
            // higher bits.
            row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(pixel >> 16);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(pixel >> 8);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(pixel);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Returns false with the picture untouched if the header can't be read. If decoding fails later,
// the picture has already been resized, so use it only when the result is true.
bool ReadPng(const std::string& path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    image.format = PNG_FORMAT_BGRA; // little-endian 0xAARRGGBB words
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
    const bool ok = png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) != 0;
    for (std::uint32_t& pixel : picture.pixels) {
        // Drops alpha, so the pixels compare equal to those from Capture, which masks the same
        // way.
        pixel &= 0xFFFFFFu;
    }
    png_image_free(&image);
    return ok;
}

HostDisplay::HostDisplay() {
    mDisplay = XOpenDisplay(nullptr);
    if (mDisplay == nullptr) {
        return;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    mHasXTest = XTestQueryExtension(mDisplay, &eventBase, &errorBase, &major, &minor) != 0;
}

// Meant for waiting on the connection. A round trip such as XSync can move events from the socket
// into Xlib's queue, so the descriptor may be quiet while ProcessEvents still has work.
int HostDisplay::Fd() const {
    return ConnectionNumber(mDisplay);
}

// Closing the connection also makes the server destroy the windows created through it.
HostDisplay::~HostDisplay() {
    if (mDisplay != nullptr) {
        XCloseDisplay(mDisplay);
    }
}

Window HostDisplay::CreateTopLevel(int width, int height) {
    const Window root = DefaultRootWindow(mDisplay);
    const Window window = XCreateSimpleWindow(mDisplay, root, 0, 0, static_cast<unsigned>(width),
                                              static_cast<unsigned>(height), 0, 0, 0x202020);
    // KeyPressMask is what lets ProcessEvents count the key presses that reach the host's window.
    XSelectInput(mDisplay, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapWindow(mDisplay, window);
    XSync(mDisplay, False);
    return window;
}

Window HostDisplay::CreateChild(Window parent, int x, int y, int width, int height) {
    const Window window = XCreateSimpleWindow(mDisplay, parent, x, y, static_cast<unsigned>(width),
                                              static_cast<unsigned>(height), 0, 0, 0x404040);
    XMapWindow(mDisplay, window);
    XSync(mDisplay, False);
    return window;
}

void HostDisplay::Resize(Window window, int width, int height) {
    XResizeWindow(mDisplay, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(mDisplay, False);
}

// Replaces the resource text on the root window, or removes it when the text is empty. Xlib reads
// this property when a display is opened, so connections that are already open keep the old text.
void HostDisplay::SetResources(const std::string& text) {
    const Atom property = XInternAtom(mDisplay, "RESOURCE_MANAGER", False);
    if (text.empty()) {
        XDeleteProperty(mDisplay, DefaultRootWindow(mDisplay), property);
    } else {
        XChangeProperty(mDisplay, DefaultRootWindow(mDisplay), property, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    }
    XSync(mDisplay, False);
}

void HostDisplay::Destroy(Window window) {
    XDestroyWindow(mDisplay, window);
    XSync(mDisplay, False);
}

// Lists children in stacking order, bottom first. A window that no longer exists gives an empty
// list.
std::vector<Window> HostDisplay::Children(Window window) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(mDisplay, window, &root, &parent, &children, &count) != 0) {
        result.assign(children, children + count);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return result;
}

bool HostDisplay::IsMapped(Window window) {
    XWindowAttributes attributes{};
    // IsViewable also requires all ancestors to be mapped, so a mapped child of an unmapped parent
    // counts as not mapped.
    return XGetWindowAttributes(mDisplay, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// The position is relative to the parent, which makes it a screen position for popups. If the
// window is gone, the zeroed attributes come back as four zeros.
void HostDisplay::Geometry(Window window, int& x, int& y, int& width, int& height) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(mDisplay, window, &attributes);
    x = attributes.x;
    y = attributes.y;
    width = attributes.width;
    height = attributes.height;
}

std::vector<long> HostDisplay::Property32(Window window, const char* name) {
    const Atom atom = XInternAtom(mDisplay, name, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> result;
    // Reads at most 16 values, of whatever type the property has. A missing property still returns
    // Success but with format 0, so the format check leaves the result empty.
    if (XGetWindowProperty(mDisplay, window, atom, 0, 16, False, AnyPropertyType, &type, &format, &count,
                           &remaining, &data) == Success &&
        format == 32 && data != nullptr) {
        // Xlib hands out format 32 data as an array of long, even where long has 64 bits.
        const auto* values = reinterpret_cast<const long*>(data);
        result.assign(values, values + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return result;
}

// Finds menus by their override-redirect flag, bottom to top, so the last entry is the topmost
// popup. Windows that vanish between the two queries are skipped.
std::vector<Window> HostDisplay::Popups() {
    std::vector<Window> result;
    for (const Window window : Children(DefaultRootWindow(mDisplay))) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(mDisplay, window, &attributes) != 0 && attributes.override_redirect &&
            attributes.map_state == IsViewable) {
            result.push_back(window);
        }
    }
    return result;
}

// Probes by trying to take the grab: AlreadyGrabbed means another client holds it. A successful
// grab is released at once, or the probe itself would swallow the keyboard input.
bool HostDisplay::KeyboardIsGrabbedElsewhere() {
    const int result = XGrabKeyboard(mDisplay, DefaultRootWindow(mDisplay), False, GrabModeAsync,
                                     GrabModeAsync, CurrentTime);
    if (result == GrabSuccess) {
        XUngrabKeyboard(mDisplay, CurrentTime);
    }
    XSync(mDisplay, False);
    return result == AlreadyGrabbed;
}

// XTest wants screen coordinates: for a popup at (10, 40), the point (40, 68) becomes (50, 108).
void HostDisplay::MoveTo(Window window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(mDisplay, window, DefaultRootWindow(mDisplay), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), rootX, rootY, CurrentTime);
    XSync(mDisplay, False);
}

void HostDisplay::PointerPosition(Window window, int& x, int& y) {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0;
    unsigned int mask = 0;
    XQueryPointer(mDisplay, window, &root, &child, &rootX, &rootY, &x, &y, &mask);
}

// Acts wherever the pointer currently is, hence the MoveTo first in Click.
void HostDisplay::Button(unsigned int button, bool press) {
    XTestFakeButtonEvent(mDisplay, button, press ? True : False, CurrentTime);
    XSync(mDisplay, False);
}

void HostDisplay::Click(Window window, int x, int y, unsigned int button) {
    MoveTo(window, x, y);
    Button(button, true);
    Button(button, false);
}

// The key goes wherever the server's focus or a grab sends it. Pair each press with a release,
// because the server keeps the key held for all clients.
void HostDisplay::Key(unsigned long keysym, bool press) {
    const KeyCode code = XKeysymToKeycode(mDisplay, keysym);
    XTestFakeKeyEvent(mDisplay, code, press ? True : False, CurrentTime);
    XSync(mDisplay, False);
}

void HostDisplay::Tap(unsigned long keysym) {
    Key(keysym, true);
    Key(keysym, false);
}

void HostDisplay::TapWith(unsigned long modifierKeysym, unsigned long keysym) {
    Key(modifierKeysym, true);
    Tap(keysym);
    Key(modifierKeysym, false);
}

// Delivers straight to the window, whatever has the focus. The receiver sees send_event set, which
// is how ProcessEvents recognises a forwarded key.
void HostDisplay::SendKey(Window window, unsigned long keysym) {
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = mDisplay;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(mDisplay);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(mDisplay, keysym);
    XSendEvent(mDisplay, window, False, KeyPressMask, &event);
    XSync(mDisplay, False);
}

void HostDisplay::Type(const std::string& text) {
    for (const char c : text) {
        char name[2] = {c, 0};
        KeySym symbol = XStringToKeysym(name);
        // Letters and digits are their own keysym names, but punctuation has names such as
        // "minus", so these characters are mapped by hand.
        switch (c) {
        case '-':
            symbol = XK_minus;
            break;
        case '+':
            symbol = XK_plus;
            break;
        case '.':
            symbol = XK_period;
            break;
        case ',':
            symbol = XK_comma;
            break;
        case ' ':
            symbol = XK_space;
            break;
        default:
            break;
        }
        const KeyCode code = XKeysymToKeycode(mDisplay, symbol);
        // Characters that sit on a key's shifted level need shift held.
        const bool shifted = XkbKeycodeToKeysym(mDisplay, code, 0, 0) != symbol;
        // For 'A' the unshifted level of the key holds 'a', which differs, so shift is held around
        // the tap; for 'a' it matches and no shift is sent.
        if (shifted) {
            Key(XK_Shift_L, true);
        }
        Tap(symbol);
        if (shifted) {
            Key(XK_Shift_L, false);
        }
    }
}

Picture HostDisplay::Capture(Window window) {
    Picture picture;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(mDisplay, window, &attributes) == 0) {
        return picture;
    }
    XImage* image = XGetImage(mDisplay, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    // XGetImage fails for a window that is not viewable, for instance; the caller then gets the
    // picture without pixels.
    if (image == nullptr) {
        return picture;
    }
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                           static_cast<std::size_t>(x)] =
                static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
        }
    }
    XDestroyImage(image);
    return picture;
}

// The server refuses focus for a window that is not viewable; IgnoreError swallows that, so
// FocusWindow is the way to confirm it.
void HostDisplay::Focus(Window window) {
    XSetInputFocus(mDisplay, window, RevertToParent, CurrentTime);
    XSync(mDisplay, False);
}

Window HostDisplay::FocusWindow() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(mDisplay, &focus, &revert);
    return focus;
}

void HostDisplay::ProcessEvents() {
    // XNextEvent blocks on an empty queue, so XPending is asked before each read. Events other
    // than key presses are just drained.
    while (XPending(mDisplay) > 0) {
        XEvent event;
        XNextEvent(mDisplay, &event);
        if (event.type == KeyPress && event.xkey.send_event) {
            ++mForwardedKeyPresses;
            mLastForwardedKeycode = event.xkey.keycode;
        } else if (event.type == KeyPress) {
            ++mDirectKeyPresses;
        }
    }
}

} // namespace cindermill::test
