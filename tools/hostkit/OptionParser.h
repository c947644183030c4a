#pragma once
// The command-line convention every Cindermill tool follows, in one parser:
//   --name VALUE and --name=VALUE         a long option with a value
//   -n VALUE and -nVALUE                  a short option with a value
//   -qo FILE, -qoFILE                     short flags bundled, the last one may take a value
//   --                                    every argument after it is an operand, even one starting with '-'
//   -                                     an operand (standard input or output, where a tool takes it)
//   -h, --help and --version              in every tool
// Options and operands may come in any order. An unknown option is refused with the nearest known one
// ("did you mean --output?"); a value is never empty. Bad syntax is exit status 2 with one short usage
// line, not the whole help.

#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cindermill::hostkit {

inline constexpr int kExitBadSyntax = 2;

struct OptionSpec {
    /// The short name ('o' for -o), or 0 for none.
    char shortName = 0;
    /// The long name without its dashes ("output" for --output).
    std::string_view longName;
    /// Whether the option takes a value.
    bool takesValue = false;
};

/// One option as the command line gave it.
struct OptionUse {
    /// Index of the option in the table.
    std::size_t index = 0;
    /// As it was spelled ("-o" or "--output"), for messages.
    std::string spelled;
    /// The value; empty for a flag.
    std::string value;
};

enum class ParseOutcome {
    kRun,       // options and operands read
    kHelp,      // --help or -h: print the help, exit 0
    kVersion,   // --version: print the version, exit 0
    kBadSyntax, // error says why: exit 2
};

/// Called for each option in the order given; false with a reason refuses the command line.
using OptionHandler = std::function<bool(const OptionUse& use, std::string& error)>;

/// Reads arguments (without the program's name) against options. --help and --version end the
/// reading wherever they come (what came before them is still checked). Operands are collected in order.
ParseOutcome ParseOptions(std::span<const char* const> arguments, std::span<const OptionSpec> options,
                          const OptionHandler& onOption, std::vector<std::string>& operands,
                          std::string& error);

/// The candidate nearest to word (fewest letters added, removed, changed or swapped, compared without
/// regard to case), when it is near enough to be a slip of the keyboard, or a candidate word begins;
/// empty when none is.
[[nodiscard]] std::string NearestWord(std::string_view word, std::span<const std::string> candidates);

/// " (did you mean X?)" for the nearest candidate, with X quoted when quote is set; empty when none
/// is near.
[[nodiscard]] std::string DidYouMean(std::string_view word, std::span<const std::string> candidates,
                                     bool quote = false);

/// What a tool says about itself: its program name, the one usage line shown with a syntax error, and
/// its version.
struct ToolFront {
    const char* program;
    std::string_view usage;
    const char* version;
};

/// Prints "program: error", the usage line and where the help is, on stderr; returns kExitBadSyntax.
int ReportBadSyntax(const ToolFront& tool, const std::string& error);
/// Prints "program version" on stdout.
void PrintVersion(const ToolFront& tool);
/// Ends a run of a tool whose output went (partly) to stdout: when it could not all be written there (a
/// full disk, a device that takes nothing), says so on stderr and makes a success exit status 1, the
/// tools' failure; otherwise returns status.
[[nodiscard]] int FinishStandardOutput(const ToolFront& tool, int status);

/// What a tool does between reading its command line and exiting.
struct ToolSteps {
    /// Reads the arguments (without the program's name) into the tool's options.
    std::function<ParseOutcome(std::span<const char* const> arguments, std::string& error)> parse;
    /// The text --help prints on stdout.
    std::function<std::string()> help;
    /// The work, once the command line was read; returns the exit status.
    std::function<int()> run;
};

/// A tool's main(), the same for every tool: bad syntax is reported as ReportBadSyntax does (exit 2),
/// --help prints the help and --version the version (exit 0), and otherwise the tool runs. An exception
/// that escapes is reported as "program: error: what" (exit 1), and the end of stdout is checked as
/// FinishStandardOutput does.
[[nodiscard]] int RunTool(const ToolFront& tool, int argc, char** argv, const ToolSteps& steps);

/// RunTool for a tool whose steps are plain functions: parse reads the command line into its options,
/// help gives the help text and run does the work with the options read.
template <class Options>
[[nodiscard]] int RunTool(const ToolFront& tool, int argc, char** argv,
                          ParseOutcome (*parse)(std::span<const char* const>, Options&, std::string&),
                          std::string (*help)(), int (*run)(const Options&)) {
    Options options;
    return RunTool(
        tool, argc, argv,
        {.parse = [&options, parse](std::span<const char* const> arguments,
                                    std::string& error) { return parse(arguments, options, error); },
         .help = help,
         .run = [&options, run] { return run(options); }});
}

} // namespace cindermill::hostkit
