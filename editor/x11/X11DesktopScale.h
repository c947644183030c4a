#pragma once
// The scale the desktop asks for on X11: the resource Xft.dpi, which desktops set for their screens
// (96 dots per inch is scale 1).

#include <string_view>

struct _XDisplay;

namespace cindermill::x11 {

// The scale Xft.dpi gives in an X resource database text (as the RESOURCE_MANAGER property holds it):
// dpi / 96, matched as X matches resources (so "Xft.dpi: 192" and "*dpi: 192" both give 2). 0 when the
// resource is missing or not a positive number.
[[nodiscard]] double ScaleFromResources(std::string_view resources);

// The scale of the display's resources; display null opens a short connection to the default display
// (DISPLAY). 1 when the display cannot be opened or sets no Xft.dpi.
[[nodiscard]] double QueryDesktopScale(_XDisplay* display);

} // namespace cindermill::x11
