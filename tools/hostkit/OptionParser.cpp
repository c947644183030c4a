/*
 * Turns a command line into option callbacks and operands, suggests near spellings for unknown
 * words, and wraps a tool's steps into one exit status. ParseOptions makes a single pass with a
 * Reader: Run takes the arguments in order, and TakeValue advances the same index, so an argument
 * consumed as a value is not read again as an option or operand. An outcome other than kRun ends
 * the pass at once. RunTool lets the steps finish first and checks stdout last, so that help and
 * version text are covered by that check too.
 */
#include "tools/hostkit/OptionParser.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>

namespace cindermill::hostkit {

namespace {

constexpr std::string_view kHelp = "help";
constexpr std::string_view kVersion = "version";

// std::tolower is undefined for negative values other than EOF, so a char above 127 must pass
// through unsigned char first.
char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Letters added, removed, changed, or two neighbours swapped, between a and b (without regard to case).
std::size_t EditDistance(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    // d[i][j] is the distance between the first i letters of a and the first j letters of b. The
    // extra row and column stand for the empty beginning, which costs one step per letter to
    // reach.
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= m; ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two neighbours swapped count as one slip instead of two changes. For "otuput"
            // against "output", at i = 3 and j = 3 the pairs t,u and u,t cross, so the distance is
            // d[1][1] + 1 = 1. The tests i > 1 and j > 1 keep the look two cells back inside the
            // table.
            if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) && Lower(a[i - 2]) == Lower(b[j - 1])) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[n][m];
}

// The size test must come first, because std::equal reads as many letters from text as start has.
bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && std::equal(start.begin(), start.end(), text.begin(),
                                                     [](char x, char y) { return Lower(x) == Lower(y); });
}

// One pass over one command line. It keeps references and views to what the caller passed, so it
// must not outlive the call that made it; ParseOptions uses it as a temporary.
class Reader {
public:
    Reader(std::span<const char* const> arguments, std::span<const OptionSpec> options,
           const OptionHandler& onOption, std::vector<std::string>& operands, std::string& error)
        : mArguments(arguments), mOptions(options), mOnOption(onOption), mOperands(operands), mError(error) {}

    ParseOutcome Run() {
        bool optionsEnded = false;
        while (mIndex < mArguments.size()) {
            // The index moves on before the argument is handled, so TakeValue finds the following
            // argument at mIndex.
            const std::string_view argument = mArguments[mIndex++];
            ParseOutcome outcome = ParseOutcome::kRun;
            // The size test makes a lone "-" an operand, and an empty argument as well, before
            // argument[0] is read.
            if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
                mOperands.emplace_back(argument);
            } else if (argument == "--") {
                optionsEnded = true;
            } else if (argument.starts_with("--")) {
                outcome = Long(argument.substr(2));
            } else {
                outcome = Short(argument.substr(1));
            }
            if (outcome != ParseOutcome::kRun) {
                return outcome;
            }
        }
        return ParseOutcome::kRun;
    }

