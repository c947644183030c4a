/*
 * Converts presets by passing them through an instance of the effect: whatever the input's form,
 * it is loaded into the effect's parameters, and the output is what the effect then saves.
 * ParsePresetCommandLine turns the arguments into options and settles the output form; RunPreset
 * relies on that and picks one of four jobs: listing names, writing all factory presets,
 * converting one factory preset, or converting an input. FormOfBytes tells an input by its
 * content, while FormOfName tells an output by its extension. Output is written only after loading
 * has succeeded.
 */
#include "tools/preset/PresetCommand.h"

#include "core/IPresetTextReader.h"
#include "core/IStateChunk.h"
#include "effect/Cindermill.h"
#include "effect/CindermillFactoryPresets.h"
#include "effect/CindermillIdentity.h"
#include "tools/hostkit/FileIdentity.h"
#include "tools/hostkit/OptionParser.h"
#include "tools/hostkit/PendingFile.h"
#include "tools/hostkit/SmallFile.h"
#include "tools/hostkit/StateVersion.h"
#include "tools/hostkit/VstPresetFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace cindermill::preset {

namespace {

namespace fs = std::filesystem;

// The name the editor's preset button gives its text.
constexpr std::string_view kDefaultTextName = "preset";

// Hands back the exit code so that callers can report and leave in one statement. The message goes
// to stderr because standard output may be carrying the converted preset.
int Failure(const std::string& message) {
    std::fprintf(stderr, "cindermill-preset: error: %s\n", message.c_str());
    return kPresetExitFailure;
}

// Works byte by byte; taking the character as unsigned keeps tolower from getting a negative value
// for bytes above 0x7F.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The effect, whose own code reads and writes every form.
class PresetEffect {
public:
    // Saves the untouched effect once to learn how long a current state is. LoadState falls back
    // on this size when the version code yields no length, and error messages quote it.
    PresetEffect() : mEffect(std::make_unique<CindermillCore>()) {
        IStateChunk chunk;
        mEffect->SaveHostState(chunk);
        mStateSize = static_cast<std::size_t>(chunk.Size());
    }

    [[nodiscard]] std::size_t StateSize() const { return mStateSize; }
    // The same text is written into preset files by Save and demanded of them by Load, so changing
    // the identity words makes existing preset files foreign.
    [[nodiscard]] static std::string ClassId() { return hostkit::ClassIdText(identity::kClassIdWords); }

    // Reads bytes of any form; name receives the preset's name when the input holds one.
    bool Load(std::span<const unsigned char> bytes, const std::string& what, std::string& name,
              std::string& error) {
        // A state carries no name, so in that case name stays as the caller passed it.
        switch (FormOfBytes(bytes)) {
        case PresetForm::kVstPreset: {
            hostkit::VstPreset preset;
            // Any state size: a preset file of an older release holds a shorter state.
            if (!hostkit::ReadVstPreset(bytes, ClassId(), 0, preset, error)) {
                error = what + ": " + error;
                return false;
            }
            // Set before the state is loaded, so name can be filled even when Load goes on to
            // fail.
            name = preset.name;
            return LoadState(preset.componentState, what + "'s component state", error);
        }
        case PresetForm::kState:
            return LoadState(bytes, what, error);
        case PresetForm::kText: {
            // A view of the input bytes without a terminator; its length has to travel with it.
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            // A line cut short would still name parameters, and load with values cut or missing.
            if (IsPresetTextCutShort(text)) {
                error = what + " is preset text cut short: a line of preset text ends with \");\" after "
                               "the count of name-value pairs its head gives";
                return false;
            }
            // FormOfBytes calls anything without control characters text, so an unrelated text
            // file ends up here too. That is why the message names all three accepted forms and
            // lists the parameter names.
            if (!mEffect->ApplyPresetTextFromEditor(text, kCindermillParamEnumNames)) {
                std::string names;
                for (const std::string_view enumName : kCindermillParamEnumNames) {
                    names += (names.empty() ? "" : ", ") + std::string(enumName);
                }
                error = what + " is neither a preset file, a state of " + std::to_string(mStateSize) +
                        " bytes nor preset text naming a parameter (" + names + ")";
                return false;
            }
            name = ReadPresetTextName(text).name;
            return true;
        }
        }
        return false;
    }

