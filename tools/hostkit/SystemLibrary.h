#pragma once
// What loading a module takes on this system: where a bundle keeps its binary, opening and closing a
// library, looking up its exports and calling its entry and exit functions. One implementation file
// per system is built.

#include <filesystem>
#include <string>
#include <vector>

namespace cindermill::hostkit::system_library {

// The binary inside a bundle folder: Contents/<architecture>/<stem><suffix> of this system.
[[nodiscard]] std::filesystem::path BundleBinary(const std::filesystem::path& bundle);
// Opens the library; null with the reason in error.
[[nodiscard]] void* Open(const std::string& path, std::string& error);
// An exported symbol, or null.
[[nodiscard]] void* Find(void* library, const char* name);
void Close(void* library) noexcept;

// The exported functions a host of this system calls besides GetPluginFactory, entry first.
[[nodiscard]] std::vector<std::string> EntryFunctionNames();
// Calls the module's entry function when it exports one, and names it in entry (empty when there is
// none). False when the entry function failed.
[[nodiscard]] bool Enter(void* library, std::string& entry);
// Calls the exit function that belongs to the entry function Enter called.
void Exit(void* library, const std::string& entry) noexcept;

} // namespace cindermill::hostkit::system_library
