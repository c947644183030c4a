#include "tools/hostkit/ModuleLoader.h"

#include <dlfcn.h>
#include <filesystem>
#include <sys/utsname.h>
#include <system_error>

namespace cindermill::hostkit {

namespace {

// "<machine>-linux", the architecture folder of a bundle.
std::string ArchitectureFolder() {
    utsname names{};
    if (uname(&names) != 0) {
        return "x86_64-linux";
    }
    return std::string(names.machine) + "-linux";
}

using DllEntryProc = bool (*)();

std::string DlError(const char* fallback) {
    const char* text = dlerror();
    return text != nullptr ? text : fallback;
}

} // namespace

ModuleLoader::~ModuleLoader() {
    Unload();
}

std::string ModuleLoader::ResolveLibraryPath(std::string_view path, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code code;
    const fs::path modulePath(path);
    if (path.empty() || !fs::exists(modulePath, code)) {
        error = "module not found: " + std::string(path);
        return {};
    }
    // dlopen searches the library path for a name without a slash, never the working folder.
    if (!fs::is_directory(modulePath, code)) {
        return fs::absolute(modulePath, code).string();
    }
    // A trailing separator would leave an empty stem.
    const fs::path folder =
        fs::absolute(modulePath.has_filename() ? modulePath : modulePath.parent_path(), code);
    const fs::path library = folder / "Contents" / ArchitectureFolder() / (folder.stem().string() + ".so");
    if (!fs::is_regular_file(library, code)) {
        error = "bundle has no library for this machine: " + library.string();
        return {};
    }
    return library.string();
}

bool ModuleLoader::Fail(std::string message) {
    Unload();
    mError = std::move(message);
    return false;
}

bool ModuleLoader::Load(std::string_view path) {
    Unload();
    mError.clear();
    std::string error;
    mLibraryPath = ResolveLibraryPath(path, error);
    if (mLibraryPath.empty()) {
        return Fail(error);
    }
    dlerror();
    mLibrary = dlopen(mLibraryPath.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (mLibrary == nullptr) {
        return Fail("cannot open " + mLibraryPath + ": " + DlError("unknown error"));
    }
    auto getFactory = reinterpret_cast<vst3::GetFactoryProc>(dlsym(mLibrary, "GetPluginFactory"));
    if (getFactory == nullptr) {
        return Fail("module exports no GetPluginFactory: " + mLibraryPath);
    }
    if (auto entry = reinterpret_cast<vst3::ModuleEntryProc>(dlsym(mLibrary, "ModuleEntry"))) {
        if (!entry(mLibrary)) {
            return Fail("ModuleEntry failed: " + mLibraryPath);
        }
        mEntered = true;
    } else if (auto initDll = reinterpret_cast<DllEntryProc>(dlsym(mLibrary, "InitDll"))) {
        // A module with only the Windows-style entry functions.
        if (!initDll()) {
            return Fail("InitDll failed: " + mLibraryPath);
        }
        mCalledInitDll = true;
    }
    mFactory = vst3::RefPtr<vst3::IPluginFactory>::adopt(getFactory());
    if (!mFactory) {
        return Fail("GetPluginFactory returned no factory: " + mLibraryPath);
    }
    return true;
}

void ModuleLoader::Unload() noexcept {
    mFactory.reset();
    if (mLibrary == nullptr) {
        mEntered = false;
        mCalledInitDll = false;
        return;
    }
    if (mEntered) {
        if (auto exit = reinterpret_cast<vst3::ModuleExitProc>(dlsym(mLibrary, "ModuleExit"))) {
            exit();
        }
        mEntered = false;
    }
    if (mCalledInitDll) {
        if (auto exitDll = reinterpret_cast<DllEntryProc>(dlsym(mLibrary, "ExitDll"))) {
            exitDll();
        }
        mCalledInitDll = false;
    }
    dlclose(mLibrary);
    mLibrary = nullptr;
}

} // namespace cindermill::hostkit