    void Apply(const CindermillFactoryPreset& preset) {
        // Sets each parameter from index 0 to the last, so nothing of the effect's earlier setting
        // remains.
        for (int i = 0; i < kNumCindermillParams; ++i) {
            mEffect->ChangeParameter(i, FactoryPresetPlainValue(preset, i), IChangeOrigin::kState);
        }
    }

    [[nodiscard]] std::vector<unsigned char> Save(PresetForm form, const std::string& name) const {
        IStateChunk chunk;
        mEffect->SaveHostState(chunk);
        // A view into chunk, which ends with this function; the branches below therefore return
        // copies of the bytes.
        const std::span<const uint8_t> state(chunk.Data(), static_cast<std::size_t>(chunk.Size()));
        switch (form) {
        case PresetForm::kVstPreset:
            return hostkit::MakeVstPreset(ClassId(), state,
                                          {identity::kProductName, identity::kCategory, name});
        case PresetForm::kState:
            return {state.begin(), state.end()};
        case PresetForm::kText: {
            // Text is formatted from the effect's parameters and not from the saved chunk. It
            // needs a name, so an empty one becomes "preset"; the preset file form simply leaves
            // its name attribute out.
            const std::string text =
                mEffect->FormatPresetText(kCindermillParamEnumNames, name.empty() ? kDefaultTextName : name);
            return {text.begin(), text.end()};
        }
        }
        return {};
    }

private:
    bool LoadState(std::span<const unsigned char> bytes, const std::string& what, std::string& error) {
        // The state's version code tells its length: a state of this release, or a shorter one of an
        // older release.
        const int stateSize = mEffect->StateSizeAt(bytes);
        // The size from StateSizeAt does not include the host's bypass word, so that is added
        // before comparing. Testing the length ahead of LoadHostState lets the message give both
        // sizes.
        if (stateSize > 0 && bytes.size() != static_cast<std::size_t>(stateSize) + kHostBypassWordSize) {
            // StateVersionCode yields nothing for fewer than four bytes; the 0 put in its place
            // would print as 0.0.0, while a code of 10003 prints as 1.0.3.
            error = what + " has " + std::to_string(bytes.size()) + " bytes; a state of " +
                    identity::kProductName + " " +
                    hostkit::VersionCodeText(hostkit::StateVersionCode(bytes).value_or(0)) + " has " +
                    std::to_string(static_cast<std::size_t>(stateSize) + kHostBypassWordSize);
            return false;
        }
        // No length is known for this version code, so the current size is the only one accepted.
        // A state that passes this and still has an unknown version is refused by LoadHostState
        // below.
        if (stateSize <= 0 && bytes.size() != mStateSize) {
            error = what + " has " + std::to_string(bytes.size()) + " bytes; a state of " +
                    identity::kProductName + " has " + std::to_string(mStateSize);
            return false;
        }
        if (!mEffect->LoadHostState(bytes)) {
            error = what + " is not a state of " + std::string(identity::kProductName) + " (unknown version)";
            return false;
        }
        return true;
    }

    std::unique_ptr<CindermillCore> mEffect;
    std::size_t mStateSize = 0;
};

// Stops at the first preset that cannot be written; those written before it stay in the folder.
int WriteFactory(const std::string& folder) {
    std::error_code code;
    fs::create_directories(folder, code);
    // The outcome of create_directories is not looked at. What counts is whether a folder is there
    // afterwards, which also covers one that existed already.
    if (!fs::is_directory(folder, code)) {
        return Failure("cannot make the folder " + folder);
    }
    for (const CindermillFactoryPreset& preset : kCindermillFactoryPresets) {
        // A new effect for each preset, so no file can depend on the one written before it.
        PresetEffect effect;
        effect.Apply(preset);
        // The file name has its special characters replaced, but the name stored inside the preset
        // stays as the table has it.
        const std::string name(preset.name);
        const std::string path =
            (fs::path(folder) / (hostkit::PresetFolderName(name) + ".vstpreset")).string();
        std::string error;
        if (!hostkit::WriteFileAtomically(path, effect.Save(PresetForm::kVstPreset, name), error)) {
            return Failure(error);
        }
    }
    return 0;
}

} // namespace

