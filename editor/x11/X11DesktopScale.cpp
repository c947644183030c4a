/*
 * Derives the desktop's scale from its Xft.dpi resource. QueryDesktopScale gets the resource text
 * from a display and ScaleFromResources parses it, returning 0 for no usable value, which the
 * former turns into 1.
 */
#include "editor/x11/X11DesktopScale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <charconv>
#include <cmath>
#include <string>

namespace cindermill::x11 {

double ScaleFromResources(std::string_view resources) {
    if (resources.empty()) {
        return 0.0;
    }
    XrmInitialize();
    const std::string text(resources);
    XrmDatabase database = XrmGetStringDatabase(text.c_str());
    if (database == nullptr) {
        return 0.0;
    }
    char* type = nullptr;
    XrmValue value{};
    double dpi = 0.0;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) != 0 && value.addr != nullptr) {
        // The size includes the terminating zero: "192" has size 4 and gives a view of 3
        // characters.
        const std::string_view number(value.addr, value.size > 0 ? value.size - 1 : 0);
        const std::size_t start = number.find_first_not_of(" \t");
        if (start != std::string_view::npos) {
            // from_chars skips no leading blanks, hence the search above, and ignores the locale's
            // decimal sign.
            const auto [end, status] =
                std::from_chars(number.data() + start, number.data() + number.size(), dpi);
            if (status != std::errc()) {
                dpi = 0.0;
            }
        }
    }
    // Only now, because number points into the database.
    XrmDestroyDatabase(database);
    return dpi > 0.0 && std::isfinite(dpi) ? dpi / 96.0 : 0.0;
}

double QueryDesktopScale(Display* display) {
    Display* own = display == nullptr ? XOpenDisplay(nullptr) : nullptr;
    Display* used = display != nullptr ? display : own;
    if (used == nullptr) {
        return 1.0;
    }
    const char* resources = XResourceManagerString(used);
    const double scale = resources != nullptr ? ScaleFromResources(resources) : 0.0;
    // The resource text belongs to the display, so closing waits until it is parsed.
    if (own != nullptr) {
        XCloseDisplay(own);
    }
    return scale > 0.0 ? scale : 1.0;
}

} // namespace cindermill::x11
