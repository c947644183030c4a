#pragma once
// Where the loaded module lives: its library handle and folder, recorded by the module's entry
// functions, and the handle the editor loads its resources through.

#include <string>

namespace cindermill {

// Records the module's library handle and the folder of its binary (with a trailing separator).
void RecordModuleLocation(void* handle, const std::string& folder);
// Forgets the module's location (at unload).
void ForgetModuleLocation();
// The editor finds its resources through this handle; null until the entry function ran.
void SetEditorResourceHandle(void* handle);

[[nodiscard]] void* GetModuleLibraryHandle();
[[nodiscard]] std::string GetModuleFolder();
[[nodiscard]] void* GetEditorResourceHandle();

} // namespace cindermill
