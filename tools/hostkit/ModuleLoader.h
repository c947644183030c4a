#pragma once
// Loads a VST 3 module as a host of this system does: opens the library (a bundle folder or a single
// file), runs its entry function and asks it for the class factory; unloading reverses every step.

#include "vst3/sdk/FObject.h"
#include "vst3/sdk/PluginFactory.h"

#include <string>
#include <string_view>

namespace cindermill::hostkit {

class ModuleLoader {
public:
    ModuleLoader() = default;
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;
    // Unloads.
    ~ModuleLoader();

    // Loads the module at path: a bundle folder NAME.vst3 (whose library is
    // Contents/<machine>-linux/NAME.so on Linux, Contents/x86_64-win/NAME.vst3 on Windows), or a library
    // file. Calls the entry function when the module exports one (on Linux ModuleEntry with the library
    // handle, else InitDll; on Windows InitDll), then GetPluginFactory. Unloads whatever was loaded before.
    // On failure nothing stays loaded, the result is false and Error() says why.
    bool Load(std::string_view path);
    // Releases the factory, calls the exit function when the entry function was called, closes the
    // library.
    void Unload() noexcept;

    [[nodiscard]] bool IsLoaded() const { return mLibrary != nullptr; }
    // The factory (null while nothing is loaded). The loader keeps its reference.
    [[nodiscard]] vst3::IPluginFactory* Factory() const { return mFactory.get(); }
    // The library file that was opened.
    [[nodiscard]] const std::string& LibraryPath() const { return mLibraryPath; }
    // The library handle.
    [[nodiscard]] void* LibraryHandle() const { return mLibrary; }
    // An exported symbol of the loaded library, or null.
    [[nodiscard]] void* Symbol(const char* name) const;
    [[nodiscard]] const std::string& Error() const { return mError; }

    // The library file of a module path: for a folder, the binary inside the bundle; a file path
    // made absolute. Empty (with a reason in error) when the path does not exist.
    [[nodiscard]] static std::string ResolveLibraryPath(std::string_view path, std::string& error);

private:
    bool Fail(std::string message);

    void* mLibrary = nullptr;
    // The entry function that was called, empty when none was.
    std::string mEntry;
    vst3::RefPtr<vst3::IPluginFactory> mFactory;
    std::string mLibraryPath;
    std::string mError;
};

} // namespace cindermill::hostkit
