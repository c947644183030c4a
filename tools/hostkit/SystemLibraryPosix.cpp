// Modules on Linux: shared objects opened with the dynamic linker; ModuleEntry receives the library
// handle.
#include "tools/hostkit/SystemLibrary.h"
#include "vst3/sdk/PluginFactory.h"

#include <dlfcn.h>
#include <sys/utsname.h>

namespace cindermill::hostkit::system_library {

namespace {

// "<machine>-linux", the architecture folder of a bundle.
std::string ArchitectureFolder() {
    utsname names{};
    // If uname fails, the folder falls back to x86_64-linux; otherwise the running machine
    // decides, so a machine name of aarch64 gives "aarch64-linux".
    if (uname(&names) != 0) {
        return "x86_64-linux";
    }
    return std::string(names.machine) + "-linux";
}

} // namespace

// Only the last extension is dropped: on x86_64, Gain.vst3 leads to
// Gain.vst3/Contents/x86_64-linux/Gain.so.
std::filesystem::path BundleBinary(const std::filesystem::path& bundle) {
    return bundle / "Contents" / ArchitectureFolder() / (bundle.stem().string() + ".so");
}

void* Open(const std::string& path, std::string& error) {
    // Clears any earlier loader error, so that the text fetched after a failed dlopen belongs to
    // this call.
    dlerror();
    // RTLD_LOCAL keeps the module's symbols from resolving references in libraries loaded later.
    void* library = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        const char* text = dlerror();
        error = text != nullptr ? text : "unknown error";
    }
    return library;
}

void* Find(void* library, const char* name) {
    return dlsym(library, name);
}

void Close(void* library) noexcept {
    dlclose(library);
}

std::vector<std::string> EntryFunctionNames() {
    return {"ModuleEntry", "ModuleExit"};
}

bool Enter(void* library, std::string& entry) {
    entry.clear();
    if (auto moduleEntry = reinterpret_cast<vst3::ModuleEntryProc>(Find(library, "ModuleEntry"))) {
        // The name is recorded before the call, so entry tells which function ran even when it
        // returns false.
        entry = "ModuleEntry";
        return moduleEntry(library);
    }
    // A module with only the Windows-style entry functions.
    if (auto initDll = reinterpret_cast<vst3::InitDllProc>(Find(library, "InitDll"))) {
        entry = "InitDll";
        return initDll();
    }
    return true;
}

void Exit(void* library, const std::string& entry) noexcept {
    using ExitProc = bool (*)();
    // Keeps the pairs together: ModuleEntry is undone by ModuleExit, InitDll by ExitDll. A module
    // without the exit function is left as it is.
    const char* name = entry == "ModuleEntry" ? "ModuleExit" : "ExitDll";
    if (auto exit = reinterpret_cast<ExitProc>(Find(library, name))) {
        exit();
    }
}

} // namespace cindermill::hostkit::system_library
