/*
 * Picks the plug-in bundle to load by looking at where the running program sits. DefaultModulePath
 * collects the program's folder, the two build-time paths and the home folder, and
 * ChooseDefaultModule decides from these arguments and the file system alone, so it can be called
 * with other folders. DefaultModuleDescription words the same rule by hand, so a change to the
 * choice needs a matching change there.
 */
#include "tools/hostkit/DefaultModule.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef CINDERMILL_BUILT_MODULE
#define CINDERMILL_BUILT_MODULE ""
#endif
#ifndef CINDERMILL_BUILD_ROOT
#define CINDERMILL_BUILD_ROOT ""
#endif

namespace cindermill::hostkit {

namespace fs = std::filesystem;

namespace {

// The error_code overload does not throw on a file system error; a path that cannot be examined
// counts as absent.
bool Exists(const fs::path& path) {
    std::error_code code;
    return fs::exists(path, code);
}

// Whether `inner` is `outer` or lies below it (both made absolute and normal first).
bool IsWithin(const fs::path& inner, const fs::path& outer) {
    std::error_code code;
    const fs::path a = fs::weakly_canonical(inner, code);
    if (code) {
        return false;
    }
    const fs::path b = fs::weakly_canonical(outer, code);
    if (code || b.empty()) {
        return false;
    }
    // Compares whole path components, not characters: /a/build/bin runs through all of /a/build
    // and is within it, while /a/build2 differs at the last component and is not.
    auto [end, unused] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    (void)unused;
    return end == b.end();
}

// The folder of the running program, or empty where the system does not say.
std::string ProgramFolder() {
#ifdef __linux__
    std::error_code code;
    const fs::path program = fs::read_symlink("/proc/self/exe", code);
    if (!code) {
        return program.parent_path().string();
    }
#endif
    return {};
}

std::string Home() {
    const char* home = std::getenv("HOME");
    // Constructing a std::string from a null pointer is undefined, so an unset HOME becomes an
    // empty string.
    return home != nullptr ? home : "";
}

} // namespace

std::string ChooseDefaultModule(const std::string& programFolder, const std::string& buildRoot,
                                const std::string& built, const std::string& home) {
    // An unknown program folder is treated like a build folder. In a build, a missing bundle leads
    // straight to the user's copy, without a look beside the tool.
    const bool inBuild = programFolder.empty() || (!buildRoot.empty() && IsWithin(programFolder, buildRoot));
    if (inBuild) {
        if (!built.empty() && Exists(built)) {
            return built;
        }
    } else {
        // The parent of the program's folder is the prefix: /usr/bin gives
        // /usr/lib/vst3/Cindermill.vst3.
        const fs::path beside = fs::path(programFolder).parent_path() / "lib" / "vst3" / "Cindermill.vst3";
        if (Exists(beside)) {
            return beside.string();
        }
    }
    // The last resort is returned without checking that it exists.
    return (fs::path(home) / ".vst3" / "Cindermill.vst3").string();
}

std::string DefaultModulePath() {
    return ChooseDefaultModule(ProgramFolder(), CINDERMILL_BUILD_ROOT, CINDERMILL_BUILT_MODULE, Home());
}

std::string DefaultModuleDescription(int indent) {
    // A negative indent is raised to 0, since the cast to size_t would turn it into a huge length.
    const std::string next = "\n" + std::string(static_cast<std::size_t>(std::max(indent, 0)), ' ');
    return "run from its build folder, that build's Cindermill.vst3;" + next +
           "installed, ../lib/vst3/Cindermill.vst3 from the tool's folder" + next +
           "(/usr/bin: /usr/lib/vst3); else ~/.vst3/Cindermill.vst3";
}

} // namespace cindermill::hostkit