PresetForm FormOfBytes(std::span<const unsigned char> bytes) {
    // The magic has to be tested first: "VST3" is printable, so it could not tell a preset file
    // from text by the test below.
    if (hostkit::LooksLikeVstPreset(bytes)) {
        return PresetForm::kVstPreset;
    }
    // A state gives itself away by its version code: 10003 is stored as 13 27 00 00, and 13 and 00
    // are control bytes. Bytes from 0x80 up count as text, so UTF-8 names are accepted. An empty
    // input has no byte to object to and counts as text.
    const bool text = std::all_of(bytes.begin(), bytes.end(), [](unsigned char c) {
        return c >= 0x20 || c == '\n' || c == '\r' || c == '\t';
    });
    return text ? PresetForm::kText : PresetForm::kState;
}

std::optional<PresetForm> FormOfName(const std::string& path) {
    // Only the last extension counts, in any case: "Warm.VSTPRESET" is a preset file. A file
    // called just ".state" has no extension by the rules of std::filesystem and gives no form.
    const std::string extension = Lower(fs::path(path).extension().string());
    if (extension == ".vstpreset") {
        return PresetForm::kVstPreset;
    }
    if (extension == ".state") {
        return PresetForm::kState;
    }
    if (extension == ".txt") {
        return PresetForm::kText;
    }
    return std::nullopt;
}

namespace {

// The handler in ParsePresetCommandLine looks up the long name through the index of the row, so
// rows may change places, but a renamed option must be renamed there as well.
constexpr hostkit::OptionSpec kOptions[] = {
    {'o', "output", true},      {0, "to", true},      {0, "name", true}, {0, "factory", true},
    {0, "write-factory", true}, {'l', "list", false},
};

std::vector<std::string> FactoryNames() {
    std::vector<std::string> names;
    for (const CindermillFactoryPreset& preset : kCindermillFactoryPresets) {
        names.emplace_back(preset.name);
    }
    return names;
}

// Returns a pointer into the table, not a copy, and null when no name matches. Case is ignored,
// but the whole name has to match.
const CindermillFactoryPreset* FindFactoryPreset(std::string_view name) {
    for (const CindermillFactoryPreset& preset : kCindermillFactoryPresets) {
        if (Lower(std::string(preset.name)) == Lower(std::string(name))) {
            return &preset;
        }
    }
    return nullptr;
}

} // namespace

