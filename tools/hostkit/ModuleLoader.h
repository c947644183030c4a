#pragma once
// Loads a VST 3 module as a host does on Linux: opens the library (a bundle folder or a single file),
// runs its entry function and asks it for the class factory; unloading reverses every step.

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
    // Contents/<machine>-linux/NAME.so), or a library file. Calls ModuleEntry with the library handle
    // when the module exports it (else InitDll, when it exports that), then GetPluginFactory. Unloads
    // whatever was loaded before. On failure nothing stays loaded, the result is false and Error() says why.
    bool Load(std::string_view path);
    // Releases the factory, calls ModuleExit (or ExitDll) when its entry was called, closes the library.
    void Unload() noexcept;

    [[nodiscard]] bool IsLoaded() const { return mLibrary != nullptr; }
    // The factory (null while nothing is loaded). The loader keeps its reference.
    [[nodiscard]] vst3::IPluginFactory* Factory() const { return mFactory.get(); }
    // The library file that was opened.
    [[nodiscard]] const std::string& LibraryPath() const { return mLibraryPath; }
    // The library handle, for looking up further symbols.
    [[nodiscard]] void* LibraryHandle() const { return mLibrary; }
    [[nodiscard]] const std::string& Error() const { return mError; }

    // The library file of a module path: for a folder, its Contents/<machine>-linux/<stem>.so; a file
    // path made absolute. Empty (with a reason in error) when the path does not exist.
    [[nodiscard]] static std::string ResolveLibraryPath(std::string_view path, std::string& error);

private:
    bool Fail(std::string message);

    void* mLibrary = nullptr;
    bool mEntered = false;
    bool mCalledInitDll = false;
    vst3::RefPtr<vst3::IPluginFactory> mFactory;
    std::string mLibraryPath;
    std::string mError;
};

} // namespace cindermill::hostkit
