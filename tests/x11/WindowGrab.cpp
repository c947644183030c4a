// Finds the editor in another program's window on the X server and takes pictures of it: the host's
// top-level window that holds it, and the editor's own window. Used with a real host (Ardour) to check that
// the editor opens in the host's plug-in window and to take the manual's pictures of it.
//
//   cindermill-window-grab [--timeout SECONDS] [--host-out FILE] [--editor-out FILE] [--compare SNAPSHOT]
//   cindermill-window-grab --list
//   cindermill-window-grab --screen-out FILE
//   cindermill-window-grab --set-resources TEXT
//
// It waits (at most the timeout, default 60 s) for a mapped window named "Cindermill" that is not a
// top-level window (the editor embedded in a host's window), then until two pictures of the host's window
// a second apart agree (the host has finished laying out and the editor has drawn). With --compare it
// checks that the editor's window shows the PNG picture given (as the snapshot tool draws it) and exits 1
// when it does not. --list prints the windows of the server and --screen-out takes a picture of the whole
// screen, for finding out what a host shows. --set-resources sets the X resources of the display (as xrdb
// does, e.g. "Xft.dpi: 192"), read by the programs started afterwards.

#include "tests/x11/HostDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using cindermill::test::HostDisplay;
using cindermill::test::Picture;
using cindermill::test::XWindow;

std::string WindowName(Display* display, Window window) {
    char* name = nullptr;
    std::string text;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        text = name;
        XFree(name);
    }
    return text;
}

void List(HostDisplay& host, Window window, int depth) {
    Display* display = host.Get();
    for (const Window child : host.Children(window)) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, child, &attributes) == 0) {
            continue;
        }
        std::printf("%*s0x%lx \"%s\" %dx%d+%d+%d%s\n", depth * 2, "", child,
                    WindowName(display, child).c_str(), attributes.width, attributes.height, attributes.x,
                    attributes.y, attributes.map_state == IsViewable ? "" : " (not viewable)");
        List(host, child, depth + 1);
    }
}

// The editor's window: viewable, named "Cindermill", below a top-level window (its ancestor just under the
// root, returned in topLevel).
bool FindEditor(HostDisplay& host, Window window, Window topLevel, int depth, Window& editor,
                Window& foundTop) {
    Display* display = host.Get();
    for (const Window child : host.Children(window)) {
        const Window top = depth == 0 ? child : topLevel;
        if (!host.IsMapped(child)) {
            continue;
        }
        if (depth > 0 && WindowName(display, child) == "Cindermill") {
            XWindowAttributes attributes{};
            XGetWindowAttributes(display, child, &attributes);
            if (attributes.width > 1 && attributes.height > 1) {
                editor = child;
                foundTop = top;
                return true;
            }
        }
        if (FindEditor(host, child, top, depth + 1, editor, foundTop)) {
            return true;
        }
    }
    return false;
}

bool Same(const Picture& a, const Picture& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: cindermill-window-grab [--timeout SECONDS] [--host-out FILE] [--editor-out FILE] "
                 "[--compare SNAPSHOT]\n       cindermill-window-grab --list\n"
                 "       cindermill-window-grab --screen-out FILE\n"
                 "       cindermill-window-grab --set-resources TEXT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    double timeout = 60.0;
    std::string hostOut;
    std::string editorOut;
    std::string compare;
    bool list = false;
    std::string screenOut;
    std::string resources;
    bool setResources = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--list") {
            list = true;
        } else if (argument == "--screen-out" && hasValue) {
            screenOut = argv[++i];
        } else if (argument == "--set-resources" && hasValue) {
            resources = argv[++i];
            setResources = true;
        } else if (argument == "--timeout" && hasValue) {
            char* end = nullptr;
            timeout = std::strtod(argv[++i], &end);
            if (end == nullptr || *end != '\0' || !(timeout > 0.0)) {
                std::fprintf(stderr,
                             "cindermill-window-grab: the timeout must be a number of seconds above 0\n");
                return 2;
            }
        } else if (argument == "--host-out" && hasValue) {
            hostOut = argv[++i];
        } else if (argument == "--editor-out" && hasValue) {
            editorOut = argv[++i];
        } else if (argument == "--compare" && hasValue) {
            compare = argv[++i];
        } else {
            return Usage();
        }
    }

    HostDisplay host;
    Display* display = host.Get();
    if (display == nullptr) {
        std::fprintf(stderr, "cindermill-window-grab: cannot open the X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    if (list) {
        List(host, root, 0);
        return 0;
    }
    if (setResources) {
        host.SetResources(resources);
        return 0;
    }
    if (!screenOut.empty()) {
        return cindermill::test::WritePng(screenOut, host.Capture(root)) ? 0 : 1;
    }

    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
    Window editor = 0;
    Window top = 0;
    while (!FindEditor(host, root, 0, 0, editor, top)) {
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "cindermill-window-grab: no editor window appeared in %g s; the windows:\n",
                         timeout);
            List(host, root, 0);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

    // The host may still be moving things into place, and the editor draws on its next timer call.
    Picture previous = host.Capture(top);
    Picture hostPicture;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        hostPicture = host.Capture(top);
        if (Same(previous, hostPicture) && hostPicture.width > 0) {
            break;
        }
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "cindermill-window-grab: the host's window did not settle in %g s\n",
                         timeout);
            return 1;
        }
        previous = hostPicture;
    }
    const Picture editorPicture = host.Capture(editor);
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    host.Geometry(editor, x, y, width, height);
    std::printf("editor 0x%lx %dx%d in the window 0x%lx \"%s\" %dx%d\n", editor, width, height, top,
                WindowName(display, top).c_str(), hostPicture.width, hostPicture.height);

    if (!hostOut.empty() && !cindermill::test::WritePng(hostOut, hostPicture)) {
        std::fprintf(stderr, "cindermill-window-grab: cannot write %s\n", hostOut.c_str());
        return 1;
    }
    if (!editorOut.empty() && !cindermill::test::WritePng(editorOut, editorPicture)) {
        std::fprintf(stderr, "cindermill-window-grab: cannot write %s\n", editorOut.c_str());
        return 1;
    }
    if (!compare.empty()) {
        Picture expected;
        if (!cindermill::test::ReadPng(compare, expected)) {
            std::fprintf(stderr, "cindermill-window-grab: cannot read %s\n", compare.c_str());
            return 1;
        }
        if (expected.width != editorPicture.width || expected.height != editorPicture.height) {
            std::fprintf(stderr, "cindermill-window-grab: the editor is %dx%d, the picture %dx%d\n",
                         editorPicture.width, editorPicture.height, expected.width, expected.height);
            return 1;
        }
        const int difference = cindermill::test::LargestChannelDifference(editorPicture, expected);
        std::printf("largest channel difference from %s: %d\n", compare.c_str(), difference);
        if (difference > cindermill::test::kSnapshotChannelTolerance) {
            return 1;
        }
    }
    return 0;
}
