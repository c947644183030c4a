#pragma once
// Value texts of the editor: how knobs print values and how typed values are read back.

#include <cstddef>
#include <optional>
#include <string_view>

namespace cindermill {

class IParameter;

// Writes a plain value of the parameter as the editor shows it: negated when the parameter's display is
// negated, with the parameter's display precision, or as a whole number (truncated toward zero) at precision
// 0. Display texts are not consulted. Always uses a decimal point, whatever the process locale. The text is
// cut to capacity - 1 bytes and NUL-terminated.
void FormatPlainValueText(const IParameter& parameter, double plain, char* text, std::size_t capacity);

// A number as a user types it: white space around it, an optional sign, digits with at most one decimal
// separator, a point or a comma (many users write "3,5"). Anything else, or no digit at all, is not a
// number: the answer is nullopt, so that text the editor cannot read changes nothing instead of being
// guessed at.
[[nodiscard]] std::optional<double> ReadTypedNumber(std::string_view text);

} // namespace cindermill