// After kRun the options describe exactly one job. For a conversion that means one source, an
// output and a form in options.to, which RunPreset uses without testing it again.
hostkit::ParseOutcome ParsePresetCommandLine(std::span<const char* const> arguments, PresetOptions& options,
                                             std::string& error) {
    options = {};
    std::vector<std::string> operands;
    const hostkit::ParseOutcome outcome = hostkit::ParseOptions(
        arguments, kOptions,
        [&options](const hostkit::OptionUse& use, std::string& message) {
            const std::string_view name = kOptions[use.index].longName;
            if (name == "output") {
                options.output = use.value;
            } else if (name == "name") {
                options.name = use.value;
            } else if (name == "factory") {
                options.factoryPreset = use.value;
            } else if (name == "write-factory") {
                options.factoryFolder = use.value;
            } else if (name == "list") {
                options.list = true;
            } else if (name == "to") {
                // The form is compared in lower case, while the message below quotes it as typed.
                const std::string form = Lower(use.value);
                if (form == "vstpreset") {
                    options.to = PresetForm::kVstPreset;
                } else if (form == "state") {
                    options.to = PresetForm::kState;
                } else if (form == "text") {
                    options.to = PresetForm::kText;
                } else {
                    message = "unknown --to \"" + use.value + "\"" +
                              hostkit::DidYouMean(
                                  form, std::vector<std::string>{"vstpreset", "state", "text"}, true);
                    // DidYouMean may have ended the message with a suggestion in parentheses; the
                    // full list of forms is added only when the message does not end that way.
                    if (message.back() != ')') {
                        message += " (vstpreset, state or text)";
                    }
                    return false;
                }
            }
            return true;
        },
        operands, error);
    // Any other outcome goes back to the caller as it is; the checks below apply only to a command
    // line that is to be run.
    if (outcome != hostkit::ParseOutcome::kRun) {
        return outcome;
    }
    // Sets the reason and yields the outcome together, so each check below is a single return.
    const auto fail = [&error](std::string message) {
        error = std::move(message);
        return hostkit::ParseOutcome::kBadSyntax;
    };
    if (operands.size() > 1) {
        return fail("more than one input given: \"" + operands[0] + "\" and \"" + operands[1] + "\"");
    }
    if (!operands.empty()) {
        options.input = operands.front();
    }
    // --list and --write-factory are settled before the checks for an input and an output, which
    // would otherwise refuse them for having neither.
    if (options.list) {
        if (!options.input.empty() || !options.output.empty() || !options.factoryFolder.empty() ||
            !options.factoryPreset.empty()) {
            return fail("--list prints the factory presets' names; it takes no input or output");
        }
        return hostkit::ParseOutcome::kRun;
    }
    if (!options.factoryFolder.empty()) {
        if (!options.input.empty() || !options.output.empty() || !options.factoryPreset.empty()) {
            return fail("--write-factory writes the factory presets; it takes no input or output");
        }
        return hostkit::ParseOutcome::kRun;
    }
    // This check and the next leave exactly one source: an input or a factory preset.
    if (!options.factoryPreset.empty() && !options.input.empty()) {
        return fail("give either an input or --factory NAME, not both");
    }
    if (options.input.empty() && options.factoryPreset.empty()) {
        return fail("no input: give a preset file, a state or a preset text file (or --factory NAME)");
    }
    if (options.output.empty()) {
        return fail("no output: give --output FILE (.vstpreset, .state or .txt, or --to)");
    }
    // A given --to wins over the extension: "-o x.txt --to state" writes a state. Without it, "-"
    // means text as it has no extension to go by, "x.state" gives a state, and "x.bin" is refused
    // because no form can be told.
    if (!options.to) {
        options.to = options.output == "-" ? std::optional(PresetForm::kText) : FormOfName(options.output);
        if (!options.to) {
            return fail("cannot tell the output's form from " + options.output +
                        ": name it .vstpreset, .state or .txt, or give --to vstpreset|state|text");
        }
    }
    return hostkit::ParseOutcome::kRun;
}

// The number of factory presets is spelled out here and again in a message of RunPreset; both have
// to follow when the table changes its length.
std::string PresetUsage() {
    return R"(Usage: cindermill-preset INPUT -o OUTPUT [--to vstpreset|state|text] [--name NAME]
  or:  cindermill-preset --factory NAME -o OUTPUT [--to vstpreset|state|text]
  or:  cindermill-preset --write-factory FOLDER
  or:  cindermill-preset --list

Converts a Cindermill preset between its three forms:
  a VST 3 preset file (.vstpreset), as hosts list and share them;
  a state, the bytes a host keeps in its project (cindermill-render --save-state writes it;
  the 48-byte states of release 1.0 are read too);
  preset text, the line the editor's preset button writes and reads from the clipboard.
The input's form is told by its content; "-" reads standard input. Every conversion runs the
effect's own state and preset-text code, so values are stepped and clamped as the effect does.

  -o, --output FILE   where the result goes; its form follows from the extension (.vstpreset,
                      .state, .txt) or --to; "-" is standard output (text unless --to says
                      otherwise). Written to a temporary file and renamed when complete.
      --to FORM       vstpreset, state or text
      --name NAME     the preset's name in a preset file or text (default: the input's own: the
                      preset file's name, the text's name; "preset" for text without one)
      --factory NAME  the factory preset NAME (any case) is the input
      --write-factory DIR
                      writes the twenty factory presets into DIR as NAME.vstpreset files
  -l, --list          prints the names of the factory presets, one per line
  -h, --help          this text
      --version       the tool's version

A preset file of another plug-in, or one whose chunk list or state is cut short or of the wrong
size, is refused with a reason, and nothing is written.

