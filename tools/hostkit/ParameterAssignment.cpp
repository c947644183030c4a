/*
 * Turns a text such as "name=value" into a normalized value for one parameter of a plug-in
 * session. ParseAssignment only splits the text; ResolveAssignment then finds the parameter
 * through FindParameter and tries the value as a number, a number with the unit, a letter and
 * finally a step's text, in that order. The ranges and texts come from the session, which is only
 * read. Nothing is kept between calls: results and reasons go into the caller's objects.
 */
#include "tools/hostkit/ParameterAssignment.h"

#include "tools/hostkit/NumberText.h"
#include "tools/hostkit/OptionParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace cindermill::hostkit {

namespace {

// Returns a view into the same characters, so the result lives no longer than the text given. A
// text of blanks only becomes empty.
std::string_view Trim(std::string_view text) {
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           EqualsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

// Reads a decimal or 0x identifier: "31" and "0x1F" both give 31. The prefix is removed by hand
// because std::from_chars does not accept it. A lone "0x" stays decimal, stops at the x and is
// refused, as are trailing characters and numbers too large for the type.
std::optional<vst3::ParamID> ParseIdentifier(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    vst3::ParamID id = 0;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), id, base);
    if (code != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return id;
}

std::optional<double> ParseNumber(std::string_view text) {
    double value = 0.0;
    if (!ParseNumberText(text, value)) {
        return std::nullopt;
    }
    return value;
}

// The titles a name can be given as, each once.
std::vector<std::string> Titles(const PluginSession& session) {
    std::vector<std::string> titles;
    for (const ParameterDescription& parameter : session.Parameters()) {
        if (std::find(titles.begin(), titles.end(), parameter.title) == titles.end()) {
            titles.push_back(parameter.title);
        }
    }
    return titles;
}

// %g keeps six significant digits and drops trailing zeros, so 0.5 stays "0.5" and 1000000 becomes
// "1e+06".
std::string FormatPlain(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

std::string WithUnits(std::string text, const ParameterDescription& parameter) {
    if (!parameter.units.empty()) {
        text += " " + parameter.units;
    }
    return text;
}

// Parameters whose values are numbered choices without a unit (such as modes 0 to 3) also take
// letters: A for the lowest value, B for the next. Not for switches with value texts ("off", "on"),
// the host bypass or the program change.
bool HasLetterNames(const PluginSession& session, const ParameterDescription& parameter) {
    // count is the number of steps between whole values, one less than the number of choices: 0 to
    // 3 gives 3 and the letters A to D. The limit of 25 therefore ends at Z, and a reversed or
    // empty range is refused by count < 1.
    const double count = parameter.maximum - parameter.minimum;
    if (!parameter.units.empty() || parameter.IsHostBypass() || parameter.IsProgramChange() ||
        parameter.minimum != std::floor(parameter.minimum) || count != std::floor(count) || count < 1.0 ||
        count > 25.0) {
        return false;
    }
    // The text of the lowest position decides: "0" reads as a number and allows letters, "off"
    // does not.
    return ParseNumber(session.ValueText(parameter.id, 0.0)).has_value();
}

std::string RangeText(const PluginSession& session, const ParameterDescription& parameter) {
    std::string text = FormatPlain(parameter.minimum) + " to " + FormatPlain(parameter.maximum);
    if (!parameter.units.empty()) {
        text += " " + parameter.units;
    }
    if (HasLetterNames(session, parameter)) {
        // With a range of 0 to 3 this is 'A' + 3, so the text ends in ", or A to D".
        // HasLetterNames has already limited the difference to 25.
        const auto last = static_cast<char>('A' + static_cast<int>(parameter.maximum - parameter.minimum));
        text += std::string(", or A to ") + last;
    }
    return text;
}

// The value texts of a parameter with steps, one for each step.
std::vector<std::string> StepTexts(const PluginSession& session, const ParameterDescription& parameter) {
    std::vector<std::string> texts;
    // Continuous parameters and those with more than 128 steps give an empty list, which callers
    // take as having no texts to offer. This also keeps the division below away from zero.
    if (parameter.stepCount <= 0 || parameter.stepCount > 128) {
        return texts;
    }
    // The end is included: a stepCount of 3 gives four texts, at 0, 1/3, 2/3 and 1.
    for (int step = 0; step <= parameter.stepCount; ++step) {
        texts.push_back(session.ValueText(parameter.id, static_cast<double>(step) / parameter.stepCount));
    }
    return texts;
}

} // namespace

bool ParseAssignment(std::string_view text, ParameterAssignment& assignment) {
    // The first '=' splits, so a value may contain further ones but a name may not. The assignment
    // is written only on success.
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    const std::string_view name = Trim(text.substr(0, equals));
    const std::string_view value = Trim(text.substr(equals + 1));
    if (name.empty() || value.empty()) {
        return false;
    }
    assignment = {std::string(name), std::string(value)};
    return true;
}

// Titles are tried before identifiers, so a parameter titled "12" wins over the one whose
// identifier is 12. Ordinary parameters win over a host bypass or program change of the same
// title, wherever they stand in the list.
const ParameterDescription* FindParameter(const PluginSession& session, std::string_view name) {
    name = Trim(name);
    const auto& parameters = session.Parameters();
    const ParameterDescription* special = nullptr;
    for (const ParameterDescription& parameter : parameters) {
        if (parameter.title == name || EqualsIgnoringCase(parameter.title, name)) {
            if (!parameter.IsHostBypass() && !parameter.IsProgramChange()) {
                return &parameter;
            }
            // Keeps the first special match and goes on looking, since an ordinary parameter may
            // still follow.
            special = special != nullptr ? special : &parameter;
        }
    }
    if (special != nullptr) {
        return special;
    }
    if (const auto id = ParseIdentifier(name)) {
        return session.FindParameter(*id);
    }
    return nullptr;
}

bool ResolveAssignment(const PluginSession& session, const ParameterAssignment& assignment,
                       ResolvedChange& change, std::string& error) {
    const ParameterDescription* parameter = FindParameter(session, assignment.name);
    if (parameter == nullptr) {
        const std::vector<std::string> titles = Titles(session);
        error = "unknown parameter \"" + assignment.name + "\"" +
                DidYouMean(Trim(assignment.name), titles, true) + "; the parameters are";
        for (std::size_t i = 0; i < titles.size(); ++i) {
            error += (i == 0 ? " \"" : ", \"") + titles[i] + "\"";
        }
        return false;
    }
    // Filled in before the value is checked, so a change can be partly written when the result is
    // false; use it only after true.
    change.id = parameter->id;
    change.title = parameter->title;
    const std::string_view value = Trim(assignment.value);
    // Ordered here because a parameter may run downwards, with its minimum above its maximum;
    // std::clamp needs low <= high.
    const double low = std::min(parameter->minimum, parameter->maximum);
    const double high = std::max(parameter->minimum, parameter->maximum);

    // A plain number, possibly followed by the parameter's own unit (any case, a blank between them
    // allowed); any other unit is refused.
    std::optional<double> plain = ParseNumber(value);
    if (!plain && !parameter->units.empty() && EndsWithIgnoringCase(value, parameter->units)) {
        // For the unit "Hz", "440 Hz" loses its last two characters and then the blank, leaving
        // "440".
        plain = ParseNumber(Trim(value.substr(0, value.size() - parameter->units.size())));
    }
    // A letter for a numbered choice: "A" for its first value, "B" for the next...
    std::string letterText;
    if (!plain && value.size() == 1 && HasLetterNames(session, *parameter)) {
        // For a range of 0 to 3, "c" gives 2 and so the plain value 2. "F" gives 5, which the
        // range check below refuses. HasLetterNames ensures that low is the parameter's minimum
        // here.
        const int letter = std::toupper(static_cast<unsigned char>(value.front())) - 'A';
        if (letter >= 0 && letter < 26) {
            plain = low + letter;
            letterText = std::string(1, static_cast<char>('A' + letter));
        }
    }
    if (plain) {
        // A billionth of the range absorbs rounding at the ends: for 0 to 1000 it is 0.000001. A
        // value inside that margin is then clamped to the end itself.
        const double tolerance = (high - low) * 1e-9;
        if (*plain < low - tolerance || *plain > high + tolerance) {
            error = parameter->title + "=" + assignment.value + " is out of range (" +
                    RangeText(session, *parameter) + ")";
            return false;
        }
        // The inner clamp removes the tolerance before the conversion; the outer one keeps the
        // converted result within 0 to 1.
        change.normalized =
            std::clamp(session.PlainToNormalized(parameter->id, std::clamp(*plain, low, high)), 0.0, 1.0);
        // The text is asked for the normalized value, so it shows what the session makes of the
        // number, not what was typed.
        change.valueText = WithUnits(session.ValueText(parameter->id, change.normalized), *parameter);
        // A choice given by its letter is reported by the letter, as the user wrote it.
        if (!letterText.empty()) {
            change.valueText = letterText;
        }
        return true;
    }

    // One of the value texts of a stepped parameter.
    const std::vector<std::string> texts = StepTexts(session, *parameter);
    // Reached only when the value was neither a number nor an accepted letter, so a step whose
    // text is itself a number is read as a plain value above. The third text of a parameter with
    // stepCount 4 is step 2 and gives 0.5.
    for (std::size_t step = 0; step < texts.size(); ++step) {
        if (EqualsIgnoringCase(texts[step], value)) {
            change.normalized = static_cast<double>(step) / parameter->stepCount;
            change.valueText = texts[step];
            return true;
        }
    }
    error = "\"" + assignment.value + "\" is not a value of " + parameter->title + " (";
    // The texts are listed only when they tell more than the range does: "off" and "on" are
    // listed, while a list starting with the printed minimum, such as "0", is left to the range.
    if (!texts.empty() && texts.front() != FormatPlain(parameter->minimum)) {
        error += "one of";
        for (const std::string& text : texts) {
            error += " \"" + text + "\"";
        }
        error += ", or ";
    }
    error += "a number from " + RangeText(session, *parameter) + ")";
    // "onn" among "off" and "on" is 1 away from "on", within the one error allowed, so "on" is
    // suggested. An empty list gives no suggestion.
    if (const std::string nearest = NearestWord(value, texts); !nearest.empty()) {
        error += "; did you mean \"" + nearest + "\"?";
    }
    return false;
}

} // namespace cindermill::hostkit
