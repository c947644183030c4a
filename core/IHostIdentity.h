#pragma once

#include <string_view>

namespace cindermill {

// Host kind before the host has been identified.
inline constexpr int kHostUnknown = -1;
// Host kind of a host whose name matched nothing.
inline constexpr int kHostOther = 0;

// Turns a host's application name into a host kind by looking for known product words in it, without
// regard to the case of A to Z. The first word of the table that occurs anywhere in the name decides.
int IdentifyHost(std::string_view name);

} // namespace cindermill