Examples:
  cindermill-preset Cindermill_Preset.txt -o "My Setting.vstpreset"
  cindermill-preset "My Setting.vstpreset" -o -
  cindermill-preset warm.state -o Warm.vstpreset
  cindermill-preset --factory "Lows Warm" -o -
)";
}

// Expects options that ParsePresetCommandLine has accepted: the two conversion paths read
// *options.to without a test, while the list and folder paths return before it is needed.
int RunPreset(const PresetOptions& options) {
    if (options.list) {
        for (const CindermillFactoryPreset& preset : kCindermillFactoryPresets) {
            // The length is passed along so that printing does not rely on a terminator; printf
            // wants it as an int.
            std::printf("%.*s\n", static_cast<int>(preset.name.size()), preset.name.data());
        }
        return 0;
    }
    if (!options.factoryFolder.empty()) {
        return WriteFactory(options.factoryFolder);
    }
    std::string error;
    if (!options.factoryPreset.empty()) {
        const CindermillFactoryPreset* factory = FindFactoryPreset(options.factoryPreset);
        if (factory == nullptr) {
            // --factory once took the folder that --write-factory takes now.
            const bool folder = options.factoryPreset.find('/') != std::string::npos;
            return Failure("there is no factory preset \"" + options.factoryPreset + "\"" +
                           hostkit::DidYouMean(options.factoryPreset, FactoryNames(), true) +
                           "; --list shows the twenty" +
                           (folder ? " (--write-factory FOLDER writes them all into a folder)" : ""));
        }
        // Tested before the effect is created. Only a terminal is turned away: with standard
        // output sent to a pipe or a file, isatty does not return 1 and the binary forms are
        // written.
        if (options.output == "-" && *options.to != PresetForm::kText && isatty(STDOUT_FILENO) == 1) {
            return Failure(
                "standard output is a terminal; redirect it to a file to write a state or a preset "
                "file there");
        }
        PresetEffect effect;
        effect.Apply(*factory);
        // A --name replaces the factory name inside the output only; the preset is still found by
        // --factory.
        const std::string name = options.name.empty() ? std::string(factory->name) : options.name;
        if (!hostkit::WriteFileAtomically(options.output, effect.Save(*options.to, name), error)) {
            return Failure(error);
        }
        return 0;
    }
    // Compared before anything is read, and by the identity of the files instead of the spelling
    // of their paths. "-" is left out on either side because it stands for a stream, not a path.
    if (options.input != "-" && options.output != "-" &&
        hostkit::SameFile(hostkit::IdentifyFile(options.input), hostkit::IdentifyFile(options.output))) {
        return Failure("the output " + options.output + " would overwrite the input " + options.input);
    }
    // A state or a preset file is binary; a terminal would show it as noise and might take it for commands.
    if (options.output == "-" && *options.to != PresetForm::kText && isatty(STDOUT_FILENO) == 1) {
        return Failure(
            "standard output is a terminal; redirect it to a file to write a state or a preset file there");
    }
    std::vector<unsigned char> bytes;
    // The true lets "-" stand for standard input; the two texts after it are worked into the
    // reason when reading fails.
    if (!hostkit::ReadSmallFile(options.input, true, "the input", "preset", bytes, error)) {
        return Failure(error);
    }
    PresetEffect effect;
    std::string name;
    if (!effect.Load(bytes, options.input == "-" ? "standard input" : options.input, name, error)) {
        return Failure(error);
    }
    // The name comes from --name first, then from the input, and for a preset file last from the
    // output's own file name: warm.state written to Warm.vstpreset is named "Warm". Text without a
    // name gets its default in Save.
    if (!options.name.empty()) {
        name = options.name;
    } else if (name.empty() && options.output != "-" && *options.to == PresetForm::kVstPreset) {
        name = fs::path(options.output).stem().string();
    }
    // Reached only once the input has been read and loaded in full, so a refused input leaves an
    // existing output file as it was.
    if (!hostkit::WriteFileAtomically(options.output, effect.Save(*options.to, name), error)) {
        return Failure(error);
    }
    return 0;
}

} // namespace cindermill::preset
