#pragma once
// Value texts of the editor: how knobs print values and how typed values are read back.

#include <cstddef>
#include <string_view>

namespace cindermill {

class IParameter;

// Writes a plain value of the parameter as the editor shows it: negated when the parameter's display is
// negated, with the parameter's display precision, or as a whole number (truncated toward zero) at precision
// 0. Display texts are not consulted. Always uses a decimal point, whatever the process locale. The text is
// cut to capacity - 1 bytes and NUL-terminated.
void FormatPlainValueText(const IParameter& parameter, double plain, char* text, std::size_t capacity);

// The longest decimal number at the start of text (after white space; an optional sign), or 0 when there
// is none.
[[nodiscard]] double ReadLeadingNumber(std::string_view text);

} // namespace cindermill
