#pragma once
// The tools' one rule for a number typed on a command line or in a setting: the whole text is the
// number, in the C locale's form whatever the process locale (a decimal point, never a comma), with an
// optional sign ('+' or '-', not both, not twice), no blanks, and, for a floating-point number, finite.
// "+3", "-0.5", "1e3" are numbers; " 3", "3 ", "+-3", "++3", "0x10", "3,5", "inf", "nan" are not.

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace cindermill::hostkit {

template <class T>
bool ParseNumberText(std::string_view text, T& value) {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-') || text.starts_with('+')) {
            return false;
        }
    }
    if (text.empty()) {
        return false;
    }
    T parsed{};
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (code != std::errc() || end != text.data() + text.size()) {
        return false;
    }
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(parsed)) {
            return false;
        }
    }
    value = parsed;
    return true;
}

} // namespace cindermill::hostkit
