#include "vst3/ModuleLocation.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>

namespace cindermill {

namespace {

// Trivially destructible on purpose: a host may call the module's exit function from its own exit
// handlers, after the module's static objects with destructors are gone.
struct IModuleLocation {
    std::mutex mutex;
    char folder[4096];
    std::atomic<void*> handle;
    std::atomic<void*> resourceHandle;
};

IModuleLocation gLocation{};

} // namespace

void RecordModuleLocation(void* handle, const std::string& folder) {
    std::lock_guard lock(gLocation.mutex);
    gLocation.handle = handle;
    const std::size_t length = std::min(folder.size(), sizeof(gLocation.folder) - 1);
    std::memcpy(gLocation.folder, folder.data(), length);
    gLocation.folder[length] = '\0';
}

void ForgetModuleLocation() {
    std::lock_guard lock(gLocation.mutex);
    gLocation.handle = nullptr;
    gLocation.resourceHandle = nullptr;
    gLocation.folder[0] = '\0';
}

void SetEditorResourceHandle(void* handle) {
    gLocation.resourceHandle = handle;
}

void* GetModuleLibraryHandle() {
    return gLocation.handle;
}

std::string GetModuleFolder() {
    std::lock_guard lock(gLocation.mutex);
    return gLocation.folder;
}

void* GetEditorResourceHandle() {
    return gLocation.resourceHandle;
}

} // namespace cindermill
