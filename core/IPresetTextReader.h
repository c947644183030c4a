#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cindermill {

class IEditorDelegate;

// The head of a line of preset text, before its name: MakePresetFromNamedParams("NAME",COUNT, ...
inline constexpr std::string_view kPresetTextHead = "MakePresetFromNamedParams(\"";

// The name as the head holds it: a double quote and a backslash are written with a backslash before
// them (\" and \\), so that any name reads back whole.
std::string EscapePresetTextName(std::string_view name);

// Where a preset text's name is: found is false for a text without the head; name is the name read
// back (escapes undone), end the position just after its closing quote. A text written before names
// were escaped reads as it always did: when the escaped reading finds no closing quote, the name
// runs to the first double quote after the head.
struct IPresetTextName {
    bool found = false;
    std::string name;
    std::size_t end = 0;
};
[[nodiscard]] IPresetTextName ReadPresetTextName(std::string_view text);

// Whether a text that begins as a line of preset text (its head) does not end as the writer ends one:
// after the name, the count, that many name-value pairs, each value a whole number (or true, false),
// and the closing ");" (then only blanks). Such a text was cut short, and a value in it may be
// cut too (2.25 read as 2.2). A text without the head (a few name-value pairs) is not a line and is
// not judged here.
[[nodiscard]] bool IsPresetTextCutShort(std::string_view text);

// One line of preset source text for the first declaredCount parameters of parameters (enumNames by
// index), line break included; empty when a name is missing.
[[nodiscard]] std::string FormatPresetText(const IEditorDelegate& parameters, int declaredCount,
                                           std::span<const std::string_view> enumNames,
                                           std::string_view presetName);
// Writes the line FormatPresetText makes to the file at path; false, and no file is made, when a name or
// a parameter is missing, and false when the file cannot be opened or wholly written and closed.
bool WritePresetTextFile(const char* path, const IEditorDelegate& parameters, int declaredCount,
                         std::span<const std::string_view> enumNames, std::string_view presetName);

// Reads one line of preset source text back into one value per parameter. The text is split at commas; a
// token that, cleaned of spaces, semicolons and carriage-return pairs, equals a parameter's enumerator name
// is followed by its value token, which is read by that parameter's kind and recorded for that parameter.
// When a name appears more than once, its last pair counts. A text written by WritePresetText names every
// declared parameter once, in index order.
//
// The name in the head is skipped, so a name holding a comma or a parameter's enumerator name changes
// nothing. Any text is accepted (empty, very long, binary, without a terminator); nothing past the given view
// is read. A number that is not finite (or does not fit a double) is recorded as the default of the parameter
// it names, so no NaN or infinity ever leaves the reader.
class IPresetTextReader {
public:
    // Takes the declared count and the kinds of the plug-in's parameters, and their enumerator names by
    // index (names beyond the declared count are ignored; missing ones never match).
    IPresetTextReader(const IEditorDelegate& parameters, int declaredCount,
                      std::span<const std::string_view> enumNames);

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
    // The plain value that loading the text as an edit gives parameter index: the value it names, or, in
    // a text of an older release (whose head counts fewer parameters than are declared now), the default
    // of a parameter that release did not have, so the text sounds as it did. False when the text leaves
    // the parameter as it is.
    [[nodiscard]] bool ValueToApply(int index, double& plain) const;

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
