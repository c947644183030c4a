/*
 * Picks the module path at run time: the path compiled in as CINDERMILL_BUILT_MODULE if it exists
 * on disk, otherwise the one under the user's home folder.
 */
#include "tools/hostkit/DefaultModule.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef CINDERMILL_BUILT_MODULE
#define CINDERMILL_BUILT_MODULE ""
#endif

namespace cindermill::hostkit {

namespace {

std::string InstalledModulePath() {
    const char* home = std::getenv("HOME");
    return (std::filesystem::path(home != nullptr ? home : "") / ".vst3" / "Cindermill.vst3").string();
}

} // namespace

std::string DefaultModulePath() {
    const std::string built = CINDERMILL_BUILT_MODULE;
    std::error_code code;
    // The error_code overload does not throw; a path that cannot be examined counts as missing and
    // leads to the installed module.
    if (!built.empty() && std::filesystem::exists(built, code)) {
        return built;
    }
    return InstalledModulePath();
}

std::string DefaultModuleDescription() {
    const std::string built = CINDERMILL_BUILT_MODULE;
    if (built.empty()) {
        return InstalledModulePath();
    }
    return built + "\n                           (if it is missing: " + InstalledModulePath() + ")";
}

} // namespace cindermill::hostkit