private:
    ParseOutcome Fail(std::string message) {
        mError = std::move(message);
        return ParseOutcome::kBadSyntax;
    }

    // Builds the candidates for a suggestion. Options without a long name are left out, since they
    // would appear as a bare "--", and the two built-in names are added because Long handles them
    // outside the table.
    std::vector<std::string> LongNames() const {
        std::vector<std::string> names;
        for (const OptionSpec& option : mOptions) {
            if (!option.longName.empty()) {
                names.push_back("--" + std::string(option.longName));
            }
        }
        names.emplace_back("--help");
        names.emplace_back("--version");
        return names;
    }

    // The handler gets mError itself, so the reason it writes when it refuses an option reaches
    // the caller of ParseOptions unchanged.
    ParseOutcome Use(std::size_t index, std::string spelled, std::string value) {
        OptionUse use{index, std::move(spelled), std::move(value)};
        return mOnOption(use, mError) ? ParseOutcome::kRun : ParseOutcome::kBadSyntax;
    }

    // The value of an option that takes one: given with it, or the next argument (whatever it begins
    // with, so that "--level -6" works).
    bool TakeValue(const std::string& spelled, std::optional<std::string>& given) {
        // An absent value and an empty one differ here: "--output=" arrives as a present but empty
        // string, so it is refused below instead of swallowing the next argument. A following "--"
        // is taken as the value and does not end the options.
        if (!given) {
            if (mIndex >= mArguments.size()) {
                mError = spelled + " needs a value";
                return false;
            }
            given = mArguments[mIndex++];
        }
        if (given->empty()) {
            mError = spelled + " needs a value";
            return false;
        }
        return true;
    }

    ParseOutcome Long(std::string_view body) {
        std::optional<std::string> given;
        std::string_view name = body;
        // Only the first '=' splits, so "--set=gain=3" gives the name "set" and the value
        // "gain=3".
        if (const auto equals = body.find('='); equals != std::string_view::npos) {
            given = std::string(body.substr(equals + 1));
            name = body.substr(0, equals);
        }
        const std::string spelled = "--" + std::string(name);
        // The built-in names are tested before the table, so a table entry with one of these names
        // would not be reached.
        if (name == kHelp || name == kVersion) {
            if (given) {
                return Fail(spelled + " takes no value");
            }
            return name == kHelp ? ParseOutcome::kHelp : ParseOutcome::kVersion;
        }
        const auto found = std::find_if(mOptions.begin(), mOptions.end(),
                                        [name](const OptionSpec& option) { return option.longName == name; });
        if (found == mOptions.end()) {
            return Fail("unknown option " + spelled + DidYouMean(spelled, LongNames()));
        }
        const auto index = static_cast<std::size_t>(found - mOptions.begin());
        if (!found->takesValue) {
            if (given) {
                return Fail(spelled + " takes no value");
            }
            return Use(index, spelled, {});
        }
        if (!TakeValue(spelled, given)) {
            return ParseOutcome::kBadSyntax;
        }
        return Use(index, spelled, *given);
    }

    // Walks through bundled letters until one takes a value. In "-qoFILE", q is a flag and goes to
    // the handler, then o takes the rest, "FILE". In "-qo FILE" nothing follows o, so TakeValue
    // fetches the next argument. An '=' is not special here: "-o=x" gives the value "=x".
    ParseOutcome Short(std::string_view letters) {
        for (std::size_t at = 0; at < letters.size(); ++at) {
            const char letter = letters[at];
            const std::string spelled = std::string("-") + letter;
            // Flags bundled before the h have already reached the handler, and letters after it
            // are not looked at. An h that follows a letter taking a value is part of that value.
            if (letter == 'h') {
                return ParseOutcome::kHelp;
            }
            const auto found =
                std::find_if(mOptions.begin(), mOptions.end(), [letter](const OptionSpec& option) {
                    return option.shortName != 0 && option.shortName == letter;
                });
            if (found == mOptions.end()) {
                // "-output" for "--output" is a common slip: point at the long option, which the
                // nearest-word search leaves out when the spelling is exact.
                std::string hint;
                // The hint is given only when the very first letter is unknown; once a letter has
                // been accepted, the argument is a bundle rather than a long name with a dash
                // missing.
                if (at == 0 && letters.size() > 2) {
                    const std::string asLong = "--" + std::string(letters);
                    const std::vector<std::string> names = LongNames();
                    hint = std::find(names.begin(), names.end(), asLong) != names.end()
                               ? " (did you mean " + asLong + "?)"
                               : DidYouMean(asLong, names);
                }
                return Fail("unknown option " + spelled + (at > 0 ? " in -" + std::string(letters) : "") +
                            hint);
            }
            const auto index = static_cast<std::size_t>(found - mOptions.begin());
            if (!found->takesValue) {
                if (const ParseOutcome outcome = Use(index, spelled, {}); outcome != ParseOutcome::kRun) {
                    return outcome;
                }
                continue;
            }
            // The rest of the argument is the value (-oFILE), or else the next argument (-o FILE).
            std::optional<std::string> given;
            if (at + 1 < letters.size()) {
                given = std::string(letters.substr(at + 1));
            }
            if (!TakeValue(spelled, given)) {
                return ParseOutcome::kBadSyntax;
            }
            // The value used up the rest of the argument, so no letters are left to read.
            return Use(index, spelled, *given);
        }
        return ParseOutcome::kRun;
    }

    std::span<const char* const> mArguments;
    std::span<const OptionSpec> mOptions;
    const OptionHandler& mOnOption;
    std::vector<std::string>& mOperands;
    std::string& mError;
    std::size_t mIndex = 0;
};

} // namespace

