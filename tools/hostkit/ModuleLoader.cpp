/*
 * Loads a plug-in module and holds its factory. Load first drops the previous module, then
 * resolves the path, opens the library, finds the factory function, runs the module's entry and
 * asks for the factory; a failure at any step goes through Fail, which undoes the steps already
 * taken. Unload walks the same steps backwards and may be called repeatedly.
 */
#include "tools/hostkit/ModuleLoader.h"

#include "tools/hostkit/SystemLibrary.h"

#include <filesystem>
#include <system_error>

namespace cindermill::hostkit {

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
    const fs::path library = system_library::BundleBinary(folder);
    if (!fs::is_regular_file(library, code)) {
        error = "bundle has no library for this machine: " + library.string();
        return {};
    }
    return library.string();
}

bool ModuleLoader::Fail(std::string message) {
    // The message is passed by value and stored last, after Unload has released whatever Load had
    // reached.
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
    mLibrary = system_library::Open(mLibraryPath, error);
    if (mLibrary == nullptr) {
        return Fail("cannot open " + mLibraryPath + ": " + error);
    }
    // Looked up before the entry runs, so a library that is no plug-in is closed again without
    // being entered.
    auto getFactory = reinterpret_cast<vst3::GetFactoryProc>(Symbol("GetPluginFactory"));
    if (getFactory == nullptr) {
        return Fail("module exports no GetPluginFactory: " + mLibraryPath);
    }
    std::string entry;
    if (!system_library::Enter(mLibrary, entry)) {
        return Fail(entry + " failed: " + mLibraryPath);
    }
    // Recorded only once the entry has succeeded: Unload takes a non-empty mEntry as the sign that
    // the matching exit is due.
    mEntry = entry;
    mFactory = vst3::RefPtr<vst3::IPluginFactory>::adopt(getFactory());
    if (!mFactory) {
        return Fail("GetPluginFactory returned no factory: " + mLibraryPath);
    }
    return true;
}

void ModuleLoader::Unload() noexcept {
    // The factory's code lives in the library, so its reference must go before the exit call and
    // the close.
    mFactory.reset();
    if (mLibrary == nullptr) {
        mEntry.clear();
        return;
    }
    if (!mEntry.empty()) {
        system_library::Exit(mLibrary, mEntry);
        mEntry.clear();
    }
    system_library::Close(mLibrary);
    mLibrary = nullptr;
}

void* ModuleLoader::Symbol(const char* name) const {
    return mLibrary != nullptr ? system_library::Find(mLibrary, name) : nullptr;
}

} // namespace cindermill::hostkit
