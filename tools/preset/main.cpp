// cindermill-preset: converts Cindermill presets between VST 3 preset files, states and preset text.

#include "tools/preset/PresetCommand.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    using namespace cindermill::preset;
    try {
        PresetOptions options;
        std::string error;
        // The span skips the program name in argv[0]. The conditional yields a length of zero when
        // argc is 0, where argc - 1 would turn into a huge size_t.
        if (!ParsePresetCommandLine({argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)}, options,
                                    error)) {
            std::fprintf(stderr, "cindermill-preset: %s\nTry 'cindermill-preset --help'.\n", error.c_str());
            return kPresetExitUsage;
        }
        if (options.help) {
            std::fputs(PresetUsage().c_str(), stdout);
            return 0;
        }
        return RunPreset(options);
    } catch (const std::exception& failure) {
        // An exception thrown while parsing or running ends here as exit status 1, so a script can
        // tell it from the status 2 of a bad command line.
        std::fprintf(stderr, "cindermill-preset: error: %s\n", failure.what());
        return kPresetExitFailure;
    }
}
