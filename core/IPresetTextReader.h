#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace cindermill {

class IEffectBase;

// Reads one line of preset source text back into one value per parameter. The text is split at commas; a
// token that, cleaned of spaces, semicolons and carriage-return pairs, equals a parameter's enumerator name
// is followed by its value token, which is read by that parameter's kind and recorded for that parameter.
// When a name appears more than once, its last pair counts. A text written by WritePresetText names every
// declared parameter once, in index order.
//
// Any text is accepted (empty, very long, binary, without a terminator); nothing past the given view is
// read. A number that is not finite (or does not fit a double) is recorded as the default of the
// parameter it names, so no NaN or infinity ever leaves the reader.
class IPresetTextReader {
public:
    // Takes the declared count and the kinds of the plug-in's parameters, and their enumerator names by
    // index (names beyond the declared count are ignored; missing ones never match).
    IPresetTextReader(const IEffectBase& plugin, std::span<const std::string_view> enumNames);

    // Parses text, starting from an empty row.
    void ParsePresetText(std::string_view text);

    // One value per declared parameter, by index; 0 for a parameter the text does not name.
    [[nodiscard]] std::span<const double> Values() const { return mValues; }
    // Whether the text names parameter index.
    [[nodiscard]] bool IsNamed(int index) const;
    // How many different parameters the text names.
    [[nodiscard]] int NamedCount() const;
    // The parameter count in the text's head, MakePresetFromNamedParams("NAME",COUNT, ...: how many
    // parameters the release that wrote it had. -1 for a text without that head.
    [[nodiscard]] int HeadCount() const { return mHeadCount; }

private:
    [[nodiscard]] int FindName(std::string_view cleanedToken) const;
    [[nodiscard]] double ReadValue(int paramIndex, std::string_view cleanedToken) const;

    std::vector<std::string_view> mNames;
    std::vector<int> mKinds;
    std::vector<double> mDefaults;
    std::vector<double> mValues;
    std::vector<bool> mNamed;
    int mHeadCount = -1;
};

} // namespace cindermill
