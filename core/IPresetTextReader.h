#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace cindermill {

class IEffectBase;

// Reads one line of preset source text back into a row of values. The text is split at commas; a token
// that, cleaned of spaces, semicolons and carriage-return pairs, equals a parameter's enumerator name is
// followed by its value token, which is read by that parameter's kind. Values are recorded by position:
// the n-th recognised pair gives value n of the row, whatever name it carried.
//
// Any text is accepted (empty, very long, binary, without a terminator); nothing past the given view is
// read. A number that is not finite (or does not fit a double) is recorded as the default of the
// parameter its position applies to, so no NaN or infinity ever leaves the reader.
class IPresetTextReader {
public:
    // Takes the declared count and the kinds of the plug-in's parameters, and their enumerator names by
    // index (names beyond the declared count are ignored; missing ones never match).
    IPresetTextReader(const IEffectBase& plugin, std::span<const std::string_view> enumNames);

    // Parses text, starting from an empty row.
    void ParsePresetText(std::string_view text);

    // The row: one value per declared parameter plus one more, 0 where no pair was recognised.
    [[nodiscard]] std::span<const double> Values() const { return mValues; }
    // How many name/value pairs were recognised (at most the length of the row).
    [[nodiscard]] int RecognizedCount() const { return mRecognized; }

private:
    [[nodiscard]] int FindName(std::string_view cleanedToken) const;
    [[nodiscard]] double ReadValue(int paramIndex, std::string_view cleanedToken) const;

    std::vector<std::string_view> mNames;
    std::vector<int> mKinds;
    std::vector<double> mDefaults;
    std::vector<double> mValues;
    int mRecognized = 0;
};

} // namespace cindermill