ParseOutcome ParseOptions(std::span<const char* const> arguments, std::span<const OptionSpec> options,
                          const OptionHandler& onOption, std::vector<std::string>& operands,
                          std::string& error) {
    // Only operands is reset; error keeps its old text unless something fails, so read it only
    // after kBadSyntax. Operands collected before a failure stay in the vector.
    operands.clear();
    return Reader(arguments, options, onOption, operands, error).Run();
}

// Looks first for a slip by edit distance, then for a word cut short. On equal distances the
// earlier candidate wins, because only a strictly smaller distance replaces it.
std::string NearestWord(std::string_view word, std::span<const std::string> candidates) {
    std::string best;
    std::size_t bestDistance = 0;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = EditDistance(word, candidate);
        if (best.empty() || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    // A slip: at most a third of the word's letters (and at least one) wrong.
    const std::size_t allowed = std::max<std::size_t>(1, word.size() / 3);
    if (!best.empty() && bestDistance <= allowed && bestDistance > 0) {
        return best;
    }
    // An exact match, case aside, needs no suggestion, and the search for a beginning is skipped
    // too.
    if (!best.empty() && bestDistance == 0) {
        return {};
    }
    // A word cut short: the one candidate it begins.
    std::string begun;
    // This catches "--out", which is 3 away from "--output" while only 1 is allowed. Words under
    // three characters are too short to judge, and a second match makes the word ambiguous, so
    // nothing is suggested.
    for (const std::string& candidate : candidates) {
        if (word.size() >= 3 && StartsWithIgnoringCase(candidate, word)) {
            if (!begun.empty()) {
                return {};
            }
            begun = candidate;
        }
    }
    return begun;
}

// The text begins with a blank and is empty without a match, so callers can append it to a message
// unconditionally.
std::string DidYouMean(std::string_view word, std::span<const std::string> candidates, bool quote) {
    const std::string nearest = NearestWord(word, candidates);
    if (nearest.empty()) {
        return {};
    }
    return " (did you mean " + (quote ? "\"" + nearest + "\"" : nearest) + "?)";
}

int ReportBadSyntax(const ToolFront& tool, const std::string& error) {
    // usage is a string_view and need not end in a null character, hence the explicit length,
    // which printf wants as an int.
    std::fprintf(stderr, "%s: %s\nUsage: %.*s\nTry '%s --help' for more.\n", tool.program, error.c_str(),
                 static_cast<int>(tool.usage.size()), tool.usage.data(), tool.program);
    return kExitBadSyntax;
}

void PrintVersion(const ToolFront& tool) {
    std::printf("%s %s\n", tool.program, tool.version);
}

int FinishStandardOutput(const ToolFront& tool, int status) {
    // Cleared so that a code left by an earlier call is not reported as the cause.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    // Saved at once, since later library calls may change errno.
    const int code = errno;
    // A write that failed earlier sets the stream's error flag even if this last flush succeeds,
    // so both are tested. In that case code may be 0 and the message gives no cause.
    if (flushed && std::ferror(stdout) == 0) {
        return status;
    }
    std::fprintf(stderr, "%s: error: cannot write to standard output%s%s\n", tool.program,
                 code != 0 ? ": " : "", code != 0 ? std::strerror(code) : "");
    // A failure already reported keeps its status: 2 stays 2, and only 0 becomes 1.
    return status == 0 ? 1 : status;
}

namespace {

int RunSteps(const ToolFront& tool, int argc, char** argv, const ToolSteps& steps) {
    try {
        std::string error;
        // Skips the program's name; with argc 0 the span has length 0, so argv is not read.
        switch (steps.parse({argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)}, error)) {
        case ParseOutcome::kBadSyntax:
            return ReportBadSyntax(tool, error);
        case ParseOutcome::kHelp:
            std::fputs(steps.help().c_str(), stdout);
            return 0;
        case ParseOutcome::kVersion:
            PrintVersion(tool);
            return 0;
        case ParseOutcome::kRun:
            break;
        }
        return steps.run();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: error: %s\n", tool.program, failure.what());
        return 1;
    }
}

} // namespace

// RunSteps is evaluated as an argument, so all the tool's output has been issued before the flush.
int RunTool(const ToolFront& tool, int argc, char** argv, const ToolSteps& steps) {
    return FinishStandardOutput(tool, RunSteps(tool, argc, argv, steps));
}

} // namespace cindermill::hostkit
