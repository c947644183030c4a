// The module's entry functions. Everything that differs between Windows and Linux at load time is
// here: how the module learns its handle and folder.
#include "vst3/ModuleEntry.h"

#include "vst3/ModuleLocation.h"

#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <atomic>
#include <dlfcn.h>
#endif

namespace cindermill {
namespace {

// The folder of a binary's path, with its trailing separator; empty without one.
std::string FolderOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

} // namespace
} // namespace cindermill

#if defined(_WIN32)

// Windows records the module's handle and folder as soon as the library is attached to the process.
// C linkage: the C runtime's library start-up calls it by this plain name.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        char path[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameA(instance, path, MAX_PATH);
        try {
            cindermill::RecordModuleLocation(instance, cindermill::FolderOf(std::string(path, length)));
        } catch (...) {
            return FALSE;
        }
    }
    return TRUE;
}

#else

namespace {

std::atomic<int> gEntryCount{0};

// The folder of the library that holds this code, found through the dynamic linker.
std::string ThisModuleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ThisModuleFolder), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    return cindermill::FolderOf(info.dli_fname);
}

} // namespace

bool ModuleEntry(void* libraryHandle) {
    if (gEntryCount.fetch_add(1) == 0) {
        try {
            cindermill::RecordModuleLocation(libraryHandle, ThisModuleFolder());
        } catch (...) {
            cindermill::RecordModuleLocation(libraryHandle, {});
        }
        cindermill::SetEditorResourceHandle(libraryHandle);
    }
    return true;
}

bool ModuleExit() {
    const int left = gEntryCount.fetch_sub(1) - 1;
    if (left < 0) {
        gEntryCount.fetch_add(1);
        return false;
    }
    if (left == 0) {
        cindermill::ForgetModuleLocation();
    }
    return true;
}

#endif

bool InitDll() {
    cindermill::SetEditorResourceHandle(cindermill::GetModuleLibraryHandle());
    return true;
}

bool ExitDll() {
    return true;
}
