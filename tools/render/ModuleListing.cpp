/*
 * Turns an opened plug-in session into the text of the --list report. ModuleListing appends one
 * section after another to a single string, in the order they are read, and leaves the printing to
 * its caller. The helpers above it shape small pieces: printf-style text, padded cells, flag words
 * and plain numbers. The parameter table comes last and is laid out in two passes, since no row
 * can be padded before the widest cell of its column is known.
 */
#include "tools/render/ModuleListing.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace cindermill::render {

namespace {

// Formats into a fixed buffer: a result longer than 511 characters is cut there, still terminated.
// The attribute lets the compiler check the arguments against the format string.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
    char text[512];
    va_list values;
    va_start(values, format);
    std::vsnprintf(text, sizeof(text), format, values);
    va_end(values);
    return text;
}

// Text as wide as the column or wider still gets one space, so neighbouring cells never run
// together. The first branch also keeps the unsigned subtraction from wrapping.
std::string Padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// Joins the names of the set flags with commas, in the fixed order of the tests below: automate
// and bypass together give "automate,bypass". With none of these flags set the result is "-", so
// the cell is never blank.
std::string ParameterFlags(int32_t flags) {
    std::string text;
    const auto add = [&text](const char* name) { text += text.empty() ? name : std::string(",") + name; };
    if ((flags & vst3::ParameterInfo::kCanAutomate) != 0) {
        add("automate");
    }
    if ((flags & vst3::ParameterInfo::kIsReadOnly) != 0) {
        add("read-only");
    }
    if ((flags & vst3::ParameterInfo::kIsList) != 0) {
        add("list");
    }
    if ((flags & vst3::ParameterInfo::kIsHidden) != 0) {
        add("hidden");
    }
    if ((flags & vst3::ParameterInfo::kIsProgramChange) != 0) {
        add("program-change");
    }
    if ((flags & vst3::ParameterInfo::kIsBypass) != 0) {
        add("bypass");
    }
    return text.empty() ? "-" : text;
}

// %g keeps six significant digits and drops trailing zeros: 0.5 stays "0.5", while 1000000 becomes
// "1e+06".
std::string PlainText(double value) {
    return Format("%g", value);
}

} // namespace

std::string ModuleListing(const hostkit::PluginSession& session, const std::string& modulePath,
                          const std::vector<hostkit::PresetFile>& presetFiles) {
    const hostkit::FactoryDescription& factory = session.Factory();
    std::string out;
    out += "Module    " + modulePath + "\n";
    out += "Library   " + session.LibraryPath() + "\n";
    out += "Factory   vendor \"" + factory.vendor + "\", url \"" + factory.url + "\", e-mail \"" +
           factory.email + "\", flags " + Format("0x%x", static_cast<unsigned>(factory.flags)) + "\n";
    out += "Classes   " + std::to_string(factory.classes.size()) + "\n";
    for (std::size_t i = 0; i < factory.classes.size(); ++i) {
        const hostkit::ClassDescription& c = factory.classes[i];
        out += Format("  [%zu] \"%s\"\n", i, c.name.c_str());
        out += "      category \"" + c.category + "\", sub-categories \"" + c.subCategories + "\"\n";
        out += "      vendor \"" + c.vendor + "\", version \"" + c.version + "\", SDK \"" + c.sdkVersion +
               "\"\n";
        // kManyInstances is a marker value, not a count, so it is shown as a word.
        out += "      class id " + c.classId + ", cardinality " +
               (c.cardinality == vst3::PClassInfo::kManyInstances ? std::string("many")
                                                                  : std::to_string(c.cardinality)) +
               Format(", class flags 0x%x", c.classFlags) + "\n";
    }

    const hostkit::ProcessConfig& config = session.Config();
    out += Format("Effect    \"%s\" at %.0f Hz, %d channel%s: latency %u frames, tail %u frames\n",
                  session.EffectClass().name.c_str(), config.sampleRate, config.channels,
                  config.channels == 1 ? "" : "s", session.LatencySamples(), session.TailSamples());
    // Inputs are listed before outputs; the space inside "input " makes both labels six characters
    // wide, which lines up the bus names.
    for (const auto direction : {vst3::kInput, vst3::kOutput}) {
        for (const auto& [name, channels] : session.AudioBuses(direction)) {
            out += Format("  %s bus \"%s\", %d channel%s\n", direction == vst3::kInput ? "input " : "output",
                          name.c_str(), channels, channels == 1 ? "" : "s");
        }
    }

    const std::vector<std::string> presets = session.PresetNames();
    out += "Presets   " + std::to_string(presets.size()) + " (--preset N)\n";
    // Runs of slots with the same name (the empty ones) take one line.
    for (std::size_t first = 0; first < presets.size();) {
        // Extends last over equal neighbours. The names "A", "B", "B", "B" give first 0, last 0,
        // shown as "0", then first 1, last 3, shown as "1-3".
        std::size_t last = first;
        while (last + 1 < presets.size() && presets[last + 1] == presets[first]) {
            ++last;
        }
        const std::string slots = first == last ? std::to_string(first) : Format("%zu-%zu", first, last);
        out += Format("  %5s  %s\n", slots.c_str(), presets[first].c_str());
        first = last + 1;
    }

    out += "Preset files " + std::to_string(presetFiles.size()) + " (--preset NAME)\n";
    for (const hostkit::PresetFile& file : presetFiles) {
        out += "  " + file.name + "\n";
    }

    const auto& parameters = session.Parameters();
    out += "Parameters " + std::to_string(parameters.size()) + " (--set TITLE=VALUE or --set ID=VALUE)\n";
    std::vector<std::vector<std::string>> rows;
    // The headings are an ordinary row, so they count towards the column widths. Their number also
    // sizes the widths vector, so a row below must not have more cells than this one.
    rows.push_back({"id", "title", "range", "default", "current", "steps", "flags"});
    for (const hostkit::ParameterDescription& p : parameters) {
        std::string range = PlainText(p.minimum) + " .. " + PlainText(p.maximum);
        if (!p.units.empty()) {
            range += " " + p.units;
        }
        // Default and current value are held normalized, so the session turns both into the
        // parameter's own text; a step count of 0 is shown as "-".
        rows.push_back(
            {Format("0x%08x (%u)", p.id, p.id), p.title, range, session.ValueText(p.id, p.defaultNormalized),
             session.ValueText(p.id, session.CurrentNormalized(p.id)),
             p.stepCount == 0 ? std::string("-") : std::to_string(p.stepCount), ParameterFlags(p.flags)});
    }
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows) {
        for (std::size_t column = 0; column < row.size(); ++column) {
            // The 2 added is the gap between columns: a longest cell of 10 characters makes the
            // column 12 wide.
            widths[column] = std::max(widths[column], row[column].size() + 2);
        }
    }
    for (const auto& row : rows) {
        std::string line = "  ";
        for (std::size_t column = 0; column < row.size(); ++column) {
            // The last cell is not padded, which keeps trailing spaces off the lines.
            line += column + 1 == row.size() ? row[column] : Padded(row[column], widths[column]);
        }
        out += line + "\n";
    }
    return out;
}

} // namespace cindermill::render
